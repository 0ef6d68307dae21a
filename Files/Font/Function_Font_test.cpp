// Font, measuring and text-drawing built-ins as scripts call them.

#include <gtest/gtest.h>

#include "Files/Base/ErrorReport.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Font/FontTesting.h"
#include "Files/Font/Font_FreeType.h"
#include "Files/Font/Function_Font.h"
#include "Files/Function/FunctionTesting.h"
#include "Files/Runner/Functions.h"

namespace {

// Each test starts from a re-initialised font table with one coded font appended and selected, and
// an empty error text. Tests may therefore rely on coded_ being the newest index and coded_ + 1
// being unused.
class FontBuiltins : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        RegisterTestedGroups();
        Function_RegisterGroup("Graphic..", false);
        Function_AddTable(Font_Builtins);
        Font_Init();
        Text_Reset();
        // A glyph's place in the texture encodes its character, which lets CodedText read recorded
        // quads back as text. The set covers what numbers and the test strings need: digits,
        // point, minus, lower case and space.
        coded_ = Font_Append(MakeCodedFont("0123456789.-abcdefghijklmnopqrstuvwxyz "));
        Call("draw_set_font", {R(coded_)});
        // Tests search this text for substrings, so a message left by the setup could satisfy them
        // wrongly.
        g_LastError.clear();
    }
    void TearDown() override {
        // The text state and the font table are global, so both are reset before the base fixture
        // goes down.
        Text_Reset();
        Font_Init();
        SandboxTest::TearDown();
    }

    // The characters draw_text shows for a value.
    std::string Drawn(ScriptValue value) {
        QuadRecorder recorder;
        Call("draw_text", {R(10), R(20), value});
        return CodedText(recorder);
    }

    // Reads the first row only and takes each item as a real without checking its kind. A value
    // that is no array, or an array without rows, gives an empty vector.
    std::vector<double> RealsOf(const ScriptValue& array) {
        std::vector<double> out;
        if (array.Kind() != VALUE_ARRAY || !array.arr->rows) return out;
        for (int i = 0; i < array.arr->rows[0].length; ++i) out.push_back(array.arr->rows[0].items[i].real);
        return out;
    }

    int coded_ = -1;
};

