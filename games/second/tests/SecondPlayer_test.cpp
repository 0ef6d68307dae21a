// test-runs: parts
// The player character and its echo in the running game: walking with its acceleration, solids,
// the still switches, the game speed after any key, the echo's depth, the special mode, and the
// room end's fade and recorded position.
#include <gtest/gtest.h>

#include "Files/Graphics/DrawState.h"
#include "games/second/testing/SecondPlayerFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

constexpr int kLeft = 37, kRight = 39;

class SecondPlayer : public SecondPlayerTest {
protected:
    // introRoom with the player on open ground and nothing else that moves it or the view.
    CInstance* OnOpenGround() {
        StartIn(room::introRoom,
                {obj::object_solid, obj::localVars, obj::localCamera, obj::mirvoFollow, obj::object_door});
        CInstance* player = First(obj::mirvo);
        EXPECT_NE(player, nullptr);
        Set(player, BV_x, 2000);
        Set(player, BV_y, 1000);
        return player;
    }
};

// Three steps of holding right from rest move 0, 0.025 and 0.05; the speed then reads 0.075 and
// returns to 0 the step the key is let go. Each direction moves its own axis and only left and
// right turn the player.
TEST_F(SecondPlayer, WalkingAcceleratesFromRest) {
    DrawNoPixels();
    CInstance* player = OnOpenGround();
    const struct {
        int key;
        GameVariable speed;
        double dx, dy, facing;
    } cases[] = {{kRight, VAR_rightWalkSpeed, 1, 0, -1},
                 {kLeft, VAR_leftWalkSpeed, -1, 0, 1},
                 {kDown, VAR_downWalkSpeed, 0, 1, 1},
                 {kUp, VAR_upWalkSpeed, 0, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const double x0 = Get(player, BV_x), y0 = Get(player, BV_y);
        KeyDown(c.key);
        const double moved[] = {0, 0.025, 0.075};
        for (double m : moved) {
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_NEAR(Get(player, BV_x) - x0, c.dx * m, 1e-4);
            EXPECT_NEAR(Get(player, BV_y) - y0, c.dy * m, 1e-4);
        }
        EXPECT_NEAR(Own(player, c.speed), 0.075, 1e-12);
        EXPECT_EQ(Get(player, BV_image_xscale), c.facing);
        KeyUp(c.key);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Own(player, c.speed), 0);
    }
}

// Forty steps of holding bring the speed to the top speed, where it stays.
TEST_F(SecondPlayer, TheSpeedStopsAtTheTopSpeed) {
    DrawNoPixels();
    CInstance* player = OnOpenGround();
    const double x0 = Get(player, BV_x);
    KeyDown(kRight);
    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_NEAR(Own(player, VAR_rightWalkSpeed), 1, 1e-5);
    // 0 + 0.025 + ... + 0.975 over the first forty steps, then 1 a step.
    EXPECT_NEAR(Get(player, BV_x) - x0, 19.5 + 20, 0.01);
}

// A solid 1 pixel to the left holds the player: no move, no turn, no speed; letting go zeroes the
// speed. still stops every direction; spriteStill keeps the facing while the player moves.
TEST_F(SecondPlayer, SolidsAndStillSwitches) {
    DrawNoPixels();
    CInstance* player = OnOpenGround();
    ASSERT_NE(player, nullptr);
    const double x = Get(player, BV_x), y = Get(player, BV_y);
    const double bboxLeft = Get(player, BV_bbox_left);
    CInstance* wall = Place(obj::object_solid, bboxLeft - 16, y - 8);
    ASSERT_NE(wall, nullptr);
    Set(player, BV_image_xscale, -1);
    SetOwn(player, VAR_leftWalkSpeed, 0.5);
    KeyDown(kLeft);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Get(player, BV_x), x);
    EXPECT_EQ(Get(player, BV_image_xscale), -1) << "no turn";
    EXPECT_EQ(Own(player, VAR_leftWalkSpeed), 0.5) << "the speed stays while blocked";
    KeyUp(kLeft);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Own(player, VAR_leftWalkSpeed), 0);

    SetGlobal(VAR_still, 1);
    for (int key : {kLeft, kRight, kUp, kDown}) KeyDown(key);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(player, BV_x), x);
    EXPECT_EQ(Get(player, BV_y), y);
    for (GameVariable speed : {VAR_leftWalkSpeed, VAR_rightWalkSpeed, VAR_upWalkSpeed, VAR_downWalkSpeed}) {
        EXPECT_EQ(Own(player, speed), 0) << speed;
    }
    for (int key : {kLeft, kUp, kDown}) KeyUp(key);

    SetGlobal(VAR_still, 0);
    SetGlobal(VAR_spriteStill, 1);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_GT(Get(player, BV_x), x) << "moves right";
    EXPECT_EQ(Get(player, BV_image_xscale), -1) << "keeps its facing";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Any key slows the game to 40 frames a second; the controller eases it back, counting the step of
