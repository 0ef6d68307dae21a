// Vector sprites drawn on a headless device: frame choice, clip layers through the stencil (compared
// with a golden image), and meshes too large for the point tables.

#include "Files/Sprite/VectorDraw.h"

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/ShaderTesting.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/DrawTesting.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorTesting.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

// Full-white multipliers take each byte c to c × 255 ÷ 256.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDrawnRed = 0xFE0000FEu, kDrawnGreen = 0xFE00FE00u, kDrawnBlue = 0xFEFE0000u;

class VectorDrawing : public DrawFixture {
protected:
    void Load(const VectorWords& w) { ASSERT_TRUE(sprite_.LoadVectorData(w.Bytes(), w.Size(), 0, 0)); }
    void DrawFrame(int frame) { sprite_.DrawVector(frame, 0, 0, 0, 0, 1, 1, 0, kWhite, 1.0f); }
    CSprite sprite_;
};

TEST_F(VectorDrawing, FrameNumbersWrapIntoTheTimeline) {
    VectorWords w;
    w.Header(8).I(2).RectShape(8, 1, kRed, 0, 0, 16, 16).RectShape(8, 2, kGreen, 0, 0, 16, 16);
    w.Timeline(10, 16, 16);
    for (int f = 0; f < 10; ++f) w.Frame(1).Object(f == 9 ? 1 : 0, 1);
    Load(w);
    struct Case {
        int frame;
        uint32_t pixel;
    } cases[] = {{-1, kDrawnGreen}, {9, kDrawnGreen}, {0, kDrawnRed}, {10, kDrawnRed}, {-11, kDrawnGreen}};
    for (const Case& c : cases) {
        DrawFrame(c.frame);
        EXPECT_EQ(Pixel(8, 8), c.pixel) << "frame " << c.frame;
    }
}

// A clip layer at depth 3 reaching depth 5 masks the shapes at depths 4 and 5 to its left half;
// the shape at depth 6 comes after the clip is retired and covers its whole band.
TEST_F(VectorDrawing, AClipLayerMasksTheDepthsItReaches) {
    VectorWords w;
    w.Header(8).I(4);
    w.RectShape(8, 1, kWhite, 0, 0, 8, 16);  // the clip: left half
    w.RectShape(8, 2, kRed, 0, 0, 16, 6);
    w.RectShape(8, 3, kGreen, 0, 5, 16, 11);
    w.RectShape(8, 4, kBlue, 2, 11, 16, 16);
    w.Timeline(1, 16, 16).Frame(4).Object(0, 3, 5).Object(1, 4).Object(2, 5).Object(3, 6);
    Load(w);
    DrawFrame(0);
    const std::vector<uint32_t> pixels = Pixels();
    auto at = [&](int x, int y) { return pixels[y * kTargetSize + x]; };
    EXPECT_EQ(at(3, 2), kDrawnRed);
    EXPECT_EQ(at(12, 2), kOpaqueBlack);  // red outside the clip
    EXPECT_EQ(at(3, 8), kDrawnGreen);
    EXPECT_EQ(at(12, 8), kOpaqueBlack);
    EXPECT_EQ(at(12, 13), kDrawnBlue);  // unmasked after the clip
    EXPECT_EQ(at(0, 13), kOpaqueBlack);
    // Clip writes leave no colour, and the stencil states come back as they were.
    EXPECT_EQ(StateManager_GetRenderState(RS_StencilEnable), 0u);
    EXPECT_EQ(StateManager_GetRenderState(RS_ColourWriteEnable), 15u);

    ExpectMatchesGolden(pixels, kTargetSize, kTargetSize, Fixture_Path("vector/clip_layers.png"));
}

