#pragma once
// Argument fetchers: read argument i of a built-in call as a plain machine value. Their type errors
// name the current built-in, the argument's position (i + 1) and its kind. While errors are probed
// quietly a failed fetch gives the fallback noted on each line.

#include <cstdint>
#include <initializer_list>

#include "Files/Code/ScriptValue.h"

// A string argument counts as a number only when its first byte is a decimal digit; it and an
// object argument then go through the object model's number conversion (the runtime hooks' toNumber).
bool VLGetBool(const ScriptValue* args, int i);         // fallback false; undefined is false
double VLGetReal(const ScriptValue* args, int i);       // fallback 0
float VLGetFloat(const ScriptValue* args, int i);       // fallback 0
int32_t VLGetInt32Any(const ScriptValue* args, int i);  // fallback 0; NaN from a text is an error
// The same, a real within the int32 range (the usual index or count) read inline.
inline int32_t VLGetInt32(const ScriptValue* args, int i) {
    const ScriptValue& v = args[i];
    if (v.Kind() == VALUE_REAL && v.real > -2147483649.0 && v.real < 2147483648.0) return static_cast<int32_t>(v.real);
    return VLGetInt32Any(args, i);
}
int64_t VLGetInt64(const ScriptValue* args, int i);    // fallback 0
uint32_t VLGetUint32(const ScriptValue* args, int i);  // fallback 0; -1 gives 0xFFFFFFFF
intptr_t VLGetPtr(const ScriptValue* args, int i);     // fallback -1; pointer-sized
// A string's own text, or the text form of a number or object copied into the scratch area;
// fallback "".
const char* VLGetString(const ScriptValue* args, int i);

// Makes result (whose old contents the caller has released) a new one-row array owned by it.
void ScriptValue_MakeRealArray(ScriptValue* result, int count, const double* values);
void ScriptValue_MakeRealArray(ScriptValue* result, std::initializer_list<double> values);
// Each item is a new string when its text is non-null, else the number.
struct MixedItem {
    double number;
    const char* text;
};
void ScriptValue_MakeMixedArray(ScriptValue* result, std::initializer_list<MixedItem> items);
