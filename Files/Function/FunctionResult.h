#pragma once
// Small helpers that built-ins use to write their result value. The caller has set the result
// to undefined; each helper still releases whatever it holds first.

#include <cstring>

#include "Files/Code/ScriptValue.h"

inline void Result_SetReal(ScriptValue& result, double value) { result = ScriptValue::Real(value); }

// A new string with a copy of the text (null gives the empty string).
inline void Result_SetString(ScriptValue& result, const char* text) { ScriptValue_SetString(&result, text ? text : ""); }

// A new string that takes over a memory-manager text (null gives the empty string).
inline void Result_AdoptString(ScriptValue& result, char* text) {
    if (!text) {
        Result_SetString(result, "");
        return;
    }
    ScriptValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_STRING;
    result.str = RefString_Adopt(text, static_cast<int32_t>(std::strlen(text)));
}