// A mesh with 65,537 points cannot go through the point tables: it is skipped with a console line
// and the next object still draws.
TEST_F(VectorDrawing, AMeshWithTooManyPointsIsSkipped) {
    VectorWords w;
    w.Header(4).I(2);
    w.I(1).I(1).I(0).I(0).I(0).I(0).I(1).I(1).I(0).I(1).I(1).W(kRed);
    w.MeshHeader(4, 0, kVectorMaxPoints + 1, 1);
    for (int i = 0; i <= kVectorMaxPoints; ++i) w.F(float(i % 3 == 1) * 320).F(float(i % 3 == 2) * 320);
    w.I(0).I(1).I(2);
    w.RectShape(4, 2, kGreen, 8, 8, 16, 16);
    w.Timeline(1, 16, 16).Frame(2).Object(0, 1).Object(1, 2);
    Load(w);
    DrawFrame(0);
    EXPECT_EQ(console_.Count("SWF subshape has too many verts!!"), 1);
    EXPECT_EQ(Pixel(2, 2), kOpaqueBlack);
    EXPECT_EQ(Pixel(12, 12), kDrawnGreen);
}

// A linear gradient across a 16-pixel square: its matrix maps the square's width onto the
// gradient's -16384..16384, so red turns to blue from left to right.
TEST_F(VectorDrawing, GradientFillsSpanTheirMatrixSquare) {
    VectorWords w;
    w.Header(8).I(1);
    w.I(1).I(1).I(0).I(0).I(0).I(0).I(1).I(1).I(0).I(1);
    w.I(2).I(0).I(-1).F(102.4f).F(0).F(-16384).F(0).F(1).F(0).F(0).F(0).F(1);
    w.I(2).I(0).W(kRed).I(255).W(kBlue);
    w.MeshHeader(8, 0, 4, 2);
    for (float v : {0.0f, 0.0f, 320.0f, 0.0f, 320.0f, 320.0f, 0.0f, 320.0f}) w.F(v);
    w.I(0).I(1).I(2).I(0).I(2).I(3);
    w.Timeline(1, 16, 16).Frame(1).Object(0, 1);
    Load(w);
    const VectorFillStyle& fill = sprite_.vectorData->items[0].subshapes[0].fills[0];
    ASSERT_EQ(fill.kind, kVectorFillGradient);
    ASSERT_EQ(fill.stops.size(), 2u);
    ASSERT_GE(fill.textureId, 0);
    DrawFrame(0);
    const uint32_t left = Pixel(0, 8), right = Pixel(15, 8);
    EXPECT_GT(left & 0xFF, (left >> 16) & 0xFF) << std::hex << left;
    EXPECT_GT((right >> 16) & 0xFF, right & 0xFF) << std::hex << right;
}

// Under a shader a solid fill carries the texture of the sprite's first frame entry at the texel of
// the entry's top-left corner (here green, the rest of the page black); without one it is drawn in
// its own colour, untextured.
TEST_F(VectorDrawing, SolidFillsAreTexturedOnlyUnderAShader) {
    VectorWords w;
    w.Header(8).I(1).RectShape(8, 1, kRed, 0, 0, 16, 16);
    w.Timeline(1, 16, 16).Frame(1).Object(0, 1);
    Load(w);
    std::vector<uint8_t> page(32 * 32 * 4, 0);
    for (int y = 2; y <= 6; ++y) {
        for (int x = 6; x <= 10; ++x) page[(y * 32 + x) * 4 + 1] = 255;
    }
    for (int i = 0; i < 32 * 32; ++i) page[i * 4 + 3] = 255;
    const int texture = GR_Texture_CreateFromData(32, 32, page.data(), page.size());
    ASSERT_GE(texture, 0);
    TexturePageEntry entry{8, 4, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(texture)};
    sprite_.frameEntries.push_back(&entry);

    DrawFrame(0);
    EXPECT_EQ(Pixel(8, 8), kDrawnRed) << "no shader: untextured";

    TestShaderEntry shader;
    shader.name = "sampled";
    shader.vertex = TestVertexShader();
    shader.pixel = TestPixelShader("o_colour = texture(zd_BaseTexture, v_uv);", "uniform sampler2D zd_BaseTexture;\n");
    ASSERT_TRUE(LoadTestShaders({shader}));
    ASSERT_FALSE(Shader_Get(0)->hasError) << Shader_Get(0)->error;
    Shader_Set(0);
    DrawFrame(0);
    const uint32_t sampled = Pixel(8, 8);
    EXPECT_EQ(sampled & 0xFF00FFu, 0u) << std::hex << sampled;
    EXPECT_GE((sampled >> 8) & 0xFF, 0xF0u) << "the shader sampled the entry's corner: " << std::hex << sampled;
    VertexBuilder_Flush();
    Shader_Set(-1);
    Shader_FreeAll();
    sprite_.frameEntries.clear();
}

