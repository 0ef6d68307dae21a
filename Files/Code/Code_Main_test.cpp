/*
 * Tests the code unit table and the quiet path of the error report. The fixture links a game with
 * one compiled function, so index 0 has an entry and index 5 has none. Its teardown empties the
 * table, resets the link and sets the compiled-execution flag again, because all three are global.
 */
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"

#include <gtest/gtest.h>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/GameLink.h"

namespace {

int g_runs = 0;
void Event(CInstance*, CInstance*) { ++g_runs; }
CompiledFunction g_functions[] = {CompiledFunction_Code("zsl_Object_box_Create_0", Event)};

class CodeTable : public ::testing::Test {
protected:
    void SetUp() override {
        g_runs = 0;
        m_link = {nullptr, 0, 1, 1, 1, nullptr, nullptr, g_functions, nullptr};
        g_GameLink = &m_link;
    }
    void TearDown() override {
        Code_FreeAll();
        GameLink_Reset();
        g_CompiledExecution = true;
    }
    CompiledGameLink m_link{};
};

TEST_F(CodeTable, UnitsRunByKind) {
    int32_t compiled = Code_Add(0, 0);
    int32_t hole = Code_Add(-1, 0);
    int32_t empty = Code_Add(5, 0);
    EXPECT_EQ(Code_GetCode(hole), nullptr);
    // Three adds, the hole included, make the count 3, one past the last valid position.
    EXPECT_EQ(Code_GetCode(Code_Count()), nullptr);

    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetCode(compiled), nullptr, 0));
    EXPECT_EQ(g_runs, 1);
    // No compiled entry and no bytecode: nothing runs, still success.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetCode(empty), nullptr, 0));

    // The unit without code is turned into a constant; the result starts as a real so that the
    // string must replace it.
    CCode* constant = Code_GetCode(empty);
    constant->kind = CODE_KIND_CONSTANT;
    ScriptValue_SetString(&constant->constant, "value");
    ScriptValue result = ScriptValue::Real(1);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, constant, &result, 0));
    EXPECT_STREQ(ScriptValue_GetCString(&result), "value");
    ScriptValue_Free(&result);

    // With the flag cleared the compiled function is not called, so the run count stays at 1.
    g_CompiledExecution = false;
    Code_Execute(nullptr, nullptr, Code_GetCode(compiled), nullptr, 0);
    EXPECT_EQ(g_runs, 1);
}

// Forty units force the array to move several times.
TEST_F(CodeTable, GrowthKeepsPositions) {
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Code_Add(0, 0), i);
    EXPECT_EQ(Code_GetCode(39)->index, 0);
}

TEST(ExecutionError, QuietProbeMarksTheFrame) {
    // Both start values differ from the expected 24 and 0, so a missed write shows.
    int32_t errorPosition = -1, errorWord = 9;
    VMErrorMark frame{&errorPosition, 24, &errorWord};
    g_ErrorQuietProbe = true;
    VM_Error(&frame, "bad %d", 1);
    g_ErrorQuietProbe = false;
    EXPECT_TRUE(g_ExecutionError);
    EXPECT_EQ(errorPosition, 24);
    EXPECT_EQ(errorWord, 0);
}

}  // namespace
