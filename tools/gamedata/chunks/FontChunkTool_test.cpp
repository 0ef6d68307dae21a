// The data-file tool's FONT chunk: what a description becomes and how the dump shows it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

// Runs the font chunk through the whole tool. The first test builds a small file in memory, dumps
// it and looks for the expected lines, which covers writer and reader together. The second gives
// GameData_Build faulty descriptions and checks that each is refused with a message that
// identifies the problem.
TEST(FontChunkTool, FontsAreWrittenWithSortedGlyphsAndDumped) {
    std::vector<uint8_t> file;
    std::string error;
    // The glyphs are listed with "z" (122) ahead of 65, so an unsorted table would be noticed. The
    // leading null font checks that an empty slot keeps its index.
    ASSERT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8", "bytecode_version": 16},
        {"tag": "TPAG", "entries": [{"x": 0, "y": 0, "w": 8, "h": 8}]},
        {"tag": "FONT", "fonts": [null, {"name": "fnt", "typeface": "Mono", "size": 9, "bold": true, "entry": 0,
            "antialias": 0, "glyphs": [{"char": "z", "w": 5, "h": 9}, {"code": 65, "x": 6, "w": 4, "h": 8, "shift": 5,
            "offset": -1, "kerning": [66, -2]}]}]}]})",
                               file, error))
        << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string dump;
    ASSERT_TRUE(GameData_Dump(block, dump)) << dump;
    // In version 16 ten four-byte fields precede the glyph count, hence 40.
    EXPECT_NE(dump.find("fonts 2 (glyph count at record offset 40)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0 empty"), std::string::npos);
    EXPECT_NE(dump.find("\"fnt\" typeface \"Mono\" size 9 bold chars 32-127 charset -1 antialias 0"),
              std::string::npos);
    // This glyph gives a shift of its own, while "z" below falls back on its width of 5. The
    // kerning figure counts pairs.
    const size_t a = dump.find("65: x 6 y 0 w 4 h 8 shift 5 offset -1 kerning 1");
    const size_t z = dump.find("122: x 0 y 0 w 5 h 9 shift 5 offset 0 kerning 0");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(z, std::string::npos);
    EXPECT_LT(a, z);
}

TEST(FontChunkTool, DescriptionFaultsNameTheirPlace) {
    // Each case holds the inside of the "chunks" array and a part of the error text it must
    // produce.
    struct Case {
        const char* chunks;
        const char* message;
    } cases[] = {
        {R"({"tag": "GEN8", "bytecode_version": 16}, {"tag": "FONT", "fonts": [{"name": "a", "size": 9.5}]})",
         "fractional \"size\" needs bytecode version 17"},
        {R"({"tag": "GEN8", "bytecode_version": 16}, {"tag": "FONT", "fonts": [{"name": "a", "ascender": 2}]})",
         "\"ascender\" needs bytecode version 17"},
        {R"({"tag": "FONT", "fonts": [{"name": "a", "glyphs": [{"char": "ab"}]}]})", "\"char\" is one character"},
        {R"({"tag": "FONT", "fonts": [{"name": "a", "glyphs": [{"code": 70000}]}]})", "must fit 16 bits"},
        {R"({"tag": "FONT", "fonts": [{"name": "a", "glyphs": [{"code": 65, "kerning": [1]}]}]})", "holds pairs"},
        {R"({"tag": "FONT", "fonts": [{"name": "a", "entry": 4}]})",
         "fonts[0].entry: texture-page entry 4 is not in the file"},
        {R"({"tag": "FONT", "fonts": [{"name": "a", "colour": 4}]})", "fonts[0]"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        // The case text is wrapped into a complete description here, which is why a case may list
        // several chunks separated by commas.
        EXPECT_FALSE(GameData_Build(std::string("{\"chunks\": [") + c.chunks + "]}", file, error)) << c.chunks;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
