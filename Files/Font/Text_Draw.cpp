// Drawing laid-out text: the four Text_Draw forms place the lines, the CFontZD draw operations
// turn one line into glyph quads (page and dynamic fonts) or sprite frames (sprite fonts).

#include <cmath>
#include <string>

#include "Files/Font/FontRender.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"

namespace {

// A Text_Draw form hands its text to DrawLines or DrawLinesTransformed, which lay out a private
// copy, apply the alignments and call back once for each line that is not empty. The callback runs
// the matching CFontZD operation, which moves a pen along the line glyph by glyph. Colour and
// alpha travel as arguments from the outer call, while font and alignments come from the shared
// text state. In the font operations a glyph is looked up before its texture, because the lookup
// may render into the glyph cache. When a textured quad cannot be drawn, the rest of that line is
// given up, but later lines are still tried.
constexpr float kDegreesToRadians = 0.017453292f;

// Per channel: round-to-nearest-even of a·(1 − t) + b·t in single precision; no alpha.
uint32_t MergeColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        // lrint follows the current rounding mode, by default nearest with ties to even: merging 0
        // and 255 at t = 0.5 gives 127.5 and so 128, while 0 and 1 give 0.5 and so 0.
        long v = std::lrint(ca * (1.0f - t) + cb * t);
        // The mask confines the result to its own byte, so a t outside 0..1 cannot spill into the
        // next channel.
        out |= (static_cast<uint32_t>(v) & 0xFF) << shift;
    }
    return out;
}

// Corner colours of one character of a line drawn with c1..c4 over the whole line (top-left,
// top-right, bottom-right, bottom-left), from the advance before it and its own.
void CornerColours(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float before, float advance, float lineWidth,
                   uint32_t out[4]) {
    // Fractions of the line at the character's left and right edge. With a line of 40, a character
    // of advance 10 that follows another 10 gets 0.25 and 0.5; the next one starts at 0.5, so the
    // gradient joins without a step. A line of zero width uses 0 for both, which gives the left
    // colours c1 and c4.
    const float f0 = lineWidth != 0 ? before / lineWidth : 0.0f;
    const float f1 = lineWidth != 0 ? (before + advance) / lineWidth : 0.0f;
    out[0] = MergeColour(c1, c2, f0);
    out[1] = MergeColour(c1, c2, f1);
    out[2] = MergeColour(c4, c3, f1);
    out[3] = MergeColour(c4, c3, f0);
}

// The texture glyph cells are read from, and where a glyph's cell starts on it.
struct CellSource {
    int textureId = -1;
    float baseX = 0, baseY = 0;  // the page entry's position on its page; 0 for the cache texture
    // Size of one pixel in texture coordinates. It stays 1 when the texture is not loaded or
    // reports no size.
    float texelW = 1, texelH = 1;
    bool fromPage = false;
};

// A font with a page entry reads from that page at the entry's position; otherwise its own texture
// is used from the origin. The drawing loops ask again for each glyph, after FindGlyph, so that
// they see the state the lookup left behind.
CellSource SourceOf(CFontZD& font) {
    CellSource s;
    if (const TexturePageEntry* entry = font.PageEntry()) {
        s.textureId = entry->texture;
        s.baseX = entry->x, s.baseY = entry->y;
        s.fromPage = true;
    } else {
        s.textureId = font.texture;
    }
    if (TextureEntry* e = GR_Texture_GetLoaded(s.textureId)) {
        if (e->texelWidth > 0) s.texelW = e->texelWidth;
        if (e->texelHeight > 0) s.texelH = e->texelHeight;
    }
    return s;
}

