// test-runs: parts
// The hazards: the guardians that hunt a player in an ability form, the figure that bounces off
// walls, the flames of the dash course, and the eel, crows and umbrella ghost beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "games/first/testing/CharacterTesting.h"

using namespace firstgame;

namespace {

using Hazards = CharacterTest;

// Key code of Alt, held down in the flame cases below.
constexpr int kAlt = 18;

TEST_F(Hazards, TheRestaurantGuardianHuntsAnAbilityFormFasterEveryStepAndChangesTheSoundsOnce) {
    DrawNoPixels();
    StartQuiet();
    // Gives the guardian's sound change something to silence.
    Play(9, true);
    const int32_t guardian = Create(1000, 600, obj::restaurantRobotGuardian);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_EQ(Get(guardian, BV_speed), 0) << "it stands while the player is in the normal form";
    EXPECT_EQ(Get(guardian, BV_x), 1000);
    // Ten steps turned it by 5 degrees, half a degree a step.
    EXPECT_NEAR(Get(guardian, BV_image_angle), 5, 1e-5) << "and turns";

    SetGlobal(VAR_action, 2);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(9)) << "every sound stopped";
    EXPECT_TRUE(Playing(66));
    EXPECT_TRUE(Playing(67));
    // This slot marks the sound change as done; the second hunt below relies on it still being
    // set.
    EXPECT_EQ(Slot(guardian, VAR_audioStop), 1);
    // One hunting step has already run, so these 49 make 50, and 50 times 0.01 gives the speed of
    // 0.5.
    ASSERT_FALSE(Step(49)) << Console();
    EXPECT_NEAR(Get(guardian, BV_speed), 0.5, 1e-5);
    EXPECT_LT(Get(guardian, BV_x), 1000) << "heading for the player";

    // Dropping the form stops it at once; taking it on again starts from 0.01 with no second change.
    SetGlobal(VAR_action, 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(guardian, BV_speed), 0);
    // Sets the sounds up so that a second change would show: 9 would fall silent and 66 would
    // start again. Sound 67 is left alone to prove that it was never cut.
    CallBuiltin("audio_stop_sound", {Real(66)});
    Play(9, true);
    SetGlobal(VAR_action, 1);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(guardian, BV_speed), 0.01, 1e-5);
    EXPECT_TRUE(Playing(9));
    EXPECT_FALSE(Playing(66));
    EXPECT_TRUE(Playing(67)) << "the loop goes on";
    EXPECT_EQ(Errors(), 0) << Console();
}

// Touching a guardian takes a player in an ability form to the cold storage room, and does nothing
// in the normal form.
struct CatchCase {
    const char* name;
    int guardian;
    // Value for VAR_action: 0 is the normal form, and the cases use 1 and 3 as ability forms.
    double action;
    // Room expected after the touch; the quiet room means the player was left alone.
    int room;
};

class Catching : public CharacterTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(Catching, OnlyAnAbilityFormIsCaught) {
    DrawNoPixels();
    const CatchCase& c = GetParam();
    StartQuiet();
    SetGlobal(VAR_action, c.action);
    // The guardian must overlap the spot where StartQuiet leaves the player. If that spot moves,
    // the normal-form cases would still pass, but without any touch.
    Create(400, 250, c.guardian);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), c.room) << c.name;
    EXPECT_EQ(Errors(), 0) << Console();
}

