// test-runs: parts
// The events a short play seldom sees, each brought about the way a long play would: alarms that
// wait minutes fired early, the player meeting the level's door picture and examine door, the
// fullscreen key and the mouse wheel, and the draw events of the objects the level keeps invisible.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Files/File/LoadSave.h"
#include "Files/IO/IO_Input.h"
#include "games/second/testing/SecondStoryFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

class SecondSeldomEvents : public SecondStoryTest {
protected:
    // The room as the level places it, the player standing where the room put it.
    void Enter(int room) {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room) << Console();
    }
    bool Fullscreen() { return ScriptValue_ToReal(CallBuiltin("window_get_fullscreen", {})) > 0.5; }
};

// Each alarm below waits from twenty seconds to nearly three minutes; fired at once, it does its
// work and arms the next wait of its cycle.
TEST_F(SecondSeldomEvents, LongAlarmsDoTheirWorkAndArmTheNextWait) {
    DrawNoPixels();
    Enter(room::surfaceRoom);
    const std::filesystem::path save = LoadSave_GetSaveDirectory() + "savedata.ini";
    const struct {
        int object, alarm;
        int next;  // the alarm armed again, -1 for none
        double low, high;
        std::function<void(CInstance*)> check;
    } cases[] = {
        {obj::oSave, 0, 0, 3600, 3600,
         [&](CInstance*) { EXPECT_TRUE(std::filesystem::exists(save)) << "saved again"; }},
        {obj::oDrawReset, 0, 1, 1200, 1200, {}},
        {obj::oDrawReset, 1, 2, 1200, 1200, {}},
        {obj::oDrawReset, 2, 2, 7200, 7200, {}},
        {obj::mainShader, 0, 1, 10000, 10000,
         [&](CInstance* shader) {
             EXPECT_NEAR(Global(VAR_glitchLevel), 0.03, 1e-4) << "then eased towards the target";
             EXPECT_DOUBLE_EQ(Var(shader, VAR_levelTarget), 0.04);
         }},
        {obj::mainShader, 1, 0, 10000, 10000,
         [&](CInstance* shader) {
             EXPECT_NEAR(Global(VAR_glitchLevel), 0.04, 1e-4);
             EXPECT_DOUBLE_EQ(Var(shader, VAR_levelTarget), 0.03);
         }},
        // The wisps' clocks: a dark span ends in a burning one and the other way round.
        {obj::virvatuliCallerClock, 0, 1, 200, 450,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 1); }},
        {obj::virvatuliCallerClock, 1, 0, 100, 160,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 0); }},
        {obj::virvatuliCallerClockSlow, 0, 1, 200, 350,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 1); }},
        {obj::virvatuliCallerClockSlow, 1, 0, 300, 800,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 0); }},
        {obj::virvatuliCallerClockSlowGarden, 0, 1, 200, 350,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 1); }},
        {obj::virvatuliCallerClockSlowGarden, 1, 0, 300, 800,
         [&](CInstance* wisp) { EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object << " alarm " << c.alarm);
        CInstance* instance = First(c.object);
        ASSERT_NE(instance, nullptr) << "the level places it";
        std::filesystem::remove(save);
        SetAlarmOf(instance, c.alarm, 1);
        ASSERT_FALSE(Step(1)) << Console();
        // A later alarm of the same instance counts down once more in the step that armed it.
        const double armed = AlarmOf(instance, c.next) + (c.next > c.alarm ? 1 : 0);
        EXPECT_GE(armed, c.low);
        EXPECT_LE(armed, c.high);
        if (c.check) c.check(instance);
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The central gate's pause ends: it may be touched again and shows its closed frame.
TEST_F(SecondSeldomEvents, TheGatesPauseEndsClosed) {
    DrawNoPixels();
    Enter(room::surfaceRoom);
    CInstance* gate = First(obj::oCentralGate);
    ASSERT_NE(gate, nullptr);
    SetVar(gate, VAR_collisionDone, 1);
    SetVar(gate, VAR_alarmSet, 1);
    SetAlarmOf(gate, 0, 1);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(gate, VAR_collisionDone), 0);
    EXPECT_EQ(Var(gate, VAR_alarmSet), 0);
    EXPECT_LT(Get(gate, BV_image_index), 1);
}

