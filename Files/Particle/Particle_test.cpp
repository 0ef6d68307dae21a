// Particle types, creation from types and emitters, the three-stage update, and the built-ins'
// handling of bad indices.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Files/Graphics/ColourConvert.h"
#include "Files/Particle/ParticleTesting.h"
#include "tests/support/Fixtures.h"

namespace {

TEST_F(ParticleTest, ANewTypeIsAStillWhitePixelOfSizeOneLivingAHundredSteps) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    const ParticleType& type = *ParticleType_Get(t);
    EXPECT_EQ(type.shape, PT_SHAPE_PIXEL);
    EXPECT_EQ(type.sprite, -1);
    ParticleSystem_CreateParticles(s, 10, 20, t, 1);
    // A copy, because the updates below rewrite the slot.
    const Particle p = At(s, 0);
    EXPECT_EQ(p.colour, 0xFFFFFFu);
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_EQ(p.alpha, 1.0f);
    EXPECT_EQ(p.life, 100);
    // A particle dies once its age reaches its life: 99 steps leave it at age 99 of 100, and the
    // next one removes it.
    for (int step = 0; step < 99; ++step) ParticleSystem_Update(s);
    ASSERT_EQ(ParticleSystem_CountParticles(s), 1);
    EXPECT_EQ(At(s, 0).x, 10.0f);
    EXPECT_EQ(At(s, 0).y, 20.0f);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
}

TEST_F(ParticleTest, TypeSettersAndAliases) {
    const double t = Number("part_type_create");
    Call("part_type_alpha2", {t, 1, 0});
    // The reference holds for the whole test: a type does not move, and clearing assigns to it in
    // place.
    const ParticleType& type = *ParticleType_Get(static_cast<int32_t>(t));
    EXPECT_EQ(type.alpha[0], 1.0f);
    EXPECT_EQ(type.alpha[1], 0.5f);
    EXPECT_EQ(type.alpha[2], 0.0f);

    // part_type_colour and part_type_color are the three-colour setter.
    for (const char* name : {"part_type_colour", "part_type_color", "part_type_colour3"}) {
        // Puts the mode back to one colour, so each name has to set the three-colour mode itself.
        Call("part_type_colour1", {t, 0});
        Call(name, {t, 0x0000FF, 0x00FF00, 0xFF0000});
        EXPECT_EQ(type.colourMode, PT_COLOUR_THREE) << name;
        EXPECT_EQ(type.colour[2], 0xFF0000) << name;
    }

    // A shape after a sprite draws the shape; a sprite after a shape keeps it for a missing sprite.
    Call("part_type_shape", {t, PT_SHAPE_STAR});
    Call("part_type_sprite", {t, 3, 1, 0, 0});
    EXPECT_EQ(type.sprite, 3);
    EXPECT_EQ(type.shape, PT_SHAPE_STAR);
    Call("part_type_shape", {t, PT_SHAPE_DISK});
    EXPECT_EQ(type.sprite, -1);

    // Clearing keeps the blend and colours 4 to 6.
    Call("part_type_blend", {t, 1});
    // Six different values, so that the kept ones can be told from the defaults: entries 3 and 5
    // still hold 4 and 6, while entry 0 is white again.
    Call("part_type_colour_rgb", {t, 1, 2, 3, 4, 5, 6});
    Call("part_type_clear", {t});
    EXPECT_TRUE(type.additive);
    EXPECT_EQ(type.colour[0], 0xFFFFFF);
    EXPECT_EQ(type.colour[3], 4);
    EXPECT_EQ(type.colour[5], 6);
    EXPECT_EQ(type.colourMode, PT_COLOUR_ONE);
}

// The lowest free slot goes first: with 1 destroyed out of 0 to 2, the next type gets 1 and the
// one after it 3, as no gap is left. Systems and the emitters of a system follow the same rule.
TEST_F(ParticleTest, DestroyedSlotsAreTakenAgain) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ParticleType_Create(), i);
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Count(), 2);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 3);

    const int32_t s0 = ParticleSystem_Create(-1, true), s1 = ParticleSystem_Create(-1, true);
    ParticleSystem_Destroy(s0);
    EXPECT_EQ(ParticleSystem_Create(-1, true), s0);
    const int32_t e0 = ParticleEmitter_Create(s1), e1 = ParticleEmitter_Create(s1);
    ParticleEmitter_Destroy(s1, e0);
    EXPECT_FALSE(ParticleEmitter_Exists(s1, e0));
    EXPECT_EQ(ParticleEmitter_Create(s1), e0);
    EXPECT_EQ(e1, 1);
}

