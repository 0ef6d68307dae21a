/*
 * Drives the PNG decoder with images encoded in memory and compares the sizes and pixels that come
 * back with known values. The decoder keeps one decoded image between calls and returns it until
 * it is released, so DecodeAndRelease copies the pixels and lets go, and TearDown releases again
 * for tests that call the decoder directly. The texture scale is global as well and goes back to 1
 * after each test. Refusals are checked through the null result, sizes of -1 and the text captured
 * from the release console.
 */
#include "Files/Image/Image.h"

#include "Files/Image/ImageLimits.h"
#include "Files/Image/ImageTestFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace image_test;

// Decodes, copies the pixels out and releases the decoder.
struct DecodedPng {
    int width = 0;
    int height = 0;
    // A copy of width x height x 4 bytes, so it outlives the decoder's own buffer.
    Bytes pixels;
    bool ok = false;
};

DecodedPng DecodeAndRelease(const Bytes& png, bool allowScaling = false) {
    DecodedPng out;
    uint8_t* pixels = Image_DecodePNG(png.data(), int(png.size()), &out.width, &out.height, allowScaling);
    if (pixels) {
        out.ok = true;
        // The copy has to come before the release below, since the pixels belong to the decoder.
        // The cast makes the whole product size_t arithmetic.
        out.pixels.assign(pixels, pixels + size_t(out.width) * out.height * 4);
    }
    // Runs after a failed decode too, so the next call starts with nothing held.
    Image_ReleasePNG();
    return out;
}

Bytes Gradient(int width, int height) {
    Bytes rgba(size_t(width) * height * 4);
    // Wraps modulo 256: index 37 gives 259, stored as 3. Because 7 is odd, the pattern repeats
    // only after 256 bytes, so shifted or swapped pixels show up.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7);
    return rgba;
}

class PngDecode : public ::testing::Test {
protected:
    // Also runs when an ASSERT ends a test early, so neither a held image nor a changed scale
    // reaches the next test.
    void TearDown() override {
        Image_ReleasePNG();
        g_TextureGlobalScale = 1;
    }
};

TEST_F(PngDecode, DecodesRgbaAndHoldsTheImageUntilReleased) {
    Bytes first = EncodeRgbaPng(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    Bytes second = EncodeRgbaPng(1, 1, {9, 9, 9, 9});
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodePNG(first.data(), int(first.size()), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    // Without a release the held image comes back, whatever is passed.
    uint8_t* again = Image_DecodePNG(second.data(), int(second.size()), &w, &h, false);
    EXPECT_EQ(again, pixels);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);

    Image_ReleasePNG();
    Image_ReleasePNG();  // nothing held: harmless
    // Only after the release does the second image's data get decoded, giving 1 x 1 instead of the
    // held 2 x 1.
    DecodedPng next = DecodeAndRelease(second);
    EXPECT_EQ(next.width, 1);
    EXPECT_EQ(next.pixels, (Bytes{9, 9, 9, 9}));
}

TEST_F(PngDecode, EveryColourTypeAndDepthComesOutAs8BitRgba) {
    std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    struct Case {
        const char* what;
        // Packed samples start at the high bit: 0x40 at 1 bit is 0 then 1, and 0x10 at 2 bits is
        // indices 0, 1, 0.
        PngSpec spec;
        // Small greys are stretched to the full range (4-bit 5 becomes 0x55), and 16-bit samples
        // keep their high byte (0xABCD becomes 0xAB). A single tRNS entry covers index 0 only, so
        // index 1 stays at 255.
        Bytes expected;
    } cases[] = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x00, 0x80}, {}, {}}, {0, 0, 0, 255, 128, 128, 128, 255}},
        {"grey 1-bit", {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x40}, {}, {}}, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 4-bit", {1, 1, PNG_COLOR_TYPE_GRAY, 4, false, {0x50}, {}, {}}, {0x55, 0x55, 0x55, 255}},
        {"grey 16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0xAB, 0xCD}, {}, {}}, {0xAB, 0xAB, 0xAB, 255}},
        {"grey alpha 8", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {7, 9}, {}, {}}, {7, 7, 7, 9}},
        {"grey alpha 16", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {7, 1, 9, 1}, {}, {}}, {7, 7, 7, 9}},
        {"rgb 8", {1, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}, {}, {}}, {1, 2, 3, 255}},
        {"rgb 16", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {1, 0, 2, 0, 3, 0}, {}, {}}, {1, 2, 3, 255}},
        {"rgba 16", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {1, 0, 2, 0, 3, 0, 4, 0}, {}, {}}, {1, 2, 3, 4}},
        {"palette without tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, palette, {}},
         {40, 50, 60, 255, 10, 20, 30, 255}},
        {"palette with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, palette, {0x11}},
         {40, 50, 60, 255, 10, 20, 30, 0x11}},
        {"palette 2-bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {0x10}, palette, {}},
         {10, 20, 30, 255, 40, 50, 60, 255, 10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        Bytes png = EncodePng(c.spec);
        // EncodePng returns an empty vector on a libpng error, so a bad table row is told apart
        // from a decoding failure.
        ASSERT_FALSE(png.empty()) << c.what;
        DecodedPng decoded = DecodeAndRelease(png);
        ASSERT_TRUE(decoded.ok) << c.what;
        EXPECT_EQ(decoded.width, c.spec.width) << c.what;
        EXPECT_EQ(decoded.pixels, c.expected) << c.what;
    }
}

