/*
 * Checks a drawn picture against a stored PNG, or stores it as the new one. ExpectMatchesGolden
 * first makes sure pixels are being computed at all, then either writes the file or decodes it and
 * passes both buffers to CompareWithGolden. The decoded picture belongs to the image decoder, so
 * it is compared before being released.
 */
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Image/Image.h"
#include "host/gpu/Gpu.h"

namespace {

// How many differing pixels a failure names before it only counts them.
constexpr int kPixelsNamed = 8;

void WriteGolden(const uint8_t* rgba, int width, int height, const std::string& path) {
    const std::vector<uint8_t> png = BuiltinImages_EncodePNG(rgba, width, height);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

void CompareWithGolden(const uint8_t* rgba, int width, int height, const uint8_t* golden, const std::string& path) {
    int differing = 0;
    std::ostringstream named;
    int pixelsNamed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast widens the sum before it is multiplied. In a picture 10 wide, pixel 3,2
            // starts at byte (2 * 10 + 3) * 4 = 92.
            const size_t at = (static_cast<size_t>(y) * width + x) * 4;
            int bytes = 0;
            for (size_t i = at; i < at + 4; ++i) bytes += rgba[i] != golden[i];
            if (bytes == 0) continue;
            // Counts bytes, not pixels: one pixel wrong in red and blue adds 2.
            differing += bytes;
            if (pixelsNamed++ < kPixelsNamed) {
                uint32_t got = 0, expected = 0;
                // The words print in the machine's byte order: on a little-endian one, red 11,
                // green 22, blue 33, alpha FF shows as 0xff332211.
                std::memcpy(&got, rgba + at, 4);
                std::memcpy(&expected, golden + at, 4);
                named << "\n  pixel " << x << "," << y << ": 0x" << std::hex << got << " where the golden has 0x"
                      << expected << std::dec;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "bytes differ from " << path << named.str();
}

}  // namespace

void ExpectMatchesGolden(const uint8_t* rgba, int width, int height, const std::string& path) {
    ASSERT_TRUE(host::gpu::PixelsDrawn()) << "a case that draws no pixels has no picture to compare with " << path;
    if (std::getenv("RUNNER_UPDATE_GOLDEN")) {
        WriteGolden(rgba, width, height, path);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden image " << path << " (RUNNER_UPDATE_GOLDEN=1 writes it)";
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    const uint8_t* golden = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
    ASSERT_NE(golden, nullptr) << path;
    // Both buffers are walked with one size, so a golden of another size would be read out of
    // bounds. The size assertions wait until after the release because a failing one returns at
    // once.
    if (w == width && h == height) CompareWithGolden(rgba, width, height, golden, path);
    // The decoder holds its image until released, whatever the comparison found.
    Image_ReleasePNG();
    ASSERT_EQ(w, width) << path;
    ASSERT_EQ(h, height) << path;
}
