// The math entry points that work on script values (declared with the others in Support_Math.h):
// choose, max, min and the text string() makes.
#include <cmath>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueText.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"
#include "Files/Function/Function_MathValues.h"

namespace {
// result := a copy of value; the old contents of result are released.
void CopyInto(ScriptValue* result, const ScriptValue* value) { *result = *value; }

void SetRealZero(ScriptValue* result) { *result = ScriptValue::Real(0.0); }

template <typename Better>
void PickExtreme(ScriptValue* result, int count, ScriptValue** values, Better better) {
    if (count <= 0) {
        SetRealZero(result);
        return;
    }
    int best = 0;
    double bestValue = VLGetReal(values[0], 0);
    for (int i = 1; i < count; ++i) {
        double v = VLGetReal(values[i], 0);
        if (better(v, bestValue)) {
            best = i;
            bestValue = v;
        }
    }
    CopyInto(result, values[best]);
}
}  // namespace

void Math_Choose(ScriptValue* result, int count, ScriptValue** values) {
    if (count <= 0) {
        SetRealZero(result);
        return;
    }
    int k = static_cast<int>(std::floor(static_cast<float>(Random_IRandom(count))));
    if (k > count - 1) k = count - 1;
    CopyInto(result, values[k]);
}

void Math_Max(ScriptValue* result, int count, ScriptValue** values) {
    PickExtreme(result, count, values, [](double v, double best) { return v > best; });
}

void Math_Min(ScriptValue* result, int count, ScriptValue** values) {
    PickExtreme(result, count, values, [](double v, double best) { return v < best; });
}

char* Math_ValueToText(const ScriptValue* value) { return ScriptValue_ToNewText(*value, 16); }
