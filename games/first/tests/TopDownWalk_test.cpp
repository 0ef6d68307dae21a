// test-runs: parts
// The top-down player's walk on its grid, its door and arrival fade, and the rooms of the sequence:
// where they park the side-view player, the powers turned off in the entrance field, the music,
// and the entrance field's ways back out.
#include <gtest/gtest.h>

#include <cmath>

#include "games/first/testing/TopDownTesting.h"

using namespace firstgame;

namespace {

using TopDownWalk = TopDownTest;

// Holding Right: the position jumps a cell every 32 steps while the drawn corner, which the camera
// point keeps, glides half a pixel a step (sprite origins are whole pixels, so a pixel every second
// step).
TEST_F(TopDownWalk, HoldingAnArrowWalksACellEveryThirtyTwoStepsAndTheCameraPointGlides) {
    DrawNoPixels();
    StartInField();
    const double x0 = PlayerX(), camera0 = Builtin(obj::rpgCamera, BV_x);
    EXPECT_EQ(std::fmod(x0, 16), 0);
    EXPECT_EQ(std::fmod(PlayerY(), 16), 0);
    KeyDown(kRight);
    for (int k = 1; k <= 80; ++k) {
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(PlayerX(), x0 + 16 * (k / 32)) << "step " << k;
        ASSERT_NEAR(Builtin(obj::rpgCamera, BV_x), camera0 + 0.5 * k, 0.5) << "step " << k;
    }
    EXPECT_EQ(Builtin(obj::rpgVelmariSprite, BV_sprite_index), 28) << "facing right";
    KeyUp(kRight);
    // The walk begun finishes its cell; then the player rests.
    ASSERT_FALSE(Step(16)) << Console();
    EXPECT_EQ(PlayerX(), x0 + 48);
    EXPECT_EQ(Var(obj::rpgVelmari, VAR_walkRight), 0);
    EXPECT_EQ(Var(obj::rpgVelmari, VAR_xVar), 0);
    EXPECT_EQ(Builtin(obj::rpgCamera, BV_x), camera0 + 48);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Toward a wall the player stays on its cell, but the character turns, animates while the key is
// held and rests on frame 0 once its cycle ends.
TEST_F(TopDownWalk, TowardAWallThePlayerStaysButTheCharacterTurnsAndAnimates) {
    DrawNoPixels();
    StartInField();
    const double x = PlayerX(), y = PlayerY();
    Create(x - 16, y, obj::object_solid);
    ASSERT_FALSE(Step(1)) << Console();  // the probe finds it
    KeyDown(kLeft);
    bool animated = false;
    for (int k = 0; k < 40; ++k) {
        ASSERT_FALSE(Step(1)) << Console();
        animated = animated || Builtin(obj::rpgVelmariSprite, BV_image_index) >= 1;
        ASSERT_EQ(PlayerX(), x);
        ASSERT_EQ(Var(obj::rpgVelmari, VAR_xVar), 0);
    }
    EXPECT_TRUE(animated);
    EXPECT_EQ(Builtin(obj::rpgVelmariSprite, BV_sprite_index), 27) << "facing left";
    EXPECT_EQ(Var(obj::rpgVelmariSprite, VAR_animationStop), 0);
    KeyUp(kLeft);
    ASSERT_FALSE(Step(4)) << Console();
    EXPECT_EQ(Var(obj::rpgVelmariSprite, VAR_animationStop), 1);
    EXPECT_EQ(Builtin(obj::rpgVelmariSprite, BV_image_index), 0);
    EXPECT_EQ(Var(obj::rpgVelmari, VAR_walkLeft), 0);
}

// Another arrow pressed during a walk changes neither the walk nor the facing; it starts in the
// frame after the walk ends. A wall that appears mid-walk stops it with its partial offset, and a
// walk the opposite way then takes longer than a cell.
TEST_F(TopDownWalk, AWalkRunsItsCellAndAWallArrivingMidWalkKeepsThePartialOffset) {
    DrawNoPixels();
    StartInField();
    const double x = PlayerX(), y = PlayerY();
    KeyDown(kRight);
    ASSERT_FALSE(Step(10)) << Console();
    KeyDown(kUp);
    ASSERT_FALSE(Step(22)) << Console();
    EXPECT_EQ(PlayerX(), x + 16);
    EXPECT_EQ(PlayerY(), y);
    EXPECT_EQ(Builtin(obj::rpgVelmariSprite, BV_sprite_index), 28);
    KeyUp(kRight);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(obj::rpgVelmari, VAR_walkUp), 1) << "up starts in the next frame";
    EXPECT_EQ(Builtin(obj::rpgVelmariSprite, BV_sprite_index), 26);
    KeyUp(kUp);
    ASSERT_FALSE(Step(31)) << Console();
    EXPECT_EQ(PlayerY(), y - 16);

    // Right again; after 15 steps (offset -7.5) a wall fills the target cell.
    KeyDown(kRight);
    ASSERT_FALSE(Step(15)) << Console();
    KeyUp(kRight);
    Create(x + 32, y - 16, obj::object_solid);
    ASSERT_FALSE(Step(3)) << Console();
    const double partial = Var(obj::rpgVelmari, VAR_xVar);
    EXPECT_LT(partial, -7);
    EXPECT_GT(partial, -9);
    EXPECT_EQ(Var(obj::rpgVelmari, VAR_walkRight), 0);
    EXPECT_EQ(PlayerX(), x + 16);
    // Left from there: the offset climbs from the partial value to +16 before the cell changes.
    KeyDown(kLeft);
    const int steps = static_cast<int>((16 - partial) / 0.5);
    ASSERT_FALSE(Step(steps - 1)) << Console();
    EXPECT_EQ(PlayerX(), x + 16);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(PlayerX(), x);
    EXPECT_GT(steps, 32);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The player lives only in rooms 85 to 89 that hold its left probe: anywhere else it is gone in
// its first step; a missing right probe only stops its walking.
struct LifeCase {
    const char* name;
    int room;
    int removed[6];  // companions taken away first; -1: none
    bool lives, walks;
};

class TopDownLife : public TopDownTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(TopDownLife, ThePlayerKeepsToTheSequenceAndItsProbes) {
    DrawNoPixels();
    const LifeCase& c = GetParam();
    StartInField();
    if (c.room != kField) {
        // Carried there by a room change, as a door or a power does it; gone in its first step there.
        GotoRoom(c.room);
        ASSERT_GT(StepUntilRoomChanges(3), 0) << Console();
        ASSERT_EQ(Count(obj::rpgVelmari), 1) << "carried";
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Count(obj::rpgVelmari), 0);
        EXPECT_EQ(Errors(), 0) << Console();
        return;
    }
    for (int companion : c.removed) {
        if (companion < 0) continue;
        ScriptValue target = Real(companion);
        CallBuiltin("instance_destroy", {target});
    }
    const double x = PlayerX();
    KeyDown(kRight);
    ASSERT_FALSE(Step(40)) << Console();
    ASSERT_EQ(Count(obj::rpgVelmari), c.lives ? 1 : 0) << c.name;
    if (c.lives) EXPECT_EQ(PlayerX() != x, c.walks) << c.name;
    EXPECT_EQ(Errors(), 0) << Console();
}

const LifeCase kLives[] = {
    {"in_the_field", TopDownTest::kField, {-1, -1, -1, -1, -1, -1}, true, true},
    // Every companion reads the player, so a room without its left probe holds none of them.
    {"in_a_room_without_its_companions",
     TopDownTest::kField,
     {obj::rpgVelmariLeft, obj::rpgVelmariRight, obj::rpgVelmariUp, obj::rpgVelmariDown, obj::rpgVelmariSprite,
      obj::rpgCamera},
     false,
     false},
    {"without_a_right_probe", TopDownTest::kField, {obj::rpgVelmariRight, -1, -1, -1, -1, -1}, true, false},
    {"in_a_room_below_the_sequence", 19, {-1, -1, -1, -1, -1, -1}, false, false},
    {"in_a_room_above_the_sequence", 90, {-1, -1, -1, -1, -1, -1}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TopDownLife, ::testing::ValuesIn(kLives),
                         [](const auto& info) { return std::string(info.param.name); });

// The door moves the top-down player, not the side-view one, and its departure is drawn over the
// whole window whatever view 0's port; the arrival fade removes the ordinary one and plays alone.
TEST_F(TopDownWalk, TheDoorMovesOnlyTheTopDownPlayerAndTheFadeReplacesTheOrdinaryOne) {
    StartInField();
    ASSERT_FALSE(Step(150)) << Console();  // the arrival fade is over
    EXPECT_EQ(Count(obj::object_rpgSecondFade), 0);
    EXPECT_EQ(Global(VAR_still), 0);
    // A GUI layer larger than view 0's port: a door drawn at the port's size would leave its right
    // and bottom edges clear. The departure is stretched over the display's size and 500 pixels
    // more, which the test's display of 1024 x 768 makes 1524 x 1268: a wider GUI layer leaves a
    // strip of the room at its right edge (the room's pictures showed it only where a checker cell
    // was clear).
    CallBuiltin("display_set_gui_size", {Real(1500), Real(844)});
    int beforeWidth = 0, beforeHeight = 0;
    const std::vector<uint8_t> before = Screen(&beforeWidth, &beforeHeight);
    ASSERT_FALSE(before.empty());
    PlaceTopDown(160, 64);  // on the door to the hub
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Global(VAR_doTransitionPlay), 1);
    ASSERT_FALSE(Step(240)) << Console();
    ASSERT_EQ(Room(), kField);
    int width = 0, height = 0;
    const std::vector<uint8_t> screen = Screen(&width, &height);
    ASSERT_FALSE(screen.empty());
    ASSERT_EQ(width, beforeWidth);
    ASSERT_EQ(height, beforeHeight);
    for (const auto& [px, py] : {std::pair{10, 10}, {width - 10, height - 10}, {width / 2, height - 5}}) {
        const uint8_t* pixel = &screen[(size_t(py) * width + px) * 4];
        EXPECT_LT(pixel[0] + pixel[1] + pixel[2], 90) << "(" << px << ", " << py << ") is dark";
        EXPECT_GT(before[(size_t(py) * width + px) * 4 + 1], 100) << "(" << px << ", " << py << ") was the field";
    }
    const int steps = StepUntilRoomChanges(40);
    ASSERT_GT(steps, 0) << Console();
    EXPECT_EQ(Room(), kHub);
    EXPECT_EQ(PlayerX(), 144);
    EXPECT_EQ(PlayerY(), 16);
    EXPECT_NE(Builtin(obj::velmari, BV_x), 144) << "the side-view player was not sent to the door's target";
    // The side-view player's room end made an ordinary fade; the top-down one removed it.
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
    EXPECT_EQ(Count(obj::object_rpgSecondFade), 1);
    int fade = 0;
    while (Count(obj::object_rpgSecondFade) > 0 && fade < 200) {
        EXPECT_EQ(Global(VAR_still), 1);
        ASSERT_FALSE(Step(1)) << Console();
        ++fade;
    }
    EXPECT_EQ(fade, 140) << "a sub-image every 4 steps, 35 of them";
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Global(VAR_doTransitionPlay), 0);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Each room parks the side-view player at its own point outside the room.
TEST_F(TopDownWalk, EachRoomParksTheSideViewPlayerOutsideItself) {
    DrawNoPixels();
    const struct {
        int room;
        double x, y;
    } parks[] = {{kHub, -60, 120},
                 {kRainWorld, -7968, -400},
                 {kClockWorld, -9104, -112},
                 {kDogRoom, -60, 512},
                 {kField, -62, 429}};
    StartInField();
    EXPECT_EQ(Builtin(obj::velmari, BV_x), -62);
    for (const auto& park : parks) {
        GotoRoom(park.room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), park.room);
        EXPECT_EQ(Builtin(obj::velmari, BV_x), park.x) << park.room;
        EXPECT_EQ(Builtin(obj::velmari, BV_y), park.y) << park.room;
        EXPECT_EQ(Count(obj::velmari), 1);
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// The entrance field turns both powers off and keeps its music playing; the dog room stops every
// sound and starts its own.
TEST_F(TopDownWalk, TheFieldResetsThePowersAndTheDogRoomChangesTheMusic) {
    DrawNoPixels();
    StartInField();
    EXPECT_TRUE(Playing(18));
    SetGlobal(VAR_rpg1power, 1);
    SetGlobal(VAR_rpg2power, 1);
    Play(40, true);
    GotoRoom(kDogRoom);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_FALSE(Playing(18));
    EXPECT_FALSE(Playing(40));
    EXPECT_TRUE(Playing(31));
    GotoRoom(kField);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Global(VAR_rpg1power), 0);
    EXPECT_EQ(Global(VAR_rpg2power), 0);
    EXPECT_TRUE(Playing(18));
    ScriptValue voices = CallBuiltin("audio_is_playing", {Real(18)});
    EXPECT_GT(ScriptValue_ToReal(voices), 0.5);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The field's ways back out move only the top-down player, which is then gone: the side-view player
// keeps the field's parking point in the castle field (which the endless field pushes on by whole
// 80-pixel steps), while the farm house places it itself.
struct ExitCase {
    const char* name;
    double doorX, doorY;
    int room;
    double x, y;
};

class TopDownExit : public TopDownTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TopDownExit, TheSideViewPlayerIsWhereTheRoomPutsIt) {
    DrawNoPixels();
    const ExitCase& c = GetParam();
    StartInField();
    PlaceTopDown(c.doorX, c.doorY);
    ASSERT_GT(StepUntilRoomChanges(300), 0) << Console();
    ASSERT_EQ(Room(), c.room);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::rpgVelmari), 0);
    EXPECT_EQ(Count(obj::velmari), 1);
    EXPECT_EQ(std::fmod(Builtin(obj::velmari, BV_x) - c.x, 80), 0) << Builtin(obj::velmari, BV_x);
    EXPECT_EQ(std::fmod(Builtin(obj::velmari, BV_y) - c.y, 80), 0) << Builtin(obj::velmari, BV_y);
    EXPECT_LT(std::fabs(Builtin(obj::velmari, BV_x) - c.x), c.room == 41 ? 81 : 1);
    EXPECT_EQ(Errors(), 0) << Console();
}

const ExitCase kExits[] = {{"castle_field", 96, 112, 41, -62, 429}, {"farm_house", 224, 112, 11, 128, 32}};

INSTANTIATE_TEST_SUITE_P(Cases, TopDownExit, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
