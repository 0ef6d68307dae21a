// Drawing page entries and whole textures: where the crop offset, origin, scale and rotation put a
// quad (read back from the screen), the part and general forms' cropping, tiling counts and the
// vertex colours each family writes.

#include "Files/Graphics/TexturePageDraw.h"

#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics/TexturePages.h"

namespace {

struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

class TexturePageDraw : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        page_ = SolidTexture(32, 32, kRed);
        ASSERT_GE(page_, 0);
        // 10 × 12 stored pixels, cropped from a 16 × 20 box at (3, 5).
        entry_ = {0, 0, 10, 12, 3, 5, 10, 12, 16, 20, static_cast<int16_t>(page_)};
    }

    const Vertex* Batch() const { return reinterpret_cast<const Vertex*>(g_VertexBuilder.storage); }
    int BatchCount() const { return g_VertexBuilder.count; }

    // The rectangle the red pixels of the screen cover: left, top, right, bottom (exclusive).
    std::vector<int> RedBounds() {
        const std::vector<uint32_t> screen = ReadTexture(g_ScreenTexture, kDrawWidth, kDrawHeight);
        std::vector<int> b = {kDrawWidth, kDrawHeight, 0, 0};
        for (int y = 0; y < kDrawHeight; ++y) {
            for (int x = 0; x < kDrawWidth; ++x) {
                if (screen[y * kDrawWidth + x] != kRed) continue;
                b[0] = std::min(b[0], x);
                b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x + 1);
                b[3] = std::max(b[3], y + 1);
            }
        }
        return b;
    }

    int page_ = -1;
    TexturePageEntry entry_{};
};

TEST_F(TexturePageDraw, CropOffsetOriginAndScalePlaceTheStoredPixels) {
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 0, 0, 100, 50, 2, 2, 0, 0xFFFFFF, 1));
    EXPECT_EQ(RedBounds(), (std::vector<int>{106, 60, 126, 84}));

    // The origin moves the box back; the simple form puts the box's corner at the position.
    Draw_Clear(kBlack);
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 3, 5, 20, 20, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(RedBounds(), (std::vector<int>{20, 20, 30, 32}));
    Draw_Clear(kBlack);
    ASSERT_TRUE(GR_TPE_DrawSimple(&entry_, 20, 20));
    EXPECT_EQ(RedBounds(), (std::vector<int>{23, 25, 33, 37}));
}

