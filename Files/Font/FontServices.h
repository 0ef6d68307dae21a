#pragma once
// What fonts and text need from subsystems built around them: the draw state of the graphics front
// end, the frame counter of the debug overlay, and sprites. Each owner installs its functions when
// it starts; until then the defaults keep text working on its own (a draw state kept here, a frame
// counter advanced by Font_AdvanceFrame). Sprites come from the sprite table, their frames drawn
// from their texture-page entries.

#include <cstdint>

struct TexturePageEntry;

struct TextDrawState {
    // The draw colour word (alpha in the top byte) and the draw alpha (0..1).
    uint32_t (*colour)();
    float (*alpha)();
    // Text_Reset: colour black, fully opaque.
    void (*resetColourAndAlpha)();
    float (*depth)();     // z of every vertex
    bool (*cornerIds)();  // shader_enable_corner_id
    uint64_t (*frame)();  // advanced once per frame; glyph-cache slots are stamped with it
    void (*pushTiming)(uint32_t colour, const char* name);  // debug-overlay timing bars
    void (*popTiming)();
};

// What a sprite font reads of its sprite.
struct FontSpriteInfo {
    int frameCount = 0;
    int width = 0;
    int height = 0;
    int xOrigin = 0;
    int yOrigin = 0;
    bool hasPageFrames = false;  // frames drawn from texture-page entries
    bool isVector = false;
};

struct FontSpriteAccess {
    // False for a sprite that does not exist.
    bool (*info)(int sprite, FontSpriteInfo* out);
    // The frame's texture-page entry, null when it has none.
    const TexturePageEntry* (*frameEntry)(int sprite, int frame);
    // The frame's bounding box (left, right), for sprites without page frames.
    bool (*frameBox)(int sprite, int frame, int* left, int* right);
    // Draws a frame with its origin at (x, y), scaled and rotated (degrees), with corner colours
    // top-left, top-right, bottom-right, bottom-left (24-bit) and an alpha of 0..1.
    void (*drawFrame)(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                      const uint32_t colours[4], float alpha);
};

extern TextDrawState g_TextDrawState;
extern FontSpriteAccess g_FontSprites;

// Puts every service back to its default.
void FontServices_Reset();
// The default frame counter (used until the debug overlay installs its own).
void Font_AdvanceFrame();
// The default draw state's colour word and alpha, for owners that have none yet.
void FontServices_SetDefaultDrawColour(uint32_t colourWord, float alpha);
