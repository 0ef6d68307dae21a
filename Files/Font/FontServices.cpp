/*
 * Gives fonts a narrow view of the sprite table and keeps the frame counter used to stamp
 * glyph-cache slots. Each sprite query looks the sprite up again by index, so no sprite pointer is
 * held between calls. FontSprite_DrawFrame combines the queries and draws through
 * FontRender_EntryPart.
 */
#include "Files/Font/FontServices.h"

#include <cmath>

#include "Files/Font/FontRender.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {
uint64_t g_frame = 0;
}  // namespace

bool FontSprite_Info(int index, FontSpriteInfo* out) {
    CSprite* sprite = Sprite_Data(index);
    // On false, out is left untouched.
    if (!sprite) return false;
    out->frameCount = sprite->frameCount;
    out->width = sprite->width;
    out->height = sprite->height;
    out->xOrigin = sprite->xOrigin;
    out->yOrigin = sprite->yOrigin;
    // Frame entries of game-data sprites are resolved on demand; this must come before
    // hasPageFrames is read, or such a sprite would be reported as having none.
    if (!sprite->HasFrameEntries() && sprite->fromGameData) sprite->ResolveFrameEntries();
    out->hasPageFrames = sprite->HasFrameEntries();
    out->isVector = sprite->kind == kSpriteVector;
    return true;
}

const TexturePageEntry* FontSprite_FrameEntry(int index, int frame) {
    CSprite* sprite = Sprite_Data(index);
    return sprite ? sprite->GetFrameEntry(frame) : nullptr;
}

bool FontSprite_FrameBox(int index, int frame, int* left, int* right) {
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return false;
    SpriteRect rect = sprite->GetFrameRect(frame);
    *left = rect.left;
    *right = rect.right;
    return true;
}

// A frame drawn from its page entry: the entry's stored pixels sit at its crop offset inside the
// frame, and the frame's origin lands on (x, y).
void FontSprite_DrawFrame(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                          const uint32_t colours[4], float alpha) {
    FontSpriteInfo info;
    if (!FontSprite_Info(sprite, &info)) return;
    const TexturePageEntry* entry = FontSprite_FrameEntry(sprite, frame);
    if (!entry) return;
    const float radians = angle * 0.017453292f;
    const float c = std::cos(radians), s = std::sin(radians);
    // The origin offset is scaled and then rotated with the frame, so the origin stays on (x, y)
    // at any angle: xOrigin 8 at xscale 2 gives dx = −16.
    const float dx = -info.xOrigin * xscale, dy = -info.yOrigin * yscale;
    FontRender_EntryPart(entry, 0, 0, entry->bw, entry->bh, x + dx * c + dy * s, y - dx * s + dy * c, xscale, yscale,
                         radians, colours, alpha);
}

uint64_t Font_Frame() { return g_frame; }
void Font_AdvanceFrame() { ++g_frame; }
