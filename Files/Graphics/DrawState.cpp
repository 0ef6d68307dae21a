/*
 * Keeps the process-wide draw colour, alpha and circle tables in g_DrawState, and lets compiled
 * game code draw through the function pointers in g_DrawServices. The colour and alpha setters
 * both merge the alpha byte into the colour word, so either can be called first. Textured quads
 * get their four corner words here, from a cache for white and from a scratch array for other
 * colours. The sprite entry points check that the sprite exists and its service is installed
 * before they forward the call.
 */
#include "Files/Graphics/DrawState.h"

#include <cmath>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/ColourHelpers.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Object/Instance.h"

DrawState g_DrawState;
DrawServices g_DrawServices;
bool Run_DrawEnabled = true;

namespace {

// Truncates to a byte, so 0.5 gives 127.5 and then 127. Both range checks come before the cast,
// because converting an out-of-range double to an integer is undefined.
uint32_t AlphaByteOf(double alpha) {
    double scaled = alpha * 255.0;
    if (!(scaled >= 0.0)) return 0;  // NaN as well
    if (scaled >= 256.0) return 255;
    return static_cast<uint32_t>(scaled);
}

// The four corner words carrying the corner number: bit 0 of red for bit 0, bit 0 of blue for bit 1.
void FillCornerIds(uint32_t word, uint32_t* out) {
    // With both id bits cleared first, the additions below cannot carry into neighbouring bits:
    // 0xFF123457 becomes 0xFF123456, and corner 2 becomes 0xFF133456.
    uint32_t cleared = word & ~0x10001u;
    out[0] = cleared;
    out[1] = cleared + 1;
    out[2] = cleared + 0x10000u;
    out[3] = word | 0x10001u;
}

bool SpriteExists(int sprite) { return g_DrawServices.spriteExists && g_DrawServices.spriteExists(sprite); }

// A negative image means the instance's own frame, truncated toward zero.
int ImageOrOwn(CInstance* self, int image) {
    // Without an instance there is no frame to take, so a negative image is passed on unchanged.
    if (image >= 0 || !self) return image;
    return static_cast<int>(self->imageIndex);
}

void FatalMissingSprite(int sprite) { Error_Fatal("Unable to render sprite %d\n", sprite); }

// The tables start filled, before the start-up call.
const bool s_tablesReady = (Draw_SetCirclePrecision(24), true);

}  // namespace

// ---- colour words ------------------------------------------------------------------------------

uint32_t Colour_MakeRGB(int red, int green, int blue) {
    return static_cast<uint32_t>(red) + (static_cast<uint32_t>(green) << 8) + (static_cast<uint32_t>(blue) << 16);
}

uint32_t Colour_FromBytes(int red, int green, int blue) {
    return (static_cast<uint32_t>(red) & 255u) | (static_cast<uint32_t>(green) & 255u) << 8 |
           (static_cast<uint32_t>(blue) & 255u) << 16;
}

uint32_t Colour_SetAlpha(uint32_t colour, double alpha) {
    // An alpha of 2.0 gives 510 and is held at 255; a NaN fails both comparisons and becomes 0.
    double scaled = std::trunc(alpha * 255.0);
    uint32_t a = scaled > 255.0 ? 255u : (scaled >= 0.0 ? static_cast<uint32_t>(scaled) : 0u);
    return (colour & 0xFFFFFFu) | a << 24;
}

const uint32_t* Colour_GetCornerColours(uint32_t colour, float alpha) {
    DrawState& s = g_DrawState;
    // The test ignores the top byte, so white with any alpha bits takes the cached path.
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        if (std::fabs(alpha - s.whiteCornerAlpha) > 0.0001f) {
            s.whiteCornerAlpha = alpha;
            uint32_t w = Colour_SetAlpha(colour, alpha);
            // Both arrays are refilled whichever mode is on, so switching cornerIdMode at an
            // unchanged alpha needs no rebuild.
            for (uint32_t& corner : s.whiteCorners) corner = w;
            FillCornerIds(w, s.whiteCornerIds);
        }
        return s.cornerIdMode ? s.whiteCornerIds : s.whiteCorners;
    }
    uint32_t w = AlphaByteOf(alpha) << 24 | (colour & 0xFFFFFFu);
    if (s.cornerIdMode) {
        FillCornerIds(w, s.scratchCorners);
    } else {
        for (uint32_t& corner : s.scratchCorners) corner = w;
    }
    return s.scratchCorners;
}

// ---- the draw state ----------------------------------------------------------------------------

void Draw_SetColour(uint32_t colour) {
    g_DrawState.colour = Colour_WithAlpha(colour, static_cast<uint32_t>(g_DrawState.alpha));
}

void Draw_SetAlpha(double alpha) {
    // The byte is stored first because the next line reads it back. The fraction is lost: after
    // 0.5 the getter returns 127/255, about 0.498.
    g_DrawState.alpha = Colour_AlphaToByte(alpha);
    g_DrawState.colour = Colour_WithAlpha(g_DrawState.colour, static_cast<uint32_t>(g_DrawState.alpha));
}

