// Collision masks, the collision box and the precise collision tests.

#include "Files/Image/Bitmap32.h"
#include "Files/Sprite/SpriteTesting.h"

using namespace sprite_test;

namespace {

class SpriteMaskTest : public SpriteTest {};

// Three 3 x 2 frames: frame 0 solid in its first column, frame 1 in its second, frame 2 in its third.
const std::vector<std::vector<uint32_t>> kColumns = {
    {O, _, _, O, _, _},
    {_, O, _, _, O, _},
    {_, _, O, _, _, O},
};

TEST_F(SpriteMaskTest, MasksFromBitmapsFollowAlpha) {
    CSprite sprite;
    MakeFrames(sprite, 3, 2, kColumns);
    ASSERT_TRUE(sprite.masksHeld);
    ASSERT_EQ(sprite.masks.size(), 3u);
    EXPECT_EQ(MaskOf(sprite, 1), (std::vector<uint8_t>{0, 1, 0, 0, 1, 0}));
    // Not precise: no masks.
    sprite.SetPrecise(false);
    EXPECT_FALSE(sprite.masksHeld);
}

TEST_F(SpriteMaskTest, SharedMasksMergeEveryFrameWithTheFirst) {
    CSprite sprite;
    MakeFrames(sprite, 3, 2, kColumns);
    sprite.GenerateCollisionMasks(false, kBBoxFullImage, {}, kMaskPrecise, 0);
    EXPECT_EQ(MaskOf(sprite, 0), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(MaskOf(sprite, 1), (std::vector<uint8_t>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(MaskOf(sprite, 2), (std::vector<uint8_t>{1, 0, 1, 1, 0, 1}));
    sprite.GenerateCollisionMasks(true, kBBoxFullImage, {}, kMaskPrecise, 0);
    EXPECT_EQ(MaskOf(sprite, 2), (std::vector<uint8_t>{0, 0, 1, 0, 0, 1}));
}

TEST_F(SpriteMaskTest, NegativeFramePicksFromTheEnd) {
    CSprite sprite;
    MakeFrames(sprite, 3, 2, {kColumns[0], kColumns[1], kColumns[2], kColumns[1]});
    ASSERT_EQ(sprite.masks.size(), 4u);
    EXPECT_EQ(sprite.MaskForFrame(-1), &sprite.masks[3]);
    EXPECT_EQ(sprite.MaskForFrame(-4), &sprite.masks[0]);
    EXPECT_EQ(sprite.MaskForFrame(5), &sprite.masks[1]);
}

TEST_F(SpriteMaskTest, ManualBoxIsClampedToTheImage) {
    CSprite sprite;
    MakeFrames(sprite, 64, 32, {std::vector<uint32_t>(64 * 32, O)});
    sprite.GenerateCollisionMasks(true, kBBoxManual, {-5, 3, 1000, 2}, kMaskRectangle, 0);
    EXPECT_EQ(sprite.bbox.left, 0);
    EXPECT_EQ(sprite.bbox.top, 3);
    EXPECT_EQ(sprite.bbox.right, 63);
    EXPECT_EQ(sprite.bbox.bottom, 2);
}

TEST_F(SpriteMaskTest, AutomaticBoxUsesTheToleranceAndEmptyImagesGiveZero) {
    CSprite sprite;
    // Alpha 0x40 in the middle column, opaque in the last.
    MakeFrames(sprite, 3, 1, {{_, 0x40FFFFFFu, O}});
    sprite.GenerateCollisionMasks(true, kBBoxAutomatic, {}, kMaskPrecise, 0);
    EXPECT_EQ(sprite.bbox.left, 1);
    sprite.GenerateCollisionMasks(true, kBBoxAutomatic, {}, kMaskPrecise, 0x40000000u);
    EXPECT_EQ(sprite.bbox.left, 2);
    EXPECT_EQ(MaskOf(sprite, 0), (std::vector<uint8_t>{0, 0, 1}));

    CSprite empty;
    MakeFrames(empty, 4, 4, {std::vector<uint32_t>(16, _)});
    empty.GenerateCollisionMasks(true, kBBoxAutomatic, {}, kMaskPrecise, 0);
    EXPECT_EQ(empty.bbox.left, 0);
    EXPECT_EQ(empty.bbox.top, 0);
    EXPECT_EQ(empty.bbox.right, 0);
    EXPECT_EQ(empty.bbox.bottom, 0);
}

TEST_F(SpriteMaskTest, ShapeKindsFillTheBox) {
    struct Case {
        int kind;
        std::vector<uint8_t> mask;  // 5 x 5, box 0..4
    };
    const Case cases[] = {
        {kMaskRectangle, std::vector<uint8_t>(25, 1)},
        {kMaskEllipse, {0, 1, 1, 1, 0,  //
                        1, 1, 1, 1, 1,  //
                        1, 1, 1, 1, 1,  //
                        1, 1, 1, 1, 1,  //
                        0, 1, 1, 1, 0}},
        {kMaskDiamond, {0, 0, 1, 0, 0,  //
                        0, 1, 1, 1, 0,  //
                        1, 1, 1, 1, 1,  //
                        0, 1, 1, 1, 0,  //
                        0, 0, 1, 0, 0}},
        {7, std::vector<uint8_t>(25, 0)},
    };
    for (const Case& c : cases) {
        CSprite sprite;
        MakeFrames(sprite, 5, 5, {std::vector<uint32_t>(25, _)});
        sprite.GenerateCollisionMasks(true, kBBoxFullImage, {}, c.kind, 0);
        EXPECT_EQ(MaskOf(sprite, 0), c.mask) << "kind " << c.kind;
    }
}

TEST_F(SpriteMaskTest, OwnedEntriesAreTrimmedToVisiblePixelsInAutomaticMode) {
    CSprite sprite;
    MakeFrames(sprite, 4, 3, {{_, _, _, _, _, O, O, _, _, O, _, _}, std::vector<uint32_t>(12, _)});
    sprite.GenerateCollisionMasks(true, kBBoxAutomatic, {}, kMaskPrecise, 0);
    const TexturePageEntry* trimmed = sprite.GetFrameEntry(0);
    EXPECT_EQ(trimmed->x, 1);
    EXPECT_EQ(trimmed->y, 1);
    EXPECT_EQ(trimmed->xoffset, 1);
    EXPECT_EQ(trimmed->yoffset, 1);
    EXPECT_EQ(trimmed->w, 2);
    EXPECT_EQ(trimmed->th, 2);
    const TexturePageEntry* blank = sprite.GetFrameEntry(1);
    EXPECT_EQ(blank->tw, 1);
    EXPECT_EQ(blank->th, 1);
}

TEST_F(SpriteMaskTest, BoxComputation) {
    CSprite sprite;
    MakeFrames(sprite, 4, 4,
               {{_, _, _, _, _, O, _, _, _, _, _, _, _, _, _, _}, {_, _, _, _, _, _, _, _, _, _, O, _, _, _, _, _}});
    EXPECT_EQ(sprite.bbox.left, 1);
    EXPECT_EQ(sprite.bbox.top, 1);
    EXPECT_EQ(sprite.bbox.right, 2);
    EXPECT_EQ(sprite.bbox.bottom, 2);

    sprite.SetBoundingBox({0, 0, 3, 3});  // only in manual mode
    EXPECT_EQ(sprite.bbox.right, 2);
    sprite.SetBoundingBoxMode(3);  // not a mode
    EXPECT_EQ(sprite.bboxMode, kBBoxAutomatic);
    sprite.SetBoundingBoxMode(kBBoxFullImage);
    EXPECT_EQ(sprite.bbox.right, 3);
    sprite.SetBoundingBoxMode(kBBoxManual);
    sprite.SetBoundingBox({1, 1, 1, 1});
    EXPECT_EQ(sprite.bbox.right, 1);

    sprite.SetBoundingBoxMode(kBBoxAutomatic);
    sprite.transparent = false;
    sprite.ComputeBoundingBox();
    EXPECT_EQ(sprite.bbox.right, 3);  // an opaque image collides over its whole rectangle
}

// --- precise tests ------------------------------------------------------------------------------

TEST_F(SpriteMaskTest, PointTestWithoutMasksIsTrueAndWithoutFramesFalse) {
    CSprite noMasks;
    noMasks.frameCount = 1;
    noMasks.width = noMasks.height = 4;
    EXPECT_TRUE(noMasks.CollisionPoint(0, {0, 0, 3, 3}, 0, 0, 1, 1, 0, 3, 3));
    CSprite noFrames;
    EXPECT_FALSE(noFrames.CollisionPoint(0, {0, 0, 3, 3}, 0, 0, 1, 1, 0, 0, 0));
}

TEST_F(SpriteMaskTest, PointTestMapsThroughOriginScaleAndAngle) {
    // 4 x 2 sprite solid only at image pixel (3, 0); origin (1, 1).
    CSprite sprite;
    MakeFrames(sprite, 4, 2, {{_, _, _, O, _, _, _, _}}, 1, 1);
    const SpriteRect box{-100, -100, 100, 100};
    struct Case {
        float xscale, yscale, angle;
        int px, py;
        bool hit;
    };
    const Case cases[] = {
        {1, 1, 0, 12, 9, true},  // image (3, 0) = instance (10, 10) + (3 - 1, 0 - 1)
        {1, 1, 0, 11, 9, false},
        {2, 1, 0, 14, 9, true},  // twice as wide: image column 3 covers room columns 14 and 15
        {2, 1, 0, 15, 9, true},
        {2, 1, 0, 13, 9, false},
        {-1, 1, 0, 7, 9, true},  // mirrored: the origin column lands at room 9, column 3 at 7
        {-1, 1, 0, 12, 9, false},
        {1, 1, 90, 9, 7, true},  // a quarter turn anticlockwise on screen: image +x points up
        {1, 1, 0.00005f, 12, 9, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sprite.CollisionPoint(0, box, 10, 10, c.xscale, c.yscale, c.angle, c.px, c.py), c.hit)
            << "scale " << c.xscale << "," << c.yscale << " angle " << c.angle << " point " << c.px << "," << c.py;
    }
}

TEST_F(SpriteMaskTest, RectangleEllipseAndLineTests) {
    // 8 x 8 sprite with one solid pixel at (5, 5); instance at the origin, unscaled.
    std::vector<uint32_t> pixels(64, _);
    pixels[5 * 8 + 5] = O;
    CSprite sprite;
    MakeFrames(sprite, 8, 8, {pixels});
    const SpriteRect box{0, 0, 7, 7};
    EXPECT_TRUE(sprite.CollisionRectangle(0, box, 0, 0, 1, 1, 0, {4, 4, 6, 6}));
    EXPECT_FALSE(sprite.CollisionRectangle(0, box, 0, 0, 1, 1, 0, {0, 0, 4, 7}));
    // The rectangle counts only where it overlaps the room box.
    EXPECT_FALSE(sprite.CollisionRectangle(0, {0, 0, 4, 4}, 0, 0, 1, 1, 0, {0, 0, 7, 7}));
    EXPECT_TRUE(sprite.CollisionRectangle(0, box, 0, 0, 2, 2, 0, {0, 0, 7, 7}) ==
                sprite.CollisionPoint(0, box, 0, 0, 2, 2, 0, 5, 5));

    EXPECT_TRUE(sprite.CollisionEllipse(0, box, 0, 0, 1, 1, 0, {3, 3, 7, 7}));
    // (5, 5) is the corner of this box's ellipse: outside it.
    EXPECT_FALSE(sprite.CollisionEllipse(0, box, 0, 0, 1, 1, 0, {5, 5, 9, 9}));

    EXPECT_TRUE(sprite.CollisionLine(0, box, 0, 0, 1, 1, 0, 0, 0, 7, 7));
    EXPECT_FALSE(sprite.CollisionLine(0, box, 0, 0, 1, 1, 0, 0, 1, 7, 8));
    EXPECT_TRUE(sprite.CollisionLine(0, box, 0, 0, 1, 1, 0, 5, 0, 5, 7));  // vertical: a rectangle
    EXPECT_FALSE(sprite.CollisionLine(0, box, 0, 0, 1, 1, 0, 4, 0, 4, 7));
    EXPECT_TRUE(sprite.CollisionLine(0, box, 0, 0, 1, 1, 0, 4, 0, 6, 7));  // steep: sampled by rows
}

TEST_F(SpriteMaskTest, SpriteAgainstSprite) {
    // A 4 x 1 sprite solid only in its first column, and a 1 x 1 solid sprite.
    CSprite bar, dot;
    MakeFrames(bar, 4, 1, {{O, _, _, _}});
    MakeFrames(dot, 1, 1, {{O}});
    const SpriteRect wide{0, 0, 20, 0};
    auto hits = [&](int barX, float xscale, int dotX) {
        return bar.CollisionSprite(0, wide, barX, 0, xscale, 1, 0, &dot, 0, {dotX, 0, dotX, 0}, dotX, 0, 1, 1, 0);
    };
    EXPECT_TRUE(hits(10, 1, 10));
    EXPECT_FALSE(hits(10, 1, 11));
    // Mirrored, the origin column covers the room column one to the left of the instance.
    EXPECT_TRUE(hits(10, -1, 9));
    EXPECT_FALSE(hits(10, -1, 10));
    EXPECT_FALSE(hits(10, -1, 8));
    // Rotated half a turn the image runs left from the instance: its first column stays on it.
    auto hitsTurned = [&](int dotX) {
        return bar.CollisionSprite(0, wide, 10, 0, 1, 1, 180, &dot, 0, {dotX, 0, dotX, 0}, dotX, 0, 1, 1, 0);
    };
    EXPECT_TRUE(hitsTurned(10));
    EXPECT_FALSE(hitsTurned(11));
    EXPECT_FALSE(hitsTurned(9));
    // A zero scale or no other sprite never collides.
    EXPECT_FALSE(bar.CollisionSprite(0, wide, 10, 0, 0, 1, 0, &dot, 0, {10, 0, 10, 0}, 10, 0, 1, 1, 0));
    EXPECT_FALSE(bar.CollisionSprite(0, wide, 10, 0, 1, 1, 0, nullptr, 0, {10, 0, 10, 0}, 10, 0, 1, 1, 0));
}

TEST_F(SpriteMaskTest, SpriteWithoutMasksCountsItsWholeImage) {
    CSprite solid, dot;
    solid.frameCount = 1;
    solid.width = 3;
    solid.height = 3;
    MakeFrames(dot, 1, 1, {{O}});
    EXPECT_TRUE(solid.CollisionSprite(0, {0, 0, 2, 2}, 0, 0, 1, 1, 0, &dot, 0, {2, 2, 2, 2}, 2, 2, 1, 1, 0));
    EXPECT_FALSE(solid.CollisionSprite(0, {0, 0, 2, 2}, 0, 0, 1, 1, 0, &dot, 0, {3, 3, 3, 3}, 3, 3, 1, 1, 0));
}

}  // namespace