// Positions, speeds, directions and colours of a seeded burst: the random draws come in a fixed
// order. RUNNER_UPDATE_GOLDEN=1 writes the list anew.
TEST_F(ParticleTest, ASeededBurstReproducesTheStoredParticles) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    // These ranges are not empty, so speed, direction, angle, life and each colour channel take a
    // draw for every particle. A change in the order or number of draws then shows up in the list.
    ParticleType_SetSpeed(t, 1, 3, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetOrientation(t, 0, 90, 0, 0, false);
    ParticleType_SetLife(t, 20, 40);
    ParticleType_SetColourRGB(t, 0, 255, 100, 200, 50, 60);
    const int32_t e = ParticleEmitter_Create(s);
    // Ellipse and Gaussian both redraw rejected values, so the stored list also depends on how
    // many attempts each position took.
    ParticleEmitter_SetRegion(s, e, 0, 100, 0, 50, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
    ParticleEmitter_Burst(s, e, t, 100);
    ASSERT_EQ(ParticleSystem_CountParticles(s), 100);

    std::ostringstream list;
    // Fixed notation with four decimals gives every number one spelling, since the lists are
    // compared as text.
    list.setf(std::ios::fixed);
    list.precision(4);
    for (int i = 0; i < 100; ++i) {
        const Particle& p = At(s, i);
        list << p.x << ' ' << p.y << ' ' << p.speed << ' ' << p.direction << ' ' << p.life << ' ' << p.colour << '\n';
    }
    const std::string path = Fixture_Path("particles/seeded-burst.txt");
    if (std::getenv("RUNNER_UPDATE_GOLDEN")) {
        std::ofstream(path) << list.str();
        // A run that writes the list compares nothing.
        return;
    }
    std::ifstream in(path);
    // Without this check a missing file would read as an empty list and fail with a less helpful
    // message.
    ASSERT_TRUE(in) << path;
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(list.str(), stored.str());
}

TEST_F(ParticleTest, NegativeNumbersMakeOneParticleWithAChance) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    int made = 0;
    // With a chance of 1 in 4, 10000 calls make about 2500 particles. The standard deviation is
    // about 43, so the margin of 200 is wide, and the fixed seed makes each run the same.
    for (int call = 0; call < 10000; ++call) {
        const int32_t before = ParticleSystem_CountParticles(s);
        ParticleEmitter_Burst(s, e, t, -4);
        const int32_t added = ParticleSystem_CountParticles(s) - before;
        // A negative number makes one particle at the most, whatever its size.
        ASSERT_LE(added, 1);
        made += added;
    }
    EXPECT_NEAR(made, 2500, 200);

    // A death number of -2 spawns on about half of the deaths.
    ParticleSystem_ClearParticles(s);
    const int32_t dying = ParticleType_Create(), spawned = ParticleType_Create();
    // Life 1 makes all 4000 die in the first update. The spawned type has the default life of 100,
    // so what is counted afterwards is the spawns alone.
    ParticleType_SetLife(dying, 1, 1);
    ParticleType_SetDeath(dying, -2, spawned);
    ParticleSystem_CreateParticles(s, 0, 0, dying, 4000);
    ParticleSystem_Update(s);
    // Half of 4000, with a standard deviation of about 32.
    EXPECT_NEAR(ParticleSystem_CountParticles(s), 2000, 150);
}

