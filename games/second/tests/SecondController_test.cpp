// test-runs: parts
// The controller in the running game: decimalRound, the easing of the game speed, what a first
// start sets, Escape's save and delayed end, the full-screen key, drawReset, and a damaged save
// file at start.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Room/RoomDraw.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

class SecondController : public SecondGameTest {
protected:
    // Starts the game and lets it reach the main menu.
    void StartAtMenu() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room::room_mainMenu) << Console();
    }
    double Script(ScriptValue* (*script)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**),
                  std::vector<double> arguments) {
        std::vector<ScriptValue> values;
        for (double a : arguments) values.push_back(ScriptValue::Real(a));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : values) pointers.push_back(&v);
        Local result;
        script(nullptr, nullptr, &result, static_cast<int>(pointers.size()), pointers.data());
        return ScriptValue_ToReal(result);
    }
};

// A floor to the given decimals, not a rounding.
TEST_F(SecondController, DecimalRoundCutsTowardMinusInfinity) {
    DrawNoPixels();
    StartAtMenu();
    const struct {
        double value, places, expected;
    } cases[] = {{2.349, 2, 2.34}, {-1.234, 1, -1.3}, {5, 0, 5}, {58.2975, 2, 58.29}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Script(zsl_Script_decimalRound, {c.value, c.places}), c.expected, 1e-9) << c.value;
    }
}

// The controller eases the target back to 60 and the end step makes it the room speed.
TEST_F(SecondController, TheGameSpeedEasesBackToSixty) {
    DrawNoPixels();
    StartAtMenu();
    const double climb[] = {37.5, 43.12, 47.34, 50.5, 52.87, 54.65, 55.98, 56.98, 57.73, 58.29, 58.71, 60};
    SetGlobal(VAR_lerpVar, 30);
    for (double expected : climb) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(Builtin(obj::object_gameFunction, BV_room_speed), expected, 1e-9);
    }
    EXPECT_EQ(Builtin(obj::object_gameFunction, BV_room_speed), 60.0);
    SetGlobal(VAR_lerpVar, 75);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::object_gameFunction, BV_room_speed), 60.0);
}

TEST_F(SecondController, AFirstStartTakesTheDefaults) {
    DrawNoPixels();
    StartAtMenu();
    EXPECT_EQ(Global(VAR_currentRoom), 4);
    EXPECT_EQ(Global(VAR_resWidth), 1920);
    EXPECT_EQ(Global(VAR_resHeight), 1080);
    EXPECT_EQ(Global(VAR_lightUpdateFrameDelay), 3);
    EXPECT_EQ(Global(VAR_gameStarted), 0);
    // The menu's mainShader has drifted it a ten-thousandth of the way toward 0.04 a step since.
    EXPECT_NEAR(Global(VAR_glitchLevel), 0.03, 1e-5);
    EXPECT_EQ(Global(VAR_lerpVar), 60);
    EXPECT_EQ(Window_GetStoredWidth(), 1920);
    EXPECT_EQ(Window_GetStoredHeight(), 1080);
    EXPECT_FALSE(g_RoomDraw.drawApplicationSurface) << "the game draws the application surface itself";
    EXPECT_EQ(SaveFile(), "") << "reading the settings writes nothing";
}

