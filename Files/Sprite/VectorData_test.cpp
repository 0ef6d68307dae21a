#include "Files/Sprite/VectorData.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorTesting.h"

namespace {

// One red rectangle item shown by every one of `frames` frames.
VectorWords OneRectangle(int version, int frames = 1) {
    VectorWords w;
    w.Header(version).I(1).RectShape(version, 7, 0xFF0000FFu, 0, 0, 10, 8);
    w.Timeline(frames, 10, 8);
    for (int f = 0; f < frames; ++f) w.Frame(1).Object(0, 1);
    return w;
}

TEST(VectorData, VersionFourMeshesHaveEightHeaderWordsAndNoFringe) {
    VectorWords w = OneRectangle(4);
    VectorData data;
    std::string why;
    ASSERT_TRUE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why)) << why;
    EXPECT_EQ(data.version, 4);
    ASSERT_EQ(data.items.size(), 1u);
    const VectorMesh& mesh = data.items[0].subshapes.at(0).meshes.at(0);
    EXPECT_EQ(mesh.fillPoints.size(), 4u);
    EXPECT_EQ(mesh.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(mesh.fillFringeEdges.empty());
    EXPECT_TRUE(mesh.lineFringeOffsets.empty());
    EXPECT_FLOAT_EQ(data.timeline.right, 10.0f);
    EXPECT_FLOAT_EQ(data.timeline.bottom, 8.0f);
}

TEST(VectorData, VersionEightNamesFrameEntriesForGradientsAndBitmaps) {
    VectorWords w;
    w.Header(8).I(2);
    w.I(2).I(5).I(3).I(4).I(4).I(0);  // bitmap item 5, type 3, 4 x 4, frame entry 0
    w.I(1).I(6).I(0).I(0).I(0).I(0).I(1);
    w.I(2).I(0).I(1);
    w.I(2).I(1).I(1).Matrix().I(2).I(0).W(0xFF000000u).I(255).W(0xFFFFFFFFu);  // radial, frame entry 1
    w.I(3).I(0).I(5).Matrix();                                                 // bitmap fill of item 5
    w.MeshHeader(8, 1, 0, 0);
    w.Timeline(1, 4, 4).Frame(1).Object(1, 1);
    VectorData data;
    std::string why;
    ASSERT_TRUE(VectorData_Read(w.Bytes(), w.Size(), 2, data, &why)) << why;
    EXPECT_EQ(data.version, 8);
    EXPECT_EQ(data.items[0].frameEntry, 0);
    EXPECT_TRUE(data.items[0].pixels.empty());
    const VectorSubshape& sub = data.items[1].subshapes.at(0);
    EXPECT_EQ(sub.fills[0].frameEntry, 1);
    EXPECT_EQ(sub.fills[0].gradientKind, kVectorGradientRadial);
    EXPECT_EQ(sub.fills[1].itemIndex, 0);
    // The same data with one frame entry only names an entry the sprite does not have.
    EXPECT_FALSE(VectorData_Read(w.Bytes(), w.Size(), 1, data, &why));
    EXPECT_NE(why.find("frame entry"), std::string::npos) << why;
}

// A stop's ratio is a byte's range stored in a word: anything past it is damaged data.
TEST(VectorData, GradientStopRatiosOutsideZeroTo255AreRefused) {
    auto withStop = [](int32_t ratio) {
        VectorWords w;
        w.Header(6).I(1);
        w.I(1).I(6).I(0).I(0).I(0).I(0).I(1);                                   // shape item 6, one subshape
        w.I(1).I(0).I(1);                                                       // one fill, no lines, one mesh
        w.I(2).I(0).Matrix().I(2).I(0).W(0xFF000000u).I(ratio).W(0xFFFFFFFFu);  // linear
        w.MeshHeader(6, 0, 0, 0);
        w.Timeline(1, 4, 4).Frame(1).Object(0, 1);
        return w;
    };
    VectorData data;
    std::string why;
    for (int32_t ratio : {0, 255}) {
        VectorWords w = withStop(ratio);
        EXPECT_TRUE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why)) << ratio << ": " << why;
    }
    for (int32_t ratio : {-1, 256, INT32_MIN, INT32_MAX}) {
        VectorWords w = withStop(ratio);
        EXPECT_FALSE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why)) << ratio;
        EXPECT_NE(why.find("ratio"), std::string::npos) << why;
    }
}

