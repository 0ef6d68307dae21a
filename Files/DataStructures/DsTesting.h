#pragma once
// Helpers for the data-structure tests: a fresh set of tables per test, a console that records
// what is printed, and short value makers.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ValueTesting.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/Base/CapturedConsole.h"

// Records the lines printed on the output console while it lives.
struct OutputCapture : ConsoleCapture {
    OutputCapture() : ConsoleCapture(OutputConsole) {}
};

// Every test starts with no live structure and the default precision and checks.
class DsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ds_FreeAll();
        Ds_SetPrecision(1e-8);
        DsChecks_Set(true);
    }
    void TearDown() override { Ds_FreeAll(); }
};

inline ScriptValue Real(double d) { return ScriptValue::Real(d); }

// A string value that gives its reference back when it goes out of scope.
class Str {
public:
    explicit Str(const char* text) { ScriptValue_InitString(&value, text); }
    ~Str() { ScriptValue_Free(&value); }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
    operator const ScriptValue&() const { return value; }
    ScriptValue value;
};

// A real marked as the index of a nested map or list.
inline ScriptValue MarkedMap(int32_t index) {
    ScriptValue v = ScriptValue::Real(index);
    v.kind |= KIND_MARK_MAP;
    return v;
}
inline ScriptValue MarkedList(int32_t index) {
    ScriptValue v = ScriptValue::Real(index);
    v.kind |= KIND_MARK_LIST;
    return v;
}

inline std::string TextOf(const ScriptValue* v) {
    const char* t = v ? ScriptValue_GetCString(v) : nullptr;
    return t ? t : "";
}
