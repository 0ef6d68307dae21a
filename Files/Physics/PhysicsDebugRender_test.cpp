// Debug drawing of the physics state: which library flags each script flag sets, the flags cleared
// after a draw, shapes and joints placed in room pixels, and colour conversion.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Graphics/DrawState.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsTestWorld.h"

namespace {

using ::testing::HasSubstr;

// One recorded primitive call. Values keep the argument order, so a line holds 4 numbers, a
// triangle 6, an ellipse 4 and a colour 1; outline stays false for lines and colours.
struct Drawn {
    char kind;  // 'l' line, 't' triangle, 'e' ellipse, 'c' colour
    std::vector<float> values;
    bool outline = false;
};
// The recorder's functions must be plain function pointers, and lambdas convert to those only
// without captures, so they share the log through this function.
std::vector<Drawn>& Log() {
    static std::vector<Drawn> log;
    return log;
}

const PhysicsDebugPrimitives kRecorder = {
    .setColour =
        [](uint32_t c) {
            Log().push_back({'c', {float(c)}});
        },
    .line =
        [](float a, float b, float c, float d) {
            Log().push_back({'l', {a, b, c, d}});
        },
    .triangle =
        [](float a, float b, float c, float d, float e, float f, bool o) {
            Log().push_back({'t', {a, b, c, d, e, f}, o});
        },
    .ellipse =
        [](float a, float b, float c, float d, bool o) {
            Log().push_back({'e', {a, b, c, d}, o});
        },
};

int Count(char kind) {
    int n = 0;
    for (const Drawn& d : Log()) n += d.kind == kind;
    return n;
}

class PhysicsDebugRenderTest : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        Log().clear();
        g_PhysicsDebugPrimitives = kRecorder;
    }
    void TearDown() override {
        // The table is global and outlives the test, so the drawing functions must go back in.
        PhysicsDebug_Reset();
        PhysicsRoom::TearDown();
    }
    // A static 20 × 10 pixel box at (100, 50) and a dynamic box below it joined by a revolute joint.
    void Scene() {
        MakeWorld(0.1f, 60, 0, 0);
        Declare(0, "block");
        Declare(1, "other");
        Complete();
        block = PlaceAt(0, 100, 50);
        // Sizes are half extents in pixels: 10 and 5 around (100, 50) cover x 90..110 and y
        // 45..55. The joint is not made here but by the test that needs it.
        BindBox(block, 10, 5, 0);
        other = PlaceAt(1, 100, 80);
        BindBox(other, 10, 5, 1);
    }
    CInstance* block = nullptr;
    CInstance* other = nullptr;
};

TEST_F(PhysicsDebugRenderTest, ScriptFlagsMapToLibraryFlagsAndSomeDrawNothing) {
    struct Case {
        uint32_t script, library;
    };
    // The last case sets the seven low bits at once: 16 and 32 add nothing, which leaves the
    // library's five flags, 31 together.
    const Case cases[] = {{0, 0},
                          {1, b2Draw::e_shapeBit},
                          {2, b2Draw::e_jointBit},
                          {4, b2Draw::e_centerOfMassBit},
                          {8, b2Draw::e_aabbBit},
                          {16, 0},
                          {32, 0},
                          {64, b2Draw::e_pairBit},
                          {127, 31}};
    for (const Case& c : cases) EXPECT_EQ(PhysicsDebug_LibraryFlags(c.script), c.library) << c.script;

    Scene();
    // 48 is 16 and 32 together. An empty log also means that not even a colour was set.
    for (double flags : {0.0, 16.0, 32.0, 48.0}) {
        Call("physics_world_draw_debug", {flags});
        EXPECT_TRUE(Log().empty()) << flags;
    }
    Call("physics_world_draw_debug", {1});
    EXPECT_GT(Count('t'), 0) << "shapes draw as filled polygons";
    EXPECT_EQ(Physics_CurrentWorld()->DebugRenderer()->GetFlags(), 0u);
    Log().clear();
    Physics_CurrentWorld()->World()->DebugDraw();
    EXPECT_TRUE(Log().empty()) << "the flags are 0 after a script draw";
}

