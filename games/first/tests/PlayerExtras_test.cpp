// test-runs: parts
// The objects that stand in for the player (the reflection, the sit and head-shake scenes, the sit
// prompt), the developer's keys, and the background fade of the train timeline.
#include <gtest/gtest.h>

#include <cmath>

#include "games/first/testing/PlayerTesting.h"

using namespace firstgame;

namespace {

constexpr int32_t kBackgroundFade = 36;

class Extras : public PlayerTest {
protected:
    // A trigger where the examine probe is, with a picture the probe can meet, and Enter pressed to
    // examine it: the probe has a shape only in the step that follows the press.
    void ExamineTrigger(int trigger) {
        ASSERT_FALSE(Step(1)) << Console();  // the probe follows the player to where it was placed
        Create(Builtin(obj::object_check, BV_x), Builtin(obj::object_check, BV_y), trigger);
        SetBuiltinOn(trigger, BV_sprite_index, Real(40));
        Press(kEnter);
        ASSERT_FALSE(Step(1)) << Console();
    }
    bool Playing(int sound) { return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {Real(sound)})) > 0.5; }
};

TEST_F(Extras, TheReflectionShowsThePlayersSpriteAndFrame25PixelsLower) {
    DrawNoPixels();
    StartAtHome();
    Create(0, 0, obj::velmari_reflection);
    KeyDown(kLeft);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Builtin(obj::velmari_reflection, BV_x), X());
    EXPECT_EQ(Builtin(obj::velmari_reflection, BV_y), Y() + 25);
    EXPECT_EQ(Builtin(obj::velmari_reflection, BV_sprite_index), Builtin(obj::velmari, BV_sprite_index));
    KeyUp(kLeft);
}

// The sit scene: reaching the chair hides and freezes the player and sits down; the seated frame
// holds until Enter, and the stand-up gives the player back.
TEST_F(Extras, TheSitSceneHoldsTheSeatedFrameUntilEnter) {
    DrawNoPixels();
    StartAtHome();
    Create(0, 0, obj::obj_sit);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::obj_sit, BV_visible), 0);
    ExamineTrigger(obj::trigger_chair);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::obj_sit, BV_visible), 1);
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 0);
    EXPECT_EQ(Builtin(obj::object_check, BV_mask_index), -4) << "the probe meets things only when examining";
    EXPECT_TRUE(Playing(2));
    // Enter before the seated frame changes nothing.
    KeyDown(kEnter);
    ASSERT_FALSE(Step(1)) << Console();
    KeyUp(kEnter);
    EXPECT_EQ(Builtin(obj::obj_sit, BV_sprite_index), 5);
    EXPECT_LT(Builtin(obj::obj_sit, BV_image_index), 2);
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Global(VAR_spriteStill), 1);
    // Seated: frame 2 shows step after step, and the arrows do not move the player.
    ASSERT_FALSE(Step(10)) << Console();
    KeyDown(kRight);
    for (int i = 0; i < 20; ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Builtin(obj::obj_sit, BV_sprite_index), 5);
        EXPECT_EQ(std::floor(Builtin(obj::obj_sit, BV_image_index)), 2) << "seated";
    }
    KeyUp(kRight);
    EXPECT_EQ(X(), 400) << "frozen";
    PressAndRun(kEnter);
    EXPECT_EQ(Builtin(obj::obj_sit, BV_sprite_index), 6);
    ASSERT_FALSE(Step(15)) << Console();
    EXPECT_EQ(Builtin(obj::obj_sit, BV_visible), 0);
    EXPECT_EQ(Builtin(obj::obj_sit, BV_sprite_index), 5);
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1);
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Global(VAR_spriteStill), 0);
    // The chair is still under the probe, but the probe only meets it when examining now.
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Builtin(obj::obj_sit, BV_visible), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

TEST_F(Extras, AltDuringTheSitSceneShowsSpriteZeroAndTheSceneDoesNotEndByItself) {
    DrawNoPixels();
    StartAtHome();
    Create(0, 0, obj::obj_sit);
    ExamineTrigger(obj::trigger_chair);
    ASSERT_FALSE(Step(2)) << Console();
    PressAndRun(18);
    EXPECT_EQ(Builtin(obj::obj_sit, BV_sprite_index), 0);
    ASSERT_FALSE(Step(20)) << Console();
    EXPECT_EQ(Global(VAR_still), 1);
}

// The head shake: the player is hidden and faces down while it plays, sound 0 comes every 20
// steps, and at its end the player walks path 2 from where it stands.
TEST_F(Extras, TheHeadShakePlaysItsSoundThenWalksThePlayerAlongPathTwo) {
    DrawNoPixels();
    StartAtHome();
    RunScript(7);  // the tear form: its down sprite is 15
    Create(0, 0, obj::obj_headShake);
    ExamineTrigger(obj::trigger_headShake);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::obj_headShake, BV_visible), 1);
    Destroy(obj::trigger_headShake);  // once is enough
    int steps = 1;
    bool heard = false, heardEarly = false;
    while (Builtin(obj::obj_headShake, BV_visible) == 1 && steps < 200) {
        EXPECT_EQ(Builtin(obj::velmari, BV_visible), 0);
        if (steps > 1) EXPECT_EQ(Builtin(obj::velmari, BV_sprite_index), 15);
        EXPECT_EQ(X(), 400);
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
        if (Playing(0)) (steps < 20 ? heardEarly : heard) = true;
    }
    EXPECT_TRUE(heard);
    EXPECT_FALSE(heardEarly);
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1);
    EXPECT_EQ(Global(VAR_still), 0);
    // Path 2 runs (0, 0) (32, 16) (64, 0) from the player's place, one pixel a step.
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_GT(X(), 400);
    EXPECT_GT(Y(), 400);
    EXPECT_LT(X(), 412);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

