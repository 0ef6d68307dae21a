// The data-file tool's texture chunks: what a description becomes and how the dump shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

// Builds a file from the JSON and returns the dump text the tests search. The checks are EXPECT
// because gtest's ASSERT macros return without a value, which a function returning a string cannot
// do; after a failed build it therefore still goes on to dump whatever the file holds.
std::string DumpOf(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    EXPECT_TRUE(GameData_Dump(block, text)) << text;
    return text;
}

TEST(TextureChunks, PlaceholderImagesArePackedOntoPagesThatComeFirst) {
    // On 64-pixel pages the 40x40 image goes first, at 0,0 of page 0. The 40x30 one fits neither
    // beside it (42 + 40 = 82) nor below it (40 + 30 = 70 even without a gap), so it opens page 1,
    // where the 16x16 one follows at x 42 (42 + 16 = 58). Entries keep their description order
    // whatever the packing order.
    std::string dump = DumpOf(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "TPAG", "page_size": 64, "entries": [
            {"image": {"width": 40, "height": 30, "shape": "disk"}},
            {"image": {"width": 40, "height": 40}, "xoffset": 2, "bw": 44},
            {"image": {"width": 16, "height": 16}},
            {"x": 1, "y": 2, "w": 3, "h": 4, "page": 2}]},
        {"tag": "EMBI", "images": [{"name": "pt_shape_disk", "entry": 2}]},
        {"tag": "TGIN", "groups": [{"name": "default", "textures": [0, 1], "sprites": [3]}]},
        {"tag": "TXTR", "pages": [{"raw": {"width": 4, "height": 2}, "flags": 0, "extra": 1}]}]})");
    // Tallest first, rows left to right with two pixels between images, a new page when full.
    EXPECT_NE(dump.find(": x 0 y 0 w 40 h 30 offset 0,0 target 40x30 box 40x30 page 1"), std::string::npos) << dump;
    EXPECT_NE(dump.find(": x 0 y 0 w 40 h 40 offset 2,0 target 40x40 box 44x40 page 0"), std::string::npos);
    EXPECT_NE(dump.find(": x 42 y 0 w 16 h 16 offset 0,0 target 16x16 box 16x16 page 1"), std::string::npos);
    // An entry given by coordinates keeps them, its target and box default to w x h, and its page
    // 2 is the described raw page, numbered after the two packed ones.
    EXPECT_NE(dump.find(": x 1 y 2 w 3 h 4 offset 0,0 target 3x4 box 3x4 page 2"), std::string::npos);
    // The embedded image points at the third entry's record.
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(dump, entry, std::regex("\\n  2 at ([0-9]+): x 42")));
    // The closing newline makes the whole offset match; without it, 12 would also be found in 120.
    EXPECT_NE(dump.find("0 \"pt_shape_disk\" entry at " + entry[1].str() + "\n"), std::string::npos);
    EXPECT_NE(dump.find("textures 2: 0 1"), std::string::npos);
    EXPECT_NE(dump.find("sprites 1: 3"), std::string::npos);
    EXPECT_NE(dump.find("pages 3"), std::string::npos);
    EXPECT_NE(dump.find("0 flags 0x1 extra 0: PNG 64x64"), std::string::npos);
    // A 16-byte header and 4 x 2 pixels of 4 bytes give 16 + 32 = 48.
    EXPECT_NE(dump.find("2 flags 0x0 extra 1: RAW 4x2, 48 bytes"), std::string::npos);
}

// A bitmap image lights exactly the pixels its rows mark, in its colour, and leaves the rest in the
// background: glyphs are drawn this way, so a shifted or transposed row would garble every letter.
TEST(TextureChunks, RowsDrawABitmapPixelForPixel) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8"}, {"tag": "TXTR", "pages": [{"raw": {"width": 3,
        "height": 2, "rows": ["#..", ".##"], "colour": "0xFF0000FF", "background": "0x00112233"}}]}]})",
                               file, error))
        << error;
    // Width 3 and height 2 follow the four letters as little-endian 32-bit values. The pixels
    // start 16 bytes from the match, four past these twelve.
    const uint8_t magic[] = {'R', 'A', 'W', ' ', 3, 0, 0, 0, 2, 0, 0, 0};
    const auto at = std::search(file.begin(), file.end(), std::begin(magic), std::end(magic));
    ASSERT_NE(at, file.end());
    const size_t pixels = static_cast<size_t>(at - file.begin()) + 16;
    // Stops the test before word() could read past the end: six pixels need 24 bytes.
    ASSERT_LE(pixels + 6 * 4, file.size());
    auto word = [&](int x, int y) {
        uint32_t w;
        // The pixel offset need not be a multiple of four, so the bytes are copied rather than
        // read through a cast pointer.
        std::memcpy(&w, &file[pixels + (static_cast<size_t>(y) * 3 + x) * 4], 4);
        return w;
    };
    const uint32_t lit = 0xFF0000FFu, clear = 0x00112233u;
    const uint32_t expected[2][3] = {{lit, clear, clear}, {clear, lit, lit}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(word(x, y), expected[y][x]) << x << "," << y;
    }
}

TEST(TextureChunks, DescriptionFaultsNameTheirPlace) {
    // The first text is the inside of the "chunks" array, the second a part of the expected error.
    // 40000 would fit an unsigned 16-bit field, so its case also pins the signed limit.
    struct Case {
        const char* chunks;
        const char* message;
    } cases[] = {
        {R"({"tag": "TXTR"}, {"tag": "TPAG", "entries": [{"image": {"width": 2, "height": 2}}]})",
         "entries with images must come before the TXTR chunk"},
        {R"({"tag": "TPAG", "entries": [{"image": {"width": 2, "height": 2, "shape": "blob"}}]})",
         "unknown shape \"blob\""},
        {R"({"tag": "TPAG", "entries": [{"image": {"width": 2, "height": 2, "rows": ["#."]}}]})", "one text a row"},
        {R"({"tag": "TPAG", "entries": [{"image": {"width": 2, "height": 1, "rows": ["#.#"]}}]})",
         "as long as the image is wide"},
        {R"({"tag": "TPAG", "entries": [{"image": {"width": 2, "height": 1, "rows": ["#x"]}}]})", "only '#' and '.'"},
        {R"({"tag": "TPAG", "page_size": 8, "entries": [{"image": {"width": 9, "height": 2}}]})",
         "the image is larger than a page"},
        {R"({"tag": "TPAG", "entries": [{"x": 40000}]})", "\"x\" does not fit 16 bits"},
        {R"({"tag": "TXTR", "pages": [{"raw": {"width": 2, "height": 2}, "hex": "00"}]})", "a page is one of"},
        {R"({"tag": "TXTR", "pages": [{"image": {"width": 0, "height": 2}}]})", "width and height of 1 to 16384"},
        {R"({"tag": "EMBI", "images": [{"name": "a", "entry": 3}]})",
         "images[0].entry: texture-page entry 3 is not in the file"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error left by an earlier one cannot satisfy the search.
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(GameData_Build(std::string("{\"chunks\": [") + c.chunks + "]}", file, error)) << c.chunks;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
