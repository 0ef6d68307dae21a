// test-runs: parts
// The player walks, is blocked and changes rooms; the screen fade releases it; the main camera
// follows it; the scripted tower camera zooms out while the player stands in its zone.
#include <gtest/gtest.h>

#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class Player : public FirstGameTest {
protected:
    // Game start, then the home room with the arrival fade over and the player at (400, 400).
    void StartAtHome() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GotoRoom(4);
        ASSERT_FALSE(Step(150)) << Console();
        ASSERT_EQ(Count(obj::object_SecondFade), 0);
        Place(400, 400);
    }
    void Place(double x, double y) {
        SetBuiltinOn(obj::velmari, BV_x, Real(x));
        SetBuiltinOn(obj::velmari, BV_y, Real(y));
    }
    double X() { return Builtin(obj::velmari, BV_x); }
    double Y() { return Builtin(obj::velmari, BV_y); }
    void Create(double x, double y, int object) {
        ScriptValue created = CallBuiltin("instance_create_layer", {Real(x), Real(y), Text("Instances"), Real(object)});
        ScriptValue_Free(&created);
    }
    void Destroy(int object) {
        ScriptValue target = Real(object);
        ZSL_instance_destroy(nullptr, nullptr, 1, &target);
    }
    // A getter of view 0's camera, the main camera the room binds.
    double Camera(const char* getter) {
        return ScriptValue_ToReal(CallBuiltin(getter, {CallBuiltin("view_get_camera", {Real(0)})}));
    }
};

// One step with some arrow keys held, from (400, 400).
struct WalkCase {
    const char* name;
    std::vector<int> keys;
    double still, walkSpeed;
    int wallGap;      // a wall this many pixels right of the player's box; -1: none
    bool npcOnRight;  // a character that cannot be walked into, just right of the player
    double dx, dy;
    int sprite;  // -1: the sprite is left as it was
};

class Walking : public Player, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walking, OneStepWithTheArrowsHeld) {
    DrawNoPixels();
    const WalkCase& c = GetParam();
    StartAtHome();
    firstgame::Global(VAR_still) = Real(c.still);
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(c.walkSpeed));
    SetBuiltinOn(obj::velmari, BV_sprite_index, Real(3));
    const double right = Builtin(obj::velmari, BV_bbox_right);
    if (c.wallGap >= 0) Create(right + 1 + c.wallGap, 400, obj::object_solid);
    if (c.npcOnRight) Create(401, 400, obj::npc);
    for (int key : c.keys) KeyDown(key);
    ASSERT_FALSE(Step(1)) << Console();
    for (int key : c.keys) KeyUp(key);
    EXPECT_EQ(X(), 400 + c.dx) << c.name;
    EXPECT_EQ(Y(), 400 + c.dy) << c.name;
    EXPECT_EQ(Builtin(obj::velmari, BV_sprite_index), c.sprite < 0 ? 3 : c.sprite) << c.name;
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

const WalkCase kWalks[] = {
    {"right", {kRight}, 0, 1, -1, false, 1, 0, 1},
    {"left and right cancel", {kLeft, kRight}, 0, 1, -1, false, 0, 0, 1},
    {"right and up go diagonally", {kRight, kUp}, 0, 1, -1, false, 1, -1, 2},
    {"down", {kDown}, 0, 1, -1, false, 0, 1, 3},
    {"held still", {kRight, kUp}, 1, 1, -1, false, 0, 0, -1},
    {"a wall next to the player", {kRight}, 0, 1, 0, false, 0, 0, -1},
    {"a wall one pixel further: the whole move", {kRight}, 0, 2, 1, false, 2, 0, 1},
    {"a character in the way", {kRight}, 0, 1, -1, true, 0, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Walking, ::testing::ValuesIn(kWalks), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

TEST_F(Player, KeyNineWhileDreamingWakesAtHomeOnTheWakingTrigger) {
    DrawNoPixels();
    StartAtHome();
    GotoRoom(8);
    ASSERT_FALSE(Step(2)) << Console();
    firstgame::Global(VAR_IRL) = Real(1);  // entering the hub made the player dream
    Press(57);                             // awake: nothing happens
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 8);

    firstgame::Global(VAR_IRL) = Real(0);
    Press(57);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(X(), 935);
    EXPECT_EQ(Y(), 623);
    ASSERT_EQ(Count(obj::trigger_wake), 1);
    EXPECT_EQ(Builtin(obj::trigger_wake, BV_x), 935);
    EXPECT_EQ(Builtin(obj::trigger_wake, BV_y), 628);
    EXPECT_EQ(Builtin(obj::trigger_wake, BV_depth), Builtin(obj::velmari, BV_depth) - 1);
}

TEST_F(Player, FourTwiceGivesThe1280By720WindowAgain) {
    DrawNoPixels();
    StartAtHome();
    Press(115);
    ASSERT_FALSE(Step(2)) << Console();
    Press(115);
    ASSERT_FALSE(Step(14)) << Console();
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("window_get_fullscreen", {})), 0);
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("window_get_width", {})), 1280);
    EXPECT_EQ(ScriptValue_ToReal(CallBuiltin("window_get_height", {})), 720);
}