TEST_F(ParticleTest, EmitterShapesKeepParticlesInsideTheirRegion) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    const int32_t e = ParticleEmitter_Create(s);
    struct Case {
        int32_t shape, distribution;
    };
    for (const Case c : {Case{PS_SHAPE_ELLIPSE, PS_DISTR_LINEAR}, Case{PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN},
                         Case{PS_SHAPE_ELLIPSE, PS_DISTR_INVGAUSSIAN}, Case{PS_SHAPE_LINE, PS_DISTR_LINEAR},
                         Case{PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN}, Case{PS_SHAPE_DIAMOND, PS_DISTR_LINEAR}}) {
        // Each case starts empty, so the count of 500 and the indices belong to its own burst.
        ParticleSystem_ClearParticles(s);
        ParticleEmitter_SetRegion(s, e, 100, 300, 50, 150, c.shape, c.distribution);
        // No update follows, so the positions checked are those of birth.
        ParticleEmitter_Burst(s, e, t, 500);
        ASSERT_EQ(ParticleSystem_CountParticles(s), 500);
        for (int i = 0; i < 500; ++i) {
            const Particle& p = At(s, i);
            // Undoes the scaling of the region: x 100 to 300 has its centre at 200 and a width of
            // 200, so x 300 gives 0.5. The limits below are then those the burst tests with, plus
            // a little for float rounding.
            const float u = (p.x - 200) / 200, v = (p.y - 100) / 100;  // -0.5 .. 0.5 across the region
            switch (c.shape) {
                case PS_SHAPE_ELLIPSE: ASSERT_LE(u * u + v * v, 0.25f + 1e-5f) << c.distribution; break;
                case PS_SHAPE_DIAMOND: ASSERT_LE(std::fabs(u) + std::fabs(v), 0.5f + 1e-5f); break;
                // Both axes share one fraction on a line, so u and v agree up to rounding.
                case PS_SHAPE_LINE: ASSERT_NEAR(u, v, 1e-5f) << c.distribution; break;
            }
        }
    }
}

TEST_F(ParticleTest, GravityPullsAStillParticleDownFasterEachStep) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    // Direction 270 is down, which means growing y.
    ParticleType_SetGravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    float y = 0;
    // Gravity adds 0.5 to the speed before each move, so the steps are 0.5, 1 and 1.5 long and y
    // ends at 3.
    for (float expected : {0.5f, 1.0f, 1.5f}) {
        ParticleSystem_Update(s);
        EXPECT_NEAR(At(s, 0).y - y, expected, 1e-4f);
        // Compared with a margin because the cosine of 270 degrees in floating point is not
        // exactly 0.
        EXPECT_NEAR(At(s, 0).x, 0, 1e-4f);
        y = At(s, 0).y;
    }
    EXPECT_NEAR(At(s, 0).direction, 270, 1e-3f);
}

// The life stage comes before the motion stage, so the parent is gone before its speed of 5 could
// move it. The child's type has speed 0, which leaves it at the parent's place.
TEST_F(ParticleTest, AParticleOfLifeOneDiesBeforeItMoves) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create(), child = ParticleType_Create();
    ParticleType_SetLife(t, 1, 1);
    ParticleType_SetSpeed(t, 5, 5, 0, 0);
    ParticleType_SetDeath(t, 1, child);
    ParticleSystem_CreateParticles(s, 7, 7, t, 1);
    ParticleSystem_Update(s);
    // Only the death spawn is left, born where the parent died, and aged in the same stage.
    ASSERT_EQ(ParticleSystem_CountParticles(s), 1);
    EXPECT_EQ(At(s, 0).type, child);
    EXPECT_EQ(At(s, 0).x, 7.0f);
    EXPECT_EQ(At(s, 0).age, 1);
}

TEST_F(ParticleTest, ColourModesOverTheLife) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t two = ParticleType_Create(), mix = ParticleType_Create();
    ParticleType_SetLife(two, 10, 10);
    ParticleType_SetColour2(two, 0x000000, 0xFFFFFF);
    ParticleType_SetColourMix(mix, 0x0000FF, 0xFF0000);
    ParticleType_SetLife(mix, 10, 10);
    ParticleSystem_CreateParticles(s, 0, 0, two, 1);
    // Created second, so it stands at index 1; the order holds as long as neither particle dies.
    ParticleSystem_CreateParticles(s, 0, 0, mix, 1);
    EXPECT_EQ(At(s, 0).colour, 0u);
    const uint32_t mixed = At(s, 1).colour;
    // Stops at 9, because at age 10 of 10 both particles would be gone.
    for (int age = 1; age < 10; ++age) {
        ParticleSystem_Update(s);
        EXPECT_EQ(At(s, 0).colour, Colour_Merge(0, 0xFFFFFF, age / 10.0f)) << age;
        EXPECT_EQ(At(s, 1).colour, mixed) << "the mix is chosen at birth";
    }
    // 0.9 times 255 is 229.5, so this also checks that the blend rounds up here instead of cutting
    // off.
    EXPECT_EQ(At(s, 0).colour & 0xFF, 230u);  // 0.9 of the way to white
}

