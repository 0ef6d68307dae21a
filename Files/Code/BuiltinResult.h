#pragma once
// How built-ins write their result value. The caller hands in a result it owns; each setter
// releases whatever the result held before.

#include <cstring>
#include <optional>
#include <string>

#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

inline void Result_SetReal(ScriptValue& result, double value) { result = ScriptValue::Real(value); }

// Scripts read truth values as the reals 1 and 0.
inline void Result_SetBool(ScriptValue& result, bool value) { Result_SetReal(result, value ? 1.0 : 0.0); }

// A new string with a copy of the text (null gives the empty string).
inline void Result_SetString(ScriptValue& result, const char* text) {
    ScriptValue_SetString(&result, text ? text : "");
}

// A new string holding every byte of the text (file contents may hold NUL bytes).
inline void Result_SetString(ScriptValue& result, const std::string& text) {
    ScriptValue_Free(&result);
    char* copy = static_cast<char*>(Mem_Alloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_STRING;
    result.str = RefString_Adopt(copy, static_cast<int32_t>(text.size()));
}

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

// Results that the engine leaves undefined after reporting a script error stay untouched.
inline void Result_SetReal(ScriptValue& result, const std::optional<int>& value) {
    if (value) Result_SetReal(result, *value);
}
inline void Result_SetReal(ScriptValue& result, const std::optional<double>& value) {
    if (value) Result_SetReal(result, *value);
}
inline void Result_SetBool(ScriptValue& result, const std::optional<bool>& value) {
    if (value) Result_SetBool(result, *value);
}
inline void Result_SetString(ScriptValue& result, const std::optional<std::string>& value) {
    if (value) Result_SetString(result, *value);
}
