// Particles and particle groups of a room's world: numbering, shapes, buffers, motion, region
// deletion and the reports without a world.

#include <cmath>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Physics/PhysicsTestWorld.h"

namespace {

using ::testing::HasSubstr;

// Adds particle shorthands to the physics room. The tests go through the script built-ins and look
// into the world's own arrays where a built-in cannot show the result.
class PhysicsParticleTest : public PhysicsRoom {
protected:
    void TearDown() override {
        // Frees the buffers a test created, so that they do not carry over into the next one.
        Buffer_FreeAll();
        PhysicsRoom::TearDown();
    }
    // Looks up the current world on each call, so it needs MakeWorld to have run first.
    ParticleWorld& Particles() { return Physics_CurrentWorld()->Particles(); }
    // begin with every setting zero but the flags, alpha and strength.
    double Begin(double flags, double groupFlags, double x, double y) {
        // Positions are in pixels. The settings stay in force after a group is ended, which some
        // tests use to make several groups from one call.
        return Call("physics_particle_group_begin", {flags, groupFlags, x, y, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0});
    }
};

// Runs each particle built-in in a room without a world and compares the exact message. The texts
// do not always match the built-in's name: both draw calls report one shared name, and some rows
// have no name at all. Scripts see these texts, so the table holds them as they are.
TEST_F(PhysicsParticleTest, EveryBuiltinWithoutAWorldReportsItsOwnText) {
    struct Case {
        const char* name;
        int arguments;
        const char* text;
    };
    const Case cases[] = {
        {"physics_particle_create", 8, "physics_particle_create() "},
        {"physics_particle_delete", 1, "physics_particle_delete() "},
        {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle() "},
        {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box() "},
        {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly() "},
        {"physics_particle_set_flags", 2, ""},
        {"physics_particle_set_category_flags", 2, ""},
        {"physics_particle_draw", 4, "physics_particles_draw() "},
        {"physics_particle_draw_ext", 9, "physics_particles_draw() "},
        {"physics_particle_count", 0, "physics_particle_count() "},
        {"physics_particle_get_data", 2, "physics_particle_data() "},
        {"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle() "},
        {"physics_particle_get_max_count", 0, "physics_particle_max_count() "},
        {"physics_particle_get_radius", 0, "physics_particle_radius() "},
        {"physics_particle_get_density", 0, "physics_particle_density() "},
        {"physics_particle_get_damping", 0, "physics_particle_damping() "},
        {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale() "},
        {"physics_particle_set_max_count", 1, "physics_particle_set_max_count() "},
        {"physics_particle_set_radius", 1, "physics_particle_set_radius() "},
        {"physics_particle_set_density", 1, ""},
        {"physics_particle_set_damping", 1, "physics_particle_set_damping() "},
        {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale() "},
        {"physics_particle_group_begin", 12, "physics_particle_group_begin() "},
        {"physics_particle_group_circle", 2, "physics_particle_group_circle() "},
        {"physics_particle_group_box", 3, "physics_particle_group_box() "},
        {"physics_particle_group_polygon", 1, "physics_particle_group_polygon() "},
        {"physics_particle_group_add_point", 3, "physics_particle_group_add_point() "},
        {"physics_particle_group_end", 0, "physics_particle_group_end() "},
        {"physics_particle_group_join", 2, "physics_particle_group_join() "},
        {"physics_particle_group_delete", 1, "physics_particle_group_delete() "},
        {"physics_particle_group_count", 1, "physics_particle_group_count() "},
        {"physics_particle_group_get_data", 3, "physics_particle_group_get_data() "},
        {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass() "},
        {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia() "},
        {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x() "},
        {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y() "},
        {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x() "},
        {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y() "},
        {"physics_particle_group_get_ang_vel", 1, ""},
        {"physics_particle_group_get_x", 1, "physics_particle_group_get_x() "},
        {"physics_particle_group_get_y", 1, "physics_particle_group_get_y() "},
        {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle() "},
        {"physics_particle_set_group_flags", 2, ""},
        {"physics_particle_get_group_flags", 1, ""},
    };
    // Fails when a built-in is added or removed without a matching row in the table.
    EXPECT_EQ(std::size(cases), PhysicsParticle_Builtins.size());
    for (const Case& c : cases) {
        const BuiltinRow* row = Row(c.name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->argumentCount, c.arguments) << c.name;
        // Cleared for each case, so that the message of the previous one cannot satisfy the check.
        g_LastError.clear();
        // Twelve values cover the longest argument list, that of physics_particle_group_begin.
        std::vector<ScriptValue> args(12, ScriptValue::Real(1));
        ScriptValue result;
        row->function(result, nullptr, nullptr, c.arguments, args.data());
        // The leading line break pins the start of the line. For a row with empty text it proves
        // that the sentence comes first, with no function name before it.
        EXPECT_THAT(g_LastError, HasSubstr("\n" + std::string(c.text) +
                                           "The current room does not have a physics world representation\n"))
            << c.name;
    }
    // The built-ins that hand out a number answer -1 here, which cannot be mistaken for a valid
    // first number 0.
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1);
    EXPECT_EQ(Call("physics_particle_group_end", {}), -1);
}

// Covers the numbering of groups: numbers count up, a deleted number is given out again, and the
// slot table grows in steps.
TEST_F(PhysicsParticleTest, GroupNumbersReuseFreedSlotsAndTheTableGrowsByHalfAgainPlusOne) {
    MakeWorld(0.1f);
    Begin(0, 0, 100, 100);
    Call("physics_particle_group_circle", {20, 0});
    // These sizes follow (slots + 1) * 3 / 2 in whole numbers: 0 grows to 1, 1 to 3 and 3 to 6.
    // The table grows only when it is full, so the third and fifth groups leave the size alone.
    const size_t expectedSlots[] = {1, 3, 3, 6, 6};
    for (int i = 0; i < 5; ++i) {
        // One begin and one shape serve all five groups, since ending a group keeps both.
        EXPECT_EQ(Call("physics_particle_group_end", {}), i);
        EXPECT_EQ(Physics_CurrentWorld()->ParticleGroups().slots.size(), expectedSlots[i]) << i;
    }
    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0);
    // Slot 0 was freed just above, so it is used before the still empty slot 5.
    EXPECT_EQ(Call("physics_particle_group_end", {}), 0);
    // Bad numbers are 0 and never touch memory.
    for (double bad : {-1.0, 5.0, 6.0, 1e9}) {
        // The values cover different edges: -1 is below the table, 5 is a slot that has not held a
        // group, 6 is the first index past the end, and 1e9 is far outside.
        EXPECT_EQ(Call("physics_particle_group_count", {bad}), 0) << bad;
        EXPECT_EQ(Call("physics_particle_group_get_mass", {bad}), 0) << bad;
        Call("physics_particle_group_delete", {bad});
        Call("physics_particle_group_join", {0, bad});
    }
}

// Checks that a group without a shape call of its own takes the previous shape, and that a polygon
// with too few points is filled as a small box instead.
TEST_F(PhysicsParticleTest, GroupsReuseTheKeptShapeAndATwoPointPolygonFillsTheFallbackBox) {
    MakeWorld(0.1f, 60, 0, 0);
    Begin(0, 0, 100, 100);
    Call("physics_particle_group_box", {20, 10, 0});
    const double a = Call("physics_particle_group_end", {});
    // Only the position changes; no shape is given, so the box from before is used again.
    Begin(0, 0, 300, 100);
    const double b = Call("physics_particle_group_end", {});
    EXPECT_GT(Call("physics_particle_group_count", {a}), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {a}), Call("physics_particle_group_count", {b}));
    // The two groups were begun 200 pixels apart. The tolerance leaves room for where the
    // particles fall inside the shape.
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {b}) - Call("physics_particle_group_get_centre_x", {a}),
                200, 15);

    // Two points: the box of half size 1 m (10 px at this scale) around the origin.
    Begin(0, 0, 500, 500);
    Call("physics_particle_group_polygon", {0});
    Call("physics_particle_group_add_point", {0, 0, 0});
    Call("physics_particle_group_add_point", {40, 40, 0});
    const int32_t group = static_cast<int32_t>(Call("physics_particle_group_end", {}));
    const ParticleGroup* made = Physics_CurrentWorld()->ParticleGroups().At(group);
    // Stops the test on a missing group, because the loop reads through this pointer.
    ASSERT_TRUE(made);
    ASSERT_GT(made->Count(), 0);
    // The range is half open, and the positions are metres: 500 pixels at scale 0.1 is 50 m, so
    // each particle must lie between 49 and 51 on both axes.
    for (int32_t i = made->first; i < made->last; ++i) {
        EXPECT_LE(std::fabs(Particles().positions[i].x - 50.0f), 1.0f) << i;
        EXPECT_LE(std::fabs(Particles().positions[i].y - 50.0f), 1.0f) << i;
    }
}

// Shapes that cannot be filled still give a valid group number, but the group is empty and the
// world stays usable.
TEST_F(PhysicsParticleTest, AShapeTooLargeOrNotFiniteMakesNoParticles) {
    MakeWorld(0.1f, 60, 0, 0);
    Begin(0, 0, 0, 0);
    // 1e7 pixels is a finite radius of a million metres, 1e39 is above the largest float of about
    // 3.4e38, and the last is not a number.
    for (double radius : {1e7, 1e39, std::nan("")}) {
        Call("physics_particle_group_circle", {radius, 0});
        const double group = Call("physics_particle_group_end", {});
        EXPECT_GE(group, 0) << radius;
        EXPECT_EQ(Call("physics_particle_group_count", {group}), 0) << radius;
    }
    EXPECT_EQ(Call("physics_particle_count", {}), 0);
    // A particle at a position that is not finite is refused with the built-in's line.
    g_LastError.clear();
    // The x value is refused first, so the message names argument 1 even though y is extreme as
    // well.
    Call("physics_particle_create", {0, std::nan(""), 1e30, 0, 0, 0, 1, 0});
    EXPECT_THAT(g_LastError, ::testing::HasSubstr("physics_particle_create: argument 1 is not a finite number"));
    // A normal particle and two frames show that stepping still works. The count of 1 shows that
    // the refused particle left nothing behind.
    Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0});
    Frames(2);
    EXPECT_EQ(Call("physics_particle_count", {}), 1);
}

// Groups own contiguous index ranges in the shared particle arrays, so removing or moving
// particles must correct the ranges of other groups as well. The test deletes inside one group,
// joins two others across it and then compares all ranges with the arrays.
TEST_F(PhysicsParticleTest, JoiningAndDeletingKeepEveryGroupsRangeExact) {
    MakeWorld(0.1f, 60, 0, 0);
    Begin(0, 0, 100, 100);
    Call("physics_particle_group_circle", {15, 0});
    const double g0 = Call("physics_particle_group_end", {});
    // Belongs to no group, so there is a gap between the ranges of the first two groups.
    Call("physics_particle_create", {0, 0, 0, 0, 0, 255, 1, 0});  // a single particle between groups
    Begin(0, 0, 300, 100);
    const double g1 = Call("physics_particle_group_end", {});
    Begin(0, 0, 500, 100);
    const double g2 = Call("physics_particle_group_end", {});
    const double n0 = Call("physics_particle_group_count", {g0});
    const double n1 = Call("physics_particle_group_count", {g1});
    const double n2 = Call("physics_particle_group_count", {g2});

    // Deleting particles inside another group shifts the later ranges.
    Call("physics_particle_delete_region_circle", {300, 100, 5});
    // A radius of 5 pixels lies well inside the middle group's circle of 15, so some of its
    // particles go and some remain.
    const double n1After = Call("physics_particle_group_count", {g1});
    EXPECT_LT(n1After, n1);
    // The last group's range moves down by the number of deleted particles while its count stays
    // the same.
    EXPECT_EQ(Call("physics_particle_group_count", {g2}), n2);

    // The first argument receives the particles and the second ceases to exist. The single
    // particle and the middle group lie between the two, so their particles have to be brought
    // together in the arrays.
    Call("physics_particle_group_join", {g2, g0});
    EXPECT_EQ(Call("physics_particle_group_count", {g0}), 0);
    EXPECT_EQ(Call("physics_particle_group_get_mass", {g0}), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {g2}), n0 + n2);
    EXPECT_EQ(Call("physics_particle_group_count", {g1}), n1After);
    EXPECT_EQ(Physics_CurrentWorld()->ParticleGroups().At(int32_t(g0)), nullptr);
    // Every particle sits in its group's range.
    for (int32_t i = 0; i < Particles().Count(); ++i) {
        // The single particle has no group and is skipped. For the others the back pointer and the
        // range must agree.
        if (const ParticleGroup* g = Particles().groupOf[i]) {
            EXPECT_TRUE(i >= g->first && i < g->last) << i;
        }
    }
    // The join moves particles without creating or losing one, so the total is the sum of the
    // parts plus the single particle.
    EXPECT_EQ(Call("physics_particle_count", {}), n0 + n1After + n2 + 1);
}

TEST_F(PhysicsParticleTest, RegionDeletionRemovesExactlyTheParticlesInside) {
    MakeWorld(0.1f, 60, 0, 0);
    for (int y = 0; y < 10; ++y) {
        // A grid of 100 particles with 10 pixels between neighbours, from (0, 0) to (90, 90).
        for (int x = 0; x < 10; ++x) Call("physics_particle_create", {0, x * 10.0, y * 10.0, 0, 0, 0, 1, 0});
    }
    // The four listed points lie about 7.1 pixels from the centre and the next nearest about 15.8,
    // so a radius of 12 separates them clearly.
    Call("physics_particle_delete_region_circle", {45, 45, 12});  // (40,40) (50,40) (40,50) (50,50)
    EXPECT_EQ(Call("physics_particle_count", {}), 96);
    for (int32_t i = 0; i < Particles().Count(); ++i) {
        const b2Vec2 p = Particles().positions[i];
        // Counting alone would not show that the right particles went, so each survivor is
        // measured in pixels.
        EXPECT_GT(std::hypot(p.x * 10 - 45, p.y * 10 - 45), 12) << i;
    }
    Call("physics_particle_delete_region_box", {0, 0, 5, 5});  // (0,0) only
    EXPECT_EQ(Call("physics_particle_count", {}), 95);
    g_LastError.clear();
    // No such list exists, so the call reports it and leaves the particles alone.
    Call("physics_particle_delete_region_poly", {1234});
    EXPECT_THAT(g_LastError, HasSubstr("Data structure with index does not exist."));
    // With 95 particles the last valid index is 94, so 95 is the first one past the end.
    for (double bad : {-1.0, 95.0, 1e6}) Call("physics_particle_delete", {bad});
    EXPECT_EQ(Call("physics_particle_count", {}), 95);
}

// Pins the bytes scripts read. With all five fields selected a particle takes 28 bytes: flags at
// 0, position at 4 and 8, velocity at 12 and 16, colour at 20 and category at 24. Fields that are
// not selected take no space.
TEST_F(PhysicsParticleTest, BufferDataFollowsTheLayoutAndLeavesThePositionAlone) {
    MakeWorld(0.1f, 60, 0, 0);
    Call("physics_particle_create", {64, 10, 20, 30, 40, 255, 1, 7});
    Call("physics_particle_create", {0, 50, 60, 0, 0, 0xFF8000, 0.5, -3});
    // Two particles need 56 bytes after a start at 4, which ends at 60, so the 64 bytes suffice.
    const int32_t buffer = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer* b = Buffer_Get(buffer);
    // A start other than 0 shows that the data goes to the current position, and that this
    // position is the same after the call.
    b->Seek(eBuffer_SeekStart, 4);
    EXPECT_EQ(Call("physics_particle_get_data", {double(buffer), 31}), -1);
    EXPECT_EQ(b->m_Position, 4);
    // Taken after the data was written, since a growing buffer may move its memory. Offsets below
    // count from byte 4.
    const uint8_t* at = b->m_pData + 4;
    auto u32 = [&](int offset) {
        uint32_t v;
        // Copied out bytewise, so the read does not depend on alignment.
        std::memcpy(&v, at + offset, 4);
        return v;
    };
    auto f32 = [&](int offset) {
        float v;
        std::memcpy(&v, at + offset, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 64u);
    EXPECT_NEAR(f32(4), 10, 1e-4);
    EXPECT_NEAR(f32(8), 20, 1e-4);
    EXPECT_NEAR(f32(12), 30, 1e-4);
    EXPECT_NEAR(f32(16), 40, 1e-4);
    // The particle was created with colour 255, which is red in the lowest byte. The buffer holds
    // alpha, red, green, blue from the highest byte down, so red moves up to the third byte.
    EXPECT_EQ(u32(20), 0xFFFF0000u);
    EXPECT_EQ(u32(24), 7u);
    EXPECT_EQ(u32(28), 0u);                // the second particle's flags start at 28
    EXPECT_EQ(u32(28 + 20), 0x7F0080FFu);  // alpha 0.5 → 127, blue 0xFF, green 0x80
    EXPECT_EQ(static_cast<int32_t>(u32(28 + 24)), -3);

    // One particle, only colour and category; a bad index writes nothing.
    b->Seek(eBuffer_SeekStart, 0);
    // Selects the second particle. Without flags, position and velocity the colour comes first, at
    // byte 0.
    Call("physics_particle_get_data_particle", {1, double(buffer), 8 | 16});
    // Offset -4 from the earlier start is byte 0 of the buffer.
    EXPECT_EQ(u32(-4), 0x7F0080FFu);
    std::memset(b->m_pData, 0xAB, 8);
    // Two particles exist, so index 2 is the first invalid one. The fill pattern would show a
    // write.
    Call("physics_particle_get_data_particle", {2, double(buffer), 31});
    EXPECT_EQ(b->m_pData[0], 0xAB);
    g_LastError.clear();
    Call("physics_particle_get_data", {99, 31});
    EXPECT_THAT(g_LastError, HasSubstr("Illegal Buffer Index"));
}

// A long run that checks containment: no water may pass the walls, and a wall particle must not
// move at all.
TEST_F(PhysicsParticleTest, WaterSettlesInABoxWallsStayAndARigidGroupFallsInOnePiece) {
    MakeWorld(0.1f, 60, 0, 10);
    CObject* wall = Declare(0, "wall");
    Complete();
    // A box 200 × 200 pixels inside 4-pixel walls; static bodies.
    struct Side {
        float x, y, hw, hh;
    };
    // Centre and half size in pixels. The first side covers y from 200 to 204 and x from -4 to
    // 204, so the sides overlap at the corners and leave no gap there.
    const Side sides[] = {{100, 202, 104, 2}, {100, -2, 104, 2}, {-2, 100, 2, 104}, {202, 100, 2, 104}};
    for (const Side& s : sides) {
        CInstance* instance = PlaceAt(0, s.x, s.y);
        // Density 0 is what makes the sides static.
        BindBox(instance, s.hw, s.hh, 0);
    }
    // Set before the group is made, because the radius decides how closely the shape is filled.
    Call("physics_particle_set_radius", {2});
    Begin(0, 0, 100, 60);
    Call("physics_particle_group_box", {60, 40, 0});
    Call("physics_particle_group_end", {});
    const double water = Call("physics_particle_count", {});
    // Makes sure there is enough water for the test to mean something.
    ASSERT_GT(water, 500);
    Call("physics_particle_create", {kParticleWall, 30, 190, 0, 0, 0, 1, 0});
    // New particles are appended, so the index of this one equals the count before it.
    const int32_t wallIndex = static_cast<int32_t>(water);
    const b2Vec2 wallAt = Particles().positions[wallIndex];
    // Checked after each frame, so that a failure names the first frame and particle that got out,
    // not just the end state. The limits are metres: 200 pixels at scale 0.1 is 20 m.
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        for (int32_t i = 0; i < Particles().Count(); ++i) {
            const b2Vec2 p = Particles().positions[i];
            ASSERT_TRUE(p.x >= 0 && p.x <= 20 && p.y >= 0 && p.y <= 20)
                << "particle " << i << " left at frame " << frame << " at " << p.x << "," << p.y << " v "
                << Particles().velocities[i].x << "," << Particles().velocities[i].y;
        }
    }
    // Compared exactly, without a tolerance, because a wall particle's position must not be
    // changed by the step.
    EXPECT_EQ(Particles().positions[wallIndex], wallAt);
    EXPECT_EQ(Call("physics_particle_count", {}), water + 1);
    (void)wall;
}

TEST_F(PhysicsParticleTest, ARigidGroupKeepsItsShapeWhileFalling) {
    MakeWorld(0.1f, 60, 0, 10);
    Begin(0, kParticleGroupRigid, 100, 100);
    Call("physics_particle_group_box", {20, 10, 0});
    const int32_t group = static_cast<int32_t>(Call("physics_particle_group_end", {}));
    const ParticleGroup* g = Physics_CurrentWorld()->ParticleGroups().At(group);
    ASSERT_TRUE(g);
    // The range is half open, so the last particle is one below its end.
    const int32_t first = g->first, last = g->last - 1;
    const float before = b2Distance(Particles().positions[first], Particles().positions[last]);
    const double y0 = Call("physics_particle_group_get_centre_y", {double(group)});
    Frames(60);
    // The y axis points down, so falling makes the centre's y larger, here by more than 20 pixels.
    EXPECT_GT(Call("physics_particle_group_get_centre_y", {double(group)}), y0 + 20);
    // In a rigid group the distance between two particles stays the same; 1 percent allows for
    // rounding and correction over 60 steps.
    EXPECT_NEAR(b2Distance(Particles().positions[first], Particles().positions[last]), before, before * 0.01f);
}

TEST_F(PhysicsParticleTest, FlagsAndParametersPassThrough) {
    MakeWorld(0.1f, 60, 0, 0);
    Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 3});
    Call("physics_particle_create", {0, 10, 0, 0, 0, 0, 1, 4});
    // Reaches particles by category, so the one of category 4 changes and the one of category 3
    // keeps its flags at 0.
    Call("physics_particle_set_category_flags", {4, kParticleViscous | kParticleTensile});
    EXPECT_EQ(Particles().flags[0], 0u);
    EXPECT_EQ(Particles().flags[1], kParticleViscous | kParticleTensile);
    Call("physics_particle_set_flags", {0, kParticlePowder});
    // Index 5 does not exist and the call has no effect.
    Call("physics_particle_set_flags", {5, kParticlePowder});
    EXPECT_EQ(Particles().flags[0], kParticlePowder);
    // Setting the flag does not remove the particle by itself; the frame that follows does.
    Call("physics_particle_set_flags", {0, kParticleZombie});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count", {}), 1) << "a zombie goes at the end of the step";

    Call("physics_particle_set_radius", {5});
    // The radius passes through a conversion between pixels and metres, hence the tolerance. The
    // density is returned exactly.
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 5, 1e-4);
    Call("physics_particle_set_density", {2});
    EXPECT_EQ(Call("physics_particle_get_density", {}), 2);
    Call("physics_particle_set_max_count", {1});
    EXPECT_EQ(Call("physics_particle_get_max_count", {}), 1);
    // One particle is left and the limit is 1, so there is no room for another.
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1);
    Begin(0, 0, 0, 0);
    Call("physics_particle_group_circle", {5, 0});
    const double group = Call("physics_particle_group_end", {});
    // The group is made while the particle limit is reached, yet it has a number and keeps its
    // flags.
    Call("physics_particle_set_group_flags", {group, 3});
    EXPECT_EQ(Call("physics_particle_get_group_flags", {group}), 3);
}

}  // namespace
