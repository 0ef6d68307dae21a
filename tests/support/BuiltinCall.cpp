/*
 * Looks the name up in the function table and calls the record's function directly, with null for
 * its third argument; an unknown name fails the test and returns a default-constructed value.
 */
#include "tests/support/BuiltinCall.h"

#include <gtest/gtest.h>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"

ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args, CInstance* self) {
    ScriptValue result;
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        ADD_FAILURE() << "no built-in named " << name;
        return result;
    }
    Builtin_SetCurrentName(name);
    Function_Record(index)->function(result, self, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
    return result;
}
