// test-runs: parts
// The weather: where and how many particles each emitter makes a step, the systems' depth, the
// steam's rhythm, the chance emitters, the random rain's choice, the heavy rain's one looping voice
// carried from one rainy room into the next and silenced in a dry one, and the wisps' rest and burn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Files/Particle/ParticleSystem.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kDryRoom = 34;  // the castle entrance
constexpr double kSilencedByRain = 26;

class Weather : public FirstWorldTest {
protected:
    static ParticleSystem* System(GameVariable system) {
        return ParticleSystem_Get(static_cast<int32_t>(ScriptValue_ToReal(firstgame::Global(system))));
    }
    static void Clear(GameVariable system) {
        ParticleSystem_ClearParticles(static_cast<int32_t>(ScriptValue_ToReal(firstgame::Global(system))));
    }
    static void StepEvent(CInstance* instance) { Instance_PerformEvent(instance, instance, EVENT_STEP, 0); }
    static double Alarm(CInstance* instance, int alarm) {
        ScriptValue value;
        Variable_GetValue(instance, Variable_FindBuiltin("alarm"), alarm, &value);
        return ScriptValue_ToReal(value);
    }
    CInstance* MakeAtDepth(int object, double x, double y, double depth) {
        const double id = Call("instance_create_depth", {Real(x), Real(y), Real(depth), Real(object)});
        return Instance_FindById(static_cast<int32_t>(id));
    }
    // Voices of a sound that play and are not fading out after a stop.
    static int Sounding(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->active && voice->soundId == sound && voice->stopCount == 0 &&
                Audio_VoiceIsPlaying(voice.get())) {
                ++n;
            }
        }
        return n;
    }
    // The voice that plays a sound now (null when none).
    static const CAudioVoice* Voice(int sound) {
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->active && voice->soundId == sound && voice->stopCount == 0 &&
                Audio_VoiceIsPlaying(voice.get())) {
                return voice.get();
            }
        }
        return nullptr;
    }
};

struct Box {
    double left, right, top, bottom;  // x in [left, right), y in [top, bottom]
};

struct EmitterCase {
    const char* name;
    int object;
    GameVariable system;
    int perStep;
    Box box;
};

