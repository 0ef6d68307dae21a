// test-label: script
#include "Files/Code/Code_Function.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/ScriptValue.h"
#include "Files/Script/Script_Main.h"

namespace {

// The tests compare these three by address and do not call them.
void First(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) { r = ScriptValue::Real(1); }
void Second(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) { r = ScriptValue::Real(2); }
void Unchecked(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) { r = ScriptValue::Real(3); }

// Empties the built-ins and the scripts after each test, since both tables are global.
// Function_FreeAll leaves the release-mode variants alone, so those outlive the test that sets
// them.
class FunctionRegistry : public ::testing::Test {
protected:
    void TearDown() override {
        Function_FreeAll();
        Script_FreeAll(true);
    }
};

TEST_F(FunctionRegistry, DuplicatesResolveToTheFirstAndGrowthKeepsIndices) {
    Function_Add("twice", First, 0);
    Function_Add("twice", Second, 0);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("twice", &index));
    EXPECT_EQ(index, 0);
    // Replacing by name reaches entry 0 only, so the duplicate at 1 must still hold Second.
    Function_Replace("twice", Unchecked);
    EXPECT_EQ(Function_Record(0)->function, Unchecked);
    EXPECT_EQ(Function_Record(1)->function, Second);

    // Two entries exist already, so the loop fills indices 2 to 499 and uses up the first block of
    // 500; the next addition has to grow the array.
    for (int i = 2; i < 500; ++i) Function_Add(("f" + std::to_string(i)).c_str(), First, 1);
    const BuiltinFunction* before = Function_Record(499);
    // The name is copied out because the growth below may move the array and leave before
    // dangling.
    std::string name = before->name;
    Function_Add("f500", First, 1);
    EXPECT_EQ(Function_Count(), 501);
    ASSERT_TRUE(Function_Find(name.c_str(), &index));
    EXPECT_EQ(index, 499);
    ASSERT_TRUE(Function_Find("f500", &index));
    EXPECT_EQ(index, 500);
}

TEST_F(FunctionRegistry, MissesAndOutOfRangeInfo) {
    Function_Add("abs", First, 1);
    int32_t index = 7;
    EXPECT_FALSE(Function_Find("", &index));
    EXPECT_EQ(index, -1);
    // Set to 7 again so that the -1 below can only come from this call.
    index = 7;
    EXPECT_FALSE(Function_Find(nullptr, &index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(Function_Find("ABS", &index));

    BuiltinFunction* record = nullptr;
    TRoutine function = Second;
    int32_t argc = 42;
    // With one built-in entered the count is 1, the first index past the end, so the preset values
    // must come back unchanged.
    Function_GetInfo(Function_Count(), &record, &function, &argc);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(function, Second);
    EXPECT_EQ(argc, 42);
}

TEST_F(FunctionRegistry, LongNamesAreCutWithoutSpilling) {
    // This name has 64 characters and would need 65 bytes with its terminator, one more than the
    // field holds. The checks on the fields behind it show that nothing ran over.
    const char* longName = "switch_irsensor_moment_config_set_preprocess_intensity_threshold";
    Function_Add(longName, First, 2);
    const BuiltinFunction* record = Function_Record(0);
    EXPECT_EQ(std::string(record->name).size(), 63u);
    EXPECT_EQ(record->function, First);
    EXPECT_EQ(record->argumentCount, 2);
    EXPECT_EQ(record->reserved, -1);
}

TEST_F(FunctionRegistry, ScriptsHideBuiltinsOfTheirName) {
    Function_Add("abs", First, 1);
    // Takes script index 0, so that abs becomes script 1 and the expected 100001 shows both the
    // base and the index.
    Script_Add("helper", 0);
    Script_Add("abs", 1);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("abs", &index));
    EXPECT_EQ(index, 100001);
}

TEST_F(FunctionRegistry, ReleaseModeSwapsTheUncheckedImplementations) {
    Function_Add("ds_grid_get", First, 3);
    Function_Add("vertex_color", Second, 2);
    // Comes after both additions, because an unregistered name is ignored and the checked function
    // is taken from the table.
    Function_SetUncheckedVariant("ds_grid_get", Unchecked);
    Function_SetUncheckedVariant("vertex_color", Unchecked);
    Code_SetReleaseMode(false);
    EXPECT_FALSE(g_RuntimeChecks);
    EXPECT_EQ(Function_Record(0)->function, Unchecked);
    EXPECT_EQ(Function_Record(1)->function, Unchecked);
    // Restores the recorded checked functions, and also leaves the global flag at its starting
    // value for the tests that follow.
    Code_SetReleaseMode(true);
    EXPECT_TRUE(g_RuntimeChecks);
    EXPECT_EQ(Function_Record(0)->function, First);
    EXPECT_EQ(Function_Record(1)->function, Second);
}

}  // namespace