TEST_F(PngDecode, ReadsInterlacedImages) {
    PngSpec spec;
    // Nine is one more than the 8 x 8 block of Adam7 interlacing, so the passes also meet partial
    // blocks on both axes.
    spec.width = 9;
    spec.height = 9;
    spec.interlaced = true;
    spec.rows = Gradient(9, 9);
    DecodedPng decoded = DecodeAndRelease(EncodePng(spec));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels, spec.rows);
}

TEST_F(PngDecode, HalvesOncePerFactorOfTwoInTheTextureScale) {
    g_TextureGlobalScale = 4;
    Bytes tenBySeven = EncodeRgbaPng(10, 7, Gradient(10, 7));
    // A scale of 4 means two halvings, each rounding down: 10 to 5 to 2, and 7 to 3 to 1.
    DecodedPng scaled = DecodeAndRelease(tenBySeven, true);
    EXPECT_EQ(scaled.width, 2);
    EXPECT_EQ(scaled.height, 1);
    DecodedPng unscaled = DecodeAndRelease(tenBySeven, false);
    EXPECT_EQ(unscaled.width, 10);
    EXPECT_EQ(unscaled.height, 7);

    // A side of 1 cannot be halved, so the image keeps its full size although its height could
    // shrink.
    DecodedPng thin = DecodeAndRelease(EncodeRgbaPng(1, 5, Gradient(1, 5)), true);
    EXPECT_EQ(thin.width, 1);
    EXPECT_EQ(thin.height, 5);

    // Each byte of a new pixel is the floor of its 2 x 2 block's average.
    g_TextureGlobalScale = 2;
    // By channel the sums are 7, 100, 1018 and 11; divided by 4 and rounded down they give 1, 25,
    // 254 and 2.
    Bytes block = {0, 10, 255, 1, 1, 20, 255, 2,  //
                   2, 30, 254, 3, 4, 40, 254, 5};
    DecodedPng halved = DecodeAndRelease(EncodeRgbaPng(2, 2, block), true);
    EXPECT_EQ(halved.width, 1);
    EXPECT_EQ(halved.pixels, (Bytes{1, 25, 254, 2}));
}

