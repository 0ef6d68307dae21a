// Immediate 3D primitives: long primitives handed to the batch in parts with what strips and fans
// carry over, the vertex colour rule, texture numbers that name nothing, and the primitives each
// solid is built from.
// test-label: gpu

#include "Files/Graphics/Primitives3D.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "tests/support/RunnerTest.h"

namespace {

class Immediate3DTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        VertexBuilder_Flush();
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        g_PrimitiveRecorder = {};
        VertexBuilder_Flush();
    }

    // The x of each vertex the running batch holds.
    static std::vector<float> BatchXs() {
        std::vector<float> xs;
        const auto* v = reinterpret_cast<const Vertex3D*>(g_VertexBuilder.storage);
        for (int i = 0; i < g_VertexBuilder.count; ++i) xs.push_back(v[i].x);
        return xs;
    }
    static void AddNumbered(int from, int to) {
        for (int i = from; i < to; ++i) GR_D3D_Vertex(static_cast<float>(i), 0, 0);
    }
    static std::vector<float> Range(int from, int to) {
        std::vector<float> xs;
        for (int i = from; i < to; ++i) xs.push_back(static_cast<float>(i));
        return xs;
    }
};

TEST_F(Immediate3DTest, LongPrimitivesGoToTheBatchInPartsCarryingWhatStripsAndFansNeed) {
    // A 1,500-vertex strip: 1,000 vertices, then a part that starts with the 999th and 1,000th.
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleStrip, -1);
    AddNumbered(0, 1000);
    EXPECT_EQ(g_VertexBuilder.count, 0) << "nothing goes to the batch before the buffer is full";
    AddNumbered(1000, 1001);
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_TriangleStrip);
    EXPECT_EQ(BatchXs(), Range(0, 1000));
    AddNumbered(1001, 1500);
    GR_D3D_PrimitiveEnd();
    std::vector<float> second = {998, 999};
    for (float x : Range(1000, 1500)) second.push_back(x);
    EXPECT_EQ(BatchXs(), second);
    VertexBuilder_Flush();

    // A 1,200-vertex fan: 1,000, then a fan around the first vertex going on from the 1,000th.
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleFan, -1);
    AddNumbered(0, 1001);
    EXPECT_EQ(BatchXs(), Range(0, 1000));
    AddNumbered(1001, 1200);
    GR_D3D_PrimitiveEnd();
    std::vector<float> fan = {0, 999};
    for (float x : Range(1000, 1200)) fan.push_back(x);
    EXPECT_EQ(BatchXs(), fan);
    VertexBuilder_Flush();

    // A 1,000-vertex triangle list: 999, then one vertex that makes no triangle and reaches nothing.
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleList, -1);
    AddNumbered(0, 1000);
    EXPECT_EQ(BatchXs(), Range(0, 999));
    GR_D3D_PrimitiveEnd();
    EXPECT_EQ(g_VertexBuilder.count, 999);
    EXPECT_EQ(g_Immediate3D.count, 1);
}

TEST_F(Immediate3DTest, PrimitivesOfUnknownTypesDrawNothing) {
    GR_D3D_PrimitiveBegin(9, -1);
    AddNumbered(0, 5);
    GR_D3D_PrimitiveEnd();
    EXPECT_EQ(g_VertexBuilder.count, 0);
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_None);
}

// Draw-colour vertices have the low bit cleared, vertices with their own colour have it set.
TEST_F(Immediate3DTest, VertexColoursCarryTheirOriginInTheLowBit) {
    GR_D3D_PrimitiveBegin(PrimitiveType_PointList, -1);
    GR_D3D_Vertex(0, 0, 0);
    GR_D3D_VertexColour(0, 0, 0, 0xFFFFFF, 1.0f);
    GR_D3D_VertexNormalTextureColour(0, 0, 0, 0, 0, 1, 0, 0, 0x102030, 0.5f);
    Draw_SetColour(0x0000FF);
    Draw_SetAlpha(0.0);
    GR_D3D_VertexNormal(0, 0, 0, 0, 0, 1);
    const uint32_t expected[] = {0xFFFFFFFEu, 0xFFFFFFFFu, 0x7F102031u, 0x000000FEu};
    ASSERT_EQ(g_Immediate3D.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_Immediate3D.vertices[i].colour, expected[i]) << i;
}