TEST_F(TexturePageDraw, MissingEntriesAndTexturesDrawNothing) {
    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    TexturePageEntry unloaded = entry_;
    unloaded.texture = 999;
    EXPECT_FALSE(GR_TPE_DrawSimple(&unloaded, 0, 0));
    EXPECT_FALSE(GR_TPE_DrawPart(&unloaded, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_Texture_Draw(999, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(GR_Texture_DrawTiled(-1, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1));
    EXPECT_EQ(BatchCount(), 0);
}

TEST_F(TexturePageDraw, TargetSizeZeroBecomesOneWhenDrawn) {
    entry_.tw = 0;
    entry_.th = 0;
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(entry_.tw, 1);
    EXPECT_EQ(entry_.th, 1);
}

TEST_F(TexturePageDraw, PartsAreCroppedToTheStoredPixels) {
    // Wholly inside the cropped margin: nothing to draw, and that is no failure.
    EXPECT_TRUE(GR_TPE_DrawPart(&entry_, 0, 0, 3, 20, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(BatchCount(), 0);

    // A part starting in the margin begins at the first stored pixel, moved by the margin.
    ASSERT_TRUE(GR_TPE_DrawPart(&entry_, 0, 0, 8, 8, 40, 40, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(RedBounds(), (std::vector<int>{43, 45, 48, 48}));

    // A part reaching past the stored pixels is clamped to them.
    Draw_Clear(kBlack);
    ASSERT_TRUE(GR_TPE_DrawPart(&entry_, 5, 7, 100, 100, 40, 40, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(RedBounds(), (std::vector<int>{40, 40, 48, 50}));
}

TEST_F(TexturePageDraw, TinyAnglesRotateOnlyTheGeneralForms) {
    ASSERT_TRUE(GR_TPE_Draw(&entry_, 0, 0, 100, 50, 2, 2, 0.0005f, 0xFFFFFF, 1));
    const Vertex* v = Batch();
    EXPECT_EQ(v[0].y, v[1].y);  // top-left and top-right stay level
    VertexBuilder_Flush();

    ASSERT_TRUE(
        GR_TPE_DrawGeneral(&entry_, 3, 5, 10, 12, 100, 50, 2, 2, 0.0005f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    v = Batch();
    EXPECT_LT(v[1].y, v[0].y);  // top-right lifted by the rotation
    VertexBuilder_Flush();

    ASSERT_TRUE(
        GR_Texture_DrawGeneral(page_, 0, 0, 10, 10, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    EXPECT_NE(Batch()[1].y, Batch()[0].y);
    VertexBuilder_Flush();
    ASSERT_TRUE(GR_Texture_Draw(page_, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1));
    EXPECT_EQ(Batch()[1].y, Batch()[0].y);
}

TEST_F(TexturePageDraw, GeneralFormCarriesFourCornerColoursAndIds) {
    ASSERT_TRUE(GR_TPE_DrawGeneral(&entry_, 3, 5, 10, 12, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5f));
    // Top-left, top-right, bottom-right, bottom-right, bottom-left, top-left; alpha 127.5 rounds to 128.
    const uint32_t expected[6] = {0x800000FF, 0x8000FF00, 0x80FF0000, 0x80FF0000, 0x80FFFFFF, 0x800000FF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Batch()[i].colour, expected[i]) << i;
    VertexBuilder_Flush();

    g_DrawState.cornerIdMode = true;
    ASSERT_TRUE(GR_TPE_DrawGeneral(&entry_, 3, 5, 10, 12, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    const uint32_t ids[4] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF};  // TL, TR, BR, BL
    EXPECT_EQ(Batch()[0].colour, ids[0]);
    EXPECT_EQ(Batch()[1].colour, ids[1]);
    EXPECT_EQ(Batch()[2].colour, ids[2]);
    EXPECT_EQ(Batch()[4].colour, ids[3]);
}

TEST_F(TexturePageDraw, TiledEntriesCoverTheViewCullRectangle) {
    TexturePageEntry tile = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page_)};
    GR_SetViewCullRect(0, 0, 640, 480, 0);
    struct Case {
        const char* what;
        float xscale;
        bool htiled, vtiled;
        bool result;
        int quads;
    } cases[] = {
        {"across", 1, true, false, true, 22},  // (640 + 31) / 32 + 2, truncated
        {"down", 1, false, true, true, 17},    // (480 + 31) / 32 + 2
        {"both", 1, true, true, true, 22 * 17},
        {"neither", 1, false, false, true, 1},
        {"tiny scale", 0.00005f, true, true, false, 0},
        {"negative scale", -1, true, true, false, 0},
    };
    for (const Case& c : cases) {
        VertexBuilder_Flush();
        EXPECT_EQ(GR_TPE_DrawTiled(&tile, 0, 0, 5, 5, c.xscale, 1, c.htiled, c.vtiled, 0, 0, 0, 0, 0xFFFFFF, 1),
                  c.result)
            << c.what;
        EXPECT_EQ(BatchCount(), c.quads * 6) << c.what;
    }

    // A camera that is not plain 2D (newer model) sees the whole room: one quad.
    VertexBuilder_Flush();
    GR_D3D_SetNewerModel(true);
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->is2D = 0;
    g_CameraManager.SetActiveCamera(camera->GetID());
    EXPECT_TRUE(GR_TPE_DrawTiled(&tile, 0, 0, 5, 5, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(BatchCount(), 6);
}

TEST_F(TexturePageDraw, TiledColumnsStartLeftOfTheCullRectangle) {
    TexturePageEntry tile = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page_)};
    GR_SetViewCullRect(0, 0, 640, 480, 0);
    ASSERT_TRUE(GR_TPE_DrawTiled(&tile, 0, 0, 5, 5, 1, 1, true, false, 0, 0, 0, 0, 0x0000FF, 1));
    // fmod(5 − 0, 32) + 0 − 32: the first column begins at −27; quads start bottom-left.
    EXPECT_EQ(Batch()[1].x, -27.0f);
    EXPECT_EQ(Batch()[1].y, 5.0f);
    EXPECT_EQ(Batch()[6 + 1].x, 5.0f);
    EXPECT_EQ(Batch()[0].colour, 0xFF0000FFu);
}

TEST_F(TexturePageDraw, WholeTexturesTileOverTheGivenRegion) {
    const int texture = SolidTexture(16, 16, kRed);
    // Columns from x = 5 mod 16 − 16 = −11 while below 40: −11, 5, 21, 37; one row.
    ASSERT_TRUE(GR_Texture_DrawTiled(texture, 0, 0, 5, 7, 1, 1, true, false, 0, 0, 40, 40, 0x0000FF, 1));
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_TriangleFan);
    VertexBuilder_Flush();
    EXPECT_EQ(RedBounds(), (std::vector<int>{0, 7, 53, 23}));
    // Every corner of a tile carries the one colour word the plain draw writes too.
    ASSERT_TRUE(GR_Texture_DrawTiled(texture, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 40, 40, 0x0000FF, 1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Batch()[i].colour, 0xFF0000FFu);
    EXPECT_FALSE(GR_Texture_DrawTiled(texture, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 40, 40, 0xFFFFFF, 1));
}

// A view 2^20 units high shown on 24 pixels: tiles of 16 units grow to whole pixels, so both tiled
// draws emit about as many tiles as the target has pixels, in one batch, however high the room is.
TEST_F(TexturePageDraw, TiledDrawsEmitNoMoreTilesThanTheTargetHasPixels) {
    GR_SetViewport(0, 0, 32, 24);
    GR_SetFrontEndView(0, 0, 32, 1048576, 0);
    TexturePageEntry tile = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page_)};
    const int texture = SolidTexture(16, 16, kRed);
    const int tiles = (32 / 16 + 3) * (24 + 3);
    for (bool pagePath : {true, false}) {
        SCOPED_TRACE(pagePath ? "texture page entry" : "whole texture");
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
        if (pagePath) {
            ASSERT_TRUE(GR_TPE_DrawTiled(&tile, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
        } else {
            ASSERT_TRUE(GR_Texture_DrawTiled(texture, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 32, 1048576, 0xFFFFFF, 1));
        }
        // Entries' tiles join one list; whole textures' fans go out one draw each.
        if (pagePath) {
            EXPECT_EQ(g_VertexBuilder.drawCalls, 0);
            EXPECT_LE(BatchCount(), tiles * 6);
        } else {
            EXPECT_LE(g_VertexBuilder.drawCalls, tiles);
        }
        EXPECT_GT(BatchCount(), 0);
    }
}

TEST_F(TexturePageDraw, WholeTexturesDrawWithOriginScaleAndParts) {
    const int texture = SolidTexture(8, 8, kGreen);
    ASSERT_TRUE(GR_Texture_Draw(texture, 4, 4, 50, 50, 2, 1, 0, 0xFFFFFF, 1));
    VertexBuilder_Flush();
    EXPECT_EQ(ScreenPixel(42, 46), kGreen);
    EXPECT_EQ(ScreenPixel(57, 53), kGreen);
    EXPECT_EQ(ScreenPixel(58, 50), kBlack);
    EXPECT_EQ(ScreenPixel(50, 54), kBlack);

    ASSERT_TRUE(GR_Texture_DrawPart(texture, 2, 2, 4, 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    VertexBuilder_Flush();
    EXPECT_EQ(ScreenPixel(13, 12), kGreen);
    EXPECT_EQ(ScreenPixel(14, 12), kBlack);
    EXPECT_EQ(ScreenPixel(13, 13), kBlack);
}

}  // namespace