// With the room 1,000 x 720, the player at (600, 500) and the emitter at (300, 400), 200 steps of
// each emitter: exactly its number a step, every one in its region.
TEST_F(Weather, EachEmitterFillsItsRegionWithItsNumberOfParticlesAStep) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    Set(Player(), "room_width", 1000);
    const EmitterCase cases[] = {
        {"rainCaller", obj::rainCaller, VAR_rainSystem, 30, {0, 1000, 300, 300}},
        {"lightRainCaller", obj::lightRainCaller, VAR_rainSystem, 1, {0, 1000, 300, 300}},
        {"rainCallerLargeRoom", obj::rainCallerLargeRoom, VAR_rainSystem, 1, {100, 1100, 300, 300}},
        {"snowCaller", obj::snowCaller, VAR_snowSystem, 30, {0, 1000, 300, 300}},
        {"tearRainCaller", obj::tearRainCaller, VAR_tearSystem, 5, {0, 1000, 300, 300}},
        {"dreamSnowCaller", obj::dreamSnowCaller, VAR_dreamSnowSystem, 5, {0, 1000, -50, 720}},
        {"menuCaller", obj::menuCaller, VAR_menuSystem, 1, {0, 1000, 0, 720}},
        {"hallwayInkSnowCaller", obj::hallwayInkSnowCaller, VAR_inkSnowSystem, 1, {0, 1000, 0, 100}},
        {"cityInkSnowCaller", obj::cityInkSnowCaller, VAR_inkSnowSystem, 1, {500, 1250, 0, 600}},
        {"inkSnowCaller", obj::inkSnowCaller, VAR_inkSnowSystem, 1, {400, 800, 300, 700}},
        {"dustCaller", obj::dustCaller, VAR_dustSystem, 5, {400, 800, 300, 700}},
        {"heavyRainCaller", obj::heavyRainCaller, VAR_heavyRainSystem, 30, {0, 1000, 0, 720}},
    };
    for (const EmitterCase& c : cases) {
        CInstance* emitter = Make(c.object, 300, 400);
        ASSERT_NE(emitter, nullptr) << c.name;
        Clear(c.system);
        for (int i = 0; i < 200; ++i) StepEvent(emitter);
        const ParticleSystem* system = System(c.system);
        ASSERT_EQ(system->count, 200 * c.perStep) << c.name;
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int i = 0; i < system->count; ++i) {
            left = std::min(left, system->particles[i].x);
            right = std::max(right, system->particles[i].x);
            top = std::min(top, system->particles[i].y);
            bottom = std::max(bottom, system->particles[i].y);
        }
        EXPECT_GE(left, c.box.left) << c.name;
        EXPECT_LT(right, c.box.right) << c.name;
        EXPECT_GE(top, c.box.top) << c.name;
        EXPECT_LE(bottom, c.box.bottom) << c.name;
        // Spread over the region, not bunched in a corner of it.
        EXPECT_LT(left, c.box.left + (c.box.right - c.box.left) * 0.2) << c.name;
        EXPECT_GT(right, c.box.right - (c.box.right - c.box.left) * 0.2) << c.name;
        Call("instance_destroy", {Real(Get(emitter, "id"))});
        Clear(c.system);
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Each emitter puts every system it feeds at its own depth when it is created.
TEST_F(Weather, AnEmitterPutsItsSystemsAtItsOwnDepth) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    const struct {
        int object;
        std::vector<GameVariable> systems;
    } cases[] = {
        {obj::rainCaller, {VAR_rainSystem}},
        {obj::dustCaller, {VAR_dustSystem}},
        {obj::steamCaller, {VAR_steamSystem}},
        {obj::demonFlameCaller, {VAR_demonFlameSystem}},
        {obj::sleetCaller, {VAR_sleetSystem, VAR_sleetSystem1, VAR_sleetLightSystem}},
        {obj::heavyRainCaller, {VAR_heavyRainSystem}},
        {obj::virvatuliCaller, {VAR_fireHeartSystem, VAR_blueHeartSystem, VAR_flameSmokeSystem, VAR_flameSparkSystem}},
        {obj::blueVirvaTuliCaller, {VAR_blueHeartSystem, VAR_flameSparkBlueSystem}},
        {obj::purpleVirvatuliCaller, {VAR_fireHeartPurpleSystem, VAR_blueHeartSystem, VAR_flameSparkSystem}},
    };
    double depth = -300;
    for (const auto& c : cases) {
        depth -= 17;
        MakeAtDepth(c.object, 300, 400, depth);
        for (GameVariable system : c.systems) EXPECT_EQ(System(system)->depth, depth) << "object " << c.object;
    }
}

// The sleet comes in three groups a step: 15 around the player, 2 in a band above it, 1 light.
TEST_F(Weather, SleetMakesFifteenTwoAndOneParticlesAStep) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    CInstance* sleet = Make(obj::sleetCaller, 300, 400);
    const GameVariable systems[] = {VAR_sleetSystem, VAR_sleetSystem1, VAR_sleetLightSystem};
    for (GameVariable system : systems) Clear(system);
    StepEvent(sleet);
    EXPECT_EQ(System(VAR_sleetSystem)->count, 15);
    EXPECT_EQ(System(VAR_sleetSystem1)->count, 2);
    EXPECT_EQ(System(VAR_sleetLightSystem)->count, 1);
    for (int i = 0; i < 2; ++i) {
        const Particle& drop = System(VAR_sleetSystem1)->particles[i];
        EXPECT_GE(drop.x, 100);
        EXPECT_LT(drop.x, 1100);
        EXPECT_GE(drop.y, 300);
        EXPECT_LT(drop.y, 400) << "a band above the player";
    }
}

