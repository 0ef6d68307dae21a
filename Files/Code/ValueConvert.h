#pragma once
// Conversions of script values to plain machine values, for conditions, indices and arithmetic.
// A kind that cannot be converted is a fatal script error; while errors are probed quietly the
// conversion returns 0 (false), or for a string what its reader produced.

#include <cstdint>

#include "Files/Code/ScriptValue.h"
#include "Files/Support/Support_Math.h"  // Real_TruncToInt64 and Real_TruncToInt32

double ScriptValue_ToReal(const ScriptValue& value);
bool ScriptValue_ToBool(const ScriptValue& value);
int32_t ScriptValue_ToInt32(const ScriptValue& value);
int64_t ScriptValue_ToInt64(const ScriptValue& value);
// Pointer-sized: pointers and handles are 64-bit here. A string reads as hexadecimal.
intptr_t ScriptValue_ToPtr(const ScriptValue& value);

// "number", "string", "array", … for kinds 0 to 14; "method" for a script-function object;
// "unknown" for any other kind.
const char* ScriptValue_KindName(const ScriptValue& value);

// The NaN of texts that are no number (the bit pattern 0x7FFFFFFFFFFFFFFF).
double JS_NaN();
