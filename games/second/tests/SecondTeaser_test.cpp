// test-runs: parts
// The teaser rooms in the running game: nelda's walk on the grid with its footsteps, tamsel's
// wandering, the sprite companions, vorsk's encounter, the light switch with its chance to call
// vorsk, the flash switch, the door, and the exits that save and end the game.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Files/Motion/CollisionQueries.h"
#include "games/second/testing/SecondStoryFixture.h"

using namespace secondgame;

namespace {

class SecondTeaser : public SecondStoryTest {
protected:
    // The room with the levels its creation code sets.
    void EnterTamsel() {
        EnterQuietly(room::room_tamsel);
        SetGlobal(VAR_bloomLevel, 0.01);
        SetGlobal(VAR_bleedLevel, 0.2);
        SetGlobal(VAR_vignetteAlpha, 0.5);
    }
    void Release() {
        for (int key : {kEnter, kLeft, kUp, kRight, kDown}) KeyUp(key);
    }
};

// Of several arrows held, the last in the order left, right, up, down wins; the walk takes one
// cell of 32 pixels and stops.
TEST_F(SecondTeaser, NeldaWalksOneCellByTheLastArrowHeld) {
    DrawNoPixels();
    const struct {
        std::vector<int> keys;
        double dx, dy;
    } cases[] = {
        {{kLeft, kDown}, 0, 32}, {{kLeft, kRight}, 32, 0}, {{kUp, kRight}, 0, -32}, {{kLeft}, -32, 0}, {{kUp}, 0, -32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EnterTamsel();
        CInstance* nelda = Make(obj::nelda, 960, 540);
        for (int key : c.keys) KeyDown(key);
        ASSERT_FALSE(Step(1)) << Console();
        Release();
        ASSERT_FALSE(Step(40)) << Console();
        EXPECT_EQ(Get(nelda, BV_x), 960 + c.dx);
        EXPECT_EQ(Get(nelda, BV_y), 540 + c.dy);
        EXPECT_EQ(Var(nelda, VAR_walking), 0);
        TearDown();
        SetUp();
    }
}

// An arrow held all the time walks cell after cell, a pixel a step, with two still steps between
// two cells (the step that stops and the step that reads the key).
TEST_F(SecondTeaser, NeldaRestsTwoStepsBetweenCells) {
    DrawNoPixels();
    EnterTamsel();
    CInstance* nelda = Make(obj::nelda, 960, 540);
    KeyDown(kRight);
    std::vector<int> still;
    double x = Get(nelda, BV_x);
    for (int step = 1; step <= 70; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        const double now = Get(nelda, BV_x);
        if (now == x) still.push_back(step);
        EXPECT_LE(now - x, 1);
        x = now;
    }
    EXPECT_EQ(still, (std::vector<int>{1, 34, 35, 68, 69}));
    EXPECT_EQ(x, 1025);
}

// A solid target cell keeps nelda in place: not walking, its target back on itself. The footstep
// starts only when the previous one has ended, however long the key is held.
TEST_F(SecondTeaser, ABlockedCellKeepsNeldaInPlaceAndFootstepsNeverOverlap) {
    DrawNoPixels();
    EnterTamsel();
    CInstance* nelda = Make(obj::nelda, 960, 540);
    Make(obj::neldaCollision, 992, 540);
    const int32_t before = NextVoice();
    KeyDown(kRight);
    int playing = 0;
    for (int step = 0; step < 40; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        playing += Playing(50) ? 1 : 0;
        EXPECT_EQ(Get(nelda, BV_x), 960);
        EXPECT_EQ(Var(nelda, VAR_walking), 0);
        EXPECT_EQ(Var(nelda, VAR_xTo), 960);
    }
    const int voices = NextVoice() - before - 1;
    EXPECT_GE(voices, 2);
    EXPECT_LE(voices, 3) << "a quarter-second footstep, restarted only after it ends";
    EXPECT_GE(playing, 36);
}

// tamsel's first decision comes after one of the five delays; standing, a decision aims one cell
// away and sets the next; while it walks the alarm does nothing, not even set itself again.
TEST_F(SecondTeaser, TamselStopsWanderingWhenItsAlarmFindsItWalking) {
    DrawNoPixels();
    EnterTamsel();
    CInstance* tamsel = Make(obj::tamsel, 1100, 540);
    const std::set<double> delays = {225, 270, 300, 330};
    EXPECT_TRUE(delays.count(AlarmOf(tamsel, 0))) << AlarmOf(tamsel, 0);

    SetAlarmOf(tamsel, 0, 1);
    ASSERT_FALSE(Step(1)) << Console();
    const double moved = std::abs(Var(tamsel, VAR_xTo) - 1100) + std::abs(Var(tamsel, VAR_yTo) - 540);
    EXPECT_EQ(moved, 32) << "one cell, one axis";
    EXPECT_TRUE(delays.count(AlarmOf(tamsel, 0))) << AlarmOf(tamsel, 0);

    ASSERT_FALSE(Step(3)) << Console();
    ASSERT_EQ(Var(tamsel, VAR_walking), 1);
    SetAlarmOf(tamsel, 0, 1);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_LE(AlarmOf(tamsel, 0), 0) << "not set again";
    ASSERT_FALSE(Step(400)) << Console();
    EXPECT_EQ(Var(tamsel, VAR_walking), 0);
    const double x = Get(tamsel, BV_x), y = Get(tamsel, BV_y);
    ASSERT_FALSE(Step(400)) << Console();
    EXPECT_EQ(Get(tamsel, BV_x), x);
    EXPECT_EQ(Get(tamsel, BV_y), y);
}

// The companions follow and face their character by its movement since the step before, and
// tamsel's sorts itself against nelda and goes when tamsel goes.
TEST_F(SecondTeaser, TheCompanionsFaceSortAndFollow) {
    DrawNoPixels();
    const struct {
        int character, companion;
        double sprites[4];  // left, right, up, down
    } pairs[] = {{obj::nelda, obj::neldaSprite, {236, 237, 234, 235}},
                 {obj::tamsel, obj::tamselSprite, {239, 238, 240, 241}}};
    const struct {
        double dx, dy;
        int facing;
    } moves[] = {{-32, 0, 0}, {32, 0, 1}, {0, -32, 2}, {0, 32, 3}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.companion);
        EnterTamsel();
        CInstance* nelda = p.character == obj::nelda ? Make(obj::nelda, 960, 540) : Make(obj::nelda, 1600, 900);
        CInstance* character = p.character == obj::nelda ? nelda : Make(obj::tamsel, 960, 540);
        SetAlarmOf(character, 0, -1);
        CInstance* companion = Make(p.companion, 0, 0);
        ASSERT_FALSE(Step(1)) << Console();
        for (const auto& m : moves) {
            // Put the character a cell away with its target there, so that it stands.
            const double x = Get(character, BV_x) + m.dx, y = Get(character, BV_y) + m.dy;
            Set(character, BV_x, x);
            Set(character, BV_y, y);
            SetVar(character, VAR_xTo, x);
            SetVar(character, VAR_yTo, y);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Get(companion, BV_sprite_index), p.sprites[m.facing]) << m.facing;
            EXPECT_EQ(Get(companion, BV_x), x);
        }
        if (p.companion == obj::tamselSprite) {
            const double neldaDepth = Get(nelda, BV_depth);
            EXPECT_EQ(Get(companion, BV_depth), neldaDepth + 1) << "above nelda: behind";
            Set(character, BV_y, 1000);
            SetVar(character, VAR_yTo, 1000);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Get(companion, BV_depth), neldaDepth - 1) << "below nelda: in front";
            const int id = companion->id;
            Instance_Destroy(character);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_FALSE(Exists(id));
        }
        TearDown();
        SetUp();
    }
}

