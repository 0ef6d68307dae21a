// test-runs: parts
// The weather of the rooms: the systems and types made at game start, the life of sleet and flies,
// the emitters' boxes, view tests, chances and depths, the mist clock, the wisps' clocks and view
// edges, and the splash, drip and glitch effects. Whether an emitter drew random numbers is read
// from the runner's random state.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Files/Graphics/DrawState.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"
#include "games/second/testing/SecondWorldFixture.h"

using namespace secondgame;

namespace {

using Event = void (*)(CInstance*, CInstance*);

bool SameRandomState(const RandomState& a, const RandomState& b) {
    return a.index == b.index && std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

class SecondAmbience : public SecondWorldTest {
protected:
    int32_t Index(GameVariable global) { return static_cast<int32_t>(Global(global)); }
    int Particles(GameVariable system) { return ParticleSystem_CountParticles(Index(system)); }
    const ParticleType& Type(GameVariable type) { return *ParticleType_Get(Index(type)); }
    void ClearAll() {
        for (int32_t s = 0; s < ParticleSystem_Count(); ++s) {
            if (ParticleSystem_Exists(s)) ParticleSystem_ClearParticles(s);
        }
    }
    // A level room with nothing active but the player, and a view-check box over (0, 0)-(1000, 1000).
    CInstance* QuietRoomWithView() {
        EnterQuietly(room::room_dolvane);
        CInstance* view = Make(obj::camCheck, 0, 0);
        Set(view, BV_image_xscale, 1000.0 / 16);
        Set(view, BV_image_yscale, 1000.0 / 16);
        ClearAll();
        return view;
    }
    // Every live particle of the system lies in [x0, x1) x [y0, y1).
    void ExpectInside(GameVariable system, double x0, double x1, double y0, double y1, const char* what) {
        const ParticleSystem* s = ParticleSystem_Get(Index(system));
        for (int32_t i = 0; i < s->count; ++i) {
            const Particle& p = s->particles[static_cast<size_t>(i)];
            EXPECT_TRUE(p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1)
                << what << ": (" << p.x << ", " << p.y << ") outside [" << x0 << ", " << x1 << ") x [" << y0 << ", "
                << y1 << ")";
        }
    }
    // View 0's camera at (x, y) with the given size.
    void SetView(double x, double y, double width, double height) {
        ScriptValue camera = CallBuiltin("view_get_camera", {ScriptValue::Real(0)});
        CallBuiltin("camera_set_view_pos", {camera, ScriptValue::Real(x), ScriptValue::Real(y)});
        CallBuiltin("camera_set_view_size", {camera, ScriptValue::Real(width), ScriptValue::Real(height)});
    }
    // How many random_range draws took the generator from the seeded state to where it is now.
    int DrawsSinceSeed(int32_t seed) {
        const RandomState now = Random_State();
        Random_SetSeed(seed);
        for (int n = 0; n < 1000; ++n) {
            if (SameRandomState(Random_State(), now)) return n;
            Math_RandomRange(0, 1);
        }
        return -1;
    }
};

constexpr GameVariable kSystems[] = {
    VAR_myceliumSystem,  VAR_mistSystem,       VAR_flySystem,        VAR_ashSystem,
    VAR_forestSystem,    VAR_rainSystem,       VAR_fireHeartSystem,  VAR_fireHeartPurpleSystem,
    VAR_blueHeartSystem, VAR_flameSmokeSystem, VAR_flameSparkSystem, VAR_flameSparkBlueSystem,
    VAR_sleetSystem,     VAR_sleetSystem1,     VAR_sleetLightSystem, VAR_smallRainSystem,
    VAR_farRainSystem};

// Game start in the first room fills the globals: systems and types all distinct, each type as its
// creator set it (a few settings of every type, and what some creators leave at the defaults).
TEST_F(SecondAmbience, CreatorsFillTheGlobalsAtGameStart) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    std::set<int32_t> systems;
    for (GameVariable s : kSystems) {
        EXPECT_TRUE(ParticleSystem_Exists(Index(s))) << s;
        systems.insert(Index(s));
    }
    EXPECT_EQ(systems.size(), 17u);

    const struct {
        GameVariable type;
        int32_t sprite, shape, lifeMin, lifeMax;
        bool additive;
        uint32_t firstColour;
    } types[] = {
        {VAR_myceliumParticle, 169, 0, 60, 300, false, 0xFFFFFF},
        {VAR_mist, 170, 0, 300, 600, false, 0xFEFEFE},
        {VAR_flyParticle, -1, 0, 500, 500, false, 0x000000},
        {VAR_ashParticle, 171, 0, 30, 80, true, 0xFFFF80},
        {VAR_forestParticle, -1, 0, 120, 480, true, 0xFFFFFF},
        {VAR_rainParticle, 173, 0, 30, 120, false, 0xBFBFBF},
        {VAR_fireHeartParticle, -1, 2, 50, 65, true, 0x875CEB},
        {VAR_fireHeartPurpleParticle, -1, 2, 50, 65, true, 0xFA1D95},
        {VAR_blueHeartParticle, -1, 2, 50, 65, true, 0xF5FAA9},
        {VAR_flameSmokeParticle, -1, 12, 63, 70, true, 0x0000FF},
        {VAR_flameSparkParticle, 172, 0, 160, 230, true, 0x690716},
        {VAR_flameSparkBlueParticle, 172, 0, 800, 1000, true, 0xA4FA1D},
        {VAR_sleetParticle, 165, 0, 20, 20, false, 0x050505},
        {VAR_sleetParticle1, 166, 0, 60, 160, false, 0x050505},
        {VAR_sleetDropParticle, -1, 0, 5, 10, false, 0xFFFFFF},
        {VAR_sleetLightParticle, -1, 0, 180, 360, false, 0x000000},
        {VAR_smallRainParticle, 173, 0, 60, 240, false, 0xBFBFBF},
        {VAR_farRainParticle, 173, 0, 20, 60, false, 0xBFBFBF},
    };
    std::set<int32_t> typeIndices;
    for (const auto& t : types) {
        ASSERT_TRUE(ParticleType_Exists(Index(t.type))) << t.type;
        typeIndices.insert(Index(t.type));
        const ParticleType& type = Type(t.type);
        EXPECT_EQ(type.sprite, t.sprite) << t.type;
        EXPECT_EQ(type.shape, t.shape) << t.type;
        EXPECT_EQ(type.lifeMin, t.lifeMin) << t.type;
        EXPECT_EQ(type.lifeMax, t.lifeMax) << t.type;
        EXPECT_EQ(type.additive, t.additive) << t.type;
        EXPECT_EQ(static_cast<uint32_t>(type.colour[0]), t.firstColour) << t.type;
    }
    EXPECT_EQ(typeIndices.size(), 18u);

    // What creators leave alone keeps the new type's value.
    const ParticleType& mycelium = Type(VAR_myceliumParticle);
    EXPECT_EQ(mycelium.size.min, 1);
    EXPECT_EQ(mycelium.size.max, 1);
    EXPECT_EQ(mycelium.colourMode, PT_COLOUR_ONE);
    const ParticleType& blueSpark = Type(VAR_flameSparkBlueParticle);
    EXPECT_EQ(blueSpark.angle.min, 0);
    EXPECT_EQ(blueSpark.angle.max, 0);
    EXPECT_FALSE(blueSpark.angleRelative);
    // The sleet's alpha from two values: the middle is their mean.
    EXPECT_FLOAT_EQ(Type(VAR_sleetParticle).alpha[1], 0.505f);
    // Far rain falls straight down where the others slant toward 200 degrees.
    EXPECT_EQ(Type(VAR_farRainParticle).gravityDirection, 270);
    EXPECT_EQ(Type(VAR_smallRainParticle).gravityDirection, 200);
    EXPECT_EQ(Type(VAR_sleetParticle).deathType, Index(VAR_sleetDropParticle));
    EXPECT_EQ(Type(VAR_sleetParticle).deathNumber, 5);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A sleet flake dies on its 20th step and leaves five drops where it was; a fly lives 500 steps.
TEST_F(SecondAmbience, SleetBreaksIntoDropsAndFliesLiveFiveHundredSteps) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    ClearAll();
    const struct {
        GameVariable system, type;
        int life;
        int after;
        GameVariable afterType;
    } cases[] = {
        {VAR_sleetSystem, VAR_sleetParticle, 20, 5, VAR_sleetDropParticle},
        {VAR_flySystem, VAR_flyParticle, 500, 0, VAR_flyParticle},
    };
    for (const auto& c : cases) {
        const int32_t s = Index(c.system);
        ParticleSystem_CreateParticles(s, 300, 300, Index(c.type), 1);
        for (int i = 1; i < c.life; ++i) ParticleSystem_Update(s);
        ASSERT_EQ(ParticleSystem_CountParticles(s), 1) << c.type << " still alive before its last step";
        EXPECT_EQ(ParticleSystem_Get(s)->particles[0].type, Index(c.type));
        ParticleSystem_Update(s);
        ASSERT_EQ(ParticleSystem_CountParticles(s), c.after) << c.type;
        for (int i = 0; i < c.after; ++i) EXPECT_EQ(ParticleSystem_Get(s)->particles[i].type, Index(c.afterType));
    }
}

// Each emitter in view makes its particles in its box (x drawn before y); the emitters with a view
// test make none out of view and draw no random number there; the others emit wherever the view is.
TEST_F(SecondAmbience, EmittersFillTheirBoxAndWatchTheView) {
    DrawNoPixels();
    CInstance* view = QuietRoomWithView();
    struct Emitted {
        GameVariable system;
        int count;
    };
    const struct {
        int object;
        Event step;
        bool viewTest;
        std::vector<Emitted> emitted;
    } emitters[] = {
        {obj::sleetCaller,
         zsl_Object_sleetCaller_Step_0,
         true,
         {{VAR_sleetSystem, 15}, {VAR_sleetSystem1, 2}, {VAR_sleetLightSystem, 1}}},
        {obj::dustCaller, zsl_Object_dustCaller_Step_0, true, {{VAR_sleetLightSystem, 1}}},
        {obj::ashCaller, zsl_Object_ashCaller_Step_0, true, {{VAR_ashSystem, 1}}},
        {obj::forestCaller, zsl_Object_forestCaller_Step_0, true, {{VAR_forestSystem, 3}}},
        {obj::rainCaller, zsl_Object_rainCaller_Step_0, true, {{VAR_rainSystem, 3}}},
        {obj::sparkCaller,
         zsl_Object_sparkCaller_Step_0,
         true,
         {{VAR_flameSparkSystem, 1}, {VAR_flameSparkBlueSystem, 1}}},
        {obj::sparkNoCheck,
         zsl_Object_sparkNoCheck_Step_0,
         false,
         {{VAR_flameSparkSystem, 1}, {VAR_flameSparkBlueSystem, 1}}},
        {obj::menuCaller, zsl_Object_menuCaller_Step_0, false, {{VAR_rainSystem, 3}}},
        {obj::smallRainCaller, zsl_Object_smallRainCaller_Step_0, false, {{VAR_smallRainSystem, 6}}},
        {obj::farRainCaller, zsl_Object_farRainCaller_Step_0, false, {{VAR_farRainSystem, 12}}},
    };
    for (const auto& e : emitters) {
        Set(view, BV_x, 0);
        ClearAll();
        const double y = e.object == obj::sleetCaller ? 200 : 50;
        CInstance* emitter = Make(e.object, 100, y);
        e.step(emitter, emitter);
        for (const Emitted& out : e.emitted) {
            EXPECT_EQ(Particles(out.system), out.count) << e.object << " system " << out.system;
            ExpectInside(out.system, 100, 116, y, y + 16, "in view");
        }
        // Out of view.
        Set(view, BV_x, 5000);
        ClearAll();
        Random_SetSeed(11);
        e.step(emitter, emitter);
        for (const Emitted& out : e.emitted) {
            EXPECT_EQ(Particles(out.system), e.viewTest ? 0 : out.count) << e.object << " out of view";
        }
        if (e.viewTest) EXPECT_EQ(DrawsSinceSeed(11), 0) << e.object << " drew numbers out of view";
        Instance_Destroy(emitter);
    }

    // A box stretched to the left: x between x - 32 and x.
    Set(view, BV_x, 0);
    ClearAll();
    CInstance* left = Make(obj::ashCaller, 100, 50);
    Set(left, BV_image_xscale, -2);
    for (int i = 0; i < 20; ++i) zsl_Object_ashCaller_Step_0(left, left);
    EXPECT_EQ(Particles(VAR_ashSystem), 20);
    ExpectInside(VAR_ashSystem, 68, 100.0001, 50, 66, "scale -2");
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// One step in thirty, by chance: the area emitter's ten-particle burst (two dust specks) in view,
// the spore and fly emitters' single particle in view or not.
TEST_F(SecondAmbience, ChancyEmittersEmitWholeBurstsAboutOneStepInThirty) {
    DrawNoPixels();
    CInstance* view = QuietRoomWithView();
    CInstance* area = Make(obj::areaCaller, 100, 50);
    const GameVariable burstSystems[] = {
        VAR_flameSparkSystem, VAR_flameSparkBlueSystem, VAR_sleetSystem,    VAR_sleetSystem1,
        VAR_rainSystem,       VAR_forestSystem,         VAR_myceliumSystem, VAR_flySystem};
    int bursts = 0;
    for (int step = 0; step < 600; ++step) {
        ClearAll();
        zsl_Object_areaCaller_Step_0(area, area);
        int total = 0;
        for (int32_t s = 0; s < ParticleSystem_Count(); ++s) {
            if (ParticleSystem_Exists(s)) total += ParticleSystem_CountParticles(s);
        }
        ASSERT_TRUE(total == 0 || total == 10) << "step " << step << ": " << total;
        if (total == 10) {
            ++bursts;
            EXPECT_EQ(Particles(VAR_sleetLightSystem), 2);
            for (GameVariable s : burstSystems) EXPECT_EQ(Particles(s), 1) << s;
            ExpectInside(VAR_rainSystem, 100, 116, 50, 66, "area burst");
        }
    }
    EXPECT_GE(bursts, 8);
    EXPECT_LE(bursts, 35);

    // Out of view the area emitter is silent; spores and flies keep coming.
    Set(view, BV_x, 5000);
    CInstance* spores = Make(obj::myceliumCaller, 100, 50);
    CInstance* flies = Make(obj::flyCaller, 100, 50);
    ClearAll();
    for (int step = 0; step < 600; ++step) {
        const int before = Particles(VAR_myceliumSystem) + Particles(VAR_flySystem);
        zsl_Object_areaCaller_Step_0(area, area);
        zsl_Object_myceliumCaller_Step_0(spores, spores);
        zsl_Object_flyCaller_Step_0(flies, flies);
        ASSERT_LE(Particles(VAR_myceliumSystem) + Particles(VAR_flySystem) - before, 2);
    }
    EXPECT_EQ(Particles(VAR_rainSystem), 0);
    for (GameVariable s : {VAR_myceliumSystem, VAR_flySystem}) {
        EXPECT_GE(Particles(s), 8) << s;
        EXPECT_LE(Particles(s), 35) << s;
    }
}

// The mist puffs ten at once when made, even out of view; its alarm puffs only in view and is armed
// again either way.
TEST_F(SecondAmbience, MistPuffsAtCreationAndOnItsClockInView) {
    DrawNoPixels();
    CInstance* view = QuietRoomWithView();
    Set(view, BV_x, 5000);
    CInstance* mist = Make(obj::mistCaller, 100, 50);
    EXPECT_EQ(Particles(VAR_mistSystem), 10);
    ExpectInside(VAR_mistSystem, 100, 116, 50, 66, "first puff");
    EXPECT_EQ(mist->alarms[0], 200);
    mist->alarms[0] = -1;
    zsl_Object_mistCaller_Alarm_0(mist, mist);
    EXPECT_EQ(Particles(VAR_mistSystem), 10) << "out of view";
    EXPECT_EQ(mist->alarms[0], 200);
    Set(view, BV_x, 0);
    zsl_Object_mistCaller_Alarm_0(mist, mist);
    EXPECT_EQ(Particles(VAR_mistSystem), 20);
}

// A system is drawn at the depth of the emitter that set it last.
TEST_F(SecondAmbience, TheLastEmitterMadeSetsTheDepthOfItsSystems) {
    DrawNoPixels();
    QuietRoomWithView();
    auto depthOf = [&](GameVariable system) { return ParticleSystem_Get(Index(system))->depth; };
    const struct {
        int object;
        double depth;
        std::vector<GameVariable> systems;
    } steps[] = {
        {obj::rainCaller, 300, {VAR_rainSystem}},
        {obj::rainCaller, -40, {VAR_rainSystem}},
        {obj::menuCaller, 120, {VAR_rainSystem}},
        {obj::sleetCaller, 70, {VAR_sleetSystem, VAR_sleetSystem1, VAR_sleetLightSystem}},
        {obj::dustCaller, 90, {VAR_sleetLightSystem}},
        {obj::sparkCaller, -5, {VAR_flameSparkSystem, VAR_flameSparkBlueSystem}},
        {obj::virvatuliCaller,
         15,
         {VAR_fireHeartSystem, VAR_blueHeartSystem, VAR_flameSmokeSystem, VAR_flameSparkSystem}},
    };
    for (const auto& s : steps) {
        CInstance* emitter = Instance_CreateDepth(s.object, 0, 0, static_cast<int32_t>(s.depth));
        ASSERT_NE(emitter, nullptr);
        for (GameVariable system : s.systems) EXPECT_EQ(depthOf(system), s.depth) << s.object << " " << system;
    }
    EXPECT_EQ(depthOf(VAR_sleetSystem), 70) << "the dust moved only its own system";
    EXPECT_EQ(depthOf(VAR_flameSparkBlueSystem), -5) << "wisps leave the blue sparks alone";
    const float before = depthOf(VAR_flameSparkSystem);
    Instance_CreateDepth(obj::sparkNoCheck, 0, 0, 999);
    EXPECT_EQ(depthOf(VAR_flameSparkSystem), before) << "sparkNoCheck sets no depth";
}

// A clock wisp stays dark 100 to 159 steps, then burns four particles a step while in view; its
// alarms run out of view too.
TEST_F(SecondAmbience, ClockWispsBurnAndDarkenInTurn) {
    DrawNoPixels();
    EnterQuietly(room::room_dolvane);
    SetView(0, 0, 640, 360);
    const struct {
        int object;
        int darkMin, darkMax;
    } clocks[] = {
        {obj::virvatuliCallerClock, 100, 159},
        {obj::virvatuliCallerClockSlowGarden, 300, 799},
        {obj::virvatuliCallerClockSlow, 300, 799},
    };
    for (const auto& c : clocks) {
        for (int seed = 1; seed <= 5; ++seed) {
            Random_SetSeed(seed);
            CInstance* wisp = Make(c.object, 100, 100);
            EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 0);
            EXPECT_GE(wisp->alarms[0], c.darkMin) << c.object;
            EXPECT_LE(wisp->alarms[0], c.darkMax) << c.object;
            Instance_Destroy(wisp);
        }
    }
    ClearAll();
    CInstance* wisp = Make(obj::virvatuliCallerClock, 100, 100);
    const int dark = wisp->alarms[0];
    int firstLit = -1;
    for (int frame = 1; frame <= 200 && firstLit < 0; ++frame) {
        ASSERT_FALSE(Step()) << Console();
        if (Particles(VAR_fireHeartSystem) > 0) firstLit = frame;
    }
    EXPECT_EQ(firstLit, dark) << "the first flame comes in the frame whose alarm ends the dark";
    EXPECT_EQ(Var(wisp, VAR_doParticleCreate), 1);
    EXPECT_GE(wisp->alarms[1], 200 - 1);
    EXPECT_LE(wisp->alarms[1], 449);
    for (GameVariable s : {VAR_fireHeartSystem, VAR_blueHeartSystem, VAR_flameSmokeSystem, VAR_flameSparkSystem})
        EXPECT_EQ(Particles(s), 1) << s;
    // Out of view it makes nothing, but its clock goes on.
    SetView(2000, 2000, 640, 360);
    ClearAll();
    const int burning = wisp->alarms[1];
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Particles(VAR_fireHeartSystem), 0);
    EXPECT_EQ(wisp->alarms[1], burning - 3);
}