const CatchCase kCatches[] = {
    {"restaurant_normal_form", obj::restaurantRobotGuardian, 0, CharacterTest::kQuietRoom},
    {"restaurant_ability_form", obj::restaurantRobotGuardian, 3, 73},
    {"city_normal_form", obj::cityGuardian, 0, CharacterTest::kQuietRoom},
    {"city_ability_form", obj::cityGuardian, 1, 73},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Catching, ::testing::ValuesIn(kCatches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hazards, TheCityGuardianSpeedsUpByAThousandthAndStartsTheChaseMusicAfterForty) {
    DrawNoPixels();
    StartQuiet();
    const int32_t guardian = Create(1000, 600, obj::cityGuardian);
    EXPECT_EQ(Get(guardian, BV_speed), 0.5);
    EXPECT_EQ(Alarm(guardian, 1), 1200);
    // The starting direction is a roll, so the test accepts any of the four and not one fixed
    // value.
    const std::set<double> mainDirections = {0, 90, 180, 270};
    EXPECT_EQ(mainDirections.count(Get(guardian, BV_direction)), 1u);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(guardian, BV_speed), 0.5) << "wandering";

    Play(9, true);
    SetGlobal(VAR_action, 1);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(9));
    EXPECT_TRUE(Playing(66));
    EXPECT_NEAR(Get(guardian, BV_speed), 0.501, 1e-5);
    // With the step above this makes 39 hunting steps. Sound 30 must still be silent after 39 and
    // 40 and play after 41, which pins the delay from both sides.
    ASSERT_FALSE(Step(38)) << Console();
    EXPECT_FALSE(Playing(30));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(30));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Playing(30)) << "40 steps after the hunt began";
    // The first hunting step counts too: 41 additions of 0.001 to 0.5 give 0.541.
    EXPECT_NEAR(Get(guardian, BV_speed), 0.5 + 0.001 * 41, 1e-5);

    // Back in the normal form it drifts on at the speed it had.
    SetGlobal(VAR_action, 0);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_NEAR(Get(guardian, BV_speed), 0.541, 1e-5);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Hazards, TheCityGuardianTurnsOnceAfter1200StepsAndBackAtTheRoomsEdge) {
    DrawNoPixels();
    StartQuiet();
    const int32_t guardian = Create(640, 360, obj::cityGuardian);
    // Without speed the guardian stays where the test puts it, so only the alarm and the edge can
    // change its direction.
    Set(guardian, BV_speed, 0);
    // Shortens the wait of 1200 steps to one. The direction of 45 set next is not among the four
    // main ones, so ending on one of them proves that the alarm turned it.
    SetAlarm(guardian, 1, 1);
    Set(guardian, BV_direction, 45);
    ASSERT_FALSE(Step(1)) << Console();
    const std::set<double> mainDirections = {0, 90, 180, 270};
    EXPECT_EQ(mainDirections.count(Get(guardian, BV_direction)), 1u);

    Set(guardian, BV_x, 1279);
    Set(guardian, BV_direction, 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(guardian, BV_direction), 180);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Hazards, TheBouncingFigurePicksOneOfEightDirectionsAtEveryWall) {
    DrawNoPixels();
    StartQuiet();
    std::vector<int32_t> figures;
    for (int n = 0; n < 24; ++n) {
        const double x = 100 + 45 * n, y = 300;
        figures.push_back(Create(x, y, obj::npc_orvelle));
        // A wall on the same spot makes the figure touch it from the first step.
        Create(x, y, obj::object_solid);
    }
    const int32_t free = Create(600, 600, obj::npc_orvelle);
    ASSERT_FALSE(Step(1)) << Console();
    const std::set<double> compass = {0, 45, 90, 135, 180, 225, 270, 315};
    std::set<double> seen;
    for (int32_t figure : figures) {
        // The set looks for exact values, so the direction is rounded to six decimals first;
        // otherwise a tiny floating-point error would make 45 count as unknown.
        const double direction = std::round(Get(figure, BV_direction) * 1e6) / 1e6;
        EXPECT_EQ(compass.count(direction), 1u) << direction;
        // The speed is 6 times the square root of 2 whichever way the figure goes, straight or
        // diagonal.
        EXPECT_NEAR(Get(figure, BV_speed), 8.48528137, 1e-5);
        seen.insert(direction);
    }
    // Four different directions among 24 figures show that they are rolled, without tying the test
    // to the results of one seed.
    EXPECT_GE(seen.size(), 4u);
    EXPECT_NEAR(Get(free, BV_direction), 315, 1e-5) << "a figure away from walls keeps its way until its alarm";
    ASSERT_FALSE(Step(29)) << Console();
    EXPECT_EQ(compass.count(std::round(Get(free, BV_direction) * 1e6) / 1e6), 1u);
    EXPECT_EQ(Errors(), 0) << Console();
}

