// The texture table: slot reuse, fractions, the creation paths and flushing every texture.

#include "Files/Graphics/TextureTable.h"

#include <cstring>
#include <vector>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

// The table is emptied before each test, so the first texture created gets id 0. The textures are
// freed in TearDown while the device still exists.
class TextureTableTest : public HeadlessDeviceTest {
protected:
    void SetUp() override {
        HeadlessDeviceTest::SetUp();
        GR_Texture_ClearTable();
    }
    void TearDown() override {
        GR_Texture_Shutdown();
        HeadlessDeviceTest::TearDown();
    }
    // The size is exactly w × h × 4, which is what makes GR_Texture_CreateFromData treat the block
    // as raw pixels.
    std::vector<uint8_t> Pixels(int w, int h) { return std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0x7F); }
};

TEST_F(TextureTableTest, FreedIdsAreReusedLowestFirstAndBadIdsAreHarmless) {
    std::vector<uint8_t> px = Pixels(4, 4);
    int a = GR_Texture_CreateFromData(4, 4, px.data(), px.size());
    int b = GR_Texture_CreateFromData(4, 4, px.data(), px.size());
    int c = GR_Texture_CreateFromData(4, 4, px.data(), px.size());
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0, 1, 2}));
    // Freed highest first, so handing ids out in the order they were freed would give c next
    // instead of a.
    GR_Texture_Free(c);
    GR_Texture_Free(a);
    EXPECT_EQ(GR_Texture_CreateFromData(4, 4, px.data(), px.size()), a);
    EXPECT_EQ(GR_Texture_CreateFromData(4, 4, px.data(), px.size()), c);
    // Three records still suffice: the two new textures went into freed slots.
    EXPECT_EQ(g_TextureTable.capacity, 3);
    EXPECT_EQ(GR_Texture_Get(b)->textureId, b);

    GR_Texture_Free(b);
    // The ids cover a negative one, a freed slot inside the table, the first index past its end
    // and one far beyond.
    for (int bad : {-1, b, 3, 1000}) {
        EXPECT_FALSE(GR_Texture_Exists(bad)) << bad;
        EXPECT_EQ(GR_Texture_Get(bad), nullptr) << bad;
        EXPECT_EQ(GR_Texture_GetWidthFraction(bad), 1.0f) << bad;
        GR_Texture_Free(bad);  // nothing happens
    }
}

// Ordinary textures are rounded up, here from 100 × 20 to 128 × 32, and the fractions say how much
// of that the image covers.
TEST_F(TextureTableTest, FractionsAreTheImageShareOfTheDeviceTexture) {
    std::vector<uint8_t> px = Pixels(100, 20);
    int id = GR_Texture_CreateFromData(100, 20, px.data(), px.size());
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 0.78125f);  // 100 of 128
    EXPECT_FLOAT_EQ(GR_Texture_GetHeightFraction(id), 0.625f);   // 20 of 32
    TextureD3D* existing = GR_D3D_CreateTexture(64, 64, 0, 0, 6);
    // Declared 48 wide on a device texture of 64. The texel size follows the declared width, so
    // the fraction is 48 × 1/48 = 1 and not 0.75.
    int added = GR_Texture_AddExisting(existing, 48, 64);
    EXPECT_FLOAT_EQ(g_TextureTable.entries[added]->texelWidth, 1.0f / 48);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(added), 1.0f);
}

TEST_F(TextureTableTest, EncodedImagesTakeTheirSizeFromTheImageAndStayTheCallersBlock) {
    std::vector<uint8_t> image = Pixels(5, 3);
    std::vector<uint8_t> png = BuiltinImages_EncodePNG(image.data(), 5, 3);
    int fromImage = GR_Texture_CreateFromImage(png.data(), png.size());
    ASSERT_GE(fromImage, 0);
    TextureEntry* e = GR_Texture_GetLoaded(fromImage);
    EXPECT_EQ(e->width, 5);
    EXPECT_EQ(e->height, 3);
    EXPECT_NE(e->texture->source, png.data());  // a copy: freeing the texture leaves the caller's block alone

    // These bytes are not an image the decoder accepts. As 2 × 2 raw pixels 16 bytes would be
    // needed, so passing 15 sends the block to the decoder, which refuses it.
    std::vector<uint8_t> notAnImage(16, 0xAB);
    EXPECT_EQ(GR_Texture_CreateFromImage(notAnImage.data(), notAnImage.size()), -1);
    EXPECT_EQ(GR_Texture_CreateFromData(2, 2, notAnImage.data(), 15), -1);
    EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);
}