// The view test counts the edges as inside; the purple wisp's rectangle reaches a whole view beyond
// the right and bottom edges, none to the left.
TEST_F(SecondAmbience, WispsOnTheViewsEdgesBurn) {
    DrawNoPixels();
    EnterQuietly(room::room_dolvane);
    SetView(100, 200, 640, 360);
    const struct {
        int object;
        Event step;
        double x, y;
        bool burns;
    } cases[] = {
        {obj::virvatuliCallerClock, zsl_Object_virvatuliCallerClock_Step_0, 100, 300, true},
        {obj::virvatuliCallerClock, zsl_Object_virvatuliCallerClock_Step_0, 740, 300, true},
        {obj::virvatuliCallerClock, zsl_Object_virvatuliCallerClock_Step_0, 400, 560, true},
        {obj::virvatuliCallerClock, zsl_Object_virvatuliCallerClock_Step_0, 741, 300, false},
        {obj::virvatuliCallerClock, zsl_Object_virvatuliCallerClock_Step_0, 99, 300, false},
        {obj::virvatuliCallerClockSlowGarden, zsl_Object_virvatuliCallerClockSlowGarden_Step_0, 741, 300, false},
        {obj::virvatuliCallerClockSlow, zsl_Object_virvatuliCallerClockSlow_Step_0, 5000, 5000, true},
        {obj::purpleVirvatuliCaller, zsl_Object_purpleVirvatuliCaller_Step_0, 100 + 1.5 * 640, 200, true},
        {obj::purpleVirvatuliCaller, zsl_Object_purpleVirvatuliCaller_Step_0, 99, 200, false},
        {obj::purpleVirvatuliCaller, zsl_Object_purpleVirvatuliCaller_Step_0, 400, 200 + 2 * 360, true},
        {obj::virvatuliCaller, zsl_Object_virvatuliCaller_Step_0, 5000, 5000, true},
        {obj::blueVirvaTuliCaller, zsl_Object_blueVirvaTuliCaller_Step_0, 5000, 5000, true},
    };
    for (const auto& c : cases) {
        ClearAll();
        CInstance* wisp = Make(c.object, c.x, c.y);
        if (c.object != obj::virvatuliCaller && c.object != obj::blueVirvaTuliCaller &&
            c.object != obj::purpleVirvatuliCaller) {
            SetVar(wisp, VAR_doParticleCreate, 1);
        }
        c.step(wisp, wisp);
        const int made = Particles(VAR_blueHeartSystem);
        EXPECT_EQ(made, c.burns ? 1 : 0) << c.object << " at (" << c.x << ", " << c.y << ")";
        if (c.burns) {
            const Particle& p = ParticleSystem_Get(Index(VAR_blueHeartSystem))->particles[0];
            EXPECT_EQ(p.x, static_cast<float>(c.x));
            EXPECT_EQ(p.y, static_cast<float>(c.y));
        }
        Instance_Destroy(wisp);
    }
    ClearAll();
    CInstance* purple = Make(obj::purpleVirvatuliCaller, 300, 300);
    zsl_Object_purpleVirvatuliCaller_Step_0(purple, purple);
    EXPECT_EQ(Particles(VAR_fireHeartPurpleSystem), 1);
    EXPECT_EQ(Particles(VAR_flameSparkSystem), 1);
    EXPECT_EQ(Particles(VAR_fireHeartSystem), 0);
}