// Every cut of valid data is refused, never read past.
TEST(VectorData, EveryTruncationIsRefused) {
    VectorWords w = OneRectangle(6, 2);
    VectorData data;
    ASSERT_TRUE(VectorData_Read(w.Bytes(), w.Size(), 0, data, nullptr));
    for (size_t size = 0; size < w.Size(); ++size) {
        std::vector<uint8_t> cut(w.Bytes(), w.Bytes() + size);
        EXPECT_FALSE(VectorData_Read(cut.data(), cut.size(), 0, data, nullptr)) << size << " bytes";
    }
    EXPECT_FALSE(VectorData_Read(nullptr, 100, 0, data, nullptr));
}

// Word positions inside OneRectangle(4): 0 header, 1 item count, 2.. the shape item.
constexpr size_t kItemCountWord = 1;
constexpr size_t kFillCountWord = 9;
constexpr size_t kMeshFillStyleWord = 15;
constexpr size_t kFirstTriangleWord = 30;
constexpr size_t kFrameCountWord = 37;

TEST(VectorData, IndicesAndCountsOutsideTheirTablesFailTheRead) {
    struct Case {
        const char* what;
        size_t word;
        uint32_t value;
        const char* reason;
    } cases[] = {
        {"fill style past the styles", kMeshFillStyleWord, 1, "fill style index"},
        {"fill style below -1", kMeshFillStyleWord, uint32_t(-2), "fill style index"},
        {"triangle corner past the points", kFirstTriangleWord + 1, 4, "fill triangle index"},
        {"negative item count", kItemCountWord, uint32_t(-1), "negative item"},
        {"item count larger than the data", kItemCountWord, 0x10000000u, "larger than the data"},
        {"fill count larger than the data", kFillCountWord, 0x7FFFFFFFu, "larger than the data"},
        {"frame count larger than the data", kFrameCountWord, 100000, "larger than the data"},
    };
    ASSERT_EQ(OneRectangle(4).words[kFrameCountWord], 1u);
    ASSERT_EQ(OneRectangle(4).words[kMeshFillStyleWord], 0u);
    for (const Case& c : cases) {
        VectorWords w = OneRectangle(4);
        w.words[c.word] = c.value;
        VectorData data;
        std::string why;
        EXPECT_FALSE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // A display object naming an item that does not exist.
    VectorWords w = OneRectangle(4);
    w.words[w.words.size() - 24] = 1;  // the object's item index
    VectorData data;
    std::string why;
    EXPECT_FALSE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why));
    EXPECT_NE(why.find("names item 1"), std::string::npos) << why;
}

// Version 4 bitmaps carry their blocks: a palette image must not name entries the palette lacks.
TEST(VectorData, PaletteBitmapsAreCheckedAgainstTheirPalette) {
    auto palette = [](uint8_t index) {
        VectorWords w;
        w.Header(4).I(1);
        w.I(2).I(9).I(5).I(2).I(1);               // palette bitmap, 2 x 1
        w.I(4).I(8).I(0);                         // a row of 4 bytes, two palette entries
        w.W(0x00000000u | uint32_t(index) << 8);  // pixels 0 and `index`
        w.W(0xFF0000FFu).W(0xFF00FF00u);
        w.Timeline(1, 2, 1).Frame(0);
        return w;
    };
    VectorData data;
    std::string why;
    VectorWords good = palette(1);
    ASSERT_TRUE(VectorData_Read(good.Bytes(), good.Size(), 0, data, &why)) << why;
    EXPECT_EQ(data.items[0].pixels, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u}));
    VectorWords bad = palette(2);
    EXPECT_FALSE(VectorData_Read(bad.Bytes(), bad.Size(), 0, data, &why));
    EXPECT_NE(why.find("palette index 2"), std::string::npos) << why;
}

TEST(VectorData, MaskRunsFillRowsAndAreClippedToTheMask) {
    VectorWords w;
    w.Header(4).I(0);
    w.I(0).I(1).F(0).F(60).F(0).F(40).I(1).I(3).I(2);  // one mask of 3 x 2
    w.Frame(0);
    // Runs: 2 solid, 1 empty, then 128 solid (clipped to the 3 pixels left).
    w.I(3).W(0x00FF0081u);
    VectorData data;
    std::string why;
    ASSERT_TRUE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why)) << why;
    ASSERT_EQ(data.timeline.masks.size(), 1u);
    EXPECT_EQ(data.timeline.masks[0], (std::vector<uint8_t>{1, 1, 0, 1, 1, 1}));
    // A mask larger than any sprite fails instead of allocating.
    w.words[9] = 0x7FFFFFFF;
    EXPECT_FALSE(VectorData_Read(w.Bytes(), w.Size(), 0, data, &why));
}

