// test-runs: parts
// The player's forms and what Shift does in each; the objects that carry the lantern and the dash;
// the markers that record an ability as obtained.
#include <gtest/gtest.h>

#include "Files/Object/EventDispatch.h"
#include "games/first/testing/PlayerTesting.h"

using namespace firstgame;

namespace {

constexpr int32_t kNormal = 5, kInk = 6, kTear = 7, kLantern = 8, kDash = 9, kSoul = 10;

class Abilities : public PlayerTest {
protected:
    double Sprite(int object) { return Builtin(object, BV_sprite_index); }
    std::vector<double> Sprites() { return {Global(VAR_Left), Global(VAR_Right), Global(VAR_Up), Global(VAR_Down)}; }
};

// Each form script sets the walking sprites and the action, and marks the ability as held.
struct FormCase {
    const char* name;
    int32_t script;
    std::vector<double> sprites;  // Left, Right, Up, Down
    double action;
    GameVariable flag;  // VAR_IRL: none
};

TEST_F(Abilities, EachFormSetsItsSpritesActionAndFlag) {
    DrawNoPixels();
    StartAtHome();
    const FormCase forms[] = {
        {"ink", kInk, {10, 11, 9, 8}, 2, VAR_gotInk},
        {"tear", kTear, {12, 13, 14, 15}, 1, VAR_gotTear},
        {"lantern keeps the sprites", kLantern, {12, 13, 14, 15}, 3, VAR_gotLantern},
        {"dash keeps the sprites", kDash, {12, 13, 14, 15}, 4, VAR_gotDash},
        {"soul keeps the action", kSoul, {36, 37, 37, 37}, 4, VAR_IRL},
        {"normal", kNormal, {0, 1, 2, 3}, 0, VAR_IRL},
    };
    for (const FormCase& form : forms) {
        if (form.flag != VAR_IRL) firstgame::Global(form.flag) = Real(0);
        RunScript(form.script);
        EXPECT_EQ(Sprites(), form.sprites) << form.name;
        EXPECT_EQ(Global(VAR_action), form.action) << form.name;
        if (form.flag != VAR_IRL) EXPECT_EQ(Global(form.flag), 1) << form.name;
    }
    EXPECT_EQ(Count(obj::dashObject), 0) << "the normal form takes the dash away";
    EXPECT_EQ(Count(obj::objLantern) + Count(obj::objLanternLight), 0) << "and the lantern";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

TEST_F(Abilities, DashTwiceMakesOneDashLanternTwiceTwoLanternsAndOnlyTheNormalFormRemovesThem) {
    DrawNoPixels();
    StartAtHome();
    RunScript(kDash);
    RunScript(kDash);
    EXPECT_EQ(Count(obj::dashObject), 1);
    EXPECT_EQ(Builtin(obj::dashObject, BV_x), 400);
    RunScript(kLantern);
    RunScript(kLantern);
    EXPECT_EQ(Count(obj::dashObject), 0);
    EXPECT_EQ(Count(obj::objLantern), 2);
    EXPECT_EQ(Count(obj::objLanternLight), 2);
    RunScript(kInk);
    EXPECT_EQ(Count(obj::objLantern), 2) << "another form leaves the lantern";
    RunScript(kNormal);
    EXPECT_EQ(Count(obj::objLantern) + Count(obj::objLanternLight), 0);
}

// Shift while dreaming in the tear form: rain near the player, then over the whole room, then none.
TEST_F(Abilities, TearShiftCyclesNearRainRoomRainAndNone) {
    DrawNoPixels();
    StartAtHome();
    Dream();
    RunScript(kTear);
    for (bool lit : {true, false}) {
        SCOPED_TRACE(lit ? "with a light controller" : "without one");
        const double depth = lit ? Builtin(obj::obj_light_ctrl, BV_depth) + 1 : -1000;
        PressAndRun(kShift);
        ASSERT_EQ(Count(obj::tearRainCaller), 1);
        EXPECT_EQ(Count(obj::rainCallerLargeRoom), 0);
        EXPECT_EQ(Builtin(obj::tearRainCaller, BV_x), X());
        EXPECT_EQ(Builtin(obj::tearRainCaller, BV_y), Y());
        EXPECT_EQ(Builtin(obj::tearRainCaller, BV_depth), depth);
        PressAndRun(kShift);
        EXPECT_EQ(Count(obj::tearRainCaller), 0);
        ASSERT_EQ(Count(obj::rainCallerLargeRoom), 1);
        EXPECT_EQ(Builtin(obj::rainCallerLargeRoom, BV_x), 0);
        EXPECT_EQ(Builtin(obj::rainCallerLargeRoom, BV_y), 0);
        EXPECT_EQ(Builtin(obj::rainCallerLargeRoom, BV_depth), depth);
        PressAndRun(kShift);
        EXPECT_EQ(Count(obj::tearRainCaller) + Count(obj::rainCallerLargeRoom), 0);
        Destroy(obj::obj_light_ctrl);
    }
    // Awake, Shift does nothing.
    firstgame::Global(VAR_IRL) = Real(1);
    PressAndRun(kShift);
    EXPECT_EQ(Count(obj::tearRainCaller), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

TEST_F(Abilities, InkShiftMakesSnowNearThePlayerThenSleetOverTheRoom) {
    DrawNoPixels();
    StartAtHome();
    Dream();
    RunScript(kInk);
    PressAndRun(kShift);
    EXPECT_EQ(Count(obj::inkSnowCaller), 1);
    PressAndRun(kShift);
    EXPECT_EQ(Count(obj::inkSnowCaller), 0);
    EXPECT_EQ(Count(obj::sleetCaller), 1);
}

TEST_F(Abilities, LanternShiftSwapsTheEffectsLookAndTheNormalFormLeavesItOff) {
    DrawNoPixels();
    StartAtHome();
    Dream();
    ASSERT_EQ(Count(obj::lntrnEffectDark), 1) << "the home room is dark";
    EXPECT_EQ(Sprite(obj::lntrnEffectDark), 523);
    RunScript(kLantern);
    PressAndRun(kShift);
    EXPECT_EQ(Sprite(obj::lntrnEffectDark), 522);
    PressAndRun(kShift);
    EXPECT_EQ(Sprite(obj::lntrnEffectDark), 523);
    RunScript(kNormal);
    EXPECT_EQ(Sprite(obj::lntrnEffectDark), 523) << "off stays off";
    RunScript(kLantern);
    PressAndRun(kShift);
    RunScript(kNormal);
    EXPECT_EQ(Sprite(obj::lntrnEffectDark), 523) << "on goes off";
}

// The lantern hangs behind the player facing left or up, in front facing right or down, and
// takes the player's height a step late.
TEST_F(Abilities, TheLanternSitsBehindOrInFrontByTheWayThePlayerFaces) {
    DrawNoPixels();
    StartAtHome();
    RunScript(kLantern);
    ASSERT_FALSE(Step(1)) << Console();
    const double depth = Builtin(obj::velmari, BV_depth);
    struct Facing {
        int key;
        double depth, xscale;
    } facings[] = {{kLeft, depth + 1, 1}, {kRight, depth - 1, -1}, {kDown, depth - 1, 1}, {kUp, depth + 1, -1}};
    for (const Facing& facing : facings) {
        Hold(facing.key, 2);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Builtin(obj::objLantern, BV_depth), facing.depth) << facing.key;
        EXPECT_EQ(Builtin(obj::objLantern, BV_image_xscale), facing.xscale) << facing.key;
        EXPECT_EQ(Builtin(obj::objLanternLight, BV_image_xscale), facing.xscale) << facing.key;
        EXPECT_EQ(Builtin(obj::objLantern, BV_x), X());
    }
    // A sprite of no walking direction leaves depth and mirroring as they were.
    SetBuiltinOn(obj::velmari, BV_sprite_index, Real(40));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::objLantern, BV_image_xscale), -1);
    // Room end straightens it (the lantern itself does not outlive the room).
    CInstance* lantern = Instance_FindById(static_cast<int32_t>(Builtin(obj::objLantern, BV_id)));
    SetBuiltinOn(obj::objLantern, BV_image_yscale, Real(2));
    Instance_PerformEvent(lantern, lantern, 7, 5);
    EXPECT_EQ(Builtin(obj::objLantern, BV_image_xscale), 1);
    EXPECT_EQ(Builtin(obj::objLantern, BV_image_yscale), 1);
}

// The aim: held arrows turn the dash's direction, which is kept between -360 and 360.
struct AimCase {
    const char* name;
    double from;
    int key, steps;
    double to;
};

class DashAim : public Abilities, public ::testing::WithParamInterface<AimCase> {};

TEST_P(DashAim, HeldArrowsTurnTheAim) {
    DrawNoPixels();
    const AimCase& c = GetParam();
    StartAtHome();
    RunScript(kDash);
    SetBuiltinOn(obj::dashObject, BV_direction, Real(c.from));
    Hold(c.key, c.steps);
    EXPECT_NEAR(Builtin(obj::dashObject, BV_direction), c.to, 1e-9) << c.name;
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

const AimCase kAims[] = {
    {"up from 180 reaches 90 in 15 steps", 180, 38, 15, 90},
    {"and stays there", 180, 38, 20, 90},
    {"up from 87 passes 90 and snaps back", 87, 38, 1, 90},
    {"up from 300 turns the short way", 300, 38, 2, 312},
    {"down from 180 reaches 270 in 15 steps", 180, 40, 15, 270},
    {"down from 263 snaps to 270", 263, 40, 1, 270},
    {"down from 45 keeps turning below 0", 45, 40, 10, -15},
    {"right turns clockwise through 0", 0, 39, 3, -9},
    {"left turns counter-clockwise", 0, 37, 4, 12},
};

INSTANTIATE_TEST_SUITE_P(Cases, DashAim, ::testing::ValuesIn(kAims), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// Shift launches the dash 8 px a step; the player rides along a step behind and shows the dash
// pose. The dash ends after 20 steps, or when Shift is let go, and sits on the player again.
class Dash : public Abilities {
protected:
    void LaunchAndHold(int held) {
        StartAtHome();
        RunScript(kDash);
        ASSERT_FALSE(Step(1)) << Console();
        KeyDown(kShift);
        std::vector<double> dash, player;
        for (int i = 0; i < held; ++i) {
            ASSERT_FALSE(Step(1)) << Console();
            dash.push_back(Builtin(obj::dashObject, BV_x));
            player.push_back(X());
            if (i > 0 && i < 20) EXPECT_EQ(Builtin(obj::velmari, BV_sprite_index), 22) << "the dash pose, facing right";
        }
        KeyUp(kShift);
        ASSERT_FALSE(Step(2)) << Console();
        const int moves = std::min(held, 20);
        for (int i = 0; i < moves; ++i) {
            EXPECT_EQ(dash[i], 400 + 8 * (i + 1)) << "step " << i;
            EXPECT_EQ(player[i], 400 + 8 * i) << "step " << i;
        }
        // Over: the dash stops and returns to the player, who stays where it was carried.
        EXPECT_EQ(Builtin(obj::dashObject, BV_speed), 0);
        EXPECT_EQ(Var(obj::dashObject, VAR_doDash), 0);
        EXPECT_EQ(X(), 400 + 8 * (moves - 1));
        EXPECT_EQ(Builtin(obj::dashObject, BV_x), X());
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
    }
};

TEST_F(Dash, HeldShiftCarriesThePlayerForTwentySteps) {
    DrawNoPixels();
    LaunchAndHold(30);
}

TEST_F(Dash, LettingGoOfShiftAfterFiveStepsStopsIt) {
    DrawNoPixels();
    LaunchAndHold(5);
}

TEST_F(Abilities, ADashStopsShortOfAWall) {
    DrawNoPixels();
    StartAtHome();
    RunScript(kDash);
    Create(440, 392, obj::object_solid);
    ASSERT_FALSE(Step(1)) << Console();
    KeyDown(kShift);
    ASSERT_FALSE(Step(10)) << Console();
    KeyUp(kShift);
    EXPECT_LT(Builtin(obj::dashObject, BV_bbox_right), 440) << "the dash never enters the wall";
    EXPECT_LT(X(), 440);
}

// Examining a marker records its ability and removes it.
TEST_F(Abilities, ExaminedMarkersRecordTheirAbility) {
    DrawNoPixels();
    StartAtHome();
    ASSERT_FALSE(Step(1)) << Console();  // the probe follows the player to where it was placed
    const double x = Builtin(obj::object_check, BV_x), y = Builtin(obj::object_check, BV_y);
    const std::pair<obj::Object, GameVariable> markers[] = {{obj::tearSaver, VAR_gotTear},
                                                            {obj::inkSaver, VAR_gotInk},
                                                            {obj::lanternSaver, VAR_gotLantern},
                                                            {obj::dashSaver, VAR_gotDash}};
    for (const auto& [marker, flag] : markers) {
        firstgame::Global(flag) = Real(1);
        Create(x, y, marker);
        Press(kEnter);  // the probe has a shape only in the step of the press, the second one here
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Global(flag), 1) << marker;
        EXPECT_EQ(Count(marker), 0) << marker;
        firstgame::Global(flag) = Real(0);
        Create(x, y, marker);
        Press(kEnter);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Global(flag), 1) << marker;
    }
}

}  // namespace
