#include "Files/Font/FontServices.h"

#include <cmath>

#include "Files/Font/FontRender.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

uint32_t g_colourWord = 0xFF000000u;  // black, opaque
float g_alpha = 1.0f;
uint64_t g_frame = 0;

uint32_t DefaultColour() { return g_colourWord; }
float DefaultAlpha() { return g_alpha; }
void DefaultResetColourAndAlpha() { g_colourWord = 0xFF000000u, g_alpha = 1.0f; }
float DefaultDepth() { return 0.0f; }
bool DefaultCornerIds() { return false; }
uint64_t DefaultFrame() { return g_frame; }
void DefaultPushTiming(uint32_t, const char*) {}
void DefaultPopTiming() {}

bool TableSpriteInfo(int index, FontSpriteInfo* out) {
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return false;
    out->frameCount = sprite->frameCount;
    out->width = sprite->width;
    out->height = sprite->height;
    out->xOrigin = sprite->xOrigin;
    out->yOrigin = sprite->yOrigin;
    if (!sprite->HasFrameEntries() && sprite->fromGameData) sprite->ResolveFrameEntries();
    out->hasPageFrames = sprite->HasFrameEntries();
    out->isVector = sprite->kind == kSpriteVector;
    return true;
}

const TexturePageEntry* TableFrameEntry(int index, int frame) {
    CSprite* sprite = Sprite_Data(index);
    return sprite ? sprite->GetFrameEntry(frame) : nullptr;
}

bool TableFrameBox(int index, int frame, int* left, int* right) {
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return false;
    SpriteRect rect = sprite->GetFrameRect(frame);
    *left = rect.left;
    *right = rect.right;
    return true;
}

// A frame drawn from its page entry: the entry's stored pixels sit at its crop offset inside the
// frame, and the frame's origin lands on (x, y).
void DrawFrameFromEntry(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                        const uint32_t colours[4], float alpha) {
    FontSpriteInfo info;
    if (!g_FontSprites.info(sprite, &info)) return;
    const TexturePageEntry* entry = g_FontSprites.frameEntry(sprite, frame);
    if (!entry) return;
    const float radians = angle * 0.017453292f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float dx = -info.xOrigin * xscale, dy = -info.yOrigin * yscale;
    FontRender_EntryPart(entry, 0, 0, entry->bw, entry->bh, x + dx * c + dy * s, y - dx * s + dy * c, xscale, yscale,
                         radians, colours, alpha);
}

}  // namespace

namespace {
constexpr TextDrawState kDefaultDrawState = {DefaultColour,     DefaultAlpha,     DefaultResetColourAndAlpha,
                                             DefaultDepth,      DefaultCornerIds, DefaultFrame,
                                             DefaultPushTiming, DefaultPopTiming};
constexpr FontSpriteAccess kSpriteTable = {TableSpriteInfo, TableFrameEntry, TableFrameBox, DrawFrameFromEntry};
}  // namespace

TextDrawState g_TextDrawState = kDefaultDrawState;
FontSpriteAccess g_FontSprites = kSpriteTable;

void FontServices_Reset() {
    g_TextDrawState = kDefaultDrawState;
    g_FontSprites = kSpriteTable;
    DefaultResetColourAndAlpha();
}

void Font_AdvanceFrame() { ++g_frame; }

void FontServices_SetDefaultDrawColour(uint32_t colourWord, float alpha) {
    g_colourWord = colourWord;
    g_alpha = alpha;
}
