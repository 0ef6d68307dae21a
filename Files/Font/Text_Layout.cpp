/*
 * Keeps the current font, the alignments and a lazily made default font in one shared state, and
 * turns text into lines for measuring and drawing. Text_BreakLines decodes the text into a
 * zero-terminated buffer, which BreakHard or BreakWrapped then cuts in place by writing zeros over
 * the separators and noting where lines start. The measuring functions lay out a private copy in
 * the font in use and work from the resulting lines. The model in force affects both the layout
 * and the default font.
 */
#include "Files/Font/Text_Layout.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Files/File/LoadedGame.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Default.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Support/Support_UTF8.h"
#include "Files/Support/Support_Various.h"

namespace {

// Stands for no wrapping; a caller's width of exactly this value takes the unwrapped path too.
constexpr int kNoWrap = 10000000;

struct TextState {
    int font = -1;
    int halign = kAlignLeft;
    int valign = kAlignTop;
    bool newerModel = true;  // without a game header
    std::unique_ptr<CFontZD> defaultFont;
    bool defaultFontNewer = true;  // the model the default font was made for
};
TextState g_text;

int KeepAlignment(int value) { return value == 1 || value == 2 ? value : 0; }

// Overwrites the character at end, so a caller that still needs the separator must read it first.
// The end may equal the text length, where the final zero stands.
void EmitLine(CTextLineList& lines, size_t start, size_t end) {
    lines.buffer[end] = 0;
    lines.starts.push_back(start);
}

// "a", CR, LF, "b" gives two lines, since the LF right after the CR is skipped; "a", LF, LF, "b"
// gives three, the middle one empty. A break at the very end adds no empty line.
void BreakHard(CTextLineList& lines, size_t n) {
    std::vector<uint32_t>& c = lines.buffer;
    size_t s = 0, i = 0;
    uint32_t lastEnd = c[0];
    while (s < n) {
        while (i < n && c[i] != 13 && c[i] != 10) ++i;
        // The second character of a CR LF or LF CR pair ends nothing. The last end stays, so a run
        // of such characters straight after the pair is skipped as well.
        if (i == s && ((lastEnd == 13 && c[i] == 10) || (lastEnd == 10 && c[i] == 13))) {
            s = i = i + 1;
            continue;
        }
        // Must precede EmitLine, which replaces this character with 0.
        lastEnd = c[i];
        EmitLine(lines, s, i);
        s = i = i + 1;
    }
}

// Only a line feed forces a break here; a carriage return is measured like other characters.
void BreakWrapped(CFontZD* font, CTextLineList& lines, size_t n, int width) {
    std::vector<uint32_t>& c = lines.buffer;
    size_t s = 0, i = 0;
    while (s < n) {
        while (i < n && c[i] == ' ') ++i;  // spaces stay in the line but are not measured
        long sum = 0;
        while (sum < width && i < n && c[i] != 10) sum += font->GetShift(c[i++]);
        // Gives back the character that went over the width; an exact fit keeps it. With shifts of
        // 10 and a width of 25, two characters remain.
        if (sum > width) --i;
        if (i < n && c[i] == 10) {
            EmitLine(lines, s, i);
            s = i = i + 1;
            continue;
        }
        if (i == s) return;  // not even one character fits
        size_t breakAt = 0;
        bool found = false;
        if (i == n || c[i] == ' ') {
            breakAt = i, found = true;
        } else {
            // Looks back for the last space. "ab cd" at 10 per character and width 40 stops before
            // 'd', finds the space at 2 and yields "ab" and "cd". A space at the line's very start
            // does not count.
            for (size_t j = i; j-- > s;) {
                if (c[j] == ' ') {
                    if (j > s) breakAt = j, found = true;
                    break;
                }
            }
        }
        size_t end;
        if (found) {
            end = breakAt;
            while (end > s && c[end - 1] == ' ') --end;  // further spaces lead the next line
        } else {
            // A single word wider than the width stays whole.
            end = s;
            while (end < n && c[end] != ' ' && c[end] != 10) ++end;
        }
        // Only spaces lie before the break: one is dropped and the rest tried again, so no empty
        // line is made.
        if (end == s) {
            s = i = s + 1;
            continue;
        }
        EmitLine(lines, s, end);
        s = i = end + 1;
    }
}

// A layout of a copy of the text (the legacy model rewrites what it lays out).
struct Layout {
    std::string copy;
    CTextLineList lines;
    Layout(CFontZD* font, const char* text, int width) {
        if (!text) return;
        copy = text;
        Text_BreakLines(font, copy.data(), width, lines);
    }
};

}  // namespace