// The splash field draws 10 x image_xscale + 2 x image_yscale splashes (two numbers each); the
// glitch draws 4 x image_xscale + 2 x image_yscale rectangles (four numbers each, after the alpha)
// on one frame in sixty and leaves the draw alpha where it put it.
TEST_F(SecondAmbience, SplashFieldAndGlitchDrawTheirCounts) {
    DrawNoPixels();
    EnterQuietly(room::room_dolvane);
    const struct {
        double xscale, yscale;
        int splashes;
    } fields[] = {{1, 1, 12}, {2.5, 1, 27}, {0.5, 0.5, 6}};
    for (const auto& f : fields) {
        CInstance* splash = Make(obj::rainSplash64, 0, 0);
        Set(splash, BV_image_xscale, f.xscale);
        Set(splash, BV_image_yscale, f.yscale);
        Random_SetSeed(21);
        zsl_Object_rainSplash64_Draw_0(splash, splash);
        EXPECT_EQ(DrawsSinceSeed(21), 2 * f.splashes) << f.xscale << " x " << f.yscale;
        Instance_Destroy(splash);
    }

    CInstance* glitch = Make(obj::glithchEffect, 0, 0);
    int glitchFrames = 0;
    for (int step = 1; step <= 120; ++step) {
        zsl_Object_glithchEffect_Step_0(glitch, glitch);
        Draw_SetAlpha(1);
        Random_SetSeed(5);
        zsl_Object_glithchEffect_Draw_0(glitch, glitch);
        const int draws = DrawsSinceSeed(5);
        if (draws > 0) {
            ++glitchFrames;
            EXPECT_EQ(step % 60, 59) << "step " << step;
            EXPECT_EQ(draws, 1 + 4 * 6);
            EXPECT_GE(Draw_GetAlpha(), 0.8f);
            EXPECT_LT(Draw_GetAlpha(), 0.9f);
        } else {
            EXPECT_EQ(Draw_GetAlpha(), 1.0f);
        }
    }
    EXPECT_EQ(glitchFrames, 2);
    Draw_SetAlpha(1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Splashes change frame and faintness on steps 3, 6, 9 ...; the drip stays hidden at its first frame
// until it starts, and shows itself on the step it starts.
TEST_F(SecondAmbience, SplashesFlickerEveryThirdStepAndTheDripPlaysAtRandom) {
    DrawNoPixels();
    EnterQuietly(room::room_dolvane);
    const struct {
        int object;
        Event step;
        double low, high;
    } splashes[] = {
        {obj::rainSplash, zsl_Object_rainSplash_Step_0, 0.01, 0.1},
        {obj::rainSplash16, zsl_Object_rainSplash16_Step_0, 0.25, 0.5},
    };
    for (const auto& s : splashes) {
        CInstance* splash = Make(s.object, 0, 0);
        EXPECT_EQ(Get(splash, BV_image_speed), 0);
        for (int step = 1; step <= 12; ++step) {
            Set(splash, BV_image_alpha, 7);
            s.step(splash, splash);
            const double alpha = Get(splash, BV_image_alpha);
            if (step % 3 == 0) {
                EXPECT_GE(alpha, s.low) << step;
                EXPECT_LT(alpha, s.high) << step;
                EXPECT_EQ(Var(splash, VAR_spriteCounter), 0);
            } else {
                EXPECT_EQ(alpha, 7) << s.object << " step " << step;
            }
        }
    }

    CInstance* drip = Make(obj::apartWaterWave, 0, 0);
    EXPECT_EQ(Get(drip, BV_visible), 0);
    int started = -1;
    for (int step = 1; step <= 3000 && started < 0; ++step) {
        zsl_Object_apartWaterWave_Step_0(drip, drip);
        if (Var(drip, VAR_waterDrip) == 1) {
            started = step;
            EXPECT_EQ(Get(drip, BV_visible), 1) << "visible on the step it starts";
        } else {
            ASSERT_EQ(Get(drip, BV_visible), 0);
            ASSERT_EQ(Get(drip, BV_image_index), 0);
            ASSERT_EQ(Get(drip, BV_image_alpha), 1);
        }
    }
    ASSERT_GT(started, 0);
    // Frames fade in turn; the end of the animation puts it back to idle.
    Set(drip, BV_image_index, 3);
    zsl_Object_apartWaterWave_Step_0(drip, drip);
    EXPECT_GE(Get(drip, BV_image_alpha), 0.8);
    EXPECT_LT(Get(drip, BV_image_alpha), 0.85);
    Set(drip, BV_image_index, 3.5);
    Set(drip, BV_image_alpha, 0.5);
    zsl_Object_apartWaterWave_Step_0(drip, drip);
    EXPECT_EQ(Get(drip, BV_image_alpha), 0.5) << "a fractional frame keeps the alpha";
    zsl_Object_apartWaterWave_Other_7(drip, drip);
    EXPECT_EQ(Var(drip, VAR_waterDrip), 0);
    EXPECT_EQ(Get(drip, BV_image_alpha), 1);
}

}  // namespace
