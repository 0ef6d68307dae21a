// test-program: IO_EventWorld
// (the event tests stand in instances of their own, FakeEventWorld.h)
#include "Files/IO/Joystick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Code/ScriptValue.h"
#include "Files/IO/FakeEventWorld.h"
#include "Files/IO/Function_Joystick.h"
#include "Files/IO/IO_Events.h"

namespace {

// Joystick 1 as the test sets it; the second is absent. Every query is counted.
HostJoystickState g_first;
bool g_firstPresent = false;
// Shows whether the devices were touched at all, which results alone cannot tell.
int g_queries = 0;

bool FakeRead(int index, HostJoystickState& out) {
    // Counted before the presence test, so failed reads count too.
    ++g_queries;
    if (index != 0 || !g_firstPresent) return false;
    out = g_first;
    return true;
}

class LegacyJoystick : public ::testing::Test {
protected:
    // The reset comes first because it restores the default reader, which would undo the
    // assignment of FakeRead.
    void SetUp() override {
        Joystick_Reset();
        g_JoystickServices.read = FakeRead;
        g_first = HostJoystickState{};
        g_firstPresent = false;
        g_queries = 0;
        IO_SetEventWorld(&world);
    }
    void TearDown() override {
        // The world is a member of the fixture and is destroyed with it, so the global pointer
        // must not outlive the test.
        IO_SetEventWorld(nullptr);
        Joystick_Reset();
    }
    // Calls a script function through its table row, as a numeric call with any number of
    // arguments. A name missing from the table fails the test and returns -999 rather than a
    // plausible result.
    static double Number(const char* name, std::initializer_list<double> values) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        for (const BuiltinRow& row : Joystick_Builtins) {
            if (std::strcmp(row.name, name) != 0) continue;
            ScriptValue result;
            row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            return result.real;
        }
        ADD_FAILURE() << name;
        return -999;
    }
    FakeEventWorld world;
};

TEST_F(LegacyJoystick, TheDirectionIsAKeypadKeyAndTheEdgesAreNotPushed) {
    EXPECT_EQ(Number("joystick_direction", {1}), 101) << "no joystick";
    g_firstPresent = true;
    struct Case {
        uint32_t x, y;
        double key;
    };
    // 20000 and 44000 themselves still count as centred, and one step beyond each is a push. Both
    // axes at 0 give 103 + 0, both at 65535 give 97 + 2 = 99.
    for (const Case& c : {Case{20000, 32768, 101}, Case{44000, 32768, 101}, Case{19999, 32768, 100},
                          Case{44001, 32768, 102}, Case{0, 0, 103}, Case{65535, 65535, 99}, Case{32768, 44001, 98}}) {
        g_first.position[0] = c.x;
        g_first.position[1] = c.y;
        EXPECT_EQ(Number("joystick_direction", {1}), c.key) << c.x << "," << c.y;
    }
    // FakeRead refuses index 1, so number 2 reports centred although the first joystick is still
    // pushed.
    EXPECT_EQ(Number("joystick_direction", {2}), 101) << "the second joystick is absent";
}

TEST_F(LegacyJoystick, TheQueriesReadTheJoystickAsTheSystemReportsIt) {
    EXPECT_EQ(Number("joystick_exists", {1}), 0);
    EXPECT_EQ(Number("joystick_pov", {1}), -1);
    EXPECT_EQ(Number("joystick_xpos", {1}), 0);
    g_firstPresent = true;
    g_first.axes = 2;
    g_first.buttons = 4;
    g_first.position[0] = 0;
    g_first.position[1] = 65534;
    // Bit 2 stands for button 3, since scripts count buttons from 1.
    g_first.buttonMask = 1u << 2;
    g_first.pov = 9000;
    EXPECT_EQ(Number("joystick_exists", {1}), 1);
    EXPECT_EQ(Number("joystick_axes", {1}), 2);
    EXPECT_EQ(Number("joystick_has_pov", {1}), 0);
    EXPECT_EQ(Number("joystick_xpos", {1}), -1);
    // The position is one short of the maximum, and the comparison allows a small tolerance
    // instead of asking for an exact 1.
    EXPECT_NEAR(Number("joystick_ypos", {1}), 1.0, 1e-6);
    EXPECT_EQ(Number("joystick_check_button", {1, 3}), 1);
    EXPECT_EQ(Number("joystick_check_button", {1, 2}), 0);
    // A 32-bit mask has no bit for button 33, so the answer must be 0.
    EXPECT_EQ(Number("joystick_check_button", {1, 33}), 0);
    // The device value is in hundredths of a degree: 9000 becomes 90.
    EXPECT_EQ(Number("joystick_pov", {1}), 90);
}

TEST_F(LegacyJoystick, AHeldButtonRunsItsEventOnceAFrame) {
    world.Give(0, kEventMouse, 23);  // ev_joystick1_button3
    // The object listens to the left event too. That 16 is missing from the expected list shows
    // that the default position does not count as pushed.
    world.Give(0, kEventMouse, 16);  // ev_joystick1_left
    world.Add(0);
    g_firstPresent = true;
    g_first.buttonMask = 1u << 2;
    Joystick_Events();
    // The first call also settles use and presence; the second goes straight to reading. The held
    // button runs its event in both, as there is no edge detection.
    Joystick_Events();
    EXPECT_EQ(world.Subs(kEventMouse), (std::vector<int>{23, 23}));
    g_JoystickServices.eventsEnabled = false;
    Joystick_Events();
    // The count stays at 2, so the switched-off call ran nothing even with the button held.
    EXPECT_EQ(world.Subs(kEventMouse).size(), 2u);
}

TEST_F(LegacyJoystick, AGameWithoutJoystickEventsNeverQueriesTheJoysticks) {
    // Sub-event 4 is outside both joystick ranges, so the count of listening objects stays 0.
    world.Give(0, kEventMouse, 4);  // a mouse event only
    world.Add(0);
    g_firstPresent = true;
    Joystick_Events();
    // Called between two event passes to show that a direct presence check is held back as well
    // once no use was found.
    Joystick_CheckPresence();
    Joystick_Events();
    EXPECT_EQ(g_queries, 0);
}

}  // namespace