// The steam puffs once every 15 steps, in its 15th, 30th and 45th step, where the emitter stands.
TEST_F(Weather, SteamPuffsEveryFifteenthStepAtTheEmitter) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    CInstance* steam = Make(obj::steamCaller, 300, 400);
    Clear(VAR_steamSystem);
    for (int step = 1; step <= 45; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(System(VAR_steamSystem)->count, step / 15) << "after step " << step;
        EXPECT_LT(Var(steam, VAR_counter), 15) << "the counter never stays at 15 past a step";
    }
    Clear(VAR_steamSystem);
    Set(steam, "x", 500);
    for (int step = 0; step < 15; ++step) {
        StepEvent(steam);
        Instance_PerformEvent(steam, steam, EVENT_STEP, 2);
    }
    ASSERT_EQ(System(VAR_steamSystem)->count, 1);
    EXPECT_EQ(System(VAR_steamSystem)->particles[0].x, 500) << "a moving emitter carries the source";
}

// The flames burn on 5 % of steps and the drips on 1 %, each in a box around the emitter.
TEST_F(Weather, ChanceEmittersBurnOnTheirShareOfSteps) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    const struct {
        int object;
        GameVariable system;
        double expected;
        Box box;
    } cases[] = {
        {obj::demonFlameCaller, VAR_demonFlameSystem, 500, {240, 360, 338, 460}},
        {obj::waterDripCaller, VAR_tearSystem, 100, {270, 330, 370, 430}},
    };
    for (const auto& c : cases) {
        CInstance* emitter = Make(c.object, 300, 400);
        Clear(c.system);
        for (int i = 0; i < 10000; ++i) StepEvent(emitter);
        const ParticleSystem* system = System(c.system);
        EXPECT_NEAR(system->count, c.expected, c.expected * 0.25) << "object " << c.object;
        for (int i = 0; i < system->count; ++i) {
            ASSERT_GE(system->particles[i].x, c.box.left);
            ASSERT_LT(system->particles[i].x, c.box.right);
            ASSERT_GE(system->particles[i].y, c.box.top);
            ASSERT_LT(system->particles[i].y, c.box.bottom);
        }
        Clear(c.system);
    }
}

// The random rain leaves the rain its seed names at its own place and depth and is gone at once;
// only the heavy rain silences sound 26.
TEST_F(Weather, TheRandomRainLeavesTheRainItsSeedNames) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    const struct {
        double seed;
        int left;
        bool silences;
    } cases[] = {
        {0, obj::lightRainCaller, false},
        {1, obj::rainCaller, false},
        {2, obj::heavyRainCaller, true},
    };
    for (const auto& c : cases) {
        firstgame::Global(VAR_rainSeed) = Real(c.seed);
        Call("audio_play_sound", {Real(kSilencedByRain), Real(100), Real(1)});
        ASSERT_EQ(Sounding(kSilencedByRain), 1);
        MakeAtDepth(obj::rainCallerRandom, 321, 123, -77);
        EXPECT_EQ(Count(obj::rainCallerRandom), 0) << "seed " << c.seed;
        ASSERT_EQ(Count(c.left), 1) << "seed " << c.seed;
        EXPECT_EQ(Builtin(c.left, BV_x), 321);
        EXPECT_EQ(Builtin(c.left, BV_y), 123);
        EXPECT_EQ(Builtin(c.left, BV_depth), -77);
        EXPECT_EQ(Sounding(kSilencedByRain), c.silences ? 0 : 1) << "seed " << c.seed;
        Call("audio_stop_sound", {Real(kSilencedByRain)});
        Call("instance_destroy", {Real(c.left)});
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Heavy rain keeps exactly one looping voice of its sound, silences sound 26 every step, and a
// new heavy rain sets the playing voice's pitch back to 1 without starting another.
TEST_F(Weather, HeavyRainKeepsOneLoopingVoice) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    firstgame::Global(VAR_rainSeed) = Real(2);
    Make(obj::rainCallerRandom, 300, 400);
    EXPECT_EQ(Sounding(kRainLoop), 0);
    for (int step = 0; step < 120; ++step) {
        if (step == 60) Call("audio_play_sound", {Real(kSilencedByRain), Real(100), Real(1)});
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Sounding(kRainLoop), 1) << "step " << step;
        ASSERT_EQ(Sounding(kSilencedByRain), 0) << "step " << step;
    }
    Call("audio_sound_pitch", {Real(kRainLoop), Real(0.3)});
    Make(obj::heavyRainCaller, 10, 10);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Sounding(kRainLoop), 1);
    EXPECT_EQ(Call("audio_sound_get_pitch", {Real(kRainLoop)}), 1);
    EXPECT_FLOAT_EQ(Voice(kRainLoop)->pitch, 1.0f);
}

