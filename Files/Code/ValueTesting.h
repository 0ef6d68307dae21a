#pragma once
// Helpers for tests of the value code: fatal script errors end the process and print on standard
// output, so death tests send standard output to standard error before the statement runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "host/testing/TestProcess.h"

#define EXPECT_FATAL(statement, message)   \
    EXPECT_EXIT(                           \
        {                                  \
            HostTest_SendOutputToErrors(); \
            statement;                     \
        },                                 \
        ::testing::ExitedWithCode(1), ::testing::HasSubstr(message))

// Errors are probed quietly while one of these lives: Error_Fatal only marks that it happened.
struct QuietErrors {
    QuietErrors() : wasQuiet(g_ErrorQuietProbe) {
        g_ErrorQuietProbe = true;
        g_ErrorSeen = false;
    }
    ~QuietErrors() { g_ErrorQuietProbe = wasQuiet; }
    bool Seen() const { return g_ErrorSeen; }
    bool wasQuiet;  // nested probes leave the outer one quiet
};

inline ScriptValue TestString(const char* text) {
    ScriptValue v;
    ScriptValue_InitString(&v, text);
    return v;
}

inline int32_t PackedIndex(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

// A one-row array of numbers.
inline ScriptValue TestArray(std::initializer_list<double> items) {
    ScriptValue v;
    int32_t i = 0;
    for (double d : items) {
        ScriptValue item = ScriptValue::Real(d);
        ScriptValue_SetElement(&v, &item, i++);
    }
    return v;
}