TEST_F(Extras, EnterFlipsTheSitPromptBetweenItsTwoFrames) {
    DrawNoPixels();
    StartAtHome();
    Create(0, 0, obj::objSitText);
    SetBuiltinOn(obj::objSitText, BV_image_speed, Real(0));
    // A frame between (the prompt does not animate) counts as shown unless it is near 0.
    const std::pair<double, double> flips[] = {{0, 1}, {1, 0}, {0.25, 1}, {0.75, 0.75}};
    for (const auto& [before, after] : flips) {
        SetBuiltinOn(obj::objSitText, BV_image_index, Real(before));
        PressAndRun(kEnter);
        EXPECT_EQ(Builtin(obj::objSitText, BV_image_index), after) << before;
    }
    EXPECT_EQ(Builtin(obj::objSitText, BV_x), X());
}

// The developer's keys act only where a debug object is.
class DebugKeys : public PlayerTest {
protected:
    void StartWithDebug() {
        StartAtHome();
        Create(0, 0, obj::object_debug);
    }
};

TEST_F(DebugKeys, FOneSpeedsThePlayerUpUntilTheRoomEnds) {
    DrawNoPixels();
    StartWithDebug();
    for (int i = 0; i < 3; ++i) PressAndRun(112);
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 4);
    Hold(kRight, 2);
    EXPECT_EQ(X(), 408);
    PressAndRun(113);
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 1);
    PressAndRun(112);
    GotoRoom(5);  // the home room holds a walking-speed normaliser
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 1);
}

TEST_F(DebugKeys, XRemovesTheWallsOfTheRoom) {
    DrawNoPixels();
    StartWithDebug();
    Create(Builtin(obj::velmari, BV_bbox_right) + 2, 400, obj::object_solid);
    Create(600, 600, obj::object_solid);
    Hold(kRight, 3);
    const double blocked = X();
    EXPECT_EQ(blocked, 401);
    PressAndRun(88);
    EXPECT_EQ(Count(obj::object_solid), 0);
    Hold(kRight, 3);
    EXPECT_EQ(X(), blocked + 3);
}

TEST_F(DebugKeys, TheNumberKeysAndFThreeJumpToFixedPlaces) {
    DrawNoPixels();
    struct Jump {
        int key, room;
        double x, y;  // the entrance field's code parks the player outside the room
    } jumps[] = {{114, 8, 486, 120}, {49, 23, 1087, 60}, {50, 38, 1234, 199}, {51, 27, 10, 93}, {52, 51, 178, 156},
                 {53, 81, 260, 966}, {54, 93, 490, 10},  {55, 85, -62, 429},  {56, 92, 32, 704}};
    StartAtHome();
    for (const Jump& jump : jumps) {
        Create(0, 0, obj::object_debug);
        Place(300, 300);
        Press(jump.key);
        ASSERT_FALSE(Step(3)) << Console();
        EXPECT_EQ(Room(), jump.room) << jump.key;
        EXPECT_EQ(X(), jump.x) << jump.key;
        EXPECT_EQ(Y(), jump.y) << jump.key;
    }
}

TEST_F(DebugKeys, NStepsThroughTheRoomsAndEndsTheGameAfterTheLast) {
    DrawNoPixels();
    StartWithDebug();
    PressAndRun(78);
    EXPECT_EQ(Room(), 5);
    GotoRoom(102);
    ASSERT_FALSE(Step(2)) << Console();
    Create(0, 0, obj::object_debug);
    Press(78);
    EXPECT_TRUE(Step(3).has_value());
    EXPECT_EQ(ConsoleCount("Moving to next room after the last room."), 1) << Console();
}

// The fade lowers a background's alpha by 0.01 a call, calling itself until it reaches 0.
TEST_F(DebugKeys, TheBackgroundFadeRunsDownToZeroWithinOneCall) {
    DrawNoPixels();
    StartAtHome();
    GotoRoom(8);
    ASSERT_FALSE(Step(2)) << Console();
    ScriptValue layer = CallBuiltin("layer_get_id", {Text("Backgrounds_1")});
    ScriptValue background = CallBuiltin("layer_background_get_id", {layer});
    auto alpha = [&] { return ScriptValue_ToReal(CallBuiltin("layer_background_get_alpha", {background})); };
    // From 0.05: five calls, the last of which leaves 0; one more would leave -0.01.
    ScriptValue ignored = CallBuiltin("layer_background_alpha", {background, Real(0.05)});
    ScriptValue_Free(&ignored);
    RunScript(kBackgroundFade, {background});
    EXPECT_NEAR(alpha(), 0, 1e-5);
    // At 0 already: one call, which stores -0.01 and stops.
    RunScript(kBackgroundFade, {background});
    EXPECT_NEAR(alpha(), -0.01, 1e-9);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