// Every room change leaves one fade, which holds the player until 4 x 35 steps have passed.
TEST_F(Player, TheArrivalFadeReleasesThePlayerAndGoes) {
    DrawNoPixels();
    StartAtHome();
    firstgame::Global(VAR_still) = Real(1);
    firstgame::Global(VAR_doTransitionPlay) = Real(1);
    GotoRoom(5);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), 5);
    EXPECT_EQ(Count(obj::object_SecondFade), 1);
    int steps = 1;
    while (Global(VAR_still) != 0 && steps < 400) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    EXPECT_EQ(steps - 1, 140) << "the first step is the one in which the room changed";
    EXPECT_EQ(Global(VAR_doTransitionPlay), 0);
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
}

// With a one-frame fade picture there is nothing to play: the fade lets go on its first step.
TEST_F(Player, AOneFrameFadeEndsOnTheFirstStep) {
    DrawNoPixels();
    StartAtHome();
    ScriptValue assigned = CallBuiltin("sprite_assign", {Real(45), Real(40)});
    ScriptValue_Free(&assigned);
    ASSERT_EQ(ScriptValue_ToReal(CallBuiltin("sprite_get_number", {Real(45)})), 1);
    firstgame::Global(VAR_still) = Real(1);
    GotoRoom(5);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), 5);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
}

TEST_F(Player, TheMainCameraShowsA256By192ViewThatFollowsThePlayer) {
    DrawNoPixels();
    StartAtHome();
    Place(700, 500);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Camera("camera_get_view_width"), 256);
    EXPECT_EQ(Camera("camera_get_view_height"), 192);
    EXPECT_EQ(Camera("camera_get_view_border_x"), 122);
    EXPECT_EQ(Camera("camera_get_view_border_y"), 89);
    const double left = Camera("camera_get_view_x"), top = Camera("camera_get_view_y");
    EXPECT_GE(X(), left + 122);
    EXPECT_LE(X(), left + 256 - 122);
    EXPECT_GE(Y(), top + 89);
    EXPECT_LE(Y(), top + 192 - 89);
}

TEST_F(Player, TheTowerCameraZoomsOutInItsZoneAndBackAtOnce) {
    DrawNoPixels();
    StartAtHome();
    Create(400, 400, obj::cameraTarget);
    Create(2000, 2000, obj::cameraCollision);  // the zone, away from the player for now
    Create(0, 0, obj::towerCamera);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Var(obj::towerCamera, VAR_zoom_level), 1);
    SetBuiltinOn(obj::cameraCollision, BV_x, Real(400 - 16));
    SetBuiltinOn(obj::cameraCollision, BV_y, Real(400 - 16));
    std::vector<double> zooms;
    for (int i = 0; i < 6; ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        zooms.push_back(Var(obj::towerCamera, VAR_zoom_level));
    }
    // The zone steps before the camera (its object comes first), so the first step already counts.
    EXPECT_EQ(zooms, (std::vector<double>{1.25, 1.5, 1.75, 2, 2.25, 3}));
    SetBuiltinOn(obj::cameraCollision, BV_x, Real(2000));
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Var(obj::towerCamera, VAR_zoom_level), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
