// Instance bounding boxes and the instance collision tests.

#include "Files/Collision/Instance_BBox.h"

#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/File/IBuffer.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Object/InstanceFixture.h"
#include "Files/Sprite/SpriteTesting.h"
#include "Files/Support/Support_Math.h"

#include <limits>

using namespace sprite_test;

namespace {

// The sprites and the two rounding settings are global, so the fixture resets them around each
// test. Tests start with the tree off, that is, with positions rounded to nearest.
class InstanceBBoxTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
        g_CollisionTreeEnabled = false;
        g_CollisionRoundPositions = false;
    }
    void TearDown() override {
        RoomFixture::TearDown();
        // One test installs the collision services, and without this reset its hooks would remain
        // for the tests that follow.
        InstanceHooks_Reset();
        CollisionTree_Reset();
        Sprite_Free();
        g_CollisionTreeEnabled = false;
        g_CollisionRoundPositions = false;
    }
    // A run-time sprite of the frames; returns its index.
    int AddSprite(int width, int height, const std::vector<uint32_t>& pixels, int xOrigin = 0, int yOrigin = 0) {
        int index = Sprite_CreateEmpty();
        MakeFrames(*Sprite_Data(index), width, height, {pixels}, xOrigin, yOrigin);
        return index;
    }
    // Fields are written directly, so the dirty bit is set by hand; the first collision test then
    // computes the box.
    CInstance* Place(int sprite, float x, float y) {
        CInstance* instance = Create(2, 100001 + m_next++, false);
        instance->spriteIndex = sprite;
        instance->x = x;
        instance->y = y;
        instance->instanceFlags |= INSTANCE_BBOX_DIRTY;
        return instance;
    }
    // Keeps the numbers passed to Create distinct within a test. Each test gets a new fixture
    // object, so the count starts again at 0.
    int m_next = 0;
};

TEST_F(InstanceBBoxTest, BoxRoundsOrTruncatesThePosition) {
    const int square = AddSprite(16, 16, std::vector<uint32_t>(256, O));
    struct Case {
        float x;
        bool tree, roundPositions;
        int left, right;
    };
    // The right edge is the rounded left plus 15, as the mask is 16 pixels wide. For 11.5 the tie
    // goes to the even 12, giving 12 to 27.
    const Case cases[] = {
        {10.5f, false, false, 10, 25},  // ties go to even
        {10.5f, true, false, 10, 25},   // truncated
        {10.7f, false, false, 11, 26}, {10.7f, true, false, 10, 25},
        {10.7f, true, true, 11, 26},   {11.5f, false, false, 12, 27},
    };
    for (const Case& c : cases) {
        g_CollisionTreeEnabled = c.tree;
        g_CollisionRoundPositions = c.roundPositions;
        // The same value serves for x and y, so the vertical edges can be checked against the
        // horizontal expectations.
        CInstance* instance = Place(square, c.x, c.x);
        Instance_ComputeBoundingBox(instance, false);
        EXPECT_EQ(instance->bboxLeft, c.left) << c.x << " tree " << c.tree;
        EXPECT_EQ(instance->bboxRight, c.right) << c.x << " tree " << c.tree;
        EXPECT_EQ(instance->bboxTop, c.left);
        EXPECT_EQ(instance->bboxBottom, c.right);
        EXPECT_FALSE(instance->instanceFlags & INSTANCE_BBOX_DIRTY);
        // Sprites made by AddSprite are precise here, which the pixel tests further down rely on.
        EXPECT_TRUE(instance->instanceFlags & INSTANCE_PRECISE);
    }
}

