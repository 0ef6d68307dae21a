#include "Files/Font/FontServices.h"

#include <cmath>

#include "Files/Font/FontRender.h"
#include "Files/Graphics/TexturePages.h"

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

bool NoSpriteInfo(int, FontSpriteInfo*) { return false; }
const TexturePageEntry* NoFrameEntry(int, int) { return nullptr; }
bool NoFrameBox(int, int, int*, int*) { return false; }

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
constexpr TextDrawState kDefaultDrawState = {DefaultColour, DefaultAlpha, DefaultResetColourAndAlpha, DefaultDepth,
                                             DefaultCornerIds, DefaultFrame, DefaultPushTiming, DefaultPopTiming};
constexpr FontSpriteAccess kNoSprites = {NoSpriteInfo, NoFrameEntry, NoFrameBox, DrawFrameFromEntry};
}  // namespace

TextDrawState g_TextDrawState = kDefaultDrawState;
FontSpriteAccess g_FontSprites = kNoSprites;

void FontServices_Reset() {
    g_TextDrawState = kDefaultDrawState;
    g_FontSprites = kNoSprites;
    DefaultResetColourAndAlpha();
}

void Font_AdvanceFrame() { ++g_frame; }

void FontServices_SetDefaultDrawColour(uint32_t colourWord, float alpha) {
    g_colourWord = colourWord;
    g_alpha = alpha;
}