// vorsk: Enter within 20 pixels of nelda sets off the encounter once (the sting, its music gone,
// the levels back to 0, the fade) and 99 steps later the room changes by quenmar.
TEST_F(SecondTeaser, MeetingVorskLeavesByQuenmar) {
    DrawNoPixels();
    const struct {
        double quenmar;
        int next;
    } cases[] = {{0, room::room_noctaTeaser}, {1, room::room_hardBass}, {2, room::room_hardBass}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quenmar);
        EnterTamsel();
        SetGlobal(VAR_quenmar, c.quenmar);
        CInstance* camera = Make(obj::stillCam, 960, 540);
        SetVar(camera, VAR_originalX, 960);
        SetVar(camera, VAR_originalY, 540);
        CInstance* nelda = Make(obj::nelda, 960, 540);
        CInstance* vorsk = Make(obj::vorsk, 1100, 540);
        Make(obj::vorskMus, 1100, 540);
        EXPECT_EQ(Get(vorsk, BV_depth), Get(nelda, BV_depth) + 1);
        KeyDown(kEnter);
        ASSERT_FALSE(Step(10)) << Console();
        EXPECT_EQ(Var(vorsk, VAR_collisionDone), 0) << "too far";
        SetVar(nelda, VAR_xTo, 1088);
        KeyUp(kEnter);
        ASSERT_FALSE(Step(140)) << Console();
        ASSERT_EQ(Get(nelda, BV_x), 1088);
        EXPECT_EQ(Var(nelda, VAR_walkSound), 51) << "after vorsk's 30th step";
        const int32_t before = NextVoice();
        KeyDown(kEnter);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Var(vorsk, VAR_collisionDone), 1);
        EXPECT_EQ(Get(vorsk, BV_sprite_index), 243);
        EXPECT_EQ(Count(obj::vorskMus), 0);
        EXPECT_TRUE(Playing(52));
        EXPECT_EQ(Global(VAR_bleedLevel), 0);
        EXPECT_EQ(Var(vorsk, VAR_fade), 2);
        ASSERT_FALSE(Step(97)) << Console();
        EXPECT_EQ(Room(), room::room_tamsel);
        EXPECT_EQ(NextVoice() - before - 1, 1) << "the sting once, though Enter stays held";
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Room(), c.next);
        Release();
        TearDown();
        SetUp();
    }
}