// An instance far away (or at NaN, from a damaged save) gets a box at the coordinate limit (or
// at 0), not the result of an overflowing conversion.
TEST_F(InstanceBBoxTest, FarAwayAndNaNPositionsSaturate) {
    const int square = AddSprite(16, 16, std::vector<uint32_t>(256, O));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        bool tree, withSprite;
        int left;
    };
    // The cases cross both conversions with both ways of making a box: from the mask, and from the
    // bare position when the sprite index is -1.
    const Case cases[] = {
        {3.9e21f, false, true, kMathCoordinateLimit},
        {-3.9e21f, false, true, -kMathCoordinateLimit},
        {3.9e21f, true, true, kMathCoordinateLimit},
        {nan, false, true, 0},
        {nan, true, false, 0},
        {-3.9e21f, true, false, -kMathCoordinateLimit},
    };
    for (const Case& c : cases) {
        g_CollisionTreeEnabled = c.tree;
        CInstance* instance = Place(c.withSprite ? square : -1, c.x, c.x);
        Instance_ComputeBoundingBox(instance, false);
        EXPECT_EQ(instance->bboxLeft, c.left) << c.x << " tree " << c.tree << " sprite " << c.withSprite;
        EXPECT_EQ(instance->bboxTop, c.left) << c.x;
        // At the upper limit the right edge is clamped to the same value as the left before 1 is
        // taken off, so right = left - 1 is the lowest value allowed.
        EXPECT_LE(instance->bboxLeft - 1, instance->bboxRight) << c.x;
    }
}

TEST_F(InstanceBBoxTest, ScaleOriginAndAngleShapeTheBox) {
    const int square = AddSprite(16, 16, std::vector<uint32_t>(256, O), 8, 8);
    CInstance* instance = Place(square, 100, 50);
    Instance_ComputeBoundingBox(instance, false);
    // The origin 8 shifts the mask: 100 - 8 = 92, and 92 + 16 - 1 = 107.
    EXPECT_EQ(instance->bboxLeft, 92);
    EXPECT_EQ(instance->bboxRight, 107);

    // Mirrored: the box stays ordered and keeps its width.
    instance->imageXScale = -1;
    // Called directly, so the changed scale counts although the dirty bit is not set.
    Instance_ComputeBoundingBox(instance, false);
    EXPECT_EQ(instance->bboxLeft, 92);
    EXPECT_EQ(instance->bboxRight, 107);
    // Twice the width, mirrored: the edges come out as 116 and 84, are swapped, and are stored as
    // 84 to 115, which is 32 pixels.
    instance->imageXScale = -2;
    Instance_ComputeBoundingBox(instance, false);
    EXPECT_LE(instance->bboxLeft, instance->bboxRight);
    EXPECT_EQ(instance->bboxRight - instance->bboxLeft + 1, 32);

    // A quarter turn of a 16 x 16 square about its centre covers the same pixels.
    instance->imageXScale = 1;
    instance->imageAngle = 90;
    Instance_ComputeBoundingBox(instance, false);
    EXPECT_EQ(instance->bboxLeft, 92);
    EXPECT_EQ(instance->bboxRight, 107);
    // The origin is the centre, so the rows run from 50 - 8 = 42 to 50 + 8 - 1 = 57.
    EXPECT_EQ(instance->bboxTop, 42);
    EXPECT_EQ(instance->bboxBottom, 57);
}

TEST_F(InstanceBBoxTest, WithoutASpriteTheBoxIsThePointAndNothingCollides) {
    CInstance* instance = Place(-1, 12.9f, 7.2f);
    Instance_ComputeBoundingBox(instance, true);
    // The bare position is truncated even in this mode, where a mask's box would round 12.9 to 13.
    EXPECT_EQ(instance->bboxLeft, 12);
    EXPECT_EQ(instance->bboxRight, 12);
    EXPECT_EQ(instance->bboxTop, 7);
    EXPECT_EQ(instance->bboxBottom, 7);
    // The point lies on the box itself, so this refusal comes from the missing mask sprite and not
    // from the extents.
    EXPECT_FALSE(Instance_CollisionPoint(instance, 12, 7, false));
    EXPECT_FALSE(Instance_CollisionRectangle(instance, 0, 0, 100, 100, false));
}

