#include "Files/Image/Image.h"

#include "Files/Image/ImageLimits.h"
#include "Files/Image/ImageTestFixtures.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

namespace {

using namespace image_test;

const std::vector<GifColorType> kColours = {{10, 20, 30}, {40, 50, 60}};

struct Decoded {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ~Decoded() { MemoryManager::Free(pixels); }
    uint32_t At(int x, int y) const { return Word(pixels, y * width + x); }
};

// The encoder refuses images without any colour map, so one is written with a global map that is
// then taken out: the flag in the screen descriptor is cleared and the table removed.
Bytes WithoutGlobalMap(Bytes gif) {
    const size_t tableSize = 3u << ((gif[10] & 7) + 1);
    gif[10] &= 0x7F;
    gif.erase(gif.begin() + 13, gif.begin() + 13 + tableSize);
    return gif;
}

void Decode(const Bytes& gif, Decoded& out) {
    out.pixels = Image_DecodeGIF(gif.data(), int(gif.size()), &out.width, &out.height);
}

TEST(GifDecode, TransparentIndexClearsAlphaExactlyWhereTheRasterUsesIt) {
    GifSpec spec;
    spec.screenWidth = spec.width = 3;
    spec.raster = {0, 1, 0};
    spec.globalColours = kColours;
    spec.transparentIndex = 1;
    Decoded decoded;
    Decode(EncodeGif(spec), decoded);
    ASSERT_NE(decoded.pixels, nullptr);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 1);
    EXPECT_EQ(decoded.At(0, 0), 0xFF1E140Au);  // bytes red, green, blue, alpha
    EXPECT_EQ(decoded.At(1, 0), 0x003C3228u);
    EXPECT_EQ(decoded.At(2, 0), 0xFF1E140Au);

    spec.transparentIndex = -1;
    Decoded opaque;
    Decode(EncodeGif(spec), opaque);
    EXPECT_EQ(opaque.At(1, 0), 0xFF3C3228u);
}

TEST(GifDecode, ColourMapsAndFramePlacement) {
    // No colour map at all: a zero block of the screen's size.
    GifSpec bare;
    bare.screenWidth = bare.width = 2;
    bare.raster = {1, 1};
    bare.globalColours = kColours;
    Decoded zeros;
    Decode(WithoutGlobalMap(EncodeGif(bare)), zeros);
    ASSERT_NE(zeros.pixels, nullptr);
    EXPECT_EQ(zeros.At(0, 0), 0u);
    EXPECT_EQ(zeros.At(1, 0), 0u);

    // A frame's own map is the one its raster indexes, even when a global map exists.
    GifSpec local = bare;
    local.globalColours = kColours;
    local.localColours = {{200, 201, 202}, {203, 204, 205}};
    Decoded withLocal;
    Decode(EncodeGif(local), withLocal);
    EXPECT_EQ(withLocal.At(1, 0), 0xFFCDCCCBu);

    // A frame smaller than the screen sits at its own position; the rest stays transparent.
    GifSpec placed;
    placed.screenWidth = 4;
    placed.screenHeight = 3;
    placed.left = 2;
    placed.top = 1;
    placed.width = 2;
    placed.height = 2;
    placed.raster = {1, 1, 1, 0};
    placed.globalColours = kColours;
    Decoded framed;
    Decode(EncodeGif(placed), framed);
    ASSERT_NE(framed.pixels, nullptr);
    EXPECT_EQ(framed.width, 4);
    EXPECT_EQ(framed.height, 3);
    EXPECT_EQ(framed.At(0, 0), 0u);
    EXPECT_EQ(framed.At(1, 1), 0u);
    EXPECT_EQ(framed.At(2, 1), 0xFF3C3228u);
    EXPECT_EQ(framed.At(3, 2), 0xFF1E140Au);
}

TEST(GifDecode, TruncatedOrBrokenDataReturnsNull) {
    GifSpec spec;
    spec.screenWidth = spec.width = 8;
    spec.screenHeight = spec.height = 8;
    spec.raster.assign(64, 0);
    for (int i = 0; i < 64; ++i) spec.raster[i] = uint8_t(i % 2);
    spec.globalColours = kColours;
    Bytes gif = EncodeGif(spec);
    for (size_t cut : {size_t(3), size_t(10), gif.size() / 2, gif.size() - 2}) {
        Bytes truncated(gif.begin(), gif.begin() + cut);
        int w = 0, h = 0;
        uint8_t* pixels = Image_DecodeGIF(truncated.data(), int(truncated.size()), &w, &h);
        EXPECT_EQ(pixels, nullptr) << cut;
        MemoryManager::Free(pixels);
    }
    Bytes notGif = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    int w = 0, h = 0;
    EXPECT_EQ(Image_DecodeGIF(notGif.data(), int(notGif.size()), &w, &h), nullptr);
    EXPECT_EQ(Image_DecodeGIF(nullptr, 0, &w, &h), nullptr);
}

}  // namespace

namespace {

// A few dozen bytes may claim a screen or a frame of gigabytes: refused before anything of that
// size is allocated, as broken data is.
TEST(GifDecode, ImagesBeyondTheImageLimitAreRefused) {
    for (const char* name : {"gif/huge-screen.gif", "gif/huge-frame.gif"}) {
        Bytes gif = image_test::RegressionInput(name);
        ASSERT_FALSE(gif.empty()) << name;
        Decoded decoded;
        Decode(gif, decoded);
        EXPECT_EQ(decoded.pixels, nullptr) << name;
    }
    // The largest side the limit allows still decodes.
    GifSpec spec;
    spec.screenWidth = spec.width = kImageMaxSide;
    spec.raster.assign(kImageMaxSide, 1);
    spec.globalColours = kColours;
    Decoded wide;
    Decode(EncodeGif(spec), wide);
    ASSERT_NE(wide.pixels, nullptr);
    EXPECT_EQ(wide.width, kImageMaxSide);
}

}  // namespace
