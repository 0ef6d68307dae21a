// The legacy effects: the speed factor, the two systems' depths, what the effects make, and their
// clearing at room start.

#include "Files/Particle/Effects.h"

#include "Files/Particle/ParticleServices.h"
#include "Files/Particle/ParticleTesting.h"
#include "Files/Room/RoomTestWorld.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/LoadedGame.h"

namespace {

// Every test starts in a running 500 x 400 room at 60 frames a second, with a second room ready to
// switch to. The game header and the clocks are globals, so TearDown puts them back for the tests
// that follow.
class Effects : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        // Saved before SetNewerModel overwrites both fields.
        savedHasHeader_ = g_LoadedGame.hasHeader;
        savedModel_ = g_LoadedGame.header.modelVersion;
        SetNewerModel(true);
        Particle_InstallServices();
        Random_SetSeed(3);
        // The set rate and the measured rate agree at 60, so the speed factor is 30 / 60 = 0.5
        // unless a test changes them.
        g_GameSpeed.SetFPS(60);
        g_FrameClock.framesPerSecond = 60;
        first_ = AddRoom(Record("rm_first"));
        second_ = AddRoom(Record("rm_second"));
        Room_Start(first_, true);
        Room_Current()->width = 500;
        Room_Current()->height = 400;
    }
    void TearDown() override {
        g_LoadedGame.hasHeader = savedHasHeader_;
        g_LoadedGame.header.modelVersion = savedModel_;
        g_GameSpeed = FrameTimer{};
        g_FrameClock = FrameClock{};
        RoomWorld::TearDown();
    }
    static void SetNewerModel(bool newer) {
        g_LoadedGame.hasHeader = true;
        g_LoadedGame.header.modelVersion = newer ? 2 : 0;
    }
    // Dereferences without a null check, so an effect or Effect_EnsureSystems must have made the
    // systems first.
    static const ParticleSystem& Above() { return *ParticleSystem_Get(Effect_AboveSystem()); }

    int32_t first_ = -1, second_ = -1;

private:
    bool savedHasHeader_ = false;
    uint32_t savedModel_ = 0;
};

TEST_F(Effects, TheSpeedFactorFollowsTheGameSpeedAndTheMeasuredRate) {
    struct Case {
        double rate;
        int32_t measured;
        float k;
    };
    // A measured 51 at a set 60 still gives 30 / 60, while 45 is far enough off to give 30 / 45. A
    // measured 20 would give 1.5 but stops at 1.
    for (const Case c : {Case{60, 60, 0.5f}, Case{60, 45, 30.0f / 45.0f}, Case{60, 51, 0.5f}, Case{30, 60, 1.0f},
                         Case{60, 20, 1.0f}, Case{120, 118, 0.25f}}) {
        g_GameSpeed.SetFPS(c.rate);
        g_FrameClock.framesPerSecond = c.measured;
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.k) << c.rate << " " << c.measured;
    }
}

TEST_F(Effects, AnExplosionsPiecesMoveOnePixelAStepAtSixtyFrames) {
    // Made before any effect, so it takes index 0 and the 35 effect types bring the count to 36.
    const int32_t before = ParticleType_Create();
    Effect_Create(false, EF_EXPLOSION, 100, 80, 0, 0x00FF00);
    // Types the game made first keep their indices; the effect types come after them.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(ParticleType_Count(), 36);
    const ParticleSystem& ps = Above();
    ASSERT_EQ(ps.count, 21);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(ps.particles[i].speed, 1.0f);
        EXPECT_GE(ps.particles[i].life, 20);
        EXPECT_LE(ps.particles[i].life, 30);
        EXPECT_EQ(ps.particles[i].colour, 0x00FF00u);
    }
    EXPECT_EQ(ps.particles[20].colour, 0u) << "the dark core";
    EXPECT_EQ(ps.particles[20].life, 30);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_BelowSystem()), 0);
}

TEST_F(Effects, TheSystemsDepthsFollowTheEngineModel) {
    Effect_EnsureSystems();
    EXPECT_EQ(ParticleSystem_Get(Effect_BelowSystem())->depth, 50);
    EXPECT_EQ(Above().depth, -15000);
    EXPECT_FALSE(Above().destroyAtRoomEnd);

    // Effect_EnsureSystems makes only what is missing, so the old systems must go before the other
    // model's depths can show.
    Particle_ClearAll();
    SetNewerModel(false);
    Effect_EnsureSystems();
    EXPECT_EQ(ParticleSystem_Get(Effect_BelowSystem())->depth, 100000);
    EXPECT_EQ(Above().depth, -100000);
}

TEST_F(Effects, SizesAndKinds) {
    struct Case {
        int32_t size, expected;
    };
    // Sizes 5 and -1 give the medium count of 150, the same as size 1.
    for (const Case c : {Case{0, 75}, Case{1, 150}, Case{2, 250}, Case{5, 150}, Case{-1, 150}}) {
        // Each case counts from an empty system; without this the counts would add up.
        Effect_Clear();
        Effect_Create(false, EF_FIREWORK, 0, 0, c.size, 0xFFFFFF);
        EXPECT_EQ(Above().count, c.expected) << c.size;
    }
    Effect_Clear();
    Effect_Create(false, 12, 0, 0, 1, 0);
    Effect_Create(false, -1, 0, 0, 1, 0);
    EXPECT_EQ(Above().count, 0);
}

TEST_F(Effects, RainFallsOverTheRoomWidthAndAFifthMoreWhereverItIsAsked) {
    float right = 0;
    // The point asked for lies far outside the room, so positions inside the bounds below prove
    // that it is ignored. The 1800 drops also make one beyond the room's 500 pixels all but
    // certain.
    for (int call = 0; call < 200; ++call) Effect_Create(false, EF_RAIN, 5000, 5000, 2, 0xFF0000);
    const ParticleSystem& ps = Above();
    ASSERT_EQ(ps.count, 200 * 9);
    for (int i = 0; i < ps.count; ++i) {
        const Particle& p = ps.particles[i];
        ASSERT_GE(p.x, 0);
        ASSERT_LT(p.x, 600.0f);
        ASSERT_GE(p.y, -30);
        ASSERT_LT(p.y, -10);
        right = std::max(right, p.x);
        // 400 x 0.2 = 80 steps, divided by the factor 0.5, gives 160.
        ASSERT_EQ(p.life, 160) << "the room height x 0.2 at k = 0.5";
    }
    EXPECT_GT(right, 500.0f);
}

TEST_F(Effects, EveryRoomStartClearsTheEffects) {
    Effect_Create(true, EF_SMOKE, 10, 10, 1, 0);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_BelowSystem()), 11);
    Room_Switch(second_);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_BelowSystem()));
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_BelowSystem()), 0);
    EXPECT_NE(ParticleSystem_GetLayer(Effect_BelowSystem()), -1) << "it follows into the new room";
}

}  // namespace