// A number that names no live texture or page entry is never read as one: the primitive is untextured.
TEST_F(Immediate3DTest, TextureNumbersThatNameNothingDrawUntextured) {
    const uint32_t pixel = 0xFFFFFFFFu;
    const int id = GR_Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4);
    ASSERT_GE(id, 0);
    GR_D3D_PrimitiveBegin(PrimitiveType_TriangleList, id);
    EXPECT_EQ(g_Immediate3D.textureId, id);
    GR_Texture_Free(id);
    for (int64_t number : {static_cast<int64_t>(id), int64_t{-1}, int64_t{16385}, int64_t{0x40000005}, int64_t{-7},
                           int64_t{0x7FFFFFFFFFFF}}) {
        GR_D3D_PrimitiveBegin(PrimitiveType_TriangleList, number);
        EXPECT_EQ(g_Immediate3D.textureId, -1) << number;
        EXPECT_EQ(g_Immediate3D.pageEntry, nullptr) << number;
    }
}

class SolidShapes : public Immediate3DTest {
protected:
    void SetUp() override {
        Immediate3DTest::SetUp();
        primitives_.clear();
        g_PrimitiveRecorder = {.add = Record, .recorder = &primitives_};
    }
    static void Record(void* to, int type, int count, const Vertex3D*) {
        static_cast<std::vector<std::pair<int, int>>*>(to)->emplace_back(type, count);
    }
    std::vector<std::pair<int, int>> primitives_;
};

TEST_F(SolidShapes, EachSolidIsBuiltFromItsPrimitivesWithClampedSteps) {
    using P = std::vector<std::pair<int, int>>;
    constexpr int kStrip = PrimitiveType_TriangleStrip, kFan = PrimitiveType_TriangleFan;
    struct Case {
        const char* what;
        void (*draw)();
        P expected;
    };
    const Case cases[] = {
        {"block", [] { GR_D3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 1, 1); }, P{{PrimitiveType_TriangleList, 36}}},
        {"cone of 2 steps uses 3", [] { GR_D3D_DrawCone(0, 0, 0, 1, 1, 1, -1, 1, 1, 0, 2); }, P{{kStrip, 8}}},
        {"closed cone of 500 steps uses 128", [] { GR_D3D_DrawCone(0, 0, 0, 1, 1, 1, -1, 1, 1, 1, 500); },
         P{{kStrip, 258}, {kFan, 130}}},
        {"closed cylinder", [] { GR_D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, 1, 24); },
         P{{kFan, 26}, {kStrip, 50}, {kFan, 26}}},
        {"cylinder closed only by exactly 1", [] { GR_D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, 2, 24); },
         P{{kStrip, 50}}},
        {"ellipsoid of 24 steps", [] { GR_D3D_DrawEllipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 24); }, P(12, {kStrip, 50})},
        {"floor", [] { GR_D3D_DrawFloor(0, 0, 0, 1, 1, 0, -1, 1, 1); }, P{{kFan, 4}}},
        {"wall", [] { GR_D3D_DrawWall(0, 0, 0, 1, 0, 1, -1, 1, 1); }, P{{kFan, 4}}},
        {"floor without length", [] { GR_D3D_DrawFloor(1, 0, 2, 1, 5, 2, -1, 1, 1); }, P{}},
        {"wall without length", [] { GR_D3D_DrawWall(1, 2, 0, 1, 2, 5, -1, 1, 1); }, P{}},
    };
    for (const Case& c : cases) {
        primitives_.clear();
        c.draw();
        EXPECT_EQ(primitives_, c.expected) << c.what;
    }
}

// The ellipsoid's rings run from one pole to the other; every solid is in the draw colour.
TEST_F(SolidShapes, EllipsoidRingsSpanThePolesAndSolidsUseTheDrawColour) {
    std::vector<Vertex3D> all;
    g_PrimitiveRecorder = {.add =
                               [](void* to, int, int count, const Vertex3D* v) {
                                   auto* out = static_cast<std::vector<Vertex3D>*>(to);
                                   out->insert(out->end(), v, v + count);
                               },
                           .recorder = &all};
    Draw_SetColour(0x336699);
    GR_D3D_DrawEllipsoid(-1, -1, -2, 1, 1, 2, -1, 1, 1, 8);
    ASSERT_EQ(all.size(), 4u * 18u);
    EXPECT_FLOAT_EQ(all.front().z, 2.0f);
    EXPECT_NEAR(all.back().z, -2.0f, 1e-5f);
    for (const Vertex3D& v : all) {
        EXPECT_EQ(v.colour, 0xFF336698u);
        EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5f);
    }
}

}  // namespace