// Texture rectangle of a glyph's cell grown by one pixel; page fonts also take the inset.
void CellUV(const CellSource& s, const FontGlyph& g, float inset, GlyphQuad& q) {
    const float grow = s.fromPage ? inset : 0.0f;
    // The cell grows by one pixel on each side, hence width + 2. With base 0, no inset, x = 10 and
    // width 5, the range runs from pixel 9 to 16. The callers grow their quads by the same border,
    // so the two must be changed together.
    q.u0 = (s.baseX + g.x - 1 - grow) * s.texelW;
    q.u1 = (s.baseX + g.x - 1 + g.width + 2 + grow) * s.texelW;
    q.v0 = (s.baseY + g.y - 1 - grow) * s.texelH;
    q.v1 = (s.baseY + g.y - 1 + g.height + 2 + grow) * s.texelH;
}

bool IsSpriteFont(const CFontZD& font) { return font.sprite >= 0; }

// One text layout, of a copy (the legacy model rewrites what it lays out).
struct LaidOut {
    std::string copy;
    CTextLineList lines;
    LaidOut(CFontZD* font, const char* text, int width) {
        // A null text leaves the list without lines, so the callers' loops draw nothing.
        if (!text) return;
        copy = text;
        Text_BreakLines(font, copy.data(), width, lines);
    }
};

int HOffset(int lineWidth) {
    switch (Text_GetHAlign()) {
        // Integer division keeps the offset a whole number of pixels: a width of 15 moves the line
        // by -7. The transformed forms use the exact half instead.
        case kAlignCenter: return -(lineWidth / 2);
        case kAlignRight: return -lineWidth;
        default: return 0;
    }
}

// Shared by the two axis-aligned forms: lines stepped down by the separation.
template <typename DrawLine>
void DrawLines(const char* text, int separation, int width, float x, float y, DrawLine drawLine) {
    CFontZD* font = Text_FontInUse();
    LaidOut layout(font, text, width);
    // Settled before the vertical alignment, which needs the final separation for the height of
    // the block.
    if (separation < 0) separation = font->GetLineHeight();
    const int n = layout.lines.Count();
    // The block counts as n whole separations, and the half is rounded down: three lines at 15
    // move up by 22. Bottom alignment moves them by the full 45.
    if (Text_GetVAlign() == kAlignMiddle) y -= static_cast<float>((n * separation) / 2);
    if (Text_GetVAlign() == kAlignBottom) y -= static_cast<float>(n * separation);
    for (int i = 0; i < n; ++i) {
        const uint32_t* line = layout.lines.Line(i);
        // An empty line draws nothing, but y still steps below, so blank lines keep their gap.
        if (*line) drawLine(*font, x + static_cast<float>(HOffset(font->TextWidth(line))), y, line);
        y += static_cast<float>(separation);
    }
}

// Shared by the two transformed forms: lines stepped along the rotated down direction.
template <typename DrawLine>
void DrawLinesTransformed(const char* text, int separation, int width, float x, float y, float xscale, float yscale,
                          float angle, DrawLine drawLine) {
    CFontZD* font = Text_FontInUse();
    LaidOut layout(font, text, width);
    const float a = angle * static_cast<float>(M_PI) / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    if (separation < 0) separation = font->GetLineHeight();
    // Down on the unrotated page becomes (s, c). At 90 degrees s is 1 and c is 0, so text runs
    // upwards and each further line stands to the right of the last.
    const float stepX = s * yscale * separation, stepY = c * yscale * separation;
    const int n = layout.lines.Count();
    // Vertical alignment goes back along the same step vector, so the block stays aligned to its
    // anchor at any angle.
    if (Text_GetVAlign() == kAlignMiddle) x -= n * stepX / 2, y -= n * stepY / 2;
    if (Text_GetVAlign() == kAlignBottom) x -= n * stepX, y -= n * stepY;
    for (int i = 0; i < n; ++i) {
        const uint32_t* line = layout.lines.Line(i);
        if (*line) {
            const float lineWidth = static_cast<float>(font->TextWidth(line)) * xscale;
            float offset = 0;
            if (Text_GetHAlign() == kAlignCenter) offset = -(lineWidth * 0.5f);
            if (Text_GetHAlign() == kAlignRight) offset = -lineWidth;
            // The alignment offset follows the rotated baseline, whose direction is (c, -s). The
            // font's own scale is folded into the scales passed on, so the transformed operations
            // must not multiply the pen step by scaleX again.
            drawLine(*font, x + offset * c, y - offset * s, line, font->scaleX * xscale, font->scaleY * yscale);
        }
        x += stepX, y += stepY;
    }
}

