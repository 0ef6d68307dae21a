#pragma once
// Helpers for the tests of the drag-and-drop actions: call an action by name as compiled code does.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Code/ScriptValue.h"
#include "Files/Function/Function_Action.h"

inline ScriptValue N(double value) { return ScriptValue::Real(value); }

// Calls an action as compiled code does, with self as the instance it acts on; frees the arguments.
inline ScriptValue Act(const char* name, std::vector<ScriptValue> args = {}, CInstance* self = nullptr) {
    for (const BuiltinRow& row : Action_Builtins) {
        if (std::string(row.name) != name) continue;
        ScriptValue result;
        row.function(result, self, self, static_cast<int>(args.size()), args.data());
        for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
        return result;
    }
    ADD_FAILURE() << "no action " << name;
    return {};
}

// An opaque pixel of the colour as the screen reads back.
inline uint32_t Pixel(uint32_t bgr) { return 0xFF000000u | bgr; }
