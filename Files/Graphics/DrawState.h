#pragma once
// The draw state: what every 2D draw takes when the script gives no colour or alpha of its own (the
// draw colour word with its alpha byte), the circle precision with its cosine and sine tables, the
// primitive offset, the corner colours of textured quads, and the clears. Also the entry points
// that compiled game code calls directly instead of going through the built-in table.
//
// A colour word holds red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31; scripts see the low
// 24 bits. Vertices store the word as it is.

#include <cstdint>

class CInstance;

constexpr int kCircleTableSize = 66;

struct DrawState {
    uint32_t colour = 0xFF000000u;         // its top byte always equals the draw alpha
    int alpha = 255;                       // the draw alpha as a byte
    uint32_t defaultColour = 0xFFFFFFFFu;  // restored at each game start under the newer model
    int circlePrecision = 24;
    float cosTable[kCircleTableSize] = {};
    float sinTable[kCircleTableSize] = {};
    float primitiveOffsetX = 1.0f, primitiveOffsetY = 1.0f;
    bool cornerIdMode = false;
    bool skeletonBlendModes = false;
    bool swfAntialias = false;
    float swfAntialiasLevel = 1.0f;
    // Cached corner colours for white at whiteCornerAlpha; scratch corners for any other colour.
    float whiteCornerAlpha = 1.0f;
    uint32_t whiteCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t whiteCornerIds[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    uint32_t scratchCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
extern DrawState g_DrawState;

// The draw-enable flag of draw_enable_drawevent: while it is off the frame loop skips drawing the
// room and its views.
extern bool Run_DrawEnabled;

// ---- colour words ------------------------------------------------------------------------------

// red + (green << 8) + (blue << 16) as integer addition: no masking, so 256 carries on.
uint32_t Colour_MakeRGB(int red, int green, int blue);
uint32_t Colour_FromBytes(int red, int green, int blue);
// alpha × 255 truncated toward zero and clamped to 0..255, on top of the colour's low 24 bits.
uint32_t Colour_SetAlpha(uint32_t colour, double alpha);
// The colours of a textured quad's corners (top-left, top-right, bottom-right, bottom-left); with
// the corner-id mode on they carry the corner number in bit 0 of red and of blue. The array stays
// valid until the next call.
const uint32_t* Colour_GetCornerColours(uint32_t colour, float alpha);

// ---- the draw state ----------------------------------------------------------------------------

void Draw_SetColour(uint32_t colour);
void Draw_SetAlpha(double alpha);
uint32_t Draw_GetColour();
float Draw_GetAlpha();
// Clamped to 4..64 and rounded down to a multiple of 4; the tables get precision + 1 entries.
void Draw_SetCirclePrecision(int precision);
int Draw_GetCirclePrecision();
// Start-up: precision 24.
void Draw_InitState();
// The newer model's game start: the draw colour word becomes the default draw colour.
void Draw_RestoreDefaultColour();
// The "@@DrawColour" option: both the draw colour and the default draw colour.
void Draw_SetDefaultColour(uint32_t colour);
// Text-state reset at a restart: opaque black.
void Draw_ResetColour();

// Flush the batch, then clear the current render target (colour, depth 1, stencil 0).
void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, double alpha);

// ---- entry points of compiled code -------------------------------------------------------------

// What the compiled-code entry points need from sprites, fonts and surfaces. Each may stay null
// until its subsystem installs it; a missing sprite service counts as a missing sprite.
struct DrawServices {
    bool (*spriteExists)(int sprite) = nullptr;
    void (*spriteDraw)(int sprite, float image, float x, float y, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha) = nullptr;
    void (*spriteDrawSimple)(int sprite, int image, float x, float y) = nullptr;
    void (*spriteDrawPart)(int sprite, int image, float left, float top, float width, float height, float x, float y,
                           float xscale, float yscale, uint32_t colour, float alpha) = nullptr;
    // The instance being drawn (read by skeleton sprites), set around Draw_Self's sprite draw.
    void (*setDrawInstance)(CInstance* instance) = nullptr;
    void (*setFont)(int font) = nullptr;
    void (*setHAlign)(int alignment) = nullptr;
};
extern DrawServices g_DrawServices;

void Draw_Self(CInstance* self);
void Draw_Sprite(CInstance* self, int sprite, int image, float x, float y);
void Draw_SpriteExt(CInstance* self, int sprite, int image, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha);
void Draw_SpritePart(CInstance* self, int sprite, int image, float left, float top, float width, float height, float x,
                     float y);
bool Surface_SetTarget(int surface);
void Draw_SetFont(int font);
void Draw_SetHAlign(int alignment);
