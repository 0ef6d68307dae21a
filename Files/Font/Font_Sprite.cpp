// Sprite fonts: one sprite frame per character.

#include <algorithm>

#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Class.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Support/Support_UTF8.h"

// Gives character number n the sprite's frame n and stores that frame number in the glyph's width
// field. When the sprite is missing or has no page frames, the font stays cleared, with only its
// sprite index set.
void CFontZD::CreateFromSprite(int spriteIndex, const char* characters, bool proportional, int separation) {
    Clear();
    sprite = spriteIndex;
    FontSpriteInfo info;
    if (!FontSprite_Info(spriteIndex, &info) || !info.hasPageFrames) return;

    std::vector<uint16_t> codes;
    bool hasSpace = false;
    for (const char* cursor = characters ? characters : ""; *cursor;) {
        // Glyph codes are 16 bits wide, so a decoded character is cut to its low 16 bits.
        uint16_t code = static_cast<uint16_t>(UTF8_DecodeChar(&cursor));
        hasSpace = hasSpace || code == 32;
        codes.push_back(code);
    }
    // Characters beyond the last frame are dropped.
    size_t n = std::min(codes.size(), static_cast<size_t>(std::max(info.frameCount, 0)));
    codes.resize(n);
    if (!hasSpace) codes.push_back(32);

    std::vector<FontGlyph> records;
    int widest = 0;
    for (size_t j = 0; j < codes.size(); ++j) {
        const int frame = static_cast<int>(j);
        int left = 0, right = info.width;
        if (frame < info.frameCount && proportional) {
            const TexturePageEntry* entry = info.isVector ? nullptr : FontSprite_FrameEntry(spriteIndex, frame);
            if (entry) {
                left = entry->xoffset;
                right = left + entry->tw;
            } else if (!FontSprite_FrameBox(spriteIndex, frame, &left, &right)) {
                left = 0, right = info.width;
            }
        }
        FontGlyph g;
        g.code = codes[j];
        g.width = static_cast<int16_t>(frame);
        g.height = static_cast<int16_t>(info.height);
        // A frame that starts 1 pixel in and is 4 wide, with separation 1, advances 1 + 5 - 1 = 5
        // and has offset -1, which takes the empty margin away.
        g.shift = static_cast<int16_t>(separation + right - left);
        g.offset = static_cast<int16_t>(-left);
        if (g.code != 32) widest = std::max<int>(widest, g.shift);
        records.push_back(g);
    }
    // A space the characters did not name advances as far as the widest character.
    if (!hasSpace) records.back().shift = static_cast<int16_t>(widest);
    // Sorting has to wait until the added space has its advance, because that space is found as
    // the last record.
    std::stable_sort(records.begin(), records.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
    first = records.front().code;
    // Counts glyphs rather than naming the highest code: ten digits and a space give 32 + 11 = 43.
    last = first + static_cast<int32_t>(records.size());
    SetGlyphs(std::move(records));
}