TEST_F(TextureTableTest, AlphaTexturesAreWhiteWithTheGivenAlpha) {
    const uint8_t alpha[6] = {0, 50, 100, 150, 200, 250};
    int id = GR_Texture_CreateFromAlpha(3, 2, alpha);
    TextureD3D* t = GR_Texture_Get(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 4);  // rounded, so the texel sizes follow the rounded size
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 0.75f);
    // Pixel (2, 1) sits at (1 × 4 + 2) × 4 = byte 24, because rows are 4 wide after rounding. Its
    // alpha is input number 1 × 3 + 2 = 5, which is 250 or 0xFA.
    EXPECT_EQ(std::memcmp(t->pixels + (1 * 4 + 2) * 4, "\xFF\xFF\xFF\xFA", 4), 0);
    EXPECT_EQ(GR_Texture_CreateFromAlpha(0, 2, alpha), -1);
}

// Render targets keep the requested 100 pixels, so their width fraction is 1. The ordinary texture
// is rounded to 128 and gives 0.78125; it also takes no depth although depth is enabled.
TEST_F(TextureTableTest, RenderTargetsKeepTheirSizeAndTakeDepthAndFormatFromTheSurface) {
    struct Case {
        bool renderTarget, depth;
        int surfaceFormat;
        int wantFormat, wantWidth;
        bool wantDepth;
    } cases[] = {
        {true, true, 0, 6, 100, true},  {true, false, 0, 6, 100, false}, {true, true, 1, 9, 100, true},
        {true, true, 2, 10, 100, true}, {false, true, 0, 6, 128, false},  // the font cache: an ordinary, rounded
                                                                          // texture
    };
    for (const Case& c : cases) {
        g_SurfaceDepthEnabled = c.depth;
        int id = GR_Texture_CreateRenderTarget(100, 50, c.renderTarget, false, c.surfaceFormat);
        TextureD3D* t = GR_Texture_Get(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, c.wantFormat);
        EXPECT_EQ(t->width, c.wantWidth);
        EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 100.0f / c.wantWidth);
        EXPECT_EQ((t->flags & TextureFlag_DepthWanted) != 0, c.wantDepth);
    }
    // The flag is a global that other tests read, so its default is put back.
    g_SurfaceDepthEnabled = true;
}

TEST_F(TextureTableTest, FlushingEverythingSparesKeptTexturesUnlessAllAreAsked) {
    std::vector<uint8_t> px = Pixels(4, 4);
    TextureD3D* plain = GR_Texture_Get(GR_Texture_CreateFromData(4, 4, px.data(), px.size()));
    // The keep flag is set when the device texture is made, so this one is created directly and
    // then registered with GR_Texture_AddExisting.
    TextureD3D* kept = GR_D3D_CreateTexture(4, 4, 0, TextureCreate_KeepOnFlushAll, 6);
    GR_Texture_AddExisting(kept, 4, 4);
    // Prefetching gives both textures GPU objects; without it a null `gpu` afterwards would prove
    // nothing about the flush.
    for (TextureD3D* t : {plain, kept}) GR_D3D_PrefetchTexture(t);
    GR_Texture_FlushAll(false);
    EXPECT_EQ(plain->gpu, nullptr);
    EXPECT_NE(kept->gpu, nullptr);
    GR_Texture_FlushAll(true);
    EXPECT_EQ(kept->gpu, nullptr);
    EXPECT_TRUE(GR_Texture_Exists(plain->textureId));  // entries stay loaded
}

}  // namespace