// Region activation and the saved record refresh an out-of-date box through the instance hooks:
// with the collision services installed from the mask, before that as the bare position.
TEST_F(InstanceBBoxTest, TheObjectModelRefreshesBoxesThroughTheCollisionServices) {
    const int square = AddSprite(16, 16, std::vector<uint32_t>(256, O));
    CInstance* instance = Place(square, 10, 10);
    // Without the services the box is the single pixel (10, 10), which lies outside the region
    // from 20 to 22.
    EXPECT_TRUE(Activation_Outside(instance, 20, 20, 22, 22, true));
    EXPECT_EQ(instance->bboxRight, 10);
    EXPECT_FALSE(instance->instanceFlags & INSTANCE_BBOX_DIRTY);

    Collision_InstallServices();
    // The earlier refresh cleared the bit; without setting it again the old point box would be
    // kept.
    instance->instanceFlags |= INSTANCE_BBOX_DIRTY;
    // Now the box comes from the mask and spans 10 to 25, so it overlaps the region.
    EXPECT_FALSE(Activation_Outside(instance, 20, 20, 22, 22, true));
    EXPECT_EQ(instance->bboxRight, 25);

    instance->x = 30;
    instance->instanceFlags |= INSTANCE_BBOX_DIRTY;
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    // Writing the state has to refresh the box first: the old right edge was 25, and the expected
    // one is 30 + 16 - 1 = 45.
    instance->WriteState(&buffer);
    BufferValue right;
    ASSERT_TRUE(buffer.Peek(4 * 27, eBuffer_S32, right));  // the saved box's right edge
    EXPECT_EQ(right.AsInteger(), 45);
}

// The boxes cover columns 0 to 15 and 16 to 31, neighbours without a shared pixel. Moving the
// second to 15 makes them share column 15.
TEST_F(InstanceBBoxTest, BoxesTouchingAtAnEdgeDoNotCollide) {
    const int square = AddSprite(16, 16, std::vector<uint32_t>(256, O));
    CInstance* a = Place(square, 0, 0);
    CInstance* b = Place(square, 16, 0);
    EXPECT_FALSE(Instance_CollisionInstance(a, b, false));
    b->x = 15;
    // The earlier test cleared the bit, so without this the box from x = 16 would be used again.
    b->instanceFlags |= INSTANCE_BBOX_DIRTY;
    EXPECT_TRUE(Instance_CollisionInstance(a, b, false));
    EXPECT_FALSE(Instance_CollisionInstance(a, a, false));
    // The boxes still overlap, so only the mark can make the next answer false.
    b->instanceFlags |= INSTANCE_MARKED;
    EXPECT_FALSE(Instance_CollisionInstance(a, b, false));
}

TEST_F(InstanceBBoxTest, PreciseTestsLookAtThePixels) {
    // An 8 x 8 ring: the corners and the centre are empty.
    std::vector<uint32_t> ring(64, _);
    // Fills cells 2 to 5 of the first and last row and column. The mask still reaches all four
    // sides, so its box is the full 8 x 8 and covers 20 to 27 once placed.
    for (int i = 2; i < 6; ++i) ring[0 * 8 + i] = ring[7 * 8 + i] = ring[i * 8 + 0] = ring[i * 8 + 7] = O;
    const int sprite = AddSprite(8, 8, ring);
    CInstance* instance = Place(sprite, 20, 20);
    // (24, 20) is cell (4, 0), on the ring, while (24, 24) is cell (4, 4) in the hollow.
    EXPECT_TRUE(Instance_CollisionPoint(instance, 24, 20, true));
    EXPECT_FALSE(Instance_CollisionPoint(instance, 24, 24, true));
    EXPECT_TRUE(Instance_CollisionPoint(instance, 24, 24, false));  // the box alone
    // Rows and columns 22 to 25 are cells 2 to 5, all empty. Extending the rectangle to row 27
    // reaches the filled cells of the last row.
    EXPECT_FALSE(Instance_CollisionRectangle(instance, 22, 22, 25, 25, true));
    EXPECT_TRUE(Instance_CollisionRectangle(instance, 22, 22, 25, 27, true));
    EXPECT_FALSE(Instance_CollisionLine(instance, 20, 20, 27, 27, true));  // corner to corner misses the ring
    EXPECT_TRUE(Instance_CollisionLine(instance, 20, 23, 27, 23, true));

    // A single opaque pixel makes the pair test depend on one cell of the ring: (4, 4) is empty
    // and (4, 7) is filled.
    const int dot = AddSprite(1, 1, {O});
    CInstance* inside = Place(dot, 24, 24);
    CInstance* onRing = Place(dot, 24, 27);
    EXPECT_TRUE(Instance_CollisionInstance(instance, inside, false));
    EXPECT_FALSE(Instance_CollisionInstance(instance, inside, true));
    EXPECT_TRUE(Instance_CollisionInstance(instance, onRing, true));
}

