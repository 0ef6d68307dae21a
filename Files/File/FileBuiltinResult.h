#pragma once
// How the File group's built-ins write their results. The caller hands in a result it owns;
// each setter releases whatever the result held before.

#include <cstring>
#include <optional>
#include <string>

#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace FileBuiltin {

inline void SetReal(ScriptValue& result, double value) {
    ScriptValue_Free(&result);
    result = ScriptValue::Real(value);
}

inline void SetBool(ScriptValue& result, bool value) { SetReal(result, value ? 1.0 : 0.0); }

// A new string holding every byte of the text (file contents may hold NUL bytes).
inline void SetString(ScriptValue& result, const std::string& text) {
    ScriptValue_Free(&result);
    char* copy = static_cast<char*>(Mem_Alloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_STRING;
    result.str = RefString_Adopt(copy, static_cast<int32_t>(text.size()));
}

// Results that the engine leaves undefined after reporting a script error stay untouched.
inline void SetReal(ScriptValue& result, const std::optional<int>& value) {
    if (value) SetReal(result, *value);
}
inline void SetReal(ScriptValue& result, const std::optional<double>& value) {
    if (value) SetReal(result, *value);
}
inline void SetBool(ScriptValue& result, const std::optional<bool>& value) {
    if (value) SetBool(result, *value);
}
inline void SetString(ScriptValue& result, const std::optional<std::string>& value) {
    if (value) SetString(result, *value);
}

}  // namespace FileBuiltin