// Drops the top byte; alpha is passed separately.
uint32_t DrawColour24() { return Draw_GetColour() & 0xFFFFFFu; }

}  // namespace

// ---- one line ----------------------------------------------------------------------------------

void CFontZD::Draw(float x, float y, const uint32_t* characters, uint32_t colour, float alpha) {
    // Moves the line up by the font's ascender offset before any glyph is placed; the other line
    // operations do the same in their own scale.
    y -= ascenderOffset * scaleY;
    float pen = x;
    if (IsSpriteFont(*this)) {
        const uint32_t colours[4] = {colour, colour, colour, colour};
        for (const uint32_t* ch = characters; *ch; ++ch) {
            const FontGlyph* g = FindGlyph(*ch);
            // A character without a glyph is neither drawn nor given any advance.
            if (!g) continue;
            // A space draws no frame, but the pen still moves by its shift.
            if (g->code != 32)
                FontSprite_DrawFrame(sprite, g->width, pen + g->offset * scaleX, y, scaleX, scaleY, 0, colours, alpha);
            pen += g->shift * scaleX;
        }
        return;
    }
    const uint32_t word = FontRender_ColourWord(colour, alpha);
    for (const uint32_t* ch = characters; *ch; ++ch) {
        const FontGlyph* g = FindGlyph(*ch);  // may render into the glyph cache
        if (!g) continue;
        const CellSource source = SourceOf(*this);
        GlyphQuad q;
        // The quad includes the one-pixel border of CellUV. With pen 20, offset 1, width 5, scale
        // 1 and no inset it runs from 20 to 27: seven pixels for the seven texels read. Scale
        // stretches the cell to the right and downwards, while the step back of one pixel on the
        // left and top stays unscaled.
        const float left = pen + g->offset * scaleX - 1 - texelInset;
        const float right = pen + g->offset * scaleX - 1 + texelInset + (g->width + 2) * scaleX;
        const float top = y - 1 - texelInset;
        const float bottom = y - 1 + texelInset + (g->height + 2) * scaleY;
        const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
        for (int k = 0; k < 4; ++k) q.x[k] = xs[k], q.y[k] = ys[k], q.colour[k] = word;
        CellUV(source, *g, texelInset, q);
        if (!FontRender_Quad(GR_Texture_Get(source.textureId), q)) return;
        pen += g->shift * scaleX;
    }
}

// Spreads the four corner colours over the line as a whole. The pen holds the screen position,
// while "before" counts the advance from 0, since the colour fractions must not depend on where
// the line starts.
void CFontZD::DrawColour(float x, float y, const uint32_t* characters, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4, float alpha) {
    const float lineWidth = static_cast<float>(TextWidth(characters));
    y -= ascenderOffset * scaleY;
    float pen = x, before = 0;
    for (const uint32_t* ch = characters; *ch; ++ch) {
        const FontGlyph* g = FindGlyph(*ch);
        if (!g) continue;
        const float advance = g->shift * scaleX;
        uint32_t colours[4];
        CornerColours(c1, c2, c3, c4, before, advance, lineWidth, colours);
        if (IsSpriteFont(*this)) {
            if (g->code != 32)
                FontSprite_DrawFrame(sprite, g->width, pen + g->offset * scaleX, y, scaleX, scaleY, 0, colours, alpha);
        } else {
            const CellSource s = SourceOf(*this);
            // Page cells take the font's scale; cells from the cache texture are drawn at their
            // own size.
            const float scaleXUsed = s.fromPage ? scaleX : 1.0f, scaleYUsed = s.fromPage ? scaleY : 1.0f;
            if (!FontRender_TexturePart(s.textureId, s.baseX + g->x - 1, s.baseY + g->y - 1, g->width + 2,
                                        g->height + 2, pen + g->offset * scaleX - 1, y - 1, scaleXUsed, scaleYUsed, 0,
                                        colours, alpha)) {
                return;
            }
        }
        pen += advance;
        before += advance;
    }
}

