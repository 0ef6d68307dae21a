/*
 * Writes PNG files through write_png_file into a temporary save area and checks what lands on
 * disk. The fixture makes a fresh folder for each test and points the save system at it; ReadFile
 * and ReadBack then load a result and decode it with libpng directly, so the project's own decoder
 * can't hide a writing error. The failure tests look at the return value, the console text and the
 * files left in the folder.
 */
#include "Files/Image/Image.h"

#include "Files/File/LoadSave.h"
#include "Files/Image/ImageTestFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/os/Os.h"

namespace {

using namespace image_test;
namespace fs = std::filesystem;

// A file that can't be opened gives empty bytes, which ReadBack then reports as a failed read.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    Bytes rgba;
};

struct MemoryReader {
    const Bytes* data;
    size_t position;
};

// Reads a written file back with libpng itself, without any transformation.
bool ReadBack(const Bytes& file, PngHeader& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    // Errors raised by libpng or by the read callback land here. The pixel buffer belongs to the
    // caller's header, so the jump leaks nothing, but that header may be partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep to, png_size_t n) {
        auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
        if (r->position + n > r->data->size()) png_error(p, "short");
        std::memcpy(to, r->data->data() + r->position, n);
        r->position += n;
    });
    png_read_info(png, info);
    // With no transformation set, these are the values stored in the file, so the tests see the
    // real bit depth and colour type.
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, nullptr, nullptr, nullptr);
    size_t rowBytes = png_get_rowbytes(png, info);
    out.rgba.resize(rowBytes * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) png_read_row(png, out.rgba.data() + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

class PngWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_saveArea = fs::path(::testing::TempDir()) / ("png_write_" + std::to_string(HostOs_ProcessId()));
        fs::remove_all(m_saveArea);
        fs::create_directories(m_saveArea);
        LoadSave_SetSaveDirectory(m_saveArea.c_str());
        // The sandbox must be on for the absolute path outside the save area to be refused.
        LoadSave_SetSandboxDisabled(false);
    }
    void TearDown() override {
        // The save directory is reset before its folder is deleted, so later tests don't inherit a
        // path that is gone.
        LoadSave_SetSaveDirectory(nullptr);
        fs::remove_all(m_saveArea);
    }
    fs::path m_saveArea;
};

TEST_F(PngWrite, WritesAnRgbaPngIntoTheSaveAreaCreatingFolders) {
    // Both 3 x 1 and 1 x 3 images use just the first 12 bytes; the rest must not reach the file.
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(write_png_file("shots/deep/a.png", pixels, 3, 1));
    PngHeader header;
    ASSERT_TRUE(ReadBack(ReadFile(m_saveArea / "shots/deep/a.png"), header));
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.height, 1u);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(header.rgba, Bytes(pixels, pixels + 12));

    // Rows run from the top of the image.
    ASSERT_TRUE(write_png_file("b.png", pixels, 1, 3));
    ASSERT_TRUE(ReadBack(ReadFile(m_saveArea / "b.png"), header));
    EXPECT_EQ(header.rgba, Bytes(pixels, pixels + 12));

    const uint8_t one[] = {0xFF, 0, 0, 0x80};
    ASSERT_TRUE(write_png_file("one.png", one, 1, 1));
    ASSERT_TRUE(ReadBack(ReadFile(m_saveArea / "one.png"), header));
    EXPECT_EQ(header.rgba, Bytes(one, one + 4));
}

TEST_F(PngWrite, APathThatCannotBeOpenedFailsSilently) {
    ReleaseCapture console;
    const uint8_t one[] = {1, 2, 3, 4};
    std::ofstream(m_saveArea / "plain.txt") << "x";
    EXPECT_FALSE(write_png_file("plain.txt/a.png", one, 1, 1)) << "a folder that is a file";
    fs::create_directories(m_saveArea / "taken.png");
    EXPECT_FALSE(write_png_file("taken.png", one, 1, 1)) << "a folder where the file should go";
    // Both images are valid and encode in memory before the target is touched, so none of the
    // encoder's messages appear.
    EXPECT_EQ(console.text, "");
    EXPECT_FALSE(fs::exists(m_saveArea / "taken.png.part"));

    EXPECT_FALSE(write_png_file("/etc/c.png", one, 1, 1)) << "refused by the sandbox";
    EXPECT_FALSE(write_png_file(nullptr, one, 1, 1));
}

TEST_F(PngWrite, AFailedWriteKeepsTheOlderFile) {
    const uint8_t one[] = {1, 2, 3, 4};
    ASSERT_TRUE(write_png_file("keep.png", one, 1, 1));
    Bytes before = ReadFile(m_saveArea / "keep.png");

    // Wider than the PNG library accepts: the header step fails.
    ReleaseCapture console;
    // The header step fails before any row is read, which is why a four-byte buffer is enough for
    // the claimed width of 2000000.
    EXPECT_FALSE(write_png_file("keep.png", one, 2000000, 1));
    EXPECT_NE(console.text.find("[write_png_file] Error during writing header"), std::string::npos);
    EXPECT_EQ(ReadFile(m_saveArea / "keep.png"), before);
    // The one entry left is keep.png itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_saveArea), fs::directory_iterator()), 1)
        << "no partial file is left behind";
}

}  // namespace