// The rain's voice carries on without a break from one heavy-rain room into the next, wherever the
// emitters stand, and stops when the player walks into a dry room; no emitter outlives its room.
TEST_F(Weather, TheRainLoopCarriesIntoTheNextRainyRoomAndStopsInADryOne) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    firstgame::Global(VAR_rainSeed) = Real(2);
    GoAndSettle(kRainWorld, 600, 500);
    ASSERT_EQ(Count(obj::heavyRainCaller), 1);
    const CAudioVoice* voice = Voice(kRainLoop);
    ASSERT_NE(voice, nullptr);
    const int32_t voiceId = voice->voiceId;
    GotoRoom(kRainWorld);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::heavyRainCaller), 1) << "the carried emitter went at the room's start";
    ASSERT_NE(Voice(kRainLoop), nullptr);
    EXPECT_EQ(Voice(kRainLoop)->voiceId, voiceId) << "the same voice plays on";
    ASSERT_FALSE(Step(100)) << Console();
    EXPECT_EQ(Sounding(kRainLoop), 1);

    GotoRoom(kDryRoom);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::heavyRainCaller), 0);
    EXPECT_EQ(Sounding(kRainLoop), 0);
    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_EQ(Playing(kRainLoop), 0) << "faded out";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The clock wisps rest first, then burn and rest in turns, each turn drawn from its range.
TEST_F(Weather, ClockWispsRestAndBurnInTurnsWithinTheirRanges) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    const struct {
        const char* name;
        int object;
        double restLow, restHigh, burnLow, burnHigh;  // inclusive, in whole steps
    } cases[] = {
        {"clock", obj::virvatuliCallerClock, 100, 159, 200, 449},
        {"slow garden", obj::virvatuliCallerClockSlowGarden, 300, 799, 200, 349},
        {"slow", obj::virvatuliCallerClockSlow, 300, 799, 200, 349},
    };
    for (const auto& c : cases) {
        CInstance* wisp = Make(c.object, 600, 500);
        double restMin = 1e9, restMax = 0, burnMin = 1e9, burnMax = 0;
        auto rest = [&] {
            EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 0) << c.name;
            restMin = std::min(restMin, Alarm(wisp, 0));
            restMax = std::max(restMax, Alarm(wisp, 0));
        };
        rest();
        for (int turn = 0; turn < 300; ++turn) {
            Instance_PerformEvent(wisp, wisp, EVENT_ALARM, 0);
            EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 1) << c.name;
            burnMin = std::min(burnMin, Alarm(wisp, 1));
            burnMax = std::max(burnMax, Alarm(wisp, 1));
            Instance_PerformEvent(wisp, wisp, EVENT_ALARM, 1);
            rest();
        }
        EXPECT_GE(restMin, c.restLow) << c.name;
        EXPECT_LE(restMax, c.restHigh) << c.name;
        EXPECT_GE(burnMin, c.burnLow) << c.name;
        EXPECT_LE(burnMax, c.burnHigh) << c.name;
        // The draws spread over the ranges.
        EXPECT_LT(restMin, c.restLow + (c.restHigh - c.restLow) * 0.1) << c.name;
        EXPECT_GT(restMax, c.restHigh - (c.restHigh - c.restLow) * 0.1) << c.name;
        EXPECT_LT(burnMin, c.burnLow + (c.burnHigh - c.burnLow) * 0.1) << c.name;
        EXPECT_GT(burnMax, c.burnHigh - (c.burnHigh - c.burnLow) * 0.1) << c.name;
        Call("instance_destroy", {Real(Get(wisp, "id"))});
    }
}

