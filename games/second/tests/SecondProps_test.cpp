// test-runs: parts
// The level's props in the running game: the snails' turning and feeling for obstacles, the dock
// snail's fading and re-aiming, the gate's pause and opening, the tombstones' sorting and the
// commentary note.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Graphics/DrawState.h"
#include "games/second/testing/SecondWorldFixture.h"

using namespace secondgame;

namespace {

class SecondProps : public SecondWorldTest {};

// A turn squeezes the snail in four steps of 0.05 and flips it on the fifth, either way; it creeps
// toward its target at a tenth of a pixel a step.
TEST_F(SecondProps, ASnailSqueezesThenFlips) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(1500, 900);
    CInstance* snail = Make(obj::oSnail, 300, 300);
    const struct {
        double side;
        double scales[5];
    } turns[] = {{-1, {0.95, 0.9, 0.85, 0.8, -1}}, {1, {-0.95, -0.9, -0.85, -0.8, 1}}};
    for (const auto& turn : turns) {
        for (double expected : turn.scales) {
            SetVar(snail, VAR_xPoint, Get(snail, BV_x) + 100 * turn.side);
            SetVar(snail, VAR_yPoint, Get(snail, BV_y));
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_NEAR(Get(snail, BV_image_xscale), expected, 1e-6);
        }
    }
    const double x = Get(snail, BV_x);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Get(snail, BV_x) - x, 0.1, 0.001);
}

// With nothing on the feeler line the target only drifts; a wall, the player or another snail on
// it makes the snail aim anew within 50 pixels of itself in the same step.
TEST_F(SecondProps, ASnailReAimsWhenItsFeelerHitsSomething) {
    DrawNoPixels();
    const struct {
        const char* name;
        int object;  // -1: nothing
        double x, y;
    } cases[] = {{"nothing", -1, 0, 0},
                 {"a wall", obj::object_solid, 240, 292},
                 {"the player", obj::mirvo, 250, 310},
                 {"another snail", obj::oSnail, 240, 292}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterQuietly(room::room_dockBuilding);
        PutPlayer(c.object == obj::mirvo ? c.x : 1500, c.object == obj::mirvo ? c.y : 900);
        CInstance* snail = Make(obj::oSnail, 300, 300);
        if (c.object == obj::object_solid || c.object == obj::oSnail) Make(c.object, c.x, c.y);
        SetVar(snail, VAR_xPoint, 200);
        SetVar(snail, VAR_yPoint, 300);
        ASSERT_FALSE(Step(1)) << Console();
        const double xPoint = Var(snail, VAR_xPoint);
        if (c.object < 0) {
            EXPECT_NEAR(xPoint, 200, 5);
        } else {
            EXPECT_NEAR(xPoint, 300, 50);
        }
        TearDown();
        SetUp();
    }
}

// The dock snail is invisible over the view centre, fades in to 1/16 at 800 pixels and vanishes
// beyond.
TEST_F(SecondProps, TheDockSnailFadesWithItsDistanceFromTheViewCentre) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 500);
    PutView(760, 373, 480, 270);  // the centre is (1000, 508)
    const struct { double gap, alpha; } cases[] = {{-8, 0}, {400, 0.03125}, {800, 0.0625}, {801, 0}};
    for (const auto& c : cases) {
        CInstance* snail = Make(obj::oDockSnail, 1000 + c.gap, 500);  // its 16-pixel box starts at the gap
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(Get(snail, BV_image_alpha), c.alpha, 1e-9) << c.gap;
        EXPECT_EQ(Var(snail, VAR_cam_x), 1000);
        EXPECT_EQ(Var(snail, VAR_cam_y), 508);
        Instance_Destroy(snail);
    }
    EXPECT_EQ(Draw_GetAlpha(), 1) << "drawing leaves the alpha as it found it";
}

// Every ten steps the dock snail takes the player's position as its target again.
TEST_F(SecondProps, TheDockSnailReAimsAtThePlayerEveryTenSteps) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(500, 500);
    CInstance* snail = Make(obj::oDockSnail, 300, 300);
    EXPECT_EQ(Var(snail, VAR_xPoint), 500);
    EXPECT_EQ(Var(snail, VAR_alarmTime), 10);
    PutPlayer(900, 700);
    ASSERT_FALSE(Step(9)) << Console();
    EXPECT_LT(Var(snail, VAR_xPoint), 600) << "not yet";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Var(snail, VAR_xPoint), 900, 5);
    EXPECT_NEAR(Var(snail, VAR_yPoint), 700, 5);
}

// Touched from above, the gate plays past frame 27, holds there for 120 steps and closes.
TEST_F(SecondProps, AGateTouchedFromAbovePausesHalfOpen) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    PutPlayer(1030, 998);  // just above the gate's top, its feet inside
    CInstance* gate = Make(obj::oCentralGate, 1000, 1000);
    int steps = 0;
    while (Var(gate, VAR_alarmSet) != 1 && steps < 60) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    EXPECT_EQ(steps, 29) << "a step to touch, then one frame a step until past 27";
    ASSERT_EQ(Get(gate, BV_image_index), 27);
    PutPlayer(1030, 900);  // above, no longer touching
    int held = 1;
    for (; held < 200; ++held) {
        ASSERT_FALSE(Step(1)) << Console();
        if (Get(gate, BV_image_index) != 27) break;
    }
    EXPECT_EQ(held, 120);
    EXPECT_EQ(Get(gate, BV_image_index), 0);
    EXPECT_EQ(Var(gate, VAR_collisionDone), 0);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Get(gate, BV_image_index), 0) << "closed until touched again";
    PutPlayer(1030, 998);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_GT(Get(gate, BV_image_index), 0) << "plays again";
}

