// Line breaking, measuring, and where lines and glyph quads are placed.

#include <gtest/gtest.h>

#include "Files/Font/FontTesting.h"
#include "Files/Graphics/Projection.h"

namespace {

// Lines of a text, each as ASCII with '|' between lines.
std::string LinesOf(CFontZD* font, std::string text, int width) {
    CTextLineList lines;
    Text_BreakLines(font, text.data(), width, lines);
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i) out += '|';
        for (const uint32_t* c = lines.Line(i); *c; ++c) out += *c == 13 ? '^' : static_cast<char>(*c);
    }
    return std::to_string(lines.Count()) + ":" + out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Font_Init();
        Text_Reset();
        Text_SetNewerModel(true);
        // Every character 1 pixel wide, lines 10 high; the fallback glyph 1 wide too.
        auto font = MakeCodedFont(" ABab\x7f");
        std::vector<FontGlyph> glyphs(font->ownedGlyphs);
        for (FontGlyph& g : glyphs) g.shift = 1;
        FontGlyph rect;
        rect.code = kFallbackGlyphCode;
        rect.shift = 1;
        rect.height = 10;
        glyphs.push_back(rect);
        font->SetGlyphs(glyphs);
        fontIndex_ = Font_Append(std::move(font));
        Text_SetFont(fontIndex_);
    }
    void TearDown() override {
        Text_Reset();
        Font_Init();
    }
    CFontZD* Font() { return Font_Get(fontIndex_); }
    int fontIndex_ = -1;
};

TEST_F(TextLayoutTest, HardBreaksEndOneLineEach) {
    struct Case {
        const char* text;
        const char* lines;
    } cases[] = {
        {"A\r\nB", "2:A|B"},      {"A\n\rB", "2:A|B"},   {"A\rB", "2:A|B"}, {"A\nB", "2:A|B"}, {"A\n\nB", "3:A||B"},
        {"A\r\n\r\nB", "3:A||B"}, {"A\r\n\nB", "2:A|B"}, {"A\n", "1:A"},    {"\nA", "2:|A"},   {"", "0:"},
        {"A#B", "1:A#B"},
    };
    for (const Case& c : cases) EXPECT_EQ(LinesOf(Font(), c.text, -1), c.lines) << c.text;
}

TEST_F(TextLayoutTest, LegacyModelReadsNumberSignsAsLineBreaks) {
    Text_SetNewerModel(false);
    EXPECT_EQ(LinesOf(Font(), "A#B\\#", -1), "2:A|B#");
    Text_SetNewerModel(true);
}