// A clock wisp comes alight in the frame its rest ends and emits its four kinds a step.
TEST_F(Weather, AClockWispEmitsFromTheFrameItsRestEnds) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    CInstance* wisp = Make(obj::virvatuliCallerClock, Get(Player(), "x"), Get(Player(), "y"));
    const int rest = static_cast<int>(Alarm(wisp, 0));
    Clear(VAR_fireHeartSystem);
    ASSERT_FALSE(Step(rest - 1)) << Console();
    EXPECT_EQ(System(VAR_fireHeartSystem)->count, 0) << "resting";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(System(VAR_fireHeartSystem)->count, 1) << "alight in the frame the rest ends";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(System(VAR_fireHeartSystem)->count, 2);
}

// Which wisps burn where: the view-bound clock wisps only inside view 0, the slow one anywhere,
// the purple one inside the view stretched to twice its size right and down.
TEST_F(Weather, ViewBoundWispsBurnOnlyInsideTheirView) {
    DrawNoPixels();
    StartIn(kCastleHallway, 600, 500);
    const ScriptValue camera = Real(Call("view_get_camera", {Real(0)}));
    const double vx = Call("camera_get_view_x", {camera}), vy = Call("camera_get_view_y", {camera});
    const double vw = Call("camera_get_view_width", {camera}), vh = Call("camera_get_view_height", {camera});
    const double cx = vx + vw / 2, cy = vy + vh / 2;
    const struct {
        const char* name;
        int object;
        double x, y;
        GameVariable system;  // its first kind
        int particles;        // in that kind's system per step
    } cases[] = {
        {"clock inside", obj::virvatuliCallerClock, cx, cy, VAR_fireHeartSystem, 1},
        {"clock outside", obj::virvatuliCallerClock, vx + vw + 50, cy, VAR_fireHeartSystem, 0},
        {"garden inside", obj::virvatuliCallerClockSlowGarden, cx, cy, VAR_fireHeartSystem, 1},
        {"garden above", obj::virvatuliCallerClockSlowGarden, cx, vy - 50, VAR_fireHeartSystem, 0},
        {"slow far outside", obj::virvatuliCallerClockSlow, vx + 5000, vy + 5000, VAR_fireHeartSystem, 1},
        {"purple left of view", obj::purpleVirvatuliCaller, vx - 1, cy, VAR_fireHeartPurpleSystem, 0},
        {"purple a width right", obj::purpleVirvatuliCaller, vx + 2 * vw - 1, cy, VAR_fireHeartPurpleSystem, 1},
        {"purple below", obj::purpleVirvatuliCaller, cx, vy + 2 * vh + 1, VAR_fireHeartPurpleSystem, 0},
        {"blue anywhere", obj::blueVirvaTuliCaller, vx - 500, vy - 500, VAR_blueHeartSystem, 1},
    };
    for (const auto& c : cases) {
        CInstance* wisp = Make(c.object, c.x, c.y);
        SetVar(wisp, VAR_doParticleCreate, 1);
        Clear(c.system);
        StepEvent(wisp);
        EXPECT_EQ(System(c.system)->count, c.particles) << c.name;
        Call("instance_destroy", {Real(Get(wisp, "id"))});
    }
    // A burning step makes one particle of each kind, heart first.
    CInstance* blue = Make(obj::blueVirvaTuliCaller, cx, cy);
    Clear(VAR_blueHeartSystem);
    Clear(VAR_flameSparkBlueSystem);
    StepEvent(blue);
    EXPECT_EQ(System(VAR_blueHeartSystem)->count, 1);
    EXPECT_EQ(System(VAR_flameSparkBlueSystem)->count, 1);
}

}  // namespace
