// The games' shared bitmap font: every character it claims is drawn, told apart from every other,
// and placed in its cell at the scale asked for.

#include <gtest/gtest.h>

#include <string>

#include "tools/gamedata/describe/BitmapFont.h"

namespace {

int Differing(char a, char b) {
    int count = 0;
    for (int row = 0; row < bitmap_font::kHeight; ++row) {
        for (int column = 0; column < bitmap_font::kWidth; ++column) {
            count += bitmap_font::Lit(a, column, row) != bitmap_font::Lit(b, column, row);
        }
    }
    return count;
}

// A malformed line in the table (a row too short, a stray character) shifts every later row, and
// two glyphs a single pixel apart ("I" and "l", "c" and "e") read as one at a glance.
TEST(BitmapFont, EveryCharacterIsDrawnAndToldApart) {
    for (const char* glyph : bitmap_font::kGlyphs) {
        const std::string text(glyph);
        ASSERT_EQ(text.size(), static_cast<size_t>(bitmap_font::kHeight * (bitmap_font::kWidth + 1) - 1)) << text;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool gap = i % (bitmap_font::kWidth + 1) == bitmap_font::kWidth;
            EXPECT_TRUE(gap ? text[i] == ' ' : (text[i] == '#' || text[i] == '.')) << text << " at " << i;
        }
    }
    for (char c = bitmap_font::kFirst; c <= bitmap_font::kLast; ++c) {
        EXPECT_GT(Differing(c, ' '), 0) << "'" << c << "' draws nothing";
        for (char d = static_cast<char>(c + 1); d <= bitmap_font::kLast && d > c; ++d) {
            EXPECT_GE(Differing(c, d), 2) << "'" << c << "' and '" << d << "'";
        }
    }
    EXPECT_FALSE(bitmap_font::Lit(' ', 2, 3));
    EXPECT_FALSE(bitmap_font::Lit('\x7f', 0, 0));
}

// Each font pixel becomes a scale x scale block from the glyph's corner; the rest of the cell
// stays clear.
TEST(BitmapFont, CellsHoldTheGlyphScaledFromItsCorner) {
    const bitmap_font::Cell cell{18, 28, 1, 1, 3};
    const std::vector<std::string> rows = bitmap_font::CellRows('L', cell);
    ASSERT_EQ(rows.size(), 28u);
    for (int y = 0; y < cell.height; ++y) {
        ASSERT_EQ(rows[y].size(), 18u);
        for (int x = 0; x < cell.width; ++x) {
            const int column = (x - 1) / 3, row = (y - 1) / 3;
            // "L": the left stem, and the foot along the glyph's seventh row.
            const bool lit = x >= 1 && y >= 1 && column < 5 && (column == 0 ? row < 7 : row == 6);
            EXPECT_EQ(rows[y][x], lit ? '#' : '.') << x << "," << y;
        }
    }
}

}  // namespace