TEST(VectorGradient, StopsAndRadialTexels) {
    VectorFillStyle fill;
    fill.kind = kVectorFillGradient;
    fill.stops = {{40, 0xFF0000FFu}, {200, 0xFFFF0000u}};
    for (int ratio : {-5, 0, 39, 40}) EXPECT_EQ(VectorGradient_ColourAt(fill, ratio), 0xFF0000FFu) << ratio;
    for (int ratio : {200, 255, 300}) EXPECT_EQ(VectorGradient_ColourAt(fill, ratio), 0xFFFF0000u) << ratio;
    // Half way: e = 128, each byte 128 × to ÷ 256 + from × 128 ÷ 256 (in integers, so 255 gives 254).
    EXPECT_EQ(VectorGradient_ColourAt(fill, 120), 0xFE7F007Fu);

    // Stops as far apart as ratios go: half way between is half of each colour.
    fill.stops = {{INT32_MIN, 0xFF0000FFu}, {INT32_MAX, 0xFFFF0000u}};
    EXPECT_EQ(VectorGradient_ColourAt(fill, 0), 0xFE7F007Fu);

    fill.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    int w = 0, h = 0;
    fill.gradientKind = kVectorGradientLinear;
    std::vector<uint32_t> linear = VectorGradient_Texels(fill, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(linear[0], 0xFF000000u);
    EXPECT_EQ(linear[255], 0xFFFFFFFFu);
    fill.gradientKind = kVectorGradientRadial;
    std::vector<uint32_t> radial = VectorGradient_Texels(fill, &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    EXPECT_EQ(radial[31 * 64 + 31], VectorGradient_ColourAt(fill, 0));
    EXPECT_EQ(radial[31 * 64 + 0], VectorGradient_ColourAt(fill, 255));
    fill.gradientKind = 7;
    EXPECT_TRUE(VectorGradient_Texels(fill, &w, &h).empty());
}

TEST(VectorSprite, LoadTakesFramesSizeAndBoxFromTheTimeline) {
    VectorWords w = OneRectangle(6, 10);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVectorData(w.Bytes(), w.Size(), 2, 3));
    EXPECT_EQ(sprite.frameCount, 10);
    EXPECT_EQ(sprite.width, 10);
    EXPECT_EQ(sprite.height, 8);
    EXPECT_EQ(sprite.bbox.right, 10);
    EXPECT_EQ(sprite.bbox.bottom, 8);
    EXPECT_EQ(sprite.xOrigin, 2);
    EXPECT_EQ(sprite.yOrigin, 3);
    EXPECT_FALSE(sprite.precise);
    EXPECT_EQ(sprite.radius, 9);  // from (2, 3) to (10, 8): 9.43
    VectorWords damaged = OneRectangle(4);
    damaged.words[kFirstTriangleWord + 4] = 99;
    CSprite broken;
    EXPECT_FALSE(broken.LoadVectorData(damaged.Bytes(), damaged.Size(), 0, 0));
    EXPECT_EQ(broken.vectorData, nullptr);
}

// A triangle (0,0) (10,0) (0,10) in pixels: the edge opposite the first corner is x + y = 10.
TEST(VectorSprite, ShapePointTestExcludesTheEdgeOppositeTheFirstCorner) {
    VectorWords w;
    w.Header(4).I(1).SolidShape(4, 3, 0xFFFFFFFFu, {0, 0, 200, 0, 0, 200});
    w.Timeline(1, 10, 10).Frame(1).Object(0, 1);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVectorData(w.Bytes(), w.Size(), 0, 0));
    struct Case {
        float x, y, px, py, xscale, angle;
        bool inside;
    } cases[] = {
        {0, 0, 2, 2, 1, 0, true},   {0, 0, 0, 0, 1, 0, true},   {0, 0, 5, 5, 1, 0, false},
        {0, 0, 10, 0, 1, 0, false}, {0, 0, 6, 6, 1, 0, false},  {100, 50, 102, 52, 1, 0, true},
        {0, 0, 15, 2, 2, 0, true},  {0, 0, 15, 2, 1, 0, false}, {0, 0, 2, -2, 1, 90, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sprite.ShapeContainsPoint(3, c.x, c.y, c.angle, c.xscale, 1.0f, c.px, c.py), c.inside)
            << c.px << "," << c.py << " at " << c.x << "," << c.y << " scale " << c.xscale << " angle " << c.angle;
    }
    EXPECT_FALSE(sprite.ShapeContainsPoint(4, 0, 0, 0, 1, 1, 2, 2));  // no such shape
}

}  // namespace