TEST_F(InstanceBBoxTest, ZeroHeightEllipseIsTestedAsARectangle) {
    const int square = AddSprite(4, 4, std::vector<uint32_t>(16, O));
    CInstance* instance = Place(square, 10, 10);
    // 11.2 and 10.9 both round to 11, so the ellipse has no height in pixels and is tested as a
    // rectangle crossing the square.
    EXPECT_TRUE(Instance_CollisionEllipse(instance, 0, 11.2f, 20, 10.9f, true));
    // Diagonally off the box: the box's corner (13, 13) lies outside this ellipse.
    EXPECT_FALSE(Instance_CollisionEllipse(instance, 13, 13, 23, 23, false));
    // The centre (12, 12) lies inside the box of 10 to 13, so no corner check is needed.
    EXPECT_TRUE(Instance_CollisionEllipse(instance, 8, 8, 16, 16, false));
}

TEST_F(InstanceBBoxTest, RotatedRectangleMasksUseTheOrientedBox) {
    const int bar = AddSprite(20, 2, std::vector<uint32_t>(40, O), 10, 1);
    // With precise off, the answer ends at the oriented box and the pixels are not consulted.
    Sprite_Data(bar)->rotatedRectangle = true;
    Sprite_Data(bar)->precise = false;
    CInstance* instance = Place(bar, 50, 50);
    instance->imageAngle = 45;
    // The axis-aligned box of the turned bar holds (43, 43), but the bar runs the other diagonal.
    Instance_ComputeBoundingBox(instance, false);
    // The turned box covers 42 to 57 both ways. These checks make sure that the refusal of (43,
    // 43) comes from the oriented box.
    ASSERT_LE(instance->bboxLeft, 43);
    ASSERT_LE(instance->bboxTop, 43);
    // The bar's centre is (49.5, 49.5) and it reaches 1 unit to each side of its long axis. (43,
    // 43) is about 9.2 units off that axis, while (43, 57) is about 0.7 off it and 9.9 along it,
    // just within the half length of 10.
    EXPECT_FALSE(Instance_CollisionPoint(instance, 43, 43, false));
    EXPECT_TRUE(Instance_CollisionPoint(instance, 43, 57, false));
    EXPECT_TRUE(Instance_CollisionPoint(instance, 50, 50, false));
}

TEST(OrientedBoxes, SeparatingAxisTestsTreatTouchingAsApart) {
    const OrientedBox a{{0, 10, 10, 0}, {0, 0, 10, 10}};
    const OrientedBox touching{{10, 20, 20, 10}, {0, 0, 10, 10}};
    const OrientedBox overlapping{{9, 20, 20, 9}, {0, 0, 10, 10}};
    // Both boxes end at x = 10, so their projections meet in one value without overlapping.
    EXPECT_FALSE(OrientedBox_Intersects(a, touching));
    EXPECT_TRUE(OrientedBox_Intersects(a, overlapping));
    EXPECT_TRUE(OrientedBox_ContainsPoint(a, 5, 5));
    EXPECT_FALSE(OrientedBox_ContainsPoint(a, 10, 5));
    EXPECT_TRUE(OrientedBox_IntersectsLine(a, -5, 5, 15, 5));
    // The whole line lies at x = 11 or beyond, so one of the box's own axes already separates it.
    EXPECT_FALSE(OrientedBox_IntersectsLine(a, 11, -5, 30, 5));
    EXPECT_TRUE(OrientedBox_IntersectsEllipse(a, 15, 5, 6, 2));
    // With radii 5 and 2 the squeeze is 0.4: the box ends at 4 and the circle of radius 2 round 6
    // starts at 4, so they only touch.
    EXPECT_FALSE(OrientedBox_IntersectsEllipse(a, 15, 5, 5, 2));
}

}  // namespace