// The scales arrive with the font's own scale already included, which is why scaleX and scaleY do
// not appear here. Angles below a thousandth of a degree take an axis-aligned path without
// trigonometry; others build each quad from the rotated baseline and down directions.
void CFontZD::DrawTransformed(float x, float y, const uint32_t* characters, float xscale, float yscale, float angle,
                              uint32_t colour, float alpha) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const uint32_t word = FontRender_ColourWord(colour, alpha);
    if (std::fabs(angle) < 0.001f) {
        y -= ascenderOffset * yscale;
        float pen = x;
        for (const uint32_t* ch = characters; *ch; ++ch) {
            const FontGlyph* g = FindGlyph(*ch);
            if (!g) continue;
            if (IsSpriteFont(*this)) {
                if (g->code != 32)
                    FontSprite_DrawFrame(sprite, g->width, pen + g->offset * xscale, y, xscale, yscale, angle, colours,
                                         alpha);
            } else {
                const CellSource source = SourceOf(*this);
                GlyphQuad q;
                // Here the one-pixel border is scaled along with the glyph, unlike in Draw; only
                // the inset stays in screen pixels.
                const float left = pen + (g->offset - 1) * xscale - texelInset;
                const float right = pen + (g->offset - 1) * xscale + (g->width + 2) * xscale + texelInset;
                const float top = y - yscale - texelInset;
                const float bottom = y - yscale + (g->height + 2) * yscale + texelInset;
                const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
                for (int k = 0; k < 4; ++k) q.x[k] = xs[k], q.y[k] = ys[k], q.colour[k] = word;
                CellUV(source, *g, texelInset, q);
                if (!FontRender_Quad(GR_Texture_Get(source.textureId), q)) return;
            }
            pen += g->shift * xscale;
        }
        return;
    }
    const float a = angle * kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    // The ascender offset is taken back along the rotated down direction (s, c), so the line turns
    // about its given point.
    float px = x - ascenderOffset * yscale * s, py = y - ascenderOffset * yscale * c;
    for (const uint32_t* ch = characters; *ch; ++ch) {
        const FontGlyph* g = FindGlyph(*ch);
        if (!g) continue;
        if (IsSpriteFont(*this)) {
            if (g->code != 32) {
                FontSprite_DrawFrame(sprite, g->width, px + g->offset * xscale * c, py - g->offset * xscale * s, xscale,
                                     yscale, angle, colours, alpha);
            }
        } else {
            const CellSource source = SourceOf(*this);
            GlyphQuad q;
            const float tlx = px + g->offset * xscale * c - 1, tly = py - g->offset * xscale * s + 1;
            const float wide = (g->width + 2) * xscale, tall = (g->height + 2) * yscale;
            const float trx = tlx + wide * c, tr_y = tly - wide * s;
            q.x[0] = tlx - texelInset, q.y[0] = tly - texelInset;
            q.x[1] = trx - texelInset, q.y[1] = tr_y - texelInset;
            // The lower corners are the upper ones moved by the cell height along (s, c). At 90
            // degrees, with wide 7, tall 9 and no inset, the corners relative to the top left are
            // (0, 0), (0, -7), (9, -7) and (9, 0), in the order top left, top right, bottom right,
            // bottom left.
            q.x[2] = trx + tall * s + texelInset, q.y[2] = tr_y + tall * c + texelInset;
            q.x[3] = tlx + tall * s + texelInset, q.y[3] = tly + tall * c + texelInset;
            for (uint32_t& k : q.colour) k = word;
            CellUV(source, *g, texelInset, q);
            if (!FontRender_Quad(GR_Texture_Get(source.textureId), q)) return;
        }
        // The pen follows the baseline: at 90 degrees px stays and py falls by the advance.
        px += g->shift * xscale * c;
        py -= g->shift * xscale * s;
    }
}

