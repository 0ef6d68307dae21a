/*
 * Encodes small images with the fixtures, decodes them with Image_DecodeJPEG and checks pixels,
 * sizes and failures. The first test covers one- and three-component input, which must come out as
 * four bytes a pixel; the second feeds cut or damaged data and expects null, then decodes a good
 * image. A returned block belongs to the test, which gives it back through MemoryManager::Free.
 */
#include "Files/Image/Image.h"

#include "Files/Image/ImageTestFixtures.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace image_test;

// JPEG is lossy, so a channel may differ from its source value by up to 3.
bool Near(int a, int b) { return std::abs(a - b) <= 3; }

TEST(JpegDecode, GreyAndColourImagesBecomeOpaqueRgba) {
    Bytes grey(8 * 8, 0x80);
    int w = 0, h = 0;
    Bytes greyJpeg = EncodeJpeg(8, 8, 1, grey);
    uint8_t* pixels = Image_DecodeJPEG(greyJpeg.data(), int(greyJpeg.size()), &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    for (int i = 0; i < 64; ++i) {
        const uint8_t* p = pixels + i * 4;
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && Near(p[0], 0x80)) << i;
        EXPECT_EQ(p[3], 0xFF);
    }
    MemoryManager::Free(pixels);

    Bytes rgb;
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    Bytes colourJpeg = EncodeJpeg(16, 8, 3, rgb);
    pixels = Image_DecodeJPEG(colourJpeg.data(), int(colourJpeg.size()), &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 16);
    // The last pixel starts at byte (16 * 8 - 1) * 4 = 508, so a wrong row stride shows here.
    const uint8_t* last = pixels + (16 * 8 - 1) * 4;
    EXPECT_TRUE(Near(last[0], 200) && Near(last[1], 40) && Near(last[2], 90))
        << int(last[0]) << "," << int(last[1]) << "," << int(last[2]);
    EXPECT_EQ(last[3], 0xFF);
    MemoryManager::Free(pixels);
}

// The library's own handler would end the process here; the decoder must return instead.
TEST(JpegDecode, TruncatedOrCorruptDataReturnsNullAndTheProcessGoesOn) {
    Bytes rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 13);
    Bytes jpeg = EncodeJpeg(32, 32, 3, rgb);
    int w = 0, h = 0;
    // The last cut takes the two-byte end marker and one byte before it: even a nearly whole file
    // must be refused.
    for (size_t cut : {size_t(1), size_t(3), size_t(40), jpeg.size() / 2, jpeg.size() - 3}) {
        Bytes truncated(jpeg.begin(), jpeg.begin() + cut);
        uint8_t* pixels = Image_DecodeJPEG(truncated.data(), int(truncated.size()), &w, &h);
        EXPECT_EQ(pixels, nullptr) << cut;
        MemoryManager::Free(pixels);
    }

    // The segment length of 2 counts only itself, so the four bytes after it stand where a marker
    // is expected and the data ends during the search.
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(Image_DecodeJPEG(garbage.data(), int(garbage.size()), &w, &h), nullptr);

    // A frame header claiming a height of 0.
    Bytes emptyFrame = jpeg;
    // In a baseline frame header the marker is followed by two length bytes and one precision
    // byte, which puts the height at offsets 5 and 6.
    for (size_t i = 0; i + 8 < emptyFrame.size(); ++i) {
        if (emptyFrame[i] == 0xFF && emptyFrame[i + 1] == 0xC0) {
            emptyFrame[i + 5] = 0;
            emptyFrame[i + 6] = 0;
            break;
        }
    }
    EXPECT_EQ(Image_DecodeJPEG(emptyFrame.data(), int(emptyFrame.size()), &w, &h), nullptr);

    // Still alive, and a good image still decodes.
    uint8_t* pixels = Image_DecodeJPEG(jpeg.data(), int(jpeg.size()), &w, &h);
    EXPECT_NE(pixels, nullptr);
    MemoryManager::Free(pixels);
}

}  // namespace