// With anti-aliasing on, a mesh's fringe edges add a band outside its triangles.
TEST_F(VectorDrawing, TheFringeDrawsOnlyWithAntiAliasingOn) {
    VectorWords w;
    w.Header(6).I(1);
    w.I(1).I(1).I(0).I(0).I(0).I(0).I(1).I(1).I(0).I(1).I(1).W(kRed);
    // A square 4..12 with one fringe edge along its top, pushed up by the offsets.
    w.I(0).I(0).I(-1).I(4).I(0).I(2).I(0).I(0).I(1).I(4).I(0).I(0);
    for (float v : {80.0f, 80.0f, 240.0f, 80.0f, 240.0f, 240.0f, 80.0f, 240.0f}) w.F(v);
    w.I(0).I(1).I(2).I(0).I(2).I(3);
    w.I(0).I(1);
    for (float v : {0.0f, -1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f}) w.F(v);
    w.Timeline(1, 16, 16).Frame(1).Object(0, 1);
    Load(w);
    struct Case {
        bool antialias;
        bool above;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 7);
        g_DrawState.swfAntialias = c.antialias;
        g_DrawState.swfAntialiasLevel = 1.0f;
        DrawFrame(0);
        EXPECT_EQ(Pixel(8, 3) != kOpaqueBlack, c.above) << "anti-aliasing " << c.antialias;
        EXPECT_EQ(Pixel(8, 8), kDrawnRed);
    }
    g_DrawState.swfAntialias = false;
}

// draw_shape's clip shapes stay pending between calls until a shape deeper than them or -2.
TEST_F(VectorDrawing, SingleShapeClipsStayPendingUntilRetired) {
    VectorWords w;
    w.Header(4).I(2).RectShape(4, 1, kWhite, 0, 0, 8, 16).RectShape(4, 2, kRed, 0, 0, 16, 16);
    w.Timeline(1, 16, 16).Frame(0);
    Load(w);
    Draw_VectorShapeItem(&sprite_, -1, 0, 0, 0, 0, 1, 1, 0, kWhite, 0, 1.0f);
    Draw_VectorShapeItem(&sprite_, 1, 1, 3, 0, 0, 1, 1, 0, kWhite, 0, 1.0f);  // clip reaching depth 3
    Draw_VectorShapeItem(&sprite_, 2, 2, 0, 0, 0, 1, 1, 0, kRed, 0, 1.0f);
    EXPECT_NE(Pixel(4, 4), kOpaqueBlack);
    EXPECT_EQ(Pixel(12, 4), kOpaqueBlack);
    Draw_VectorShapeItem(&sprite_, 2, 4, 0, 0, 0, 1, 1, 0, kRed, 0, 1.0f);  // past the clip: unmasked
    EXPECT_NE(Pixel(12, 4), kOpaqueBlack);
    Draw_VectorShapeItem(&sprite_, -2, 0, 0, 0, 0, 1, 1, 0, kWhite, 0, 1.0f);
    EXPECT_EQ(StateManager_GetRenderState(RS_StencilEnable), 0u);
    VectorDraw_ResetShapes();
}

}  // namespace