// vorsk shakes the still camera around its place every 20 steps, a quarter as much up and down.
TEST_F(SecondTeaser, VorskShakesTheStillCamera) {
    DrawNoPixels();
    EnterTamsel();
    CInstance* camera = Make(obj::stillCam, 960, 540);
    SetVar(camera, VAR_originalX, 960);
    SetVar(camera, VAR_originalY, 540);
    Make(obj::nelda, 960, 540);
    Make(obj::vorsk, 1300, 540);
    std::set<double> xs;
    for (int shake = 0; shake < 5; ++shake) {
        ASSERT_FALSE(Step(20)) << Console();
        EXPECT_NEAR(Get(camera, BV_x), 960, 4);
        EXPECT_NEAR(Get(camera, BV_y), 540, 1);
        xs.insert(Get(camera, BV_x));
    }
    EXPECT_GE(xs.size(), 4u) << "a new place each time";
}

// The room as placed: the room light on its own layer, the switch one cell right of nelda, and
// walls on the grid around them, so that nelda walks onto the switch and no farther than the wall.
TEST_F(SecondTeaser, TheRoomPlacesItsCastOnTheGrid) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    GotoRoom(room::room_tamsel);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::room_tamsel);
    ScriptValue layer = CallBuiltin("layer_get_name", {ScriptValue::Real(Builtin(obj::oRoomLight, BV_layer))});
    EXPECT_STREQ(ScriptValue_GetCString(&layer), "light");
    ScriptValue_Free(&layer);
    CInstance* nelda = First(obj::nelda);
    CInstance* light = First(obj::oLightSwitch);
    EXPECT_EQ(Get(light, BV_x) - Get(nelda, BV_x), 32);
    EXPECT_EQ(Get(light, BV_y), Get(nelda, BV_y));
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        int cells = 0;
        while (cells < 20 && Place_Free(nelda, static_cast<float>(Get(nelda, BV_x) + 32 * dx * (cells + 1)),
                                        static_cast<float>(Get(nelda, BV_y) + 32 * dy * (cells + 1))))
            ++cells;
        EXPECT_LT(cells, 20) << dx << "," << dy << ": walled in";
        EXPECT_GT(cells, 1) << dx << "," << dy;
    }
}

