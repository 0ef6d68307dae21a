// Built-ins called by name from the effect objects.
#include "games/first/effects/EffectCode.h"

#include <vector>

#include "Files/Compiled/CompiledKit.h"

namespace firstgame {

// For an unknown name nothing is called and result keeps what it held, so callers should give it a
// usable value first.
void CallNamed(CInstance* self, CInstance* other, const char* name, ScriptValue* result,
               std::initializer_list<ScriptValue*> args) {
    int32_t index = -1;
    if (!Function_Find(name, &index)) return;
    Function_CallByIndex(self, other, result, static_cast<int>(args.size()), index,
                         const_cast<ScriptValue**>(args.begin()));
}

// Returns 0 both for an unknown name and for an undefined result, so a caller cannot tell either
// from a real 0.
double CallNamedReal(CInstance* self, CInstance* other, const char* name, std::initializer_list<double> args) {
    // Sized up front because pointers holds addresses into it; growing it later could move the
    // values.
    std::vector<Local> values(args.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (double arg : args) {
        values[i] = Real(arg);
        pointers.push_back(&values[i++]);
    }
    int32_t index = -1;
    Local result;
    if (!Function_Find(name, &index)) return 0;
    Function_CallByIndex(self, other, &result, static_cast<int>(pointers.size()), index, pointers.data());
    return result.IsUndefined() ? 0 : Num(result);
}

}  // namespace firstgame