TEST_F(TextLayoutTest, WrappingBreaksBetweenWords) {
    struct Case {
        const char* text;
        int width;
        const char* lines;
    } cases[] = {
        {"aaa bbb", 5, "2:aaa|bbb"},   {"aaaaaaa b", 3, "2:aaaaaaa|b"},  // a word wider than the width stays whole
        {"aaa  bbb", 5, "2:aaa| bbb"},                                   // the second space leads the next line
        {"aaa bbb", 0, "0:"},                                            // not even the first character fits
        {"ab\nba", 10, "2:ab|ba"},     {"ab\rba", 10, "1:ab^ba"},  // a carriage return is an ordinary character here
        {"aaa bbb", 100, "1:aaa bbb"},
    };
    for (const Case& c : cases) EXPECT_EQ(LinesOf(Font(), c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST_F(TextLayoutTest, MeasuringUsesTheFontInUse) {
    EXPECT_EQ(Text_Width("", -1), 0);
    EXPECT_EQ(Text_Height("", -1, -1), 0);
    EXPECT_EQ(Text_Width("ab\nABab", -1), 4);
    EXPECT_EQ(Text_Height("ab\nAB", -1, -1), 20);
    EXPECT_EQ(Text_Height("a\nb\na", 3, -1), 16);
    EXPECT_EQ(Text_Height("aaa bbb", -1, 0), 0);
    // Scale 2: wrapping compares unscaled advances, measuring reports scaled widths.
    Font()->scaleX = 2;
    EXPECT_EQ(Text_Width("aaa bbb", 5), 6);
    EXPECT_EQ(Text_Width("aaa bbb", -1), 14);
    // A missing font measures in the default font.
    Text_SetFont(999);
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_GT(Text_Width("ab", -1), 0);
}

TEST_F(TextLayoutTest, AlignmentPlacesLines) {
    Font()->SetGlyphs([] {
        std::vector<FontGlyph> glyphs;
        for (char c : std::string("ab")) {
            FontGlyph g;
            g.code = static_cast<uint16_t>(c), g.x = static_cast<int16_t>(4 * c), g.width = 7, g.height = 10,
            g.shift = 7;
            glyphs.push_back(g);
        }
        return glyphs;
    }());
    struct Case {
        int halign, valign;
        float left, top;  // of the first glyph quad (the cell grown by one pixel)
    } cases[] = {
        {kAlignLeft, kAlignTop, 99, 49},    {kAlignCenter, kAlignTop, 96, 49},   // width 7: −(7 / 2) = −3
        {kAlignRight, kAlignTop, 92, 49},   {kAlignLeft, kAlignMiddle, 99, 39},  // two lines of 10: −10
        {kAlignLeft, kAlignBottom, 99, 29}, {7, 7, 99, 49},                      // anything else is left and top
    };
    for (const Case& c : cases) {
        QuadRecorder recorder;
        Text_SetHAlign(c.halign);
        Text_SetVAlign(c.valign);
        Text_Draw(100, 50, "a\nb", -1, -1);
        ASSERT_EQ(recorder.quads.size(), 2u);
        EXPECT_EQ(recorder.quads[0].Left(), c.left) << c.halign << "," << c.valign;
        EXPECT_EQ(recorder.quads[0].Top(), c.top) << c.halign << "," << c.valign;
        EXPECT_EQ(recorder.quads[1].Top(), c.top + 10);
        EXPECT_EQ(CodedText(recorder), "ab");
    }
    Text_SetHAlign(0), Text_SetVAlign(0);
}

TEST_F(TextLayoutTest, GlyphQuadsCoverTheGrownCell) {
    CFontZD& font = *Font();
    font.ascenderOffset = 2;
    font.texelInset = 0.5f;
    QuadRecorder recorder;
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.5);
    font.Draw(10, 20, Wide("ab").data(), 0x123456, 0.5f);
    ASSERT_EQ(recorder.quads.size(), 2u);
    const auto& q = recorder.quads[1];
    // Second glyph: pen 11, y 18 after the ascender; the cell grown by one pixel and the inset.
    EXPECT_EQ(q.Left(), 11 - 1 - 0.5f);
    EXPECT_EQ(q.Right(), 11 - 1 + 0.5f + 6 + 2);
    EXPECT_EQ(q.Top(), 18 - 1 - 0.5f);
    EXPECT_EQ(q.Bottom(), 18 - 1 + 0.5f + 10 + 2);
    EXPECT_EQ(q.v[0].u, 4 * 'b' - 1 - 0.5f);
    EXPECT_EQ(q.v[0].colour, 0x7F123456u);  // alpha 0.5 × 255 truncated
    // Vertex order: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    EXPECT_EQ(q.v[3].x, q.v[2].x);
    EXPECT_EQ(q.v[4].x, q.v[0].x);
    EXPECT_EQ(q.v[4].y, q.v[2].y);
    EXPECT_EQ(q.v[5].x, q.v[0].x);
    Draw_ResetColour();
}

// Text takes the front end's draw state: its colour and alpha, the 2D depth, and the corner-id
// mode, which marks each glyph corner in bit 0 of red and of blue.
TEST_F(TextLayoutTest, GlyphQuadsTakeTheDrawState) {
    QuadRecorder recorder;
    Draw_SetColour(0x204060);
    Draw_SetAlpha(1.0);
    g_Projection.depth = 7.0f;
    g_DrawState.cornerIdMode = true;
    Text_Draw(0, 0, "a", -1, -1);
    g_DrawState.cornerIdMode = false;
    g_Projection.depth = 0.0f;
    Text_Draw(0, 0, "a", -1, -1);
    Draw_ResetColour();
    ASSERT_EQ(recorder.quads.size(), 2u);
    // Vertex order: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    const uint32_t marked[6] = {0xFF204060u, 0xFF204061u, 0xFF214060u, 0xFF214060u, 0xFF214061u, 0xFF204060u};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.quads[0].v[i].colour, marked[i]);
        EXPECT_EQ(recorder.quads[0].v[i].z, 7.0f);
        EXPECT_EQ(recorder.quads[1].v[i].colour, 0xFF204060u);
        EXPECT_EQ(recorder.quads[1].v[i].z, 0.0f);
    }
}

TEST_F(TextLayoutTest, CornerColoursSpreadAcrossTheLine) {
    QuadRecorder recorder;
    // Four 1-pixel characters: the second one spans a quarter to a half of the line.
    Text_DrawColour(0, 0, "abab", -1, -1, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 1.0f);
    ASSERT_EQ(recorder.quads.size(), 4u);
    const auto& q = recorder.quads[1];
    EXPECT_EQ(q.v[0].colour, 0xFF000040u);  // top-left: c1→c2 at 1/4
    EXPECT_EQ(q.v[1].colour, 0xFF000080u);  // top-right: at 1/2 (127.5 rounds to even)
    EXPECT_EQ(q.v[2].colour, 0xFF808000u);  // bottom-right: c4→c3 at 1/2
    EXPECT_EQ(q.v[4].colour, 0xFFBF4000u);  // bottom-left: at 1/4
}

TEST_F(TextLayoutTest, RotatedTextFollowsTheAngle) {
    QuadRecorder recorder;
    Text_DrawTransformed(50, 50, "ab", -1, -1, 1, 1, 90);
    ASSERT_EQ(recorder.quads.size(), 2u);
    // At 90° the pen moves up the screen: the second glyph sits one advance above the first.
    EXPECT_NEAR(recorder.quads[1].v[0].y - recorder.quads[0].v[0].y, -1.0f, 1e-4);
    EXPECT_NEAR(recorder.quads[1].v[0].x - recorder.quads[0].v[0].x, 0.0f, 1e-4);
    // The cell's top edge runs upwards from its top-left corner.
    EXPECT_NEAR(recorder.quads[0].v[1].x, recorder.quads[0].v[0].x, 1e-4);
    EXPECT_LT(recorder.quads[0].v[1].y, recorder.quads[0].v[0].y);
}

}  // namespace
