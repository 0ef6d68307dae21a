#pragma once
// Helpers for tests of built-ins: register the groups, call a built-in by its registered
// name with a list of argument values, and read its result.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Digest.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"

// Once a case: the reset before each case empties the table, and the calls below register on first use.
inline void RegisterTestedGroups() {
    g_Headless = true;  // non-fatal reports print, no dialog waits for an answer
    int32_t index = -1;
    if (Function_Find("sin", &index)) return;
    for (BuiltinTable table : {Math_NumberBuiltins, String_Builtins, Array_Builtins, Date_Builtins, Digest_Builtins}) {
        Function_AddTable(table);
    }
}

inline ScriptValue R(double value) { return ScriptValue::Real(value); }
inline ScriptValue S(const char* text) { return TestString(text); }

// Calls the built-in registered under name with copies of the arguments (the call may change
// arrays they share); the caller owns the result.
inline ScriptValue CallWith(const char* name, std::vector<ScriptValue>& args) {
    RegisterTestedGroups();
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        ADD_FAILURE() << "no built-in named " << name;
        return ScriptValue();
    }
    const BuiltinFunction* record = Function_Record(index);
    ScriptValue result;
    Builtin_SetCurrentName(name);
    record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

inline void FreeAll(std::vector<ScriptValue>& values) {
    for (ScriptValue& v : values) ScriptValue_Clear(&v);
}

inline ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue result = CallWith(name, args);
    FreeAll(args);
    return result;
}

inline double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue result = Call(name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_REAL) << name;
    return result.real;
}

inline std::string CallText(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue result = Call(name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_STRING) << name;
    const char* text = ScriptValue_GetCString(&result);
    std::string out = text ? text : "";
    ScriptValue_Free(&result);
    return out;
}

// The text of a value (for checking a string result that came back in a ScriptValue).
inline std::string TextOf(const ScriptValue& value) {
    const char* text = ScriptValue_GetCString(&value);
    return text ? text : "";
}
