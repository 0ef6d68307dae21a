// The per-instance built-in variables read and written by name, as compiled code does by id.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// Writes console output to standard error, because EXPECT_EXIT matches its expected text against
// what the child process prints there.
class StderrConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

// Gives each test a fresh world with one object, obj_ship at index 0, and one placed instance of
// it in self.
class InstanceVariables : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        // The built-in names must be registered before Set and Get run, since both turn a name
        // into an id through Variable_FindBuiltin.
        Variable_InitBuiltins(Runner_Modules());
        Declare(0, "obj_ship");
        Complete();
        self = Place(0);
    }
    void TearDown() override {
        Variable_FreeBuiltins();
        ObjectWorld::TearDown();
    }

    void Set(const char* name, double value, int32_t element = ARRAY_INDEX_NONE) {
        ScriptValue v = ScriptValue::Real(value);
        Variable_SetValue(self, Variable_FindBuiltin(name), element, &v);
    }
    ScriptValue Get(const char* name, int32_t element = ARRAY_INDEX_NONE) {
        ScriptValue out;
        EXPECT_TRUE(Variable_GetValue(self, Variable_FindBuiltin(name), element, &out)) << name;
        return out;
    }
    double Real(const char* name, int32_t element = ARRAY_INDEX_NONE) {
        ScriptValue out = Get(name, element);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(VALUE_REAL)) << name;
        return out.real;
    }

    CInstance* self = nullptr;
};

TEST_F(InstanceVariables, MotionKeepsSpeedAndDirectionInStep) {
    // A 3-4-5 triangle: sqrt(9 + 16) = 5. The y axis points down, so a vspeed of -4 is upward and
    // the direction is atan2(4, 3), about 53.13 degrees.
    Set("hspeed", 3);
    Set("vspeed", -4);
    EXPECT_EQ(Real("speed"), 5);
    EXPECT_NEAR(Real("direction"), 53.1301, 0.0001);

    // Turning a speed of 4 to 90 degrees gives hspeed 4 * cos(90), which in floating point is a
    // tiny fraction rather than 0, and vspeed -4.
    Set("speed", 4);
    Set("direction", 90);
    EXPECT_EQ(Real("hspeed"), 0) << "snapped to the whole number";
    EXPECT_EQ(Real("vspeed"), -4);
    // 450 loses one full turn and reads 90, while -90 stays as it is instead of becoming 270.
    Set("direction", 450);
    EXPECT_EQ(Real("direction"), 90);
    Set("direction", -90);
    EXPECT_EQ(Real("direction"), -90) << "the sign of the value is kept";
}

TEST_F(InstanceVariables, ConversionsOfTheSetters) {
    struct Case {
        const char* name;
        double value;
        int32_t element;
        const char* readName;
        int32_t readElement;
        double expected;
    } cases[] = {
        {"alarm", 5, 12, "alarm", 0, 5},   // a bad element addresses alarm 0
        {"alarm", 2.7, 3, "alarm", 3, 2},  // floored
        {"alarm", -0.5, 4, "alarm", 4, -1},
        {"visible", 0.4, ARRAY_INDEX_NONE, "visible", ARRAY_INDEX_NONE, 0},
        {"visible", -1, ARRAY_INDEX_NONE, "visible", ARRAY_INDEX_NONE, 1},  // any rounded value but 0
        {"solid", 0.6, ARRAY_INDEX_NONE, "solid", ARRAY_INDEX_NONE, 1},
        {"image_single", 3, ARRAY_INDEX_NONE, "image_index", ARRAY_INDEX_NONE, 3},
        {"image_single", 3, ARRAY_INDEX_NONE, "image_speed", ARRAY_INDEX_NONE, 0},
        {"image_single", -1, ARRAY_INDEX_NONE, "image_speed", ARRAY_INDEX_NONE, 1},
        {"image_single", -1, ARRAY_INDEX_NONE, "image_single", ARRAY_INDEX_NONE, -1},
        {"mask_index", 2.5, ARRAY_INDEX_NONE, "mask_index", ARRAY_INDEX_NONE, 2},  // halves to even
    };
    for (const Case& c : cases) {
        // The cases run in order on one instance. readName may differ from name to catch a side
        // effect, as image_single 3 also puts image_speed at 0.
        Set(c.name, c.value, c.element);
        EXPECT_EQ(Real(c.readName, c.readElement), c.expected) << c.name << " = " << c.value;
    }
}

TEST_F(InstanceVariables, SpriteMeasuresAndBoundingBoxWithoutASprite) {
    EXPECT_EQ(Real("sprite_width"), 0);
    EXPECT_EQ(Real("sprite_yoffset"), 0);
    // With no sprite the box has no extent to add, so its left and top edges lie at x and y.
    Set("x", 40);
    Set("y", 30);
    EXPECT_EQ(Real("bbox_left"), 40) << "the box follows the moved instance";
    EXPECT_EQ(Real("bbox_top"), 30);
    EXPECT_EQ(Real("webgl_enabled"), 1);
    EXPECT_EQ(Real("async_load"), -1);
}

TEST_F(InstanceVariables, PhysicsVariablesWithoutABodyReadUndefinedAndRefuseWrites) {
    for (const char* name : {"phy_mass", "phy_position_x", "phy_speed", "phy_active"}) {
        EXPECT_EQ(Get(name).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED)) << name;
    }
    // A fatal script error ends the process; its report goes to standard error here.
    auto set = [this](const char* name, double value) {
        // Static so that the console pointers stay valid after the lambda returns. The three
        // pointers are redirected together, whichever one the report is written to.
        static StderrConsole errors;
        ReleaseConsole = DebugConsole = OutputConsole = &errors;
        Set(name, value);
    };
    // The two setters refuse with different texts: the one for phy_position_x speaks of the room,
    // the one for phy_rotation names the object.
    EXPECT_EXIT(set("phy_position_x", 320), ::testing::ExitedWithCode(1),
                "Can not set any physics properties as physics has not been in this room.");
    EXPECT_EXIT(set("phy_rotation", 180), ::testing::ExitedWithCode(1),
                "Can not set the physics property for object \"obj_ship\", as physics have not been enabled for "
                "this object.");
}

}  // namespace
