// Fonts of the game data file: both record layouts, sizes, empty slots, and page entries found
// whichever chunk comes first.

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Font/FontChunk.h"
#include "Files/Font/FontTesting.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Run/GameFileChunks.h"
#include "tools/gamedata/GameData.h"
#include "Files/Font/Font_Module.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

// Runs a game file built from JSON through the installed chunk receivers and lets the tests look
// at the resulting global font and texture tables. Those tables outlive a test, so they are
// emptied both before and after each one.
class FontChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        GR_Texture_ClearTable();
        TexturePages_Reset();
        GameFile_InstallChunks(Graphics_Module.chunks);
        GameFile_InstallChunks(Font_Module.chunks);
        Font_Init();
        saved_ = ReleaseConsole;
        ReleaseConsole = &console_;
    }
    void TearDown() override {
        Font_Init();
        TexturePages_Reset();
        GR_Texture_Shutdown();
        // The data range points into file_, which is destroyed with the fixture, so it is
        // withdrawn here.
        GR_D3D_SetGameDataRange(nullptr, 0);
        GameFile_ResetReceivers();
        // console_ dies with the fixture too; the global pointer must not be left on it.
        ReleaseConsole = saved_;
    }

    // Puts a GEN8 chunk with the wanted bytecode version in front of the given chunks, builds the
    // file and returns whether processing it succeeded. A test may call it repeatedly; each call
    // replaces file_.
    bool Load(int version, const std::string& chunks) {
        std::vector<uint8_t> bytes;
        std::string error;
        std::string json = "{\"chunks\": [{\"tag\": \"GEN8\", \"bytecode_version\": " + std::to_string(version) +
                           "}, " + chunks + "]}";
        // An ASSERT can't be used in a function that returns a value, so a failed build is
        // recorded and the load goes on.
        EXPECT_TRUE(GameData_Build(json, bytes, error)) << error;
        // Textures of the previous file read from its block: free them before it goes.
        TexturePages_Reset();
        GR_Texture_Shutdown();
        file_ = GameFileBlock::Copy(bytes.data(), bytes.size());
        GR_D3D_SetGameDataRange(file_.Data(), file_.Size());
        return GameFile_ProcessChunks(file_, GameFile_ScanInfo(file_));
    }

    // Holds the loaded bytes for the whole test, because the fonts' kerning pairs and the textures
    // refer to them.
    GameFileBlock file_;
    FontConsole console_;
    tagIConsole* saved_ = nullptr;
};

// B is listed before A, so the ascending order checked below isn't simply the order of this text.
// The null makes slot 1 empty, and fnt_other leaves out the optional fields and has no glyphs.
const char* kFonts = R"({"tag": "FONT", "fonts": [
    {"name": "fnt_small", "typeface": "Sans", "size": 12, "italic": true, "first": 65, "last": 90, "charset": 1,
     "antialias": 2, "entry": 0, "scale_x": 2, "glyphs": [
        {"char": "B", "x": 9, "w": 7, "h": 11, "shift": 8, "kerning": [65, -1]},
        {"char": "A", "x": 1, "w": 6, "h": 12, "shift": 7, "offset": -1}]},
    null,
    {"name": "fnt_other", "size": 10, "glyphs": []}]})";
// Entry 0, which fnt_small refers to, is a 32 by 16 image.
const char* kPages = R"({"tag": "TPAG", "entries": [{"image": {"width": 32, "height": 16}}]},
                        {"tag": "TXTR", "pages": []})";

TEST_F(FontChunkTest, RecordsOfBothLayoutsLoadWhicheverChunkComesFirst) {
    struct Case {
        // Version 16 has the glyph count at byte 40 of a record, version 17 at byte 44 behind the
        // ascender offset. The third case reads the fonts while no page entry exists yet.
        int version;
        bool fontsFirst;
    } cases[] = {{16, false}, {17, false}, {17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + (c.fontsFirst ? ", FONT first" : ""));
        std::string chunks = c.fontsFirst ? std::string(kFonts) + ", " + kPages : std::string(kPages) + ", " + kFonts;
        ASSERT_TRUE(Load(c.version, chunks)) << console_.text;
        ASSERT_EQ(Font_Count(), 3);
        // The empty slot still takes up index 1, which is why three fonts are counted and
        // fnt_other is found at 2.
        EXPECT_FALSE(Font_Exists(1));
        EXPECT_STREQ(Font_GetName(1), "<undefined>");
        EXPECT_EQ(Font_Find("fnt_other"), 2);
        CFontZD* font = Font_Get(0);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(Font_GetName(0), "fnt_small");
        EXPECT_STREQ(font->name, "Sans");
        EXPECT_EQ(font->size, 12.0f);
        EXPECT_FALSE(font->bold);
        EXPECT_TRUE(font->italic);
        EXPECT_EQ(font->first, 65);
        EXPECT_EQ(font->last, 90);
        EXPECT_EQ(font->charset, 1);
        EXPECT_EQ(font->antialias, 2);
        EXPECT_EQ(font->scaleX, 2.0f);
        // The glyph count read at the right offset: both glyphs, in code order, kerning carried.
        ASSERT_EQ(font->GlyphCount(), 2);
        EXPECT_EQ(font->GlyphAt(0)->code, 'A');
        EXPECT_EQ(font->GlyphAt(0)->offset, -1);
        EXPECT_EQ(font->GlyphAt(1)->kerningCount, 1);
        // A is 12 high and B 11, so the line height is that of the taller glyph.
        EXPECT_EQ(font->lineHeight, 12);
        EXPECT_EQ(Font_Get(2)->GlyphCount(), 0);
        // The page entry, even when the entries were read after the fonts.
        const TexturePageEntry* entry = font->PageEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry, TexturePage_Get(0));
        EXPECT_EQ(font->pageWidth, 32);
        EXPECT_EQ(font->pageHeight, 16);
    }
}

TEST_F(FontChunkTest, SizeWordIsAFlippedFloatFromVersionSeventeen) {
    // Both sizes are exact in binary, so they can be compared without a tolerance.
    ASSERT_TRUE(Load(17, R"({"tag": "FONT", "fonts": [{"name": "a", "size": 12.5}, {"name": "b", "size": 12}]})"));
    EXPECT_EQ(Font_Get(0)->size, 12.5f);
    EXPECT_EQ(Font_Get(1)->size, 12.0f);
    // Below version 17 a negative word is a whole (negative) number of points.
    uint32_t bits;
    float minus = -12.5f;
    std::memcpy(&bits, &minus, 4);
    EXPECT_EQ(FontRecord_DecodeSize(static_cast<int32_t>(bits), 17), 12.5f);
    // Under version 16 the bits of -12.5f are the plain integer -1052246016, and no sign is
    // flipped.
    EXPECT_EQ(FontRecord_DecodeSize(static_cast<int32_t>(bits), 16), static_cast<float>(static_cast<int32_t>(bits)));
    EXPECT_EQ(FontRecord_DecodeSize(-3, 16), -3.0f);
}

TEST_F(FontChunkTest, DamagedChunksFailTheLoadAndLeaveNoFonts) {
    // A record offset past the end of the file, and a glyph list longer than the file.
    for (const char* words : {R"([1, 4000000])", R"([1, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000])"}) {
        SCOPED_TRACE(words);
        EXPECT_FALSE(Load(16, std::string(R"({"tag": "FONT", "words": )") + words + "}"));
        // A failed load must not leave a partly filled font table behind.
        EXPECT_EQ(Font_Count(), 0);
        EXPECT_NE(console_.text.find("Damaged Chunk FONT"), std::string::npos) << console_.text;
    }
}

}  // namespace