// A type that spawns itself on death with a life of one used to keep the life stage going for
// ever; each generation now waits for the next step.
TEST_F(ParticleTest, AnOwnTypeDeathSpawnWaitsForTheNextStep) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, 1, 1);
    ParticleType_SetDeath(t, 2, t);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    // Every particle dies in each step and leaves two: 1 becomes 2, then 4, then 8.
    for (int32_t expected : {2, 4, 8}) {
        ParticleSystem_Update(s);
        ASSERT_EQ(ParticleSystem_CountParticles(s), expected);
        // The last particle is a newborn, whose mark made the life stage skip it; it is aged, and
        // dies, in the next update.
        EXPECT_EQ(At(s, expected - 1).age, 0);
    }
}

TEST_F(ParticleTest, MissingTargetsPrintTheirMessageAndChangeNothing) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    // No system has index 99; the type is valid, so the message can concern just the system.
    Call("part_particles_create", {99, 0, 0, double(t), 3});
    EXPECT_EQ(Count("part_particles_create :: particle system does not exist!\n"), 1);
    Call("part_particles_create_colour", {double(s), 0, 0, 42, 0xFF, 3});
    Call("part_particles_create", {double(s), 0, 0, -1, 3});
    // One line from each of the two calls above: 42 was not created and -1 lies below the table.
    // The colour variant reports under the same name.
    EXPECT_EQ(Count("part_particles_create :: particle type does not exist!\n"), 2);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);

    // The system exists but has no emitter yet, so index 0 is missing.
    Call("part_emitter_stream", {double(s), 0, double(t), 5});
    EXPECT_EQ(Count("part_emitter_stream :: specified emitter does not exist\n"), 1);
    Call("part_emitter_stream", {-3, 0, double(t), 5});
    EXPECT_EQ(Count("part_emitter_stream :: particle system does not exist!\n"), 1);

    // Every other built-in ignores bad indices: queries give 0 or -1.
    for (const char* name :
         {"part_type_destroy", "part_type_clear", "part_system_destroy", "part_system_clear", "part_particles_clear",
          "part_system_update", "part_system_drawit", "part_emitter_destroy_all"}) {
        // Below the table here and far above it in the next line. Eight arguments are passed to
        // every name, however few it reads.
        Call(name, {-1, 5, 5, 5, 5, 5, 5, 5});
        Call(name, {1e6, 5, 5, 5, 5, 5, 5, 5});
    }
    Call("part_emitter_burst", {double(s), 7, double(t), 5});
    Call("part_emitter_region", {double(s), 7, 0, 1, 0, 1, 0, 0});
    Call("part_type_life", {-4, 1, 1});
    EXPECT_EQ(Number("part_emitter_create", {-1}), -1);
    EXPECT_EQ(Number("part_emitter_exists", {double(s), 7}), 0);
    EXPECT_EQ(Number("part_particles_count", {77}), 0);
    EXPECT_EQ(Number("part_system_exists", {-1}), 0);
    EXPECT_EQ(Number("part_type_exists", {1e9}), 0);
    // After all the calls with bad indices the valid system is still empty, and the valid type
    // still exists with its default life.
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
    EXPECT_TRUE(ParticleSystem_Exists(s));
    EXPECT_TRUE(ParticleType_Exists(t));
    EXPECT_EQ(ParticleType_Get(t)->lifeMin, 100);
}

TEST_F(ParticleTest, AStepSpawnOfTheOwnTypeIsARuntimeError) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create(), other = ParticleType_Create();
    ParticleType_SetStep(t, 1, t);
    ParticleSystem_CreateParticles(s, 0, 0, t, 2);
    ParticleSystem_Update(s);
    // One report for each of the two particles, and neither spawns.
    EXPECT_EQ(Count("Error: a particle cannot spawn another of the same type"), 2);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 2);

    // Another type spawns, at the particle's place, and the spawned ones are aged in the same stage.
    ParticleType_SetStep(t, 3, other);
    ParticleSystem_Update(s);
    // The two particles spawn three each: 2 + 6 = 8.
    ASSERT_EQ(ParticleSystem_CountParticles(s), 8);
    EXPECT_EQ(At(s, 7).type, other);
    // Spawns are appended behind the parents, where the running loop still reaches them and ages
    // them.
    EXPECT_EQ(At(s, 7).age, 1);
}