// the press.
TEST_F(SecondPlayer, AnyKeyEasesTheGameSpeedBack) {
    DrawNoPixels();
    OnOpenGround();
    Press(65);
    ASSERT_FALSE(Step(1)) << Console();
    const double speeds[] = {45, 48.75, 51.56, 53.67, 55.25, 56.43, 57.32, 57.99, 58.49, 58.86, 60};
    for (size_t i = 0; i < std::size(speeds); ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(Builtin(obj::object_gameFunction, BV_room_speed), speeds[i], 1e-9) << "step " << i + 1;
    }
}

// The echo follows the player every five steps, sorts in front of it when below and behind when
// above, and takes its sprite and facing; with quenmar 1 neither it nor the player is seen.
TEST_F(SecondPlayer, TheEcho) {
    CInstance* player = OnOpenGround();
    CInstance* echo = Place(obj::mirvoFollow, 0, 0);
    EXPECT_EQ(Get(echo, BV_x), Get(player, BV_x)) << "placed on the player at creation";
    EXPECT_EQ(Get(echo, BV_image_alpha), 0.125);
    const double depth = Get(player, BV_depth);
    Set(player, BV_image_xscale, -1);
    const struct { double dy, depth; } cases[] = {{2, depth - 1}, {-2, depth + 1}, {0, depth + 1}};
    for (const auto& c : cases) {
        Set(echo, BV_y, Get(player, BV_y) + c.dy);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(echo, BV_depth), c.depth) << c.dy;
    }
    EXPECT_EQ(Get(echo, BV_image_xscale), -1);
    Set(echo, BV_x, 0);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(echo, BV_x), Get(player, BV_x)) << "the jump every five steps";

    // Draw both into a surface: seen with quenmar 0, nothing with quenmar 1 (a player created then).
    auto drawn = [&](CInstance* player, CInstance* echo) {
        ScriptValue surface = CallBuiltin("surface_create", {ScriptValue::Real(64), ScriptValue::Real(64)});
        CallBuiltin("surface_set_target", {surface});
        CallBuiltin("draw_clear_alpha", {ScriptValue::Real(0), ScriptValue::Real(0)});
        for (CInstance* i : {player, echo}) {
            Set(i, BV_x, 32);
            Set(i, BV_y, 48);
        }
        Draw_Self(player);
        zsl_Object_mirvoFollow_Draw_0(echo, echo);
        CallBuiltin("surface_reset_target", {});
        double sum = 0;
        for (int y = 0; y < 64; y += 2) {
            for (int x = 0; x < 64; x += 2) {
                sum += ScriptValue_ToReal(
                    CallBuiltin("surface_getpixel_ext", {surface, ScriptValue::Real(x), ScriptValue::Real(y)}));
            }
        }
        CallBuiltin("surface_free", {surface});
        return sum;
    };
    EXPECT_GT(drawn(player, echo), 0);
    SetGlobal(VAR_quenmar, 1);
    CInstance* hidden = Place(obj::mirvo, 0, 0);
    EXPECT_EQ(Get(hidden, BV_image_alpha), 0);
    EXPECT_EQ(drawn(hidden, echo), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A room end leaves a fade object and records the player's position; the next room's player sits
// on that room's instance layer.
TEST_F(SecondPlayer, RoomEndAndStart) {
    DrawNoPixels();
    CInstance* player = OnOpenGround();
    Set(player, BV_x, 1234);
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_lastX), 1234);
    EXPECT_EQ(Global(VAR_lastY), 1000);
    EXPECT_EQ(Count(obj::object_SecondFade), 1);
    ScriptValue instances = CallBuiltin("layer_get_id", {[] {
                                            ScriptValue name;
                                            ScriptValue_InitString(&name, "Instances");
                                            return name;
                                        }()});
    EXPECT_EQ(Builtin(obj::mirvo, BV_layer), ScriptValue_ToReal(instances));
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
