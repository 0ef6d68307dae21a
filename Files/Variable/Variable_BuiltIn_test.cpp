/*
 * Checks the built-in variable table from outside: ids against registration order, the table's
 * limit, refused writes, script slots, string ownership on reads, and the numeric conversions. The
 * fixture registers the whole table before a test and empties it afterwards, so ids looked up in
 * one test do not depend on what another added. The conversion test needs no table and runs
 * without the fixture.
 */
#include "Files/Variable/Variable_BuiltIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Base/CapturedConsole.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Runner/Modules.h"

namespace {

class BuiltinVariables : public ::testing::Test {
protected:
    // A full rebuild per test matters because one test fills the table to its limit.
    void SetUp() override { Variable_InitBuiltins(Runner_Modules()); }
    void TearDown() override { Variable_FreeBuiltins(); }
    // The table's faults are reported on the release console.
    ConsoleCapture m_console{ReleaseConsole};
};

// Filler getter for the surplus names; the tests register it but do not read through it.
bool GetBool(VLObjectBase*, int32_t, ScriptValue* out) {
    *out = ScriptValue::Real(1);
    return true;
}

TEST_F(BuiltinVariables, IdsFollowRegistrationOrder) {
    EXPECT_EQ(Variable_BuiltinCount(), 212);
    EXPECT_EQ(Variable_InstanceBuiltinCount, 86);
    // The rows include both ends of the three groups: 0 and 85 for instances, 86 and 205 for
    // globals, 206 and 211 for the platform.
    struct {
        const char* name;
        int32_t id;
    } cases[] = {{"x", 0},
                 {"alarm", 16},
                 {"layer", 85},
                 {"argument_relative", 86},
                 {"argument0", 88},
                 {"argument15", 103},
                 {"argument_count", 104},
                 {"score", 116},
                 {"error_last", 203},
                 {"font_texture_page_size", 205},
                 {"os_type", 206},
                 {"browser_height", 211}};
    for (const auto& c : cases) {
        EXPECT_EQ(Variable_FindBuiltin(c.name), c.id) << c.name;
        EXPECT_STREQ(Variable_BuiltinName(c.id), c.name);
    }
    EXPECT_EQ(Variable_FindBuiltin("no_such_variable"), -1);
    EXPECT_STREQ(Variable_BuiltinName(-1), "<unknown built-in variable>");
    // The table holds at most 500 entries, so 499 is the highest possible id and 500 is just past
    // it.
    EXPECT_STREQ(Variable_BuiltinName(500), "<unknown built-in variable>");
    // 212 names grow the index of 128 twice.
    EXPECT_EQ(Variable_BuiltinIndexCapacity(), 512);
}

TEST_F(BuiltinVariables, TableStopsAtFiveHundredWithMessage) {
    std::vector<std::string> names;
    // With 212 built-ins this makes 288 names, extra_212 to extra_499. They are all collected
    // before the first is added, because a growing vector may move its strings and invalidate
    // earlier c_str() pointers.
    for (int i = Variable_BuiltinCount(); i < 500; ++i) names.push_back("extra_" + std::to_string(i));
    for (const std::string& name : names) Variable_AddBuiltin(name.c_str(), GetBool, nullptr);
    EXPECT_EQ(Variable_BuiltinCount(), 500);
    EXPECT_TRUE(m_console.text.empty());
    Variable_AddBuiltin("one_too_many", GetBool, nullptr);
    EXPECT_EQ(Variable_BuiltinCount(), 500);
    EXPECT_EQ(m_console.text, "INTERNAL ERROR: Adding too many variables\n");
    EXPECT_EQ(Variable_FindBuiltin("one_too_many"), -1);
}

TEST_F(BuiltinVariables, ReadOnlyWriteIsRefusedQuietly) {
    ScriptValue value = ScriptValue::Real(30);
    EXPECT_FALSE(Variable_SetValue(nullptr, Variable_FindBuiltin("fps"), ARRAY_INDEX_NONE, &value));
    EXPECT_FALSE(Variable_SetValue(nullptr, Variable_FindBuiltin("id"), ARRAY_INDEX_NONE, &value));
}

TEST_F(BuiltinVariables, ScriptSlotsThroughIds) {
    VLObjectBase* object = VLObjectBase_Alloc(8, VALUE_UNSET, false);
    ScriptValue out;
    // Reading an unset slot fails and leaves out unset; once 7 is written, the same id reads back.
    EXPECT_FALSE(Variable_GetValue(object, 100005, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
    ScriptValue seven = ScriptValue::Real(7);
    EXPECT_TRUE(Variable_SetValue(object, 100005, ARRAY_INDEX_NONE, &seven));
    EXPECT_TRUE(Variable_GetValue(object, 100005, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 7);
    // Ids between the built-ins and the slots name nothing.
    EXPECT_FALSE(Variable_GetValue(object, 50000, ARRAY_INDEX_NONE, &out));
    VLObjectBase_Free(object, false);
}

TEST_F(BuiltinVariables, ReadReleasesWhatTheOutValueHeld) {
    VLObjectBase* object = VLObjectBase_Alloc(8, VALUE_UNSET, false);
    ScriptValue seven = ScriptValue::Real(7);
    Variable_SetValue(object, 100001, ARRAY_INDEX_NONE, &seven);
    ScriptValue text;
    ScriptValue_SetString(&text, "held");
    // The copy shares the string, giving two references. Overwriting out with 7 must drop one,
    // leaving the reference held by text.
    ScriptValue out = text;
    ASSERT_EQ(text.str->refCount, 2);
    EXPECT_TRUE(Variable_GetValue(object, 100001, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(text.str->refCount, 1);
    ScriptValue_Free(&text);
    VLObjectBase_Free(object, false);
}

TEST(BuiltinVariableConversions, RoundingAndFlags) {
    const double nan = std::nan("");
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. 3e9 exceeds int32 and gives 0,
    // while INT32_MIN still fits. A flag needs more than 0.5, so 0.5 is false and 0.51 true.
    struct {
        double value;
        int32_t rounded;
        bool flag;
    } cases[] = {{2.5, 2, true}, {3.5, 4, true},  {-0.5, 0, false}, {0.5, 0, false}, {0.51, 1, true},
                 {1.5, 2, true}, {-1, -1, false}, {nan, 0, false},  {3e9, 0, false}, {-2147483648.0, INT32_MIN, false}};
    for (const auto& c : cases) {
        ScriptValue v = ScriptValue::Real(c.value);
        EXPECT_EQ(Variable_RoundedInt(&v), c.rounded) << c.value;
        EXPECT_EQ(Variable_Flag(&v), c.flag) << c.value;
    }
    // An index outside the range becomes 0, not the nearest end: 12 with last element 11 gives 0.
    EXPECT_EQ(Variable_ClampElement(12, 11), 0);
    EXPECT_EQ(Variable_ClampElement(-1, 11), 0);
    EXPECT_EQ(Variable_ClampElement(11, 11), 11);
}

}  // namespace
