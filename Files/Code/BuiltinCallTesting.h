#pragma once
// For tests of built-ins that take only numbers: calls a built-in by its registered name with a
// list of reals and reads its result.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

class RealArgumentBuiltinTest : public ::testing::Test {
protected:
    // The caller owns the result.
    static ScriptValue Call(const char* name, std::initializer_list<double> values = {}) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        if (index >= 0) Function_Record(index)->function(result, nullptr, nullptr, int(args.size()), args.data());
        return result;
    }
    static double Number(const char* name, std::initializer_list<double> values = {}) {
        ScriptValue result = Call(name, values);
        EXPECT_TRUE(result.kind == VALUE_REAL) << name;
        return result.real;
    }
    static std::string Text(const char* name, std::initializer_list<double> values) {
        ScriptValue result = Call(name, values);
        std::string text = result.IsString() && result.str && result.str->text ? result.str->text : "(not a string)";
        ScriptValue_Clear(&result);
        return text;
    }
};
