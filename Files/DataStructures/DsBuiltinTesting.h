#pragma once
// Helpers for tests of the ds_ built-ins: the group registered afresh per test, calls by registered
// name with a list of argument values, and a record of what the console printed.

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsTesting.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/Runner/Functions.h"
#include "tests/support/BuiltinCall.h"

class DsBuiltinTest : public DsTest {
protected:
    void SetUp() override {
        DsTest::SetUp();
        g_Headless = true;  // reports print; no dialog waits for an answer
        Function_FreeAll();
        Function_RegisterGroup("DS..", false);
        Function_AddTable(Json_Builtins);
    }
    void TearDown() override {
        DsGrid_SelectAccessors(true);
        Function_FreeAll();
        DsTest::TearDown();
    }

public:
    // Calls the built-in registered under name; the arguments are freed afterwards, the caller
    // owns the result.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        return CallBuiltin(name, std::move(args));
    }
    // The real a built-in answers (NaN when it answers something else).
    static double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result = Call(name, std::move(args));
        const double real = result.kind == VALUE_REAL ? result.real : std::nan("");
        ScriptValue_Free(&result);
        return real;
    }
    static std::string CallText(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result = Call(name, std::move(args));
        std::string text = TextOf(&result);
        ScriptValue_Free(&result);
        return text;
    }

    static ScriptValue N(double d) { return ScriptValue::Real(d); }
    static ScriptValue S(const char* text) {
        ScriptValue v;
        ScriptValue_InitString(&v, text);
        return v;
    }

protected:
    // Occurrences of a text in what the console printed.
    size_t Printed(const std::string& needle) const {
        size_t n = 0;
        for (size_t at = 0; (at = console.text.find(needle, at)) != std::string::npos; at += needle.size()) ++n;
        return n;
    }

    OutputCapture console;
};
