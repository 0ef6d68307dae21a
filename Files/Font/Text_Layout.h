#pragma once
// Text state (current font and alignments), line breaking and measuring. Each operation lays its
// string out afresh: the UTF-8 text is decoded into 32-bit characters and split into lines at
// line breaks and, given a width, between words.

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontZD;

// ---- text state --------------------------------------------------------------------------------
enum TextHAlign { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
enum TextVAlign { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };

// An existing font becomes current; any other index selects the default font (current font -1),
// which is made when missing.
void Text_SetFont(int index);
int Text_GetFont();
void Text_SetHAlign(int value);  // 1 and 2 kept, anything else 0
void Text_SetVAlign(int value);
int Text_GetHAlign();
int Text_GetVAlign();
// Font -1, alignments 0, draw colour black and opaque (at game restart).
void Text_Reset();
// Deletes the default font, then resets (at shutdown).
void Text_Shutdown();

// The newer asset model keeps '#' as written; the legacy model reads it as a line break. Also
// selects which default font is made. A loaded game's header gives the model; the setter chooses
// it while no header was read (default: newer).
void Text_SetNewerModel(bool newer);
bool Text_NewerModel();

// The current font when it exists, else the default font (made when missing).
CFontZD* Text_FontInUse();
// The default font of the model in force, made on first need and kept until Text_Shutdown.
CFontZD* Text_EnsureDefaultFont();

// ---- layout ------------------------------------------------------------------------------------
// The lines of one layout: the decoded characters with a 0 in place of each line's end, and where
// every line starts.
struct CTextLineList {
    std::vector<uint32_t> buffer;
    std::vector<size_t> starts;
    int Count() const { return static_cast<int>(starts.size()); }
    const uint32_t* Line(int i) const { return buffer.data() + starts[static_cast<size_t>(i)]; }
};

// Splits text (UTF-8, may be null) with the given font. A negative width means no wrapping. In the
// legacy model the text is rewritten in place ('#' becomes a line feed).
void Text_BreakLines(CFontZD* font, char* text, int width, CTextLineList& lines);

// Measures in the font in use: the widest line, and line height + separation × (lines − 1), where a
// negative separation is the line height. Both 0 for a text of no lines. The text is not changed.
int Text_Width(const char* text, int width);
int Text_Height(const char* text, int separation, int width);
// Characters of a zero-terminated 32-bit string.
int Text_Length32(const uint32_t* characters);

// ---- drawing -------------------------------------------------------------------------------------
// Lay out and draw in the font in use with the current alignments. Colours are 24-bit, alpha 0..1,
// angle in degrees counter-clockwise; negative separation: the line height; negative width: no wrap.
void Text_Draw(float x, float y, const char* text, int separation, int width);
void Text_DrawColour(float x, float y, const char* text, int separation, int width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int separation, int width, float xscale, float yscale,
                          float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int separation, int width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);