TEST_F(PngDecode, DataThatIsNotAPngPrintsAndFails) {
    ReleaseCapture console;
    Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    int w = 0, h = 0;
    EXPECT_EQ(Image_DecodePNG(text.data(), int(text.size()), &w, &h, false), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_NE(console.text.find("Not a PNG"), std::string::npos);
    EXPECT_NE(console.text.find("ReadPNG :: a PNG error occured"), std::string::npos);
    EXPECT_EQ(Image_DecodePNG(nullptr, 0, &w, &h, false), nullptr);
}

TEST_F(PngDecode, TruncatedOrCorruptDataFailsWithoutReadingPastIt) {
    Bytes png = EncodeRgbaPng(16, 16, Gradient(16, 16));
    ReleaseCapture console;
    // The signature takes 8 bytes and the header chunk ends at 33, so 20 cuts inside the header
    // and 33 right behind it. The closing IEND chunk is 12 bytes, so the last cut removes one byte
    // of the chunk before it.
    for (size_t cut : {size_t(8), size_t(20), size_t(33), png.size() / 2, png.size() - 13}) {
        Bytes truncated(png.begin(), png.begin() + cut);
        int w = 0, h = 0;
        EXPECT_EQ(Image_DecodePNG(truncated.data(), int(truncated.size()), &w, &h, false), nullptr) << cut;
        EXPECT_EQ(w, -1);
    }
    Bytes corrupt = png;
    corrupt[png.size() / 2] ^= 0xFF;  // inside the compressed data: the chunk's check fails
    int w = 0, h = 0;
    EXPECT_EQ(Image_DecodePNG(corrupt.data(), int(corrupt.size()), &w, &h, false), nullptr);
    EXPECT_NE(console.text.find("ReadPNG :: a PNG error occured"), std::string::npos);
}

TEST_F(PngDecode, SizeComesFromTheHeaderOrFromTheHeldImage) {
    Bytes png = EncodeRgbaPng(10, 7, Gradient(10, 7));
    int w = 0, h = 0;
    EXPECT_TRUE(Image_GetPNGSize(png.data(), int(png.size()), &w, &h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 7);

    {
        ReleaseCapture console;
        // Twenty bytes end inside the header chunk, before its check value, so no size can be
        // reported.
        EXPECT_FALSE(Image_GetPNGSize(png.data(), 20, &w, &h));
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }

    // A held image answers for itself and is released.
    g_TextureGlobalScale = 2;
    Bytes small = EncodeRgbaPng(4, 4, Gradient(4, 4));
    ASSERT_NE(Image_DecodePNG(small.data(), int(small.size()), &w, &h, true), nullptr);
    // The data passed is 10 x 7, yet the answer is 2 x 2: the held 4 x 4 image after one halving.
    EXPECT_TRUE(Image_GetPNGSize(png.data(), int(png.size()), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    DecodedPng fresh = DecodeAndRelease(png);
    EXPECT_EQ(fresh.width, 10) << "the held image was released";
}

}  // namespace

namespace {

// A PNG of a few dozen bytes may claim a size or a chunk of gigabytes: refused with the decoder's
// error, by the size query too, before anything of that size is allocated.
TEST_F(PngDecode, ImagesBeyondTheImageLimitAreRefused) {
    for (const char* name : {"png/huge-header.png", "png/huge-chunk.png"}) {
        Bytes png = RegressionInput(name);
        ASSERT_FALSE(png.empty()) << name;
        ReleaseCapture console;
        int w = 0, h = 0;
        // The counter is compared with its earlier value, because refusals from before this point
        // may already be in it.
        const uint64_t refusedBefore = Image_LibraryBlocksRefused();
        EXPECT_FALSE(Image_GetPNGSize(png.data(), int(png.size()), &w, &h)) << name;
        EXPECT_EQ(w, -1) << name;
        EXPECT_EQ(DecodeAndRelease(png).ok, false) << name;
        EXPECT_NE(console.text.find("ReadPNG :: a PNG error occured"), std::string::npos) << name;
        if (std::string(name) == "png/huge-chunk.png") {
            // The library asked for the chunk's claimed gigabyte and got nothing.
            EXPECT_GT(Image_LibraryBlocksRefused(), refusedBefore) << name;
        }
    }
    // Within the limit: the longest side still decodes.
    DecodedPng wide = DecodeAndRelease(EncodeRgbaPng(kImageMaxSide, 1, Gradient(kImageMaxSide, 1)));
    EXPECT_TRUE(wide.ok);
    EXPECT_EQ(wide.width, kImageMaxSide);
}

}  // namespace