TEST_F(FontBuiltins, ValuesAreDrawnAsTheirTextForm) {
    EXPECT_EQ(Drawn(R(5)), "5");
    EXPECT_EQ(Drawn(R(2.5)), "2.50");
    EXPECT_EQ(Drawn(R(-1.0 / 3)), "-0.33");
    EXPECT_EQ(Drawn(S("abc")), "abc");
    EXPECT_EQ(Drawn(S("")), "");
    std::string longText(3000, 'x');
    EXPECT_EQ(Drawn(S(longText.c_str())), longText);  // beyond the first 1024 bytes

    // The short forms are the _ext forms with -1, -1.
    QuadRecorder plain;
    Call("draw_text", {R(3), R(4), S("ab c")});
    // The first recorder is still alive here and must keep its four quads, so the one made last
    // has to receive the draws.
    QuadRecorder ext;
    Call("draw_text_ext", {R(3), R(4), S("ab c"), R(-1), R(-1)});
    // The space counts too: a coded font gives it a quad, unlike the sprite font further down.
    ASSERT_EQ(plain.quads.size(), 4u);
    ASSERT_EQ(ext.quads.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(plain.quads[i].Left(), ext.quads[i].Left());
}

TEST_F(FontBuiltins, EveryDrawingFormReachesTheGlyphs) {
    struct Case {
        const char* name;
        std::vector<double> after;  // arguments after x, y and the text
    } cases[] = {
        {"draw_text_color", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"draw_text_ext_colour", {-1, -1, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"draw_text_transformed", {2, 2, 30}},
        {"draw_text_ext_transformed", {-1, 100, 1, 1, 0}},
        {"draw_text_transformed_colour", {1, 1, 45, 0, 0, 0, 0, 1}},
        {"draw_text_ext_transformed_color", {-1, -1, 1, 1, 0, 0, 0, 0, 0, 0.5}},
    };
    for (const Case& c : cases) {
        // These three plus the row's own arguments must add up to the count registered for the
        // built-in: draw_text_color takes 3 + 5 = 8.
        std::vector<ScriptValue> args = {R(0), R(0), S("a1")};
        for (double v : c.after) args.push_back(R(v));
        QuadRecorder recorder;
        Call(c.name, args);
        // The characters are read from texture coordinates, not from positions, so scaled and
        // rotated text decodes the same way.
        EXPECT_EQ(CodedText(recorder), "a1") << c.name;
    }
}

TEST_F(FontBuiltins, TextState) {
    EXPECT_EQ(CallReal("draw_get_font"), coded_);
    // No font has index 999, so the state falls back to -1, which stands for the default font.
    Call("draw_set_font", {R(999)});
    EXPECT_EQ(CallReal("draw_get_font"), -1);
    Call("draw_set_halign", {R(2)});
    // 5 is no vertical alignment and reads back as 0, top.
    Call("draw_set_valign", {R(5)});
    EXPECT_EQ(CallReal("draw_get_halign"), 2);
    EXPECT_EQ(CallReal("draw_get_valign"), 0);
    Text_Reset();
    EXPECT_EQ(CallReal("draw_get_halign"), 0);
}

TEST_F(FontBuiltins, Measuring) {
    EXPECT_EQ(CallReal("string_width", {S("")}), 0);
    EXPECT_EQ(CallReal("string_height", {S("")}), 0);
    // Coded characters advance 6 pixels and lines are 10 high: the widest line, "abc", gives 3 × 6
    // = 18, and two lines give 20.
    EXPECT_EQ(CallReal("string_width", {S("ab\nabc")}), 18);
    EXPECT_EQ(CallReal("string_height", {S("ab\nabc")}), 20);
    // The number is measured as "2.50", so 4 × 6 = 24.
    EXPECT_EQ(CallReal("string_width", {R(2.5)}), 24);
    // Unwrapped, the text is 42 wide; at 30 it becomes two lines of 18. The separation of 99 plays
    // no part in the width.
    EXPECT_EQ(CallReal("string_width_ext", {S("aaa bbb"), R(99), R(30)}), 18);
    // The separation replaces the line height between lines, while the last line counts in full: 4
    // + 10 = 14.
    EXPECT_EQ(CallReal("string_height_ext", {S("aaa bbb"), R(4), R(30)}), 14);
    EXPECT_EQ(CallReal("string_height_ext", {S("aaa"), R(4), R(5)}), 0);  // narrower than one character
}

TEST_F(FontBuiltins, FontQueries) {
    Font_SetAntialiasing(true);
    EXPECT_EQ(CallReal("font_exists", {R(coded_)}), 1);
    EXPECT_EQ(CallReal("font_exists", {R(coded_ + 1)}), 0);
    EXPECT_EQ(CallText("font_get_name", {R(coded_)}), "__newfont" + std::to_string(coded_));
    EXPECT_EQ(CallText("font_name", {R(coded_ + 1)}), "<undefined>");
    EXPECT_EQ(CallText("font_get_fontname", {R(coded_ + 1)}), "");
    EXPECT_EQ(CallReal("font_get_size", {R(coded_ + 1)}), 0);
    EXPECT_EQ(CallReal("font_get_bold", {R(coded_ + 1)}), 0);
    EXPECT_EQ(CallReal("font_get_first", {R(coded_ + 1)}), -1);
    EXPECT_EQ(CallReal("font_get_last", {R(coded_ + 1)}), -1);
    EXPECT_EQ(CallReal("font_get_size", {R(coded_)}), 12);
    // The space, code 32, is the lowest character although it stands last in the string the font
    // was made from.
    EXPECT_EQ(CallReal("font_get_first", {R(coded_)}), 32);

    // A font from a file (missing here) exists, has no page entry, and its uvs are the whole texture.
    int added = static_cast<int>(CallReal("font_add", {S("missing.ttf"), R(12), R(1), R(0), R(32), R(127)}));
    EXPECT_EQ(CallReal("font_get_bold", {R(added)}), 1);
    EXPECT_EQ(CallText("font_get_fontname", {R(added)}), "missing.ttf");
    ScriptValue uvs = Call("font_get_uvs", {R(added), R(0)});
    EXPECT_EQ(RealsOf(uvs), (std::vector<double>{0, 0, 1, 1}));
    ScriptValue_Free(&uvs);

    ScriptValue untouched = Call("font_get_texture", {R(added + 1)});
    EXPECT_TRUE(untouched.IsUndefined());
    EXPECT_NE(g_LastError.find("trying to get texture from non-existing font"), std::string::npos) << g_LastError;

    EXPECT_EQ(CallReal("font_add_get_enable_aa"), 1);
    Call("font_add_enable_aa", {R(0)});
    EXPECT_EQ(CallReal("font_add_get_enable_aa"), 0);
    Font_SetAntialiasing(true);
    Call("font_set_dynamic_texture_size", {R(256)});
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size"), 256);
    ScriptValue size;
    // The variable reads the same setting as the function above, but as an int64 instead of a
    // real.
    ASSERT_TRUE(GV_FontTexturePageSize(nullptr, 0, &size));
    EXPECT_EQ(size.Kind(), VALUE_INT64);
    EXPECT_EQ(size.v64, 256);
    ScriptValue set = R(512);
    SV_FontTexturePageSize(nullptr, 0, &set);
    EXPECT_EQ(Font_GetDynamicTextureSize(), 512);
    // The page size is a shared setting, so the 512 written above must not stay behind.
    Font_SetDynamicTextureSize(1024);
    EXPECT_EQ(CallReal("font_set_cache_size", {R(coded_), R(3)}), 0);
}

TEST_F(FontBuiltins, SpriteFontsAndTheirErrors) {
    PageSprites sprites;
    sprites.Add(4, 10, 8, 8);
    EXPECT_EQ(CallReal("font_add_sprite", {R(5), R('0'), R(0), R(0)}), -1);
    EXPECT_NE(g_LastError.find("Trying to create font from non-existing sprite."), std::string::npos);
    int font = static_cast<int>(CallReal("font_add_sprite", {R(4), R('0'), R(0), R(0)}));
    // The failed call above used up no index: the first sprite font still gets the one right after
    // the coded font.
    EXPECT_EQ(font, coded_ + 1);
    EXPECT_EQ(CallReal("font_add_sprite_ext", {R(4), S("xyz"), R(1), R(2)}), coded_ + 2);

    EXPECT_EQ(CallReal("font_delete", {R(font)}), 1);
    EXPECT_EQ(CallReal("font_delete", {R(font)}), 0);
    EXPECT_NE(g_LastError.find("Trying to delete non-existing font."), std::string::npos);
    // Replacing a deleted font reports it, then fills the slot.
    g_LastError.clear();
    EXPECT_EQ(CallReal("font_replace_sprite", {R(font), R(4), R('a'), R(0), R(0)}), 1);
    EXPECT_NE(g_LastError.find("Trying to replace non-existing font."), std::string::npos);
    EXPECT_EQ(CallReal("font_exists", {R(font)}), 1);
    // Sprite 9 does not exist. The failed replacement leaves the font from sprite 4 in its slot:
    // the drawing below still finds 'c', which the string "ab" does not contain.
    EXPECT_EQ(CallReal("font_replace_sprite_ext", {R(font), R(9), S("ab"), R(0), R(0)}), 0);
    EXPECT_NE(g_LastError.find("Trying to replace font from non-existing sprite."), std::string::npos);

    // Drawing a sprite font draws a frame per character; a space only advances. Frame i's entry
    // starts at x = 8 × i of its page.
    QuadRecorder recorder;
    Call("draw_set_font", {R(font)});
    Call("draw_text", {R(100), R(50), S("ab c")});
    ASSERT_EQ(recorder.quads.size(), 3u);
    EXPECT_EQ(recorder.quads[1].v[0].u, 8 * 1);
    EXPECT_EQ(recorder.quads[2].v[0].u, 8 * 2);
    // 'a', 'b' and the space each advance 8 pixels: 100 + 3 × 8 = 124.
    EXPECT_EQ(recorder.quads[2].Left(), 124);
    EXPECT_EQ(recorder.quads[2].Top(), 50);
}

}  // namespace