class SecondTeaserSwitch : public SecondTeaser {
protected:
    // The room as the switch needs it: nelda on the switch, tamsel, the room picture.
    CInstance* EnterAtSwitch() {
        EnterTamsel();
        Make(obj::oTamselRoom, 720, 405);
        Make(obj::nelda, 992, 540);
        Make(obj::tamsel, 1100, 540);
        Make(obj::tamselSprite, 1100, 540);
        Make(obj::tamselMus, 1100, 540);
        // On the layer the room places it on, which the flash switch that replaces it takes over.
        return Instance_CreateLayerByName(obj::oLightSwitch, 992, 540, "Instances");
    }
    double RoomSprite() { return Builtin(obj::oTamselRoom, BV_sprite_index); }
};

// Held Enter toggles the light once every 60 steps: dark (its music in the corner, no room light),
// lit again (tamsel's music back, the room light placed), never two of either.
TEST_F(SecondTeaserSwitch, HoldingEnterTogglesOnceEverySixtySteps) {
    DrawNoPixels();
    CInstance* light = EnterAtSwitch();
    KeyDown(kEnter);
    std::vector<int> toggles;
    double sprite = RoomSprite();
    for (int step = 1; step <= 125; ++step) {
        SetVar(light, VAR_vorskCounter, 0);
        ASSERT_FALSE(Step(1)) << Console();
        if (RoomSprite() != sprite) toggles.push_back(step);
        sprite = RoomSprite();
        EXPECT_LE(Count(obj::tamselMus), 1);
        EXPECT_LE(Count(obj::tamselLightMus), 1);
        EXPECT_LE(Count(obj::oRoomLight), 1);
    }
    EXPECT_EQ(toggles, (std::vector<int>{1, 61, 121}));
    EXPECT_EQ(RoomSprite(), 232);
    EXPECT_EQ(Var(light, VAR_lit), 0);
    EXPECT_EQ(Count(obj::tamselMus), 0);
    EXPECT_EQ(Count(obj::tamselLightMus), 1);
    EXPECT_EQ(Count(obj::oRoomLight), 0);
    SetVar(light, VAR_collisionDone, 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(RoomSprite(), 231);
    EXPECT_EQ(Count(obj::tamselMus), 1);
    EXPECT_EQ(Count(obj::tamselLightMus), 0);
    EXPECT_EQ(Count(obj::oRoomLight), 1);
    EXPECT_TRUE(Playing(54));
}

// Switching on while tamsel's music plays adds no second one; Enter away from the switch does
// nothing and starts no cool-down.
TEST_F(SecondTeaserSwitch, SwitchingOnKeepsOneMusicAndNeedsNelda) {
    DrawNoPixels();
    CInstance* light = EnterAtSwitch();
    SetVar(light, VAR_lit, 0);
    KeyDown(kEnter);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(light, VAR_lit), 1);
    EXPECT_EQ(Count(obj::tamselMus), 1);
    Release();

    CInstance* nelda = First(obj::nelda);
    Set(nelda, BV_x, 896);
    SetVar(nelda, VAR_xTo, 896);
    SetVar(light, VAR_collisionDone, 0);
    KeyDown(kEnter);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Var(light, VAR_lit), 1);
    EXPECT_EQ(Var(light, VAR_collisionDone), 0);
}