TEST_F(PhysicsDebugRenderTest, AShapeDrawsAtItsRoomPositionInPixels) {
    Scene();
    Call("physics_world_draw_debug", {1});
    float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Drawn& d : Log()) {
        // Colour entries hold one value, so reading them as x and y pairs would run past their
        // end.
        if (d.kind != 't') continue;
        for (size_t i = 0; i < d.values.size(); i += 2) {
            minX = std::min(minX, d.values[i]);
            maxX = std::max(maxX, d.values[i]);
            minY = std::min(minY, d.values[i + 1]);
            maxY = std::max(maxY, d.values[i + 1]);
        }
    }
    // Both boxes: x 90..110, y 45..85.
    EXPECT_NEAR(minX, 90, 1e-3);
    EXPECT_NEAR(maxX, 110, 1e-3);
    EXPECT_NEAR(minY, 45, 1e-3);
    EXPECT_NEAR(maxY, 85, 1e-3);
}

TEST_F(PhysicsDebugRenderTest, AnInstanceDrawsItsOutlineAndARevoluteAnchorAsASmallCross) {
    Scene();
    Call("physics_joint_revolute_create", {double(block->id), double(other->id), 100, 60, 0, 0, 0, 0, 0, 0, 0});
    Call("physics_draw_debug", {}, block);
    // Four outline edges and two strokes of the cross. The assertion stops the test here on a
    // mismatch, because the lines below index the log up to 5.
    ASSERT_EQ(Count('l'), 4 + 2);
    EXPECT_EQ(Count('c'), 0) << "fixtures use the current colour";
    // The outline's corners lie on the box.
    for (int i = 0; i < 4; ++i) {
        const Drawn& d = Log()[i];
        EXPECT_NEAR(std::fabs(d.values[0] - 100), 10, 1e-3);
        EXPECT_NEAR(std::fabs(d.values[1] - 50), 5, 1e-3);
    }
    // Fixtures are drawn before joints, which puts the cross at entries 4 and 5; its strokes reach
    // 2 pixels from the anchor (100, 60) in x and y.
    const std::vector<float> first = {98, 58, 102, 62}, second = {98, 62, 102, 58};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Log()[4].values[k], first[k], 1e-3);
        EXPECT_NEAR(Log()[5].values[k], second[k], 1e-3);
    }

    // Without physics: nothing drawn, nothing reported.
    Log().clear();
    g_LastError.clear();
    // Placed but bound to no fixture, so it has no body.
    CInstance* plain = PlaceAt(0, 10, 10);
    Call("physics_draw_debug", {}, plain);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(g_LastError.empty());
}

TEST_F(PhysicsDebugRenderTest, WithoutAWorldBothReport) {
    // No scene is built here, so neither call finds a world.
    for (const char* name : {"physics_world_draw_debug", "physics_draw_debug"}) {
        g_LastError.clear();
        Call(name, {1});
        EXPECT_THAT(g_LastError, HasSubstr("The current room does not have a physics world representation")) << name;
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(PhysicsDebugRenderTest, LibraryColoursBecomeBytesWithAFullChannelWrappingToZero) {
    struct Case {
        b2Color colour;
        int r, g, b;
    };
    // Channels are multiplied by 256 and truncated: 0.25 gives 64 and 0.9 gives 230. Full red
    // becomes 256, wraps to 0 and so equals black.
    const Case cases[] = {
        {b2Color(1, 0, 0), 0, 0, 0}, {b2Color(0.5f, 0.25f, 0.9f), 128, 64, 230}, {b2Color(0, 0, 0), 0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(PhysicsDebug_Colour(c.colour), Colour_FromBytes(c.r, c.g, c.b));
}

}  // namespace
