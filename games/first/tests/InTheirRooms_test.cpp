// test-runs: parts
// What a few rooms' pieces do where the rooms place them, in play: the clock world's drifting
// background examined, the apartment's ripple that plays once and rests again, the top-down rain's
// clock that plays once at its alarm, and the ink hallway's darkness, in which the Lantern's light
// reveals the hidden doors.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kApartmentRoom = 58, kWaterEnd = 83, kInkHallway = 30;
constexpr double kClockSound = 65;
constexpr int kLanternScript = 8;

class InTheirRooms : public FirstWorldTest {
protected:
    // The player on a spot and the examine key pressed; the probe's pulse lasts two steps.
    void ExamineAt(double x, double y) {
        PlacePlayer(x, y);
        ASSERT_FALSE(Step(1)) << Console();
        Press(kEnter);
        ASSERT_FALSE(Step(3)) << Console();
    }
};

// The background drifts over the clock world with a picture of its own, so the player can stand
// on it and examine it: the clock sounds.
TEST_F(InTheirRooms, TheClockWorldsBackgroundChimesWhenExamined) {
    DrawNoPixels();
    StartIn(kClockWorld, 1100, 4000);
    CInstance* background = Instance_Find(obj::clockBackground);
    ASSERT_NE(background, nullptr);
    ASSERT_GT(Get(background, "bbox_right"), Get(background, "bbox_left")) << "it has a shape to stand on";
    ASSERT_EQ(Playing(kClockSound), 0);
    ExamineAt((Get(background, "bbox_left") + Get(background, "bbox_right")) / 2,
              (Get(background, "bbox_top") + Get(background, "bbox_bottom")) / 2);
    EXPECT_EQ(Playing(kClockSound), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The apartment's ripple starts by chance, plays its frames once and goes back to rest, again and
// again while the player stays.
TEST_F(InTheirRooms, TheApartmentsRipplePlaysOnceAndRestsAgain) {
    DrawNoPixels();
    StartIn(kApartmentRoom);
    CInstance* ripple = Instance_Find(obj::apartWaterWave);
    ASSERT_NE(ripple, nullptr);
    int plays = 0, longest = 0, playing = 0;
    for (int step = 0; step < 2000 && plays < 2; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        if (Var(ripple, VAR_waterDrip) == 1) {
            ++playing;
        } else if (playing > 0) {
            ++plays;
            longest = std::max(longest, playing);
            playing = 0;
        }
    }
    EXPECT_EQ(plays, 2) << "a ripple that starts must end (still playing for " << playing << " steps)";
    const double frames = Call("sprite_get_number", {Real(Get(ripple, "sprite_index"))});
    EXPECT_GE(frames, 11) << "a frame for each step of its fade";
    EXPECT_LE(longest, frames + 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The top-down rain's clock rests on its first frame; its alarm lets it play its frames once, and
// it rests again.
TEST_F(InTheirRooms, TheWaterEndsClockPlaysOnceAtItsAlarm) {
    DrawNoPixels();
    StartIn(kWaterEnd);
    CInstance* clock = Instance_Find(obj::effect_rpgClock);
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(Var(clock, VAR_animationStop), 1);
    const double frames = Call("sprite_get_number", {Real(Get(clock, "sprite_index"))});
    ASSERT_GT(frames, 1) << "a clock with frames to play";
    clock->alarms[0] = 2;
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Var(clock, VAR_animationStop), 0);
    int played = 0;
    while (Var(clock, VAR_animationStop) == 0 && played < 3 * frames) {
        ASSERT_FALSE(Step(1)) << Console();
        ++played;
    }
    EXPECT_EQ(Var(clock, VAR_animationStop), 1);
    EXPECT_LE(played, frames + 1) << "it stops after one run of its frames";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The ink hallway is dark, so the player carries the Lantern's darkness there; with the Lantern
// equipped, Shift beside the hidden doors reveals them.
TEST_F(InTheirRooms, TheLanternsLightRevealsTheInkHallwaysDoors) {
    DrawNoPixels();
    StartIn(kInkHallway, 470, 60);
    ASSERT_EQ(Count(obj::lntrnEffectDark), 1) << "the hallway's darkness";
    firstgame::Global(VAR_IRL) = Real(0);  // the hallway lies in the dream, where Shift acts
    Local ignored;
    Script_CallByIndex(Player(), Player(), &ignored, 0, kLanternScript, nullptr);
    ASSERT_EQ(Global(VAR_action), 3);
    for (int object : {obj::inkHallwayDoor, obj::inkClosedDoor}) {
        ASSERT_EQ(Get(Instance_Find(object), "visible"), 0) << object;
    }
    Press(kShift);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Builtin(obj::lntrnEffectDark, BV_sprite_index), kLanternOn);
    for (int object : {obj::inkHallwayDoor, obj::inkClosedDoor}) {
        EXPECT_EQ(Get(Instance_Find(object), "visible"), 1) << object;
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
