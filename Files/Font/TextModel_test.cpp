// Text follows the engine model of the data file's header, whether or not the file has fonts: the
// default font and whether '#' breaks a line.

#include <gtest/gtest.h>

#include <string>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameLoad.h"
#include "tests/support/InProcessGame.h"

namespace {

std::string GameWithoutFonts(int modelVersion) {
    return R"({"chunks": [
    {"tag": "GEN8", "project_name": "TextModel", "model_version": )" +
           std::to_string(modelVersion) + R"(, "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "ROOM", "rooms": [{"name": "rm_text", "width": 320, "height": 240}]}
]})";
}

int LineCount(const char* text) {
    std::string copy = text;
    CTextLineList lines;
    Text_BreakLines(Text_FontInUse(), copy.data(), -1, lines);
    return lines.Count();
}

struct ModelCase {
    int modelVersion;
    const char* defaultFont;
    int linesOfHash;  // lines of "A#B"
};

class TextModel : public InProcessGameTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    // The font tests that follow are no game's: they load chunks with no game's readers and read
    // no game's header.
    void TearDown() override {
        InProcessGameTest::TearDown();
        GameFile_ResetReceivers();
        Game_FreeData();
    }
};

TEST_P(TextModel, AFileWithoutFontsTakesItsModelFromTheHeader) {
    const ModelCase& c = GetParam();
    DrawNoPixels();
    ASSERT_NO_FATAL_FAILURE(StartGame(GameWithoutFonts(c.modelVersion), "text.win", nullptr));
    ASSERT_NE(Text_FontInUse()->name, nullptr);
    EXPECT_STREQ(Text_FontInUse()->name, c.defaultFont);
    EXPECT_EQ(LineCount("A#B"), c.linesOfHash);
}

INSTANTIATE_TEST_SUITE_P(EngineModels, TextModel,
                         ::testing::Values(ModelCase{1, "debug", 2}, ModelCase{2, "DejaVu Sans Mono", 1}));

}  // namespace
