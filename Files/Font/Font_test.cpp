// The font model: glyph lookup and its fallback, sprite fonts, and the font table's slots.

#include <gtest/gtest.h>

#include "Files/Font/FontTesting.h"

namespace {

class FontTable : public ::testing::Test {
protected:
    void SetUp() override { Font_Init(); }
    void TearDown() override { Font_Init(); }
};

TEST(FontGlyphs, MissingCharactersFallBackToTheRectangleOnce) {
    auto withFallback = MakeCodedFont("ab");
    {
        std::vector<FontGlyph> glyphs(withFallback->ownedGlyphs);
        FontGlyph rect;
        rect.code = kFallbackGlyphCode;
        rect.shift = 9;
        glyphs.push_back(rect);
        withFallback->SetGlyphs(glyphs);
    }
    auto without = MakeCodedFont("ab");
    struct Case {
        CFontZD* font;
        uint32_t code;
        int expected;  // code of the glyph found, -1 for none
    } cases[] = {
        {withFallback.get(), 'a', 'a'},
        {withFallback.get(), 'b', 'b'},
        {withFallback.get(), 'z', 0x25AF},
        {withFallback.get(), 0x1F600, 0x25AF},        // above 16 bits never matches
        {withFallback.get(), 0x10000 + 'a', 0x25AF},  // not taken modulo 16 bits
        {without.get(), 'z', -1},
        {without.get(), 0x25AF, -1},  // no endless fallback
    };
    for (const Case& c : cases) {
        const FontGlyph* g = c.font->FindGlyph(c.code);
        EXPECT_EQ(g ? g->code : -1, c.expected) << std::hex << c.code;
    }
    // A character without any glyph takes no width.
    EXPECT_EQ(without->TextWidth(Wide("azb").data()), 12);
    EXPECT_EQ(withFallback->TextWidth(Wide("azb").data()), 21);
}

TEST(FontGlyphs, WidthsTruncateAfterEveryScaledCharacter) {
    auto font = MakeCodedFont("ab", 3, 7);
    font->scaleX = 1.5f;  // 4.5 per character: 4, then 8 (not 9)
    font->scaleY = 1.5f;
    EXPECT_EQ(font->TextWidth(Wide("ab").data()), 8);
    EXPECT_EQ(font->GetLineHeight(), 10);  // 7 × 1.5 truncated
}

TEST_F(FontTable, SpriteFontMapsDigitsToFramesAndAddsASpace) {
    PageSprites sprites;
    // Proportional: frame i is 3 + i pixels wide, starting i % 2 pixels in.
    std::vector<int> widths, lefts;
    for (int i = 0; i < 10; ++i) widths.push_back(3 + i), lefts.push_back(i % 2);
    sprites.Add(7, 10, 16, 20, widths, lefts);
    int index = Font_AddSprite(7, '0', true, 1);
    CFontZD* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    ASSERT_EQ(font->GlyphCount(), 11);
    EXPECT_EQ(font->GlyphAt(0)->code, ' ');
    for (int d = 0; d < 10; ++d) {
        const FontGlyph* g = font->FindGlyph('0' + d);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, d) << "frame of digit " << d;
        EXPECT_EQ(g->shift, 1 + 3 + d);
        EXPECT_EQ(g->offset, -(d % 2));
        EXPECT_EQ(g->height, 20);
    }
    EXPECT_EQ(font->FindGlyph(' ')->shift, 13);  // the widest digit
    EXPECT_EQ(font->first, ' ');
    EXPECT_EQ(font->last, ' ' + 11);
    EXPECT_EQ(font->GetLineHeight(), 20);

    // Not proportional: every character is the sprite's width plus the separation; a space named
    // in the map is kept as given.
    int fixed = Font_AddSpriteExt(7, "A B", false, 2);
    font = Font_Get(fixed);
    ASSERT_EQ(font->GlyphCount(), 3);
    EXPECT_EQ(font->FindGlyph(' ')->width, 1);
    EXPECT_EQ(font->FindGlyph('B')->width, 2);
    EXPECT_EQ(font->FindGlyph('B')->shift, 18);
}

TEST_F(FontTable, SpriteFontsOfMissingSpritesHaveNoGlyphs) {
    PageSprites sprites;
    int index = Font_AddSprite(99, '0', false, 0);
    ASSERT_TRUE(Font_Exists(index));
    EXPECT_EQ(Font_Get(index)->GlyphCount(), 0);
    EXPECT_EQ(Font_Get(index)->TextWidth(Wide("123").data()), 0);
}

TEST_F(FontTable, DeletedSlotsStayEmpty) {
    PageSprites sprites;
    sprites.Add(0, 2, 8, 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Font_AddSprite(0, 'a', false, 0), i);
    EXPECT_TRUE(Font_Delete(3));
    EXPECT_FALSE(Font_Delete(3));
    EXPECT_FALSE(Font_Exists(3));
    EXPECT_STREQ(Font_GetName(3), "<undefined>");
    EXPECT_EQ(Font_AddSprite(0, 'a', false, 0), 5);
    EXPECT_EQ(Font_Count(), 6);
    EXPECT_EQ(Font_Find("__newfont4"), 4);
    EXPECT_EQ(Font_Find("__newfont3"), -1);
    EXPECT_EQ(Font_Find("__newfont"), -1);  // exact names only

    // Replacing keeps the name; an empty slot inside the table is filled, one outside is refused.
    EXPECT_TRUE(Font_ReplaceSprite(4, 0, 'x', false, 0));
    EXPECT_STREQ(Font_GetName(4), "__newfont4");
    EXPECT_NE(Font_Get(4)->FindGlyph('x'), nullptr);
    EXPECT_TRUE(Font_ReplaceSprite(3, 0, 'x', false, 0));
    EXPECT_TRUE(Font_Exists(3));
    EXPECT_FALSE(Font_ReplaceSprite(6, 0, 'x', false, 0));
    EXPECT_FALSE(Font_ReplaceSprite(-1, 0, 'x', false, 0));
}

}  // namespace
