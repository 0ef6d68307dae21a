// Argument fetchers and small result arrays.
#include "Files/Code/ArgumentFetch.h"

#include <cmath>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScratchText.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueText.h"

namespace {
// Turns script arguments into plain C++ values, and small lists of C++ values into script arrays.
// Each fetcher switches on the argument's kind: kinds it accepts are converted in place, and in
// the numeric fetchers other than VLGetBool and VLGetPtr the rest get one more chance through
// NumberRule. What is still unsuitable goes to TypeError, which names the running built-in and
// counts arguments from 1. The return after each TypeError matters because the error call can come
// back while errors are being probed quietly.
void TypeError(const ScriptValue* args, int i, const char* expecting) {
    Error_Fatal("%s argument %d incorrect type (%s) expecting %s", Builtin_CurrentName(), i + 1,
                ScriptValue_KindName(args[i]), expecting);
}

// The number rule: strings that start with a digit, and objects, through ToNumber.
bool NumberRule(const ScriptValue& arg, double* number) {
    if (arg.Kind() == VALUE_STRING) {
        // Only the first byte is tested. "12" passes, while "-5", ".5", " 7" and the empty text
        // are refused and end up as type errors in the caller.
        if (!arg.str || !arg.str->text || !(arg.str->text[0] >= '0' && arg.str->text[0] <= '9')) return false;
    } else if (arg.Kind() != VALUE_OBJECT) {
        return false;
    }
    ScriptValue converted;
    g_RuntimeHooks.toNumber(&converted, &arg);
    *number = converted.real;
    return true;
}
}  // namespace

// A real counts as true only above 0.5, so 0.5 and -1 are both false, and negative integers are
// false as well. Strings and objects are type errors here, even a text such as "1".
bool VLGetBool(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    switch (v.Kind()) {
        case VALUE_REAL: return v.real > 0.5;
        // A bool keeps its value in the real field, which is why the other fetchers can handle it
        // together with VALUE_REAL.
        case VALUE_BOOL: return v.real != 0.0;
        case VALUE_INT32: return v.v32 > 0;
        case VALUE_INT64: return v.v64 > 0;
        case VALUE_UNDEFINED: return false;
        default: TypeError(args, i, "a Number (VLGB)"); return false;
    }
}

double VLGetReal(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    double number;
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return v.real;
        case VALUE_INT32: return v.v32;
        // Exact up to 2^53 in size; larger values are rounded to the nearest double.
        case VALUE_INT64: return static_cast<double>(v.v64);
        default:
            if (NumberRule(v, &number)) return number;
            TypeError(args, i, "a Number (VLGR)");
            return 0.0;
    }
}

float VLGetFloat(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    double number;
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return static_cast<float>(v.real);
        case VALUE_INT32: return static_cast<float>(v.v32);
        case VALUE_INT64: return static_cast<float>(v.v64);
        default:
            if (NumberRule(v, &number)) return static_cast<float>(number);
            TypeError(args, i, "a Number (VLGF)");
            return 0.0f;
    }
}

int32_t VLGetInt32Any(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    double number;
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return Real_TruncToInt32(v.real);
        case VALUE_INT32: return v.v32;
        // Keeps the low 32 bits and does not clamp: 4294967301 gives 5.
        case VALUE_INT64: return static_cast<int32_t>(static_cast<uint32_t>(v.v64));
        default:
            if (!NumberRule(v, &number)) {
                TypeError(args, i, "a Number (VLGI32)");
                return 0;
            }
            // Only converted strings and objects are checked for NaN. A plain real that is NaN has
            // already returned through the first case.
            if (std::isnan(number)) {
                if (v.Kind() == VALUE_STRING) {
                    // The text can be printed without a null test because NumberRule accepts a
                    // string only when it has one.
                    Error_Fatal("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                                Builtin_CurrentName(), i + 1, v.str->text);
                } else {
                    Error_Fatal("%s argument %d unable to convert to integer, result is nan", Builtin_CurrentName(),
                                i + 1);
                }
            }
            return Real_TruncToInt32(number);
    }
}

int64_t VLGetInt64(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    double number;
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return Real_TruncToInt64(v.real);
        case VALUE_INT32: return v.v32;
        // Passed on without a detour through double, so large ids keep every bit.
        case VALUE_INT64: return v.v64;
        default:
            if (NumberRule(v, &number)) return Real_TruncToInt64(number);
            TypeError(args, i, "a Number");
            return 0;
    }
}

uint32_t VLGetUint32(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    double number;
    switch (v.Kind()) {
        case VALUE_REAL:
        // Goes through int64 so that values above the int32 range survive: 3000000000 stays
        // 3000000000.
        case VALUE_BOOL: return static_cast<uint32_t>(Real_TruncToInt64(v.real));
        case VALUE_INT32: return static_cast<uint32_t>(v.v32);
        case VALUE_INT64: return static_cast<uint32_t>(v.v64);
        default:
            if (NumberRule(v, &number)) return static_cast<uint32_t>(Real_TruncToInt64(number));
            TypeError(args, i, "a Number (VLGU32)");
            return 0;
    }
}

// Accepts no strings, objects or bools. Its fallback is -1 because 0 would look like a null
// pointer.
intptr_t VLGetPtr(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    switch (v.Kind()) {
        case VALUE_REAL: return static_cast<intptr_t>(Real_TruncToInt64(v.real));
        case VALUE_INT32: return v.v32;
        case VALUE_INT64: return static_cast<intptr_t>(v.v64);
        case VALUE_PTR: return reinterpret_cast<intptr_t>(v.ptr);
        default: TypeError(args, i, "a Number or Pointer"); return -1;
    }
}

const char* VLGetString(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    switch (v.Kind()) {
        // Returns the string's own storage without copying, so the pointer is good only while that
        // string lives and must not be written to or freed.
        case VALUE_STRING: return (v.str && v.str->text) ? v.str->text : "";
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_OBJECT: {
            TextBuffer text(16);
            ScriptValue_AppendText(text, v);
            // The TextBuffer dies when this block ends, so its text is copied to scratch memory
            // before the pointer is handed out. The length + 1 brings the terminating zero along.
            char* copy = ScratchText_Alloc(text.capacity);
            std::memcpy(copy, text.Text(), text.length + 1);
            return copy;
        }
        default: TypeError(args, i, "a String (VLGS)"); return "";
    }
}

// Overwrites result without releasing it, so a value still held there would be lost. A count of 0
// skips the loop and leaves an array with no elements.
void ScriptValue_MakeRealArray(ScriptValue* result, int count, const double* values) {
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = RefArray_Create(result);
    for (int i = count - 1; i >= 0; --i) {  // last first: the row grows once
        ScriptValue item = ScriptValue::Real(values[i]);
        Array_SetValue(result, &item, i);
    }
}

void ScriptValue_MakeRealArray(ScriptValue* result, std::initializer_list<double> values) {
    ScriptValue_MakeRealArray(result, static_cast<int>(values.size()), values.begin());
}

void ScriptValue_MakeMixedArray(ScriptValue* result, std::initializer_list<MixedItem> items) {
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = RefArray_Create(result);
    // Filled from the last item for the same reason as the real array: the first store sets the
    // final length.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const MixedItem& from = items.begin()[i];
        ScriptValue item = ScriptValue::Real(from.number);
        if (from.text) ScriptValue_InitString(&item, from.text);
        Array_SetValue(result, &item, i);
        // An item may own a string made just above, so the local hold is released each time round.
        // The real array needs no such step because a real owns nothing.
        ScriptValue_Free(&item);
    }
}