// ---- state -------------------------------------------------------------------------------------

void Text_SetFont(int index) {
    if (Font_Exists(index)) {
        g_text.font = index;
    } else {
        g_text.font = -1;
        Text_EnsureDefaultFont();
    }
}

int Text_GetFont() { return g_text.font; }
void Text_SetHAlign(int value) { g_text.halign = KeepAlignment(value); }
void Text_SetVAlign(int value) { g_text.valign = KeepAlignment(value); }
int Text_GetHAlign() { return g_text.halign; }
int Text_GetVAlign() { return g_text.valign; }

// The default font and the chosen model survive a reset.
void Text_Reset() {
    g_text.font = -1;
    g_text.halign = kAlignLeft;
    g_text.valign = kAlignTop;
    Draw_ResetColour();
}

void Text_Shutdown() {
    g_text.defaultFont.reset();
    Text_Reset();
}

void Text_SetNewerModel(bool newer) { g_text.newerModel = newer; }

// A loaded game's header decides, whatever chunks the file has.
bool Text_NewerModel() { return Game_HasHeader() ? Game_IsNewerModel() : g_text.newerModel; }

CFontZD* Text_EnsureDefaultFont() {
    const bool newer = Text_NewerModel();
    // A change of model replaces the font, so pointers from earlier calls must not be kept.
    if (!g_text.defaultFont || g_text.defaultFontNewer != newer) {
        g_text.defaultFont = newer ? Font_MakeBuiltinDefault() : Font_MakeLegacyDefault();
        g_text.defaultFontNewer = newer;
    }
    return g_text.defaultFont.get();
}

CFontZD* Text_FontInUse() {
    CFontZD* font = Font_Get(g_text.font);
    // If the current font no longer exists, the default stands in while the stored index stays as
    // it was.
    return font ? font : Text_EnsureDefaultFont();
}

// ---- layout ------------------------------------------------------------------------------------

void Text_BreakLines(CFontZD* font, char* text, int width, CTextLineList& lines) {
    lines.buffer.clear();
    lines.starts.clear();
    if (!text) return;
    const int w = width >= 0 ? width : kNoWrap;
    // Conversion comes before decoding, and its result is the number of characters to decode.
    const int32_t count = Text_ConvertHashNewlines(text, Text_NewerModel());
    lines.buffer.reserve(static_cast<size_t>(count) + 1);
    const char* cursor = text;
    for (int32_t k = 0; k < count; ++k) lines.buffer.push_back(UTF8_DecodeChar(&cursor));
    // Gives EmitLine a slot to end the last line, and BreakHard a first character even for empty
    // text.
    lines.buffer.push_back(0);
    const size_t n = static_cast<size_t>(count);
    if (w == kNoWrap) {
        BreakHard(lines, n);
    } else {
        BreakWrapped(font, lines, n, w);
    }
}

int Text_Length32(const uint32_t* characters) {
    int n = 0;
    while (characters && characters[n]) ++n;
    return n;
}

int Text_Width(const char* text, int width) {
    CFontZD* font = Text_FontInUse();
    Layout layout(font, text, width);
    int widest = 0;
    for (int i = 0; i < layout.lines.Count(); ++i) widest = std::max(widest, font->TextWidth(layout.lines.Line(i)));
    return widest;
}

int Text_Height(const char* text, int separation, int width) {
    CFontZD* font = Text_FontInUse();
    Layout layout(font, text, width);
    const int n = layout.lines.Count();
    if (n == 0) return 0;
    const int lineHeight = font->GetLineHeight();
    // The last line adds its own height, not a separation: three lines of height 16 at separation
    // 20 make 16 + 40 = 56.
    return lineHeight + (separation < 0 ? lineHeight : separation) * (n - 1);
}