uint32_t Draw_GetColour() { return g_DrawState.colour; }
float Draw_GetAlpha() { return static_cast<float>(g_DrawState.alpha) / 255.0f; }

void Draw_SetCirclePrecision(int precision) {
    // The lower limit keeps the divisor below from being zero. The upper one keeps the precision +
    // 1 entries, at most 65, inside the 66-element tables.
    if (precision < 4) precision = 4;
    if (precision > 64) precision = 64;
    precision &= ~3;
    DrawState& s = g_DrawState;
    s.circlePrecision = precision;
    // The inclusive end repeats the starting point at index precision, so a ring can step from i
    // to i + 1 without wrapping. Entries past it keep their old values.
    for (int i = 0; i <= precision; ++i) {
        // The angle is formed in single precision; its cosine and sine in double.
        float angle = static_cast<float>(2 * i) * 3.1415927f / static_cast<float>(precision);
        s.cosTable[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
        s.sinTable[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}

int Draw_GetCirclePrecision() { return g_DrawState.circlePrecision; }
void Draw_InitState() { Draw_SetCirclePrecision(24); }
void Draw_RestoreDefaultColour() { g_DrawState.colour = g_DrawState.defaultColour; }

void Draw_SetDefaultColour(uint32_t colour) {
    // The top byte of the draw colour word is always the draw alpha.
    const uint32_t word = Colour_WithAlpha(colour, static_cast<uint32_t>(g_DrawState.alpha));
    g_DrawState.colour = word;
    g_DrawState.defaultColour = word;
}

void Draw_ResetColour() {
    g_DrawState.colour = 0xFF000000u;
    g_DrawState.alpha = 255;
}

void Draw_Clear(uint32_t colour) {
    // Batched geometry has to go out before the clear, or it would be drawn over the cleared
    // target.
    VertexBuilder_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, 7);
}

void Draw_ClearAlpha(uint32_t colour, double alpha) {
    // The alpha is ORed in, so the colour must arrive with an empty top byte or the two sets of
    // bits mix.
    Draw_Clear(colour | static_cast<uint32_t>(Colour_AlphaToByte(alpha)) << 24);
}

// ---- entry points of compiled code -------------------------------------------------------------

void Draw_Self(CInstance* self) {
    if (!self) return;
    if (!SpriteExists(self->spriteIndex) || !g_DrawServices.spriteDraw) {
        // A missing sprite is only reported here, whereas the other sprite entry points go through
        // Error_Fatal.
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // The early returns lie above this line, so once the instance is set the reset after the draw
    // is reached. The frame is passed with its fraction, unlike in Draw_Sprite.
    if (g_DrawServices.setDrawInstance) g_DrawServices.setDrawInstance(self);
    g_DrawServices.spriteDraw(self->spriteIndex, self->imageIndex, self->x, self->y, self->imageXScale,
                              self->imageYScale, self->imageAngle, self->imageBlend, self->imageAlpha);
    if (g_DrawServices.setDrawInstance) g_DrawServices.setDrawInstance(nullptr);
}

void Draw_Sprite(CInstance* self, int sprite, int image, float x, float y) {
    if (!SpriteExists(sprite) || !g_DrawServices.spriteDrawSimple) return FatalMissingSprite(sprite);
    g_DrawServices.spriteDrawSimple(sprite, ImageOrOwn(self, image), x, y);
}

void Draw_SpriteExt(CInstance* self, int sprite, int image, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha) {
    if (!SpriteExists(sprite) || !g_DrawServices.spriteDraw) return FatalMissingSprite(sprite);
    // The colour's top byte is dropped, which leaves the alpha argument as the only source of
    // transparency.
    g_DrawServices.spriteDraw(sprite, static_cast<float>(ImageOrOwn(self, image)), x, y, xscale, yscale, angle,
                              colour & 0xFFFFFFu, alpha);
}

void Draw_SpritePart(CInstance* self, int sprite, int image, float left, float top, float width, float height, float x,
                     float y) {
    if (!SpriteExists(sprite) || !g_DrawServices.spriteDrawPart) return FatalMissingSprite(sprite);
    // Drawn unscaled and in white, but with the current draw alpha, since the caller passes none.
    g_DrawServices.spriteDrawPart(sprite, ImageOrOwn(self, image), left, top, width, height, x, y, 1.0f, 1.0f,
                                  0xFFFFFFu, Draw_GetAlpha());
}

bool Surface_SetTarget(int surface) { return Surface_SetTargetExt(0, surface); }

void Draw_SetFont(int font) {
    if (g_DrawServices.setFont) g_DrawServices.setFont(font);
}

void Draw_SetHAlign(int alignment) {
    if (g_DrawServices.setHAlign) g_DrawServices.setHAlign(alignment);
}
