#pragma once
// Helpers for font tests: record the glyph quads that reach the batch, sprites of page frames, and small
// page fonts whose glyph cells tell which character a quad shows.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Font/FontRender.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

class FontConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        char line[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

// Installed for its lifetime: every quad and flush is recorded instead of reaching the batch.
class QuadRecorder {
public:
    struct Quad {
        TextureD3D* texture;
        GlyphVertex v[6];
        float Left() const { return v[0].x; }
        float Top() const { return v[0].y; }
        float Right() const { return v[1].x; }
        float Bottom() const { return v[2].y; }
    };
    QuadRecorder() {
        s_active = this;
        FontRender_SetSink(Record, Flush);
    }
    ~QuadRecorder() {
        FontRender_SetSink(nullptr, nullptr);
        s_active = nullptr;
    }
    std::vector<Quad> quads;
    int flushes = 0;
    void (*onFlush)(QuadRecorder&) = nullptr;

private:
    static bool Record(TextureD3D* texture, const GlyphVertex* six) {
        Quad q{texture, {}};
        for (int i = 0; i < 6; ++i) q.v[i] = six[i];
        s_active->quads.push_back(q);
        return true;
    }
    static void Flush() {
        ++s_active->flushes;
        if (s_active->onFlush) s_active->onFlush(*s_active);
    }
    static inline QuadRecorder* s_active = nullptr;
};

// Sprites of page frames in the sprite table, for its lifetime: each has a frame count, a size and
// one page entry per frame, which it owns. The table is emptied before and after.
class PageSprites {
public:
    PageSprites() { Sprite_Free(); }
    ~PageSprites() { Sprite_Free(); }
    PageSprites(const PageSprites&) = delete;
    PageSprites& operator=(const PageSprites&) = delete;

    // A sprite at `index` (the slots below it are made empty) of `frames` frames, each `width` ×
    // `height` and drawn from a texture-page entry at x = i × width; frame i's stored pixels are
    // widths[i] wide at x offset lefts[i] (whole frame when not given).
    void Add(int index, int frames, int width, int height, std::vector<int> widths = {}, std::vector<int> lefts = {},
             int texture = -1) {
        while (Sprite_Count() <= index) Sprite_CreateEmpty();
        CSprite* sprite = Sprite_Data(index);
        ASSERT_NE(sprite, nullptr);
        sprite->FreeOwnedFrameEntries();
        sprite->frameCount = frames;
        sprite->width = width;
        sprite->height = height;
        for (int i = 0; i < frames; ++i) {
            auto* e = new TexturePageEntry{};
            e->x = static_cast<int16_t>(i * width);
            e->xoffset = static_cast<int16_t>(i < static_cast<int>(lefts.size()) ? lefts[static_cast<size_t>(i)] : 0);
            e->w = e->tw =
                static_cast<int16_t>(i < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(i)] : width);
            e->h = e->th = static_cast<int16_t>(height);
            e->bw = static_cast<int16_t>(width);
            e->bh = static_cast<int16_t>(height);
            e->texture = static_cast<int16_t>(texture);
            sprite->frameEntries.push_back(e);
        }
        sprite->ownsFrameEntries = true;
    }
};

// A page font with one glyph per character of `characters` (each `shift` wide, cell `shift` × 10)
// whose cell lies at x = 4 × code on a page entry at (0, 0) of no texture: a quad's left texture
// coordinate tells its character.
inline std::unique_ptr<CFontZD> MakeCodedFont(const std::string& characters, int shift = 6, int height = 10) {
    auto font = std::make_unique<CFontZD>();
    std::vector<FontGlyph> glyphs;
    for (unsigned char c : characters) {
        FontGlyph g;
        g.code = c;
        g.x = static_cast<int16_t>(4 * c);
        g.width = static_cast<int16_t>(shift);
        g.height = static_cast<int16_t>(height);
        g.shift = static_cast<int16_t>(shift);
        glyphs.push_back(g);
    }
    std::sort(glyphs.begin(), glyphs.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
    font->SetGlyphs(std::move(glyphs));
    font->ownEntry = std::make_unique<TexturePageEntry>();
    *font->ownEntry = {};
    font->ownEntry->texture = -1;
    font->pageEntry = font->ownEntry.get();
    return font;
}

// The characters a coded font's quads show, in drawing order.
inline std::string CodedText(const QuadRecorder& recorder) {
    std::string text;
    for (const auto& q : recorder.quads) text += static_cast<char>((static_cast<int>(q.v[0].u + 0.5f) + 1) / 4);
    return text;
}

// UTF-32 from ASCII, for lines.
inline std::vector<uint32_t> Wide(const std::string& text) {
    std::vector<uint32_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}