// The draw is rounded before it is read: 11.49 darkens the room; 11.5 or more calls vorsk in
// tamsel's place with its music and the flash switch, and the switch is gone.
TEST_F(SecondTeaserSwitch, TheDrawDecidesWhetherVorskComes) {
    DrawNoPixels();
    const struct {
        double counter;
        bool vorsk;
    } cases[] = {{11.49, false}, {11.5, true}, {13, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        CInstance* light = EnterAtSwitch();
        const int id = light->id;
        SetVar(light, VAR_vorskCounter, c.counter);
        KeyDown(kEnter);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(RoomSprite(), c.vorsk ? 233 : 232);
        EXPECT_EQ(Count(obj::vorsk), c.vorsk ? 1 : 0);
        EXPECT_EQ(Count(obj::tamsel), c.vorsk ? 0 : 1);
        EXPECT_EQ(Count(obj::vorskMus), c.vorsk ? 1 : 0);
        EXPECT_EQ(Count(obj::vorskLightSwitch), c.vorsk ? 1 : 0);
        EXPECT_EQ(Count(obj::tamselMus), 0);
        EXPECT_EQ(Exists(id), !c.vorsk);
        if (c.vorsk) {
            CInstance* vorsk = First(obj::vorsk);
            EXPECT_EQ(Get(vorsk, BV_x), 1100);
            CInstance* flash = First(obj::vorskLightSwitch);
            EXPECT_EQ(Get(flash, BV_x), 992);
            EXPECT_EQ(Get(flash, BV_image_xscale), 2);
        } else {
            EXPECT_GE(Var(light, VAR_vorskCounter), 0);
            EXPECT_LE(Var(light, VAR_vorskCounter), 13);
        }
        Release();
        TearDown();
        SetUp();
    }
}

// The flash switch flashes two steps on every use, plays its sound every use, and rests 20 steps.
TEST_F(SecondTeaserSwitch, TheFlashSwitchFlashesOnEveryUse) {
    DrawNoPixels();
    EnterTamsel();
    Make(obj::nelda, 992, 540);
    CInstance* flash = Make(obj::vorskLightSwitch, 992, 540);
    const int32_t before = NextVoice();
    KeyDown(kEnter);
    std::vector<int> lit;
    for (int step = 1; step <= 45; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        if (Var(flash, VAR_lit) == 1) lit.push_back(step);
    }
    EXPECT_EQ(lit, (std::vector<int>{1, 2, 21, 22, 41, 42}));
    EXPECT_EQ(NextVoice() - before - 1, 3);
}

// The door answers a use with one of its two sounds and rests 20 steps.
TEST_F(SecondTeaserSwitch, TheDoorAnswersWithASound) {
    DrawNoPixels();
    EnterTamsel();
    Make(obj::nelda, 896, 476);
    CInstance* door = Make(obj::doorSound, 896, 476);
    KeyDown(kEnter);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_TRUE(Playing(53) || Playing(54));
    EXPECT_EQ(Var(door, VAR_collisionDone), 1);
    ASSERT_FALSE(Step(19)) << Console();
    EXPECT_EQ(Var(door, VAR_collisionDone), 1);
    CallBuiltin("audio_stop_all", {});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(door, VAR_collisionDone), 1) << "used again at once";
    EXPECT_TRUE(Playing(53) || Playing(54));
}

// The exits wait for their room's sound to end, then save the progress and end the game; a sound
// that never started ends it in the first step.
TEST_F(SecondTeaser, TheExitsSaveAndEndWhenTheirSoundHasPlayed) {
    DrawNoPixels();
    const struct {
        int exit, sound;
        bool started;
    } cases[] = {{obj::teaserLeave, 29, true}, {obj::hardBassLeave, 28, true}, {obj::teaserLeave, 29, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << (c.started ? " started" : " never started"));
        EnterTamsel();  // the exits' own rooms end at once without their room code
        SetGlobal(VAR_gameFinished, 1);
        SetGlobal(VAR_gateOpened, 1);
        SetGlobal(VAR_skyDiscovered, 0);
        SetGlobal(VAR_quenmar, 0);
        if (c.started) Audio_PlaySound(c.sound, 1, 0);
        Make(c.exit, 0, 0);
        int steps = 0;
        std::optional<int> ended;
        while (!(ended = Step(1)) && steps < 400) ++steps;
        ASSERT_TRUE(ended.has_value()) << Console();
        EXPECT_EQ(*ended, 0);
        if (c.started) {
            EXPECT_GT(steps, 170) << "the three-second sound played out";
        } else {
            EXPECT_EQ(steps, 0);
        }
        const std::string saved = SaveFile();
        for (const char* line : {"B=\"0.000000\"", "z=\"5421.000000\"", "t=\"348.000000\"", "E=\"0.000000\"",
                                 "C=\"1.000000\"", "quenmar=\"1.000000\""}) {
            EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
