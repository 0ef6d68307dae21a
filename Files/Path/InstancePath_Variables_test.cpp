/*
 * Reads and writes the instance variables by name through the general variable functions, so that
 * name lookup, accessors and record are exercised together. One test shows that reading leaves an
 * instance without a record; the other shows that a write makes one and that values are clamped,
 * rounded or refused on the way.
 */
#include "Files/Path/InstancePath_Variables.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/InstanceFixture.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

class PathVariables : public RoomFixture {
protected:
    // Read and Write find variables by name, so Variable_InitBuiltins has to run before either is
    // used.
    void SetUp() override {
        RoomFixture::SetUp();
        Variable_InitBuiltins(Runner_Modules());
        m_instance = Create(0, 100001);
    }
    void TearDown() override {
        RoomFixture::TearDown();
        Variable_FreeBuiltins();
    }
    // Reading out.real serves the two timeline switches as well, since their getter puts 0 or 1
    // there.
    double Read(const char* name) {
        ScriptValue out;
        EXPECT_TRUE(Variable_GetValue(m_instance, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &out)) << name;
        return out.real;
    }
    bool Write(const char* name, double value) {
        ScriptValue v = ScriptValue::Real(value);
        return Variable_SetValue(m_instance, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &v);
    }
    CInstance* m_instance = nullptr;
};

TEST_F(PathVariables, WithoutARecordTheDefaultsAreRead) {
    struct {
        const char* name;
        double value;
    } cases[] = {{"path_index", -1},     {"path_position", 0},    {"path_positionprevious", 0},
                 {"path_speed", 0},      {"path_scale", 0},       {"path_orientation", 0},
                 {"path_endaction", 0},  {"timeline_index", -1},  {"timeline_position", -1},
                 {"timeline_speed", -1}, {"timeline_running", 0}, {"timeline_loop", 0}};
    for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.value) << c.name;
    // Reading must not create the record, or the defaults would give way to a fresh record's
    // values.
    EXPECT_EQ(m_instance->path, nullptr);
}

TEST_F(PathVariables, WritesMakeTheRecordAndClampPositions) {
    EXPECT_TRUE(Write("path_speed", 3));
    ASSERT_NE(m_instance->path, nullptr);
    EXPECT_EQ(Read("timeline_speed"), 1);
    EXPECT_EQ(Read("timeline_position"), 0);
    struct {
        const char* name;
        double written, read;
    } cases[] = {{"path_position", 1.7, 1},         {"path_position", -2, 0},         {"path_positionprevious", 1.5, 1},
                 {"path_endaction", 2.6, 3},        {"path_orientation", 45.5, 45.5}, {"timeline_index", 2.4, 2},
                 {"timeline_position", 12.5, 12.5}, {"timeline_running", 0.5, 0},     {"timeline_loop", 1, 1}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Write(c.name, c.written)) << c.name;
        EXPECT_EQ(Read(c.name), c.read) << c.name;
    }
    // The record exists by now, so the -1 read next is its own pathIndex and not the default for a
    // missing record.
    EXPECT_FALSE(Write("path_index", 4));
    EXPECT_EQ(Read("path_index"), -1);
}

}  // namespace
