// The runner's built-in image table: its images, their formats and sizes, and which blocks it owns.

#include "Files/Graphics/BuiltinImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Graphics_API/WinMetro/TexturesM.h"

namespace {

class BuiltinImagesTest : public ::testing::Test {
protected:
    void SetUp() override { EmbeddedImages_SetTable(BuiltinImages_Default()); }
    void TearDown() override { EmbeddedImages_SetTable(nullptr); }
};

TEST_F(BuiltinImagesTest, TheTableHoldsItsImagesOfTheStatedKindsAndSizes) {
    ASSERT_EQ(EmbeddedImages_Count(), kBuiltinImageCount);
    for (int n = 0; n < kBuiltinImageCount; ++n) {
        TextureD3D* t = GR_D3D_CreateEmbeddedTexture(n);
        ASSERT_NE(t, nullptr) << n;
        int wantW = 64, wantH = 64;
        if (n == kBuiltinImageLegacyFont || n == kBuiltinImageOverlayFont) wantW = 256, wantH = 128;
        if (n == kBuiltinImageSplashSquare) wantW = wantH = 1024;
        if (n == kBuiltinImageSplashWide) wantW = 1920, wantH = 1080;
        EXPECT_EQ(t->width, wantW) << n;
        EXPECT_EQ(t->height, wantH) << n;
        size_t size = 0;
        const uint8_t* image = EmbeddedImages_Image(n, &size);
        EXPECT_EQ(image[0] == 0x89, n == kBuiltinImageSplashSquare || n == kBuiltinImageSplashWide)
            << n;  // the splash images are PNG files
        EXPECT_EQ(Texture_MeasureBlock(image, size), size) << n;
        GR_D3D_FreeTexture(t);  // never frees a block of the table
    }
    EXPECT_EQ(GR_D3D_CreateEmbeddedTexture(kBuiltinImageCount), nullptr);
    EXPECT_EQ(GR_D3D_CreateEmbeddedTexture(-1), nullptr);
}

TEST_F(BuiltinImagesTest, EveryByteOfEveryImageBelongsToTheTable) {
    for (int n = 0; n < kBuiltinImageCount; ++n) {
        size_t size = 0;
        const uint8_t* image = EmbeddedImages_Image(n, &size);
        EXPECT_TRUE(EmbeddedImages_Contains(image)) << n;
        EXPECT_TRUE(EmbeddedImages_Contains(image + size - 1)) << n;
    }
    size_t size = 0;
    const uint8_t* last = EmbeddedImages_Image(kBuiltinImageCount - 1, &size);
    EXPECT_FALSE(EmbeddedImages_Contains(last + size));
    std::vector<uint8_t> elsewhere(16);
    EXPECT_FALSE(EmbeddedImages_Contains(elsewhere.data()));
}

// Shapes are white with their form in the alpha: the centre of a disk is solid and its corner
// empty; a square is solid to near its edge; a ring is hollow.
TEST_F(BuiltinImagesTest, ParticleShapesShowTheirForm) {
    auto alpha = [](int shape, int x, int y) {
        const uint8_t* image = EmbeddedImages_Image(kBuiltinImageFirstParticleShape + shape - 1, nullptr);
        return image[kRawBlockHeader + (y * 64 + x) * 4 + 3];
    };
    const int disk = 2, square = 3, circle = 6;
    EXPECT_EQ(alpha(disk, 32, 32), 255);
    EXPECT_EQ(alpha(disk, 1, 1), 0);
    EXPECT_EQ(alpha(square, 3, 3), 255);
    EXPECT_EQ(alpha(circle, 32, 32), 0);
    EXPECT_EQ(alpha(circle, 32, 4), 255);
    int16_t x, y, w, h;
    ASSERT_TRUE(BuiltinImages_LegacyFontGlyph('A', &x, &y, &w, &h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({(65 - 32) % 16 * 16, (65 - 32) / 16 * 16, 8, 16}));
    EXPECT_FALSE(BuiltinImages_LegacyFontGlyph(137, &x, &y, &w, &h));
}

}  // namespace
