#pragma once
// What fonts and text read of sprites, and the frame count that stamps glyph-cache slots. Text
// takes its colour, alpha, depth and corner-id mode from the graphics front end's draw state.
// Sprites come from the sprite table, their frames drawn from their texture-page entries.

#include <cstdint>

struct TexturePageEntry;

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

// False for a sprite that does not exist.
bool FontSprite_Info(int sprite, FontSpriteInfo* out);
// The frame's texture-page entry, null when it has none.
const TexturePageEntry* FontSprite_FrameEntry(int sprite, int frame);
// The frame's bounding box (left, right), for sprites without page frames.
bool FontSprite_FrameBox(int sprite, int frame, int* left, int* right);
// Draws a frame with its origin at (x, y), scaled and rotated (degrees), with corner colours
// top-left, top-right, bottom-right, bottom-left (24-bit) and an alpha of 0..1.
void FontSprite_DrawFrame(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                          const uint32_t colours[4], float alpha);

// The frame count glyph-cache slots are stamped with, and its step to the next frame.
uint64_t Font_Frame();
void Font_AdvanceFrame();