TEST_F(ParticleTest, StreamsBurstEveryStepAndDestroyedTypesLeaveTheirParticlesStill) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    ParticleType_SetSpeed(t, 2, 2, 0, 0);
    ParticleType_SetLife(t, 3, 3);
    const int32_t e = ParticleEmitter_Create(s);
    // A region of a single point, so every particle starts at (5, 5).
    ParticleEmitter_SetRegion(s, e, 5, 5, 5, 5, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleEmitter_SetStream(s, e, t, 2);
    ParticleSystem_Update(s);
    // Streams run after the life stage, so the first update already ends with two particles, still
    // at age 0.
    EXPECT_EQ(ParticleSystem_CountParticles(s), 2);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 4);

    // Number 0 stops the stream, so the particles alive now are the last until the stream is set
    // again.
    ParticleEmitter_SetStream(s, e, t, 0);
    const float x = At(s, 0).x;
    ParticleType_Destroy(t);
    ParticleSystem_Update(s);
    // Without its type a particle has no motion to follow, although it was created with speed 2.
    EXPECT_EQ(At(s, 0).x, x);
    ParticleSystem_Update(s);
    ParticleSystem_Update(s);
    // The first pair was at age 1 and the second at age 0 when the type was destroyed. With a life
    // of 3 the first pair dies in the second of these updates and the other in the third.
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0) << "they still age and die";

    // Automatic update is what the frame's update honours.
    ParticleType_Create();
    // Type 0 exists again, because the type just created took the freed slot.
    ParticleEmitter_SetStream(s, e, 0, 1);
    ParticleSystem_SetAutomaticUpdate(s, false);
    // UpdateAll passes over a system whose automatic update is off, so not even its stream runs.
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
    ParticleSystem_SetAutomaticUpdate(s, true);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_CountParticles(s), 1);
}

// part_particles_create(…, 1e8) and part_emitter_burst(…, 2e9) ran out of memory: a call that would
// take a system past its limit creates nothing and says so; spawns past it are left out quietly.
TEST_F(ParticleTest, ASystemHoldsAtMostItsLimitOfParticles) {
    const double s = Number("part_system_create");
    const double t = Number("part_type_create");
    const double e = Number("part_emitter_create", {s});
    const std::string createLine = "part_particles_create :: a particle system holds at most 1000000 particles\n";
    const std::string burstLine = "part_emitter_burst :: a particle system holds at most 1000000 particles\n";
    Call("part_particles_create", {s, 0, 0, t, 1e8});
    // The largest 32-bit number; RoomFor compares in 64 bits, so it is refused like any other.
    Call("part_particles_create_colour", {s, 0, 0, t, 0xFF, 2147483647.0});
    Call("part_emitter_burst", {s, e, t, 2e9});
    // The whole text is compared, so each refused call prints exactly one line and nothing else
    // appears.
    EXPECT_EQ(console_.text, createLine + createLine + burstLine);
    EXPECT_EQ(Number("part_particles_count", {s}), 0);

    // Up to the limit is fine; one more is refused by each way of making particles.
    const int32_t system = static_cast<int32_t>(s);
    // One below the limit, so the burst of one that follows fills the system exactly.
    ParticleSystem_CreateParticles(system, 0, 0, static_cast<int32_t>(t), kParticleSystemMaxParticles - 1);
    Call("part_emitter_burst", {s, e, t, 1});
    ASSERT_EQ(ParticleSystem_CountParticles(system), kParticleSystemMaxParticles);
    console_.text.clear();
    Call("part_particles_create", {s, 0, 0, t, 1});
    Call("part_emitter_burst", {s, e, t, 1});
    EXPECT_EQ(console_.text, createLine + burstLine);
    EXPECT_EQ(ParticleSystem_CountParticles(system), kParticleSystemMaxParticles);

    // Each dying particle would spawn two more: the spawns stop at the limit, without a line each.
    const double dying = Number("part_type_create");
    Call("part_type_life", {dying, 1, 1});
    Call("part_type_death", {dying, 2, t});
    Call("part_particles_clear", {s});
    // Leaves ten free places. Dead particles hold their slots until the life stage closes the
    // gaps, so the first five deaths fill the system with their pairs and the later spawns are
    // refused.
    Call("part_particles_create", {s, 0, 0, dying, kParticleSystemMaxParticles - 10.0});
    console_.text.clear();
    Call("part_system_update", {s});
    // Spawns pass no built-in name to RoomFor, which then prints nothing.
    EXPECT_EQ(console_.text, "");
    // The 999990 parents are removed, and the five pairs that found room remain.
    EXPECT_EQ(ParticleSystem_CountParticles(system), 10);
}

}  // namespace
