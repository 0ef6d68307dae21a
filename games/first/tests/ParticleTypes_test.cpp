// test-runs: parts
// The weather particle types built at game start: the globals, the sleet's death drops, and the
// size range whose maximum lies below its minimum.
#include <gtest/gtest.h>

#include <set>

#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "games/first/testing/FirstGameFixture.h"

using namespace firstgame;

namespace {

// Starts the real game for each test, so the particle globals hold what the game's own start code
// built.
class ParticleTypes : public FirstGameTest {
protected:
    // A fatal failure in here makes googletest skip the test body, so the tests can rely on a
    // started game.
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        // Step returns a value when the game ends, so an empty result means that all three steps
        // ran.
        ASSERT_FALSE(Step(3)) << Console();
    }
    // Globals are read as script numbers, while the particle functions take integer indices.
    int32_t GlobalIndex(GameVariable slot) { return static_cast<int32_t>(Global(slot)); }
};

// Checks that each global names an existing system or type, that no two share one, and then
// samples a few settings of three types.
TEST_F(ParticleTypes, GameStartKeepsNineteenSystemsAndTwentyTypesInTheGlobals) {
    DrawNoPixels();
    const GameVariable systems[] = {
        VAR_rainSystem,       VAR_heavyRainSystem,  VAR_tearSystem,       VAR_snowSystem,
        VAR_dreamSnowSystem,  VAR_inkSnowSystem,    VAR_steamSystem,      VAR_dustSystem,
        VAR_demonFlameSystem, VAR_menuSystem,       VAR_fireHeartSystem,  VAR_fireHeartPurpleSystem,
        VAR_blueHeartSystem,  VAR_flameSmokeSystem, VAR_flameSparkSystem, VAR_flameSparkBlueSystem,
        VAR_sleetSystem,      VAR_sleetSystem1,     VAR_sleetLightSystem};
    // There is one more type than there are systems because the sleet drop has no system global of
    // its own: drops appear in the system where the sleet dies.
    const GameVariable types[] = {VAR_ParticleRain,
                                  VAR_heavyRainParticle,
                                  VAR_tearParticle,
                                  VAR_snowParticle,
                                  VAR_dreamSnowParticle,
                                  VAR_inkSnow,
                                  VAR_steam,
                                  VAR_dustParticle,
                                  VAR_demonFlameParticle,
                                  VAR_menuParticle,
                                  VAR_fireHeartParticle,
                                  VAR_fireHeartPurpleParticle,
                                  VAR_blueHeartParticle,
                                  VAR_flameSmokeParticle,
                                  VAR_flameSparkParticle,
                                  VAR_flameSparkBlueParticle,
                                  VAR_sleetParticle,
                                  VAR_sleetParticle1,
                                  VAR_sleetDropParticle,
                                  VAR_sleetLightParticle};
    // Sets drop duplicates, so the sizes checked below also prove the indices distinct: two
    // globals sharing one system would leave 18, even though each passes the existence check.
    std::set<int32_t> systemIndices, typeIndices;
    for (GameVariable slot : systems) {
        EXPECT_TRUE(ParticleSystem_Exists(GlobalIndex(slot))) << slot;
        systemIndices.insert(GlobalIndex(slot));
    }
    for (GameVariable slot : types) {
        EXPECT_TRUE(ParticleType_Exists(GlobalIndex(slot))) << slot;
        typeIndices.insert(GlobalIndex(slot));
    }
    EXPECT_EQ(systemIndices.size(), 19u);
    EXPECT_EQ(typeIndices.size(), 20u);

    // A few settings as the builders make them, stored as the runner stores them.
    const ParticleType* heavyRain = ParticleType_Get(GlobalIndex(VAR_heavyRainParticle));
    // Stops before the fields are read through a null pointer.
    ASSERT_NE(heavyRain, nullptr);
    EXPECT_EQ(heavyRain->sprite, 429);
    EXPECT_FLOAT_EQ(heavyRain->xscale, 5);
    EXPECT_FLOAT_EQ(heavyRain->gravityAmount, 0.05f);
    EXPECT_FLOAT_EQ(heavyRain->gravityDirection, 250);
    EXPECT_TRUE(heavyRain->additive);
    const ParticleType* dust = ParticleType_Get(GlobalIndex(VAR_dustParticle));
    ASSERT_NE(dust, nullptr);
    EXPECT_FLOAT_EQ(dust->gravityAmount, 0);  // never set: the default of a new type
    EXPECT_FLOAT_EQ(dust->gravityDirection, 270);
    // sleetLight's image call names no type, so the type keeps the pixel shape of a new type.
    const ParticleType* sleetLight = ParticleType_Get(GlobalIndex(VAR_sleetLightParticle));
    ASSERT_NE(sleetLight, nullptr);
    // -1 means no sprite is set, which is why the shape is what counts for this type.
    EXPECT_EQ(sleetLight->sprite, -1);
    EXPECT_EQ(sleetLight->shape, PT_SHAPE_PIXEL);
}

// Checks the death settings on the type first, then lets a single particle live out its life to
// see them take effect.
TEST_F(ParticleTypes, ASleetParticleDiesIntoFiveDrops) {
    DrawNoPixels();
    const int32_t system = GlobalIndex(VAR_sleetSystem);
    const int32_t sleet = GlobalIndex(VAR_sleetParticle), drop = GlobalIndex(VAR_sleetDropParticle);
    const ParticleType* type = ParticleType_Get(sleet);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->deathType, drop);
    EXPECT_EQ(type->deathNumber, 5);
    // Removes whatever the started game already put into the system, so the counts below come from
    // the one particle made here.
    ParticleSystem_ClearParticles(system);
    ParticleSystem_CreateParticles(system, 100, 100, sleet, 1);
    ASSERT_EQ(ParticleSystem_CountParticles(system), 1);
    // The system is updated directly, without game steps, so no game code adds particles
    // meanwhile. Twenty updates must outlast the sleet's life but not that of its drops.
    for (int step = 0; step < 20; ++step) ParticleSystem_Update(system);
    const ParticleSystem* s = ParticleSystem_Get(system);
    ASSERT_NE(s, nullptr);
    int drops = 0, sleets = 0;
    for (int32_t i = 0; i < s->count; ++i) {
        // Each comparison adds 1 or 0, so one pass counts both types.
        drops += s->particles[i].type == drop;
        sleets += s->particles[i].type == sleet;
    }
    EXPECT_EQ(sleets, 0);
    EXPECT_EQ(drops, 5);
}

// With the maximum size below the minimum there is no proper range to pick from, and the minimum,
// 0.1, is expected.
TEST_F(ParticleTypes, ADemonFlameParticleStartsAtTheMinimumSize) {
    DrawNoPixels();
    const int32_t system = GlobalIndex(VAR_demonFlameSystem), type = GlobalIndex(VAR_demonFlameParticle);
    ParticleSystem_ClearParticles(system);
    // Eight particles, so that a randomly picked size is unlikely to pass by chance.
    ParticleSystem_CreateParticles(system, 50, 50, type, 8);
    const ParticleSystem* s = ParticleSystem_Get(system);
    ASSERT_NE(s, nullptr);
    // Also keeps the loop below from passing on an empty system.
    ASSERT_EQ(s->count, 8);
    // No update has run since creation, so this is the starting size, before any growth per step.
    for (int32_t i = 0; i < s->count; ++i) EXPECT_FLOAT_EQ(s->particles[i].size, 0.1f) << i;
}

}  // namespace