// The global script runs while the game is prepared: from then on every layer draws at the forced
// depth 0. It sets the draw colour black too, but the game's start restores the default colour
// (white) before the first room, so the colour is checked on the script run again as the runner
// runs it, with the global object as self and other.
TEST_F(SecondController, TheGlobalScriptForcesTheLayerDepthAndABlackColour) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("layer_is_draw_depth_forced", {})), 1);
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("layer_get_forced_depth", {})), 0);
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("draw_get_colour", {})), 0xFFFFFF) << "the start's default";
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::room_mainMenu) << Console();
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("layer_is_draw_depth_forced", {})), 1) << "a room start keeps it";
    CallBuiltin("draw_set_colour", {ScriptValue::Real(0xFFFFFF)});
    CCode globalScript(1360, 0);  // the data file's one global script
    ScriptValue ignored;
    ASSERT_TRUE(Code_Execute(g_GlobalObject, g_GlobalObject, &globalScript, &ignored, 0));
    ScriptValue_Free(&ignored);
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("draw_get_colour", {})), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Escape saves at once and ends the game ten steps later; a second press starts the ten again.
TEST_F(SecondController, EscapeSavesAndEndsTenStepsLater) {
    DrawNoPixels();
    const struct {
        const char* name;
        int secondPressAfter;  // steps after the first press; 0: none
    } cases[] = {{"once", 0}, {"twice", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAtMenu();
        Press(kEscape);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(SaveFile(), kFreshSave);
        const int stepsToEnd = 10;  // the press step is the first of the ten
        if (c.secondPressAfter) {
            ASSERT_FALSE(Step(c.secondPressAfter - 2)) << Console();
            Press(kEscape);
            ASSERT_FALSE(Step(2)) << Console();
            EXPECT_EQ(SaveFile(), kSavedAgain) << "saved again";
        }
        ASSERT_FALSE(Step(stepsToEnd - 1)) << "ended early\n" << Console();
        EXPECT_EQ(Step(1), std::optional<int>(0)) << Console();
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
}

// F4 enters full screen and leaves it for a 1920 x 1080 window; drawReset ends as it began.
TEST_F(SecondController, FullScreenKeyAndDrawReset) {
    DrawNoPixels();
    StartAtMenu();
    ASSERT_FALSE(Step(12)) << "the start's window size is applied";
    ASSERT_FALSE(Window_GetFullscreen());
    Press(kF4);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_TRUE(Window_GetFullscreen());
    Script(zsl_Script_drawReset, {});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Window_GetFullscreen()) << "drawReset keeps full screen";
    Press(kF4);
    ASSERT_FALSE(Step(12)) << Console();
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_EQ(Window_GetStoredWidth(), 1920);
    EXPECT_EQ(Window_GetStoredHeight(), 1080);
    Script(zsl_Script_drawReset, {});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Window_GetFullscreen()) << "drawReset keeps the window";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A save file that names no room or an unusable size starts the game as new on those values.
TEST_F(SecondController, ADamagedSaveFileStartsWithTheDefaults) {
    DrawNoPixels();
    const struct {
        const char* name;
        const char* text;
        double room, width, height;
    } cases[] = {
        {"damaged", "[2]\r\nR=\"99\"\r\n[1]\r\nA=\"1\"\r\n[settings]\r\nresWidth=\"0\"\r\nresHeight=\"-5\"\r\n", 4,
         1920, 1080},
        {"fraction", "[2]\r\nR=\"5.5\"\r\n[settings]\r\nresWidth=\"1280\"\r\nresHeight=\"1080\"\r\n", 4, 1920, 1080},
        {"first room", "[2]\r\nR=\"0\"\r\n", 4, 1920, 1080},
        {"kept", "[2]\r\nR=\"12\"\r\n[settings]\r\nresWidth=\"854\"\r\nresHeight=\"480\"\r\n", 12, 854, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path area = m_dir / "save" / "NightSurface";
        std::filesystem::create_directories(area);
        std::ofstream(area / "savedata.ini", std::ios::binary) << c.text;
        StartAtMenu();
        EXPECT_EQ(Global(VAR_currentRoom), c.room);
        EXPECT_EQ(Global(VAR_resWidth), c.width);
        EXPECT_EQ(Global(VAR_resHeight), c.height);
        ASSERT_FALSE(Step(30)) << Console();
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
}

// draw_background draws image 0 of the sprite at the position and gives 0.
TEST_F(SecondController, DrawBackgroundDrawsTheFirstImage) {
    StartAtMenu();
    ScriptValue surface = CallBuiltin("surface_create", {ScriptValue::Real(64), ScriptValue::Real(64)});
    CallBuiltin("surface_set_target", {surface});
    CallBuiltin("draw_clear_alpha", {ScriptValue::Real(0), ScriptValue::Real(0)});
    EXPECT_EQ(Script(zsl_Script_draw_background, {74, 8, 4}), 0);
    CallBuiltin("surface_reset_target", {});
    const double inside =
        ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext", {surface, ScriptValue::Real(10), ScriptValue::Real(6)}));
    const double outside =
        ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext", {surface, ScriptValue::Real(4), ScriptValue::Real(2)}));
    EXPECT_NE(inside, 0) << "the sprite's frame covers (8, 4) and on";
    EXPECT_EQ(outside, 0);
    CallBuiltin("surface_free", {surface});
}

}  // namespace