// Combines the line gradient of DrawColour with the rotated pen of DrawTransformed, but has no
// separate path for angle 0: the sine is then 0 and the cosine 1, and the same formulas hold.
void CFontZD::DrawTransformedColour(float x, float y, const uint32_t* characters, float xscale, float yscale,
                                    float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    const float lineWidth = static_cast<float>(TextWidth(characters));
    const float a = angle * kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    float px = x - ascenderOffset * yscale * s, py = y - ascenderOffset * yscale * c;
    float before = 0;
    for (const uint32_t* ch = characters; *ch; ++ch) {
        const FontGlyph* g = FindGlyph(*ch);
        if (!g) continue;
        uint32_t colours[4];
        // The fractions are measured in the font's own scale, like lineWidth, and leave xscale
        // out. A character from 10 to 20 in a line of 40 therefore gets 0.25 to 0.5 however far
        // the text is stretched.
        CornerColours(c1, c2, c3, c4, before, g->shift * scaleX, lineWidth, colours);
        if (IsSpriteFont(*this)) {
            if (g->code != 32) {
                FontSprite_DrawFrame(sprite, g->width, px + g->offset * xscale * c, py - g->offset * xscale * s, xscale,
                                     yscale, angle, colours, alpha);
            }
        } else {
            const CellSource src = SourceOf(*this);
            // Takes the angle in radians, whereas FontSprite_DrawFrame above is given the degrees.
            if (!FontRender_TexturePart(src.textureId, src.baseX + g->x - 1, src.baseY + g->y - 1, g->width + 2,
                                        g->height + 2, px + (g->offset - 1) * xscale * c,
                                        py - (g->offset - 1) * xscale * s, xscale, yscale, a, colours, alpha)) {
                return;
            }
        }
        // Two running sums in different units: "before" feeds the colour fractions, px and py the
        // position on screen. Both must advance for each glyph found.
        before += g->shift * scaleX;
        px += g->shift * xscale * c;
        py -= g->shift * xscale * s;
    }
}

// ---- whole texts -------------------------------------------------------------------------------

void Text_Draw(float x, float y, const char* text, int separation, int width) {
    // Colour and alpha are read once, so all lines of the text share them.
    const uint32_t colour = DrawColour24();
    const float alpha = Draw_GetAlpha();
    DrawLines(text, separation, width, x, y,
              [&](CFontZD& font, float lx, float ly, const uint32_t* line) { font.Draw(lx, ly, line, colour, alpha); });
}

// Colours and alpha come from the caller; the current draw colour and alpha are not consulted.
void Text_DrawColour(float x, float y, const char* text, int separation, int width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha) {
    DrawLines(text, separation, width, x, y, [&](CFontZD& font, float lx, float ly, const uint32_t* line) {
        font.DrawColour(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void Text_DrawTransformed(float x, float y, const char* text, int separation, int width, float xscale, float yscale,
                          float angle) {
    const uint32_t colour = DrawColour24();
    const float alpha = Draw_GetAlpha();
    // The angle is captured by the callback, but the scales come in as arguments, because
    // DrawLinesTransformed multiplies them by the font's scale first.
    DrawLinesTransformed(text, separation, width, x, y, xscale, yscale, angle,
                         [&](CFontZD& font, float lx, float ly, const uint32_t* line, float sx, float sy) {
                             font.DrawTransformed(lx, ly, line, sx, sy, angle, colour, alpha);
                         });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int separation, int width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha) {
    DrawLinesTransformed(text, separation, width, x, y, xscale, yscale, angle,
                         [&](CFontZD& font, float lx, float ly, const uint32_t* line, float sx, float sy) {
                             font.DrawTransformedColour(lx, ly, line, sx, sy, angle, c1, c2, c3, c4, alpha);
                         });
}
