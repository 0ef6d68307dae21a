// The runner's built-in image table: its images, their formats and sizes, and which blocks it owns.

#include "Files/Graphics/BuiltinImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Graphics_API/Device/TexturesM.h"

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

// Every visible character of the overlay font keeps its ink inside its glyph's rectangle with an
// empty row above and below, so that the low strokes of "_", "|" and "g" survive drawing; the
// underscore and descenders sit below the letters' baseline.
TEST_F(BuiltinImagesTest, OverlayGlyphsKeepTheirInkInsideTheirCell) {
    const uint8_t* image = EmbeddedImages_Image(kBuiltinImageOverlayFont, nullptr);
    ASSERT_NE(image, nullptr);
    const uint8_t* pixels = image + 16;  // behind the raw block's header
    auto inkRows = [&](int c) {
        OverlayGlyph g{};
        EXPECT_TRUE(BuiltinImages_OverlayFontGlyph(c, &g));
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                if (pixels[((g.v + y) * 256 + g.u + x) * 4 + 3] == 0) continue;
                if (rows.first < 0) rows.first = y;
                rows.second = y;
            }
        }
        return rows;
    };
    for (int c = 33; c <= 126; ++c) {
        const auto [top, bottom] = inkRows(c);
        SCOPED_TRACE(std::string("'") + static_cast<char>(c) + "'");
        EXPECT_GE(top, 1);
        EXPECT_LE(bottom, kOverlayFontHeight - 2);
    }
    const int baseline = inkRows('H').second;
    EXPECT_EQ(inkRows('x').second, baseline);
    EXPECT_GT(inkRows('_').second, baseline);
    EXPECT_GT(inkRows('g').second, baseline);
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