// Touched from below, the gate switches to sprite 74 and past its frame 67 removes the wall nearest
// to it and itself; only a gate lower than y = 1800 records the opening.
TEST_F(SecondProps, AGateTouchedFromBelowOpensAndRemovesItsWall) {
    DrawNoPixels();
    const struct {
        double y;
        double recorded;
    } cases[] = {{1000, 0}, {1800, 0}, {1801, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EnterQuietly(room::room_dockBuilding);
        SetGlobal(VAR_gateOpened, 0);
        CInstance* near = Make(obj::object_solid, 1000, c.y + 100);
        CInstance* far = Make(obj::object_solid, 1600, c.y + 100);
        const int nearId = near->id, farId = far->id;
        CInstance* gate = Make(obj::oCentralGate, 1000, c.y);
        const int gateId = gate->id;
        PutPlayer(1030, c.y + 40);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(gate, BV_sprite_index), 74);
        int steps = 1;
        while (Exists(gateId) && steps < 100) {
            ASSERT_FALSE(Step(1)) << Console();
            ++steps;
        }
        EXPECT_FALSE(Exists(gateId));
        EXPECT_GE(steps, 68) << "past frame 67";
        EXPECT_FALSE(Exists(nearId));
        EXPECT_TRUE(Exists(farId));
        EXPECT_EQ(Global(VAR_gateOpened), c.recorded);
        TearDown();
        SetUp();
    }
}

// Once a gate has been opened, every gate made later removes its wall and itself at once.
TEST_F(SecondProps, AnOpenedGateStaysOpen) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    SetGlobal(VAR_gateOpened, 1);
    CInstance* wall = Make(obj::object_solid, 1000, 1100);
    const int wallId = wall->id;
    Make(obj::oCentralGate, 1000, 1000);
    EXPECT_EQ(Count(obj::oCentralGate), 0);
    EXPECT_FALSE(Exists(wallId));
    Make(obj::oCentralGate, 1000, 1000);  // no wall left: the gate still goes
    EXPECT_EQ(Count(obj::oCentralGate), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A tombstone sorts five steps behind or in front of the player in its begin step, then one step
// behind a lower neighbour per step, and never rests at depth 1000.
TEST_F(SecondProps, TombstonesSortAgainstThePlayerAndEachOther) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    auto playerDepth = [](double depth) { SetBuiltinOn(obj::mirvo, BV_depth, ScriptValue::Real(depth)); };
    CInstance* stone = Make(obj::oTombStone, 600, 400);
    EXPECT_EQ(Get(stone, BV_depth), 1500);
    EXPECT_GE(Get(stone, BV_image_index), 0);
    EXPECT_LT(Get(stone, BV_image_index), 4);
    const struct {
        const char* what;
        double stoneY, stoneDepth, playerDepth, after;
    } cases[] = {{"above the player: five behind", 400, 900, 1000, 1005},
                 {"below the player: five in front", 600, 1100, 1000, 995},
                 {"above and already behind", 400, 1200, 1000, 1200},
                 {"sorted onto 1000: one more", 400, 900, 995, 1001}};
    PutPlayer(600, 500);
    for (const auto& c : cases) {
        Set(stone, BV_y, c.stoneY);
        Set(stone, BV_depth, c.stoneDepth);
        playerDepth(c.playerDepth);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(stone, BV_depth), c.after) << c.what;
    }
    // Far from the player, a stone that stands higher than its lower neighbour moves behind it, one
    // step at a time, and stays there.
    PutPlayer(600, 3000);
    playerDepth(0);
    Set(stone, BV_y, 400);
    Set(stone, BV_depth, 1198);
    CInstance* lower = Make(obj::oTombStone, 600, 430);
    Set(lower, BV_depth, 1200);
    const double upperDepths[] = {1199, 1200, 1201, 1201};
    for (double expected : upperDepths) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(stone, BV_depth), expected);
        EXPECT_EQ(Get(lower, BV_depth), 1200);
    }
}

// The note shows its text only in commentary mode.
TEST_F(SecondProps, TheCommentaryNoteDrawsOnlyInCommentaryMode) {
    EnterQuietly(room::room_dockBuilding);
    CInstance* note = Make(obj::oCommentary, 100, 100);
    EXPECT_STREQ(ScriptValue_GetCString(&Slot(note, VAR_text)), "put here");
    Slot(note, VAR_text) = Text("WWWWWWWW");
    const struct {
        double commentary;
        bool drawn;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SetGlobal(VAR_commentary, c.commentary);
        ScriptValue surface = CallBuiltin("surface_create", {ScriptValue::Real(256), ScriptValue::Real(64)});
        CallBuiltin("surface_set_target", {surface});
        CallBuiltin("draw_clear_alpha", {ScriptValue::Real(0), ScriptValue::Real(0)});
        CallBuiltin("draw_set_colour", {ScriptValue::Real(0xFFFFFF)});
        Set(note, BV_x, 0);
        Set(note, BV_y, 0);
        zsl_Object_oCommentary_Draw_0(note, note);
        CallBuiltin("surface_reset_target", {});
        int lit = 0;
        for (int y = 0; y < 32; y += 2) {
            for (int x = 0; x < 128; x += 2) {
                lit += ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext",
                                                      {surface, ScriptValue::Real(x), ScriptValue::Real(y)})) != 0;
            }
        }
        EXPECT_EQ(lit > 0, c.drawn) << c.commentary;
        CallBuiltin("surface_free", {surface});
    }
}

}  // namespace