// The level's door picture stays shut until the player walks into it, then plays its opening and
// stays open after the player has gone; the examine door beside it sets up its transition on touch.
// A wall pushed over the door and its examine probe changes nothing.
TEST_F(SecondSeldomEvents, TheDoorPictureOpensWhenThePlayerWalksIn) {
    DrawNoPixels();
    Enter(room::surfaceRoom);
    CInstance* picture = First(obj::obj_nexusDoorSprite);
    CInstance* door = First(obj::object_CheckDoor);
    CInstance* probe = First(obj::oCheck);
    ASSERT_TRUE(picture && door && probe);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Get(picture, BV_image_index), 0) << "shut while untouched";
    EXPECT_EQ(Var(picture, VAR_open), 0);

    PutPlayer(Get(picture, BV_x), Get(picture, BV_y));
    for (int i = 0; i < 120 && Var(picture, VAR_open) != 1; ++i) ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(picture, VAR_open), 1);
    PutPlayer(Get(picture, BV_x) - 600, Get(picture, BV_y) + 600);
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Get(picture, BV_image_index), 2) << "held open";
    EXPECT_EQ(Var(picture, VAR_doAnimationPlay), 0) << "the opening has played to its end";

    // The examine door has no create event: its transition variables are those of the fade that
    // plays them, which start at 0. A second touch does not restart the strip.
    SetVar(door, VAR_transition_play, 0);
    PutPlayer(Get(door, BV_x), Get(door, BV_y));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(door, VAR_transition_play), 1);
    EXPECT_EQ(Var(door, VAR_transition_sprite), 23);
    EXPECT_EQ(Var(door, VAR_still), 1);
    EXPECT_EQ(Var(door, VAR_doTransitionPlay), 1);
    SetVar(door, VAR_transition_sprite, 24);
    SetVar(door, VAR_still, 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(door, VAR_transition_sprite), 24);
    EXPECT_EQ(Var(door, VAR_still), 1);

    PutPlayer(Get(door, BV_x) - 600, Get(door, BV_y) + 600);
    const double probeX = Get(probe, BV_x), probeY = Get(probe, BV_y);
    Make(obj::object_solid, probeX, probeY);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Get(probe, BV_x), probeX);
    EXPECT_EQ(Get(probe, BV_y), probeY);
    EXPECT_EQ(Count(obj::oCheck), 1);
    EXPECT_EQ(Count(obj::object_CheckDoor), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// F4 goes fullscreen and back; the mouse wheel over the lit level does nothing.
TEST_F(SecondSeldomEvents, FourTogglesFullscreenAndTheWheelIsIgnored) {
    DrawNoPixels();
    Enter(room::surfaceRoom);
    ASSERT_FALSE(Fullscreen());
    Press(kF4);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_TRUE(Fullscreen());
    Press(kF4);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_FALSE(Fullscreen());

    ASSERT_GE(Count(obj::obj_directional_light), 1);
    const double x = PlayerX(), y = PlayerY();
    IO_OnWheelUp();
    ASSERT_FALSE(Step(1)) << Console();
    IO_OnWheelDown();
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(PlayerX(), x);
    EXPECT_EQ(PlayerY(), y);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The level keeps its emitters, zones and controllers invisible; made visible, as in the room
// editor, each draws through its own draw event without a script error.
TEST_F(SecondSeldomEvents, InvisibleObjectsDrawWhenShown) {
    DrawNoPixels();
    Enter(room::surfaceRoom);
    for (int object :
         {obj::myceliumCaller, obj::mistCaller, obj::musicEmitter, obj::localVars, obj::object_gameFunction}) {
        CInstance* instance = First(object);
        ASSERT_NE(instance, nullptr) << object;
        Set(instance, BV_visible, 1);
    }
    PutView(Get(First(obj::mistCaller), BV_x), Get(First(obj::mistCaller), BV_y), 480, 270);
    ASSERT_FALSE(Step(1)) << Console();
    PutView(Get(First(obj::myceliumCaller), BV_x), Get(First(obj::myceliumCaller), BV_y), 480, 270);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// With the developer's switch on, the light renderer outlines every shadow caster of a lit room and
// leaves the drawing colour and alpha as it found them.
TEST_F(SecondSeldomEvents, TheCasterOutlinesDrawWithTheDevelopersSwitch) {
    DrawNoPixels();
    Enter(room::room_dockBuilding);
    ASSERT_GE(Count(obj::obj_light_renderer), 1);
    ASSERT_GE(Count(obj::obj_shadow_caster), 1);
    SetGlobal(VAR_debugShadowCasters, 1);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A light destroyed in play leaves the world's list; destroying the lighting's set-up object frees
// the world's lists with it.
TEST_F(SecondSeldomEvents, DestroyedLightsLeaveTheWorld) {
    DrawNoPixels();
    Enter(room::room_dockBuilding);
    const int placed = Count(obj::obj_light);
    ASSERT_GE(placed, 1);
    const auto lights = [&] { return ScriptValue_ToReal(CallBuiltin("ds_list_size", {GlobalValue(VAR_worldLights)})); };
    const double before = lights();
    const ScriptValue light = CallBuiltin("instance_find", {ScriptValue::Real(obj::obj_light), ScriptValue::Real(0)});
    CallBuiltin("instance_destroy", {light});
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(lights(), before - 1);
    EXPECT_EQ(Count(obj::obj_light), placed - 1);

    const ScriptValue list = GlobalValue(VAR_worldLights);
    CallBuiltin("instance_destroy", {ScriptValue::Real(obj::obj_lighting_init)});
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("ds_exists", {list, ScriptValue::Real(2)})), 0) << "ds_type_list";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