// A flame rests 15 steps first, whatever rest its room gives it, then flares and rests for its own
// length, over and over. Alarms run in their number order each frame, so the flare's alarm 1, set
// in alarm 0's event, counts its first step in that frame: a flare shows for one step and the
// rhythm is the rest plus one.
TEST_F(Hazards, AFlameFlaresFirstAfterFifteenStepsThenInItsOwnRhythm) {
    DrawNoPixels();
    StartQuiet();
    const double rests[] = {15, 32, 11, 13};
    const int objects[] = {obj::flameHazard, obj::flameHazardRotating, obj::flameHazardRotatingRight, obj::flameHazard};
    std::vector<int32_t> flames;
    for (int n = 0; n < 4; ++n) {
        flames.push_back(Create(300 + 100 * n, 500, objects[n]));
        // Set after creation, so the first wait of 15 steps is already running and the new length
        // counts only from the first flare on.
        SetSlot(flames[n], VAR_alarmLenght, rests[n]);
    }
    std::vector<std::vector<int>> flares(4);
    for (int step = 1; step <= 120; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        for (int n = 0; n < 4; ++n) {
            const bool flaring = Slot(flames[n], VAR_state) == 1;
            if (flaring) flares[n].push_back(step);
            EXPECT_EQ(Get(flames[n], BV_sprite_index), flaring ? 307 : 308) << "step " << step;
        }
    }
    for (int n = 0; n < 4; ++n) {
        std::vector<int> expected;
        // A rest of 32 gives flares at 15, 48, 81 and 114; a rest of 15 gives 15, 31, 47 and so
        // on.
        for (int at = 15; at <= 120; at += static_cast<int>(rests[n]) + 1) expected.push_back(at);
        EXPECT_EQ(flares[n], expected) << "rest " << rests[n];
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// A flare throws the player, and the dash with it, back to the start of the course only during a
// dash, and not while Alt is held.
struct ThrowCase {
    const char* name;
    // What the case sets up: a dash object exists, the flame is in its flaring state, Alt is held.
    bool dash, flaring, alt;
    // Whether player and dash must end at the start of the course, 32, 704, and not at 400, 400.
    bool thrown;
};

class FlameThrow : public CharacterTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(FlameThrow, OnlyADashingPlayerTouchedByAFlareWithoutAltIsThrownBack) {
    DrawNoPixels();
    const ThrowCase& c = GetParam();
    StartQuiet();
    PlacePlayer(400, 400);
    // Made a little off the player, so that finding it at 400, 400 afterwards shows it was moved
    // there. The -1 is never used, as the dash is read only when the case has one.
    const int32_t dash = c.dash ? Create(420, 410, obj::dashObject) : -1;
    const int32_t flame = Create(395, 400, obj::flameHazard);
    // Pushes the flame's own alarm far away, so it cannot change the state that the case sets
    // next.
    SetAlarm(flame, 0, 1000);
    SetSlot(flame, VAR_state, c.flaring ? 1 : 0);
    if (c.alt) KeyDown(kAlt);
    ASSERT_FALSE(Step(1)) << Console();
    if (c.alt) KeyUp(kAlt);
    EXPECT_EQ(Get(obj::velmari, BV_x), c.thrown ? 32 : 400) << c.name;
    EXPECT_EQ(Get(obj::velmari, BV_y), c.thrown ? 704 : 400) << c.name;
    if (c.dash) {
        // Thrown with the player, or else back on the player as an idle dash always is.
        EXPECT_EQ(Get(dash, BV_x), c.thrown ? 32 : 400) << c.name;
        EXPECT_EQ(Get(dash, BV_y), c.thrown ? 704 : 400) << c.name;
    }
    EXPECT_EQ(Get(flame, BV_visible), c.dash ? 1 : 0) << "a flame shows only during a dash";
    EXPECT_EQ(Errors(), 0) << Console();
}

// The first row is the one throw; each other row changes a single condition of it, so a failure
// names the condition at fault.
const ThrowCase kThrows[] = {
    {"flare_during_a_dash", true, true, false, true},
    {"flare_without_a_dash", false, true, false, false},
    {"resting_flame_during_a_dash", true, false, false, false},
    {"flare_during_a_dash_with_alt_held", true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlameThrow, ::testing::ValuesIn(kThrows),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning flames wrap to exactly 0 in the step that passes 359 (or -359).
TEST_F(Hazards, TurningFlamesWrapToZero) {
    DrawNoPixels();
    StartQuiet();
    struct TurnCase {
        int object;
        double speed, from, to;
    };
    // Going past 359 gives 0 and not the remainder: 359 + 0.5 becomes 0, while 358.5 + 0.5 lands
    // on 359 and stays. The right-turning flames take the same positive speed and count downwards,
    // so -356 with speed 4 reaches -360 and becomes 0.
    const TurnCase cases[] = {
        {obj::flameHazardRotating, 4, 352, 356},        {obj::flameHazardRotating, 4, 356, 0},
        {obj::flameHazardRotating, 0.5, 358.5, 359},    {obj::flameHazardRotating, 0.5, 359, 0},
        {obj::flameHazardRotating, 1, 358, 359},        {obj::flameHazardRotating, 1, 359, 0},
        {obj::flameHazardRotatingRight, 4, -352, -356}, {obj::flameHazardRotatingRight, 4, -356, 0},
        {obj::flameHazardRotatingRight, 1, -359, 0},
    };
    std::vector<int32_t> flames;
    int n = 0;
    for (const TurnCase& c : cases) {
        const int32_t flame = Create(100 + 120 * n++, 600, c.object);
        SetSlot(flame, VAR_mySpeed, c.speed);
        Set(flame, BV_image_angle, c.from);
        flames.push_back(flame);
    }
    ASSERT_FALSE(Step(1)) << Console();
    for (size_t i = 0; i < flames.size(); ++i) {
        EXPECT_EQ(Get(flames[i], BV_image_angle), cases[i].to) << "case " << i;
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Hazards, TheEelStrokesBackwardsAtFrameZeroAndGlidesForwardsBetween) {
    DrawNoPixels();
    StartQuiet();
    const int32_t resting = Create(600, 300, obj::npc_eel);
    const int32_t gliding = Create(600, 500, obj::npc_eel);
    // Stops the animation, so each eel stays on the picture the test gives it: the resting one on
    // 0, the gliding one on 1.
    Set(resting, BV_image_speed, 0);
    Set(gliding, BV_image_speed, 0);
    Set(gliding, BV_image_index, 1);
    Set(gliding, BV_image_angle, 90);
    ASSERT_FALSE(Step(124)) << Console();
    EXPECT_EQ(Get(resting, BV_speed), -2);
    // 124 additions of 0.02 to -2 give 0.48, one short of the limit.
    EXPECT_NEAR(Get(gliding, BV_speed), -2 + 0.02 * 124, 1e-5);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(gliding, BV_speed), 0.5, 1e-5) << "125 additions";
    // Once above 0.5 it stops speeding up (one more addition when the sum fell just short).
    ASSERT_FALSE(Step(1)) << Console();
    const double settled = Get(gliding, BV_speed);
    // The highest speed possible is one addition above the limit, 0.5 + 0.02.
    EXPECT_LE(settled, 0.52 + 1e-5);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(gliding, BV_speed), settled);
    EXPECT_EQ(Get(gliding, BV_direction), 90) << "along the way it points";
    Set(gliding, BV_image_index, 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(gliding, BV_speed), -2) << "a new stroke";
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Hazards, TheCyberCrowFacesThePlayerOnlyWhenItTurns) {
    DrawNoPixels();
    StartQuiet();
    PlacePlayer(500, 300);
    const int32_t turning = Create(400, 300, obj::npc_cyberCrow);
    const int32_t still = Create(600, 300, obj::npc_cyberCrow);
    SetSlot(turning, VAR_turn, 1);
    // A turn leaves the scale at -1 or 1, so an untouched 0.5 proves that this crow did not turn.
    Set(still, BV_image_xscale, 0.5);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(turning, BV_image_xscale), -1);
    EXPECT_EQ(Get(still, BV_image_xscale), 0.5);
    // Moves the crow from the player's left to the right, which must flip its scale from -1 to 1.
    Set(turning, BV_x, 700);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(turning, BV_image_xscale), 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Hazards, TheUmbrellaGhostShowsOnlyInTheLanternsDarkness) {
    DrawNoPixels();
    StartQuiet();
    const int32_t ghost = Create(600, 300, obj::ghostUmbrella);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(ghost, BV_image_alpha), 0);
    // Stands far from the ghost: that the darkness exists is enough, they need not touch.
    const int32_t dark = Create(100, 100, obj::lntrnEffectDark);
    // The ghost reaches 0.75 on step 75 and not before, then holds it for the 20 steps after.
    ASSERT_FALSE(Step(74)) << Console();
    EXPECT_LT(Get(ghost, BV_image_alpha), 0.75);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(ghost, BV_image_alpha), 0.75, 1e-5);
    ASSERT_FALSE(Step(20)) << Console();
    EXPECT_NEAR(Get(ghost, BV_image_alpha), 0.75, 1e-5);
    CallBuiltin("instance_destroy", {Real(dark)});
    // There is no fade on the way out: one step without the darkness takes the ghost from 0.75 to
    // 0.
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(ghost, BV_image_alpha), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

}  // namespace
