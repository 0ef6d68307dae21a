/*
 * Keeps the fonts in one table whose index is the number the font built-ins pass around. Loading
 * fills it from the FONT chunk, one slot per record, while fonts made at run time go through
 * Append, which gives them the next index and a generated name. Deleting and replacing work on a
 * slot in place, so the other indices stay valid. Font_Init empties the table and makes the
 * FreeType library again, so it has to run before loading, not after.
 */
#include "Files/Font/Font_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Font/FontChunk.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_FreeType.h"
#include "Files/Font/GlyphCache.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

namespace {

struct FontSlot {
    std::unique_ptr<CFontZD> font;  // null: empty slot
    std::string name;
};

// The position in this vector is the font's index, so an element must not be erased or moved while
// fonts are in use.
std::vector<FontSlot> g_fonts;

// The copy comes from Mem_Alloc and belongs to the caller; a null text stays null.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Mem_Alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Takes the index before the push, so the number in the name is the slot's own: with five slots in
// the table the new font is "__newfont5".
int Append(std::unique_ptr<CFontZD> font) {
    int index = static_cast<int>(g_fonts.size());
    if (g_fonts.size() == g_fonts.capacity()) g_fonts.reserve(g_fonts.size() + 5);
    g_fonts.push_back({std::move(font), "__newfont" + std::to_string(index)});
    return index;
}

// The characters first, first + 1, … one per frame of the sprite, as UTF-8.
std::string CharactersFrom(int sprite, int first) {
    // With first = 48 ('0') and ten frames the result is "0123456789". A sprite that cannot be
    // found gives an empty string.
    FontSpriteInfo info;
    std::string text;
    if (!FontSprite_Info(sprite, &info)) return text;
    for (int i = 0; i < info.frameCount; ++i) {
        char buffer[8];
        char* cursor = buffer;
        UTF8_EncodeChar(&cursor, static_cast<uint32_t>(first + i));
        text.append(buffer, cursor);
    }
    return text;
}

// Returns a font even when the sprite cannot be used; CreateFromSprite then leaves it without
// glyphs.
std::unique_ptr<CFontZD> SpriteFont(int sprite, const char* characters, bool proportional, int separation) {
    auto font = std::make_unique<CFontZD>();
    font->CreateFromSprite(sprite, characters, proportional, separation);
    return font;
}

}  // namespace

bool Font_LoadChunk(ChunkReader& chunk, const GameFileInfo& info) { return Font_Load(chunk, info); }

void Font_Init() {
    // Fonts first: their faces belong to the library that is made again.
    g_fonts.clear();
    g_fonts.shrink_to_fit();
    Font_InitFreeType();
}

bool Font_Load(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<FontChunkRecord> records;
    g_fonts.clear();
    // The table is already empty here, so a failed parse leaves no fonts of the previous load
    // behind.
    if (!Font_ParseChunk(chunk, info, records)) return false;
    g_fonts.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        FontChunkRecord& r = records[i];
        // A record without a file offset keeps its empty slot, so the fonts after it still get the
        // index of their own record.
        if (r.fileOffset == 0) continue;
        auto font = std::make_unique<CFontZD>();
        font->name = CopyText(r.typeface);
        font->size = r.size;
        font->bold = r.bold;
        font->italic = r.italic;
        font->first = r.first;
        // A negative charset or antialias leaves the value the new CFontZD was constructed with.
        if (r.charset >= 0) font->charset = r.charset;
        if (r.antialias >= 0) font->antialias = r.antialias;
        font->last = r.last;
        font->scaleX = r.scaleX;
        font->scaleY = r.scaleY;
        font->ascenderOffset = r.ascenderOffset;
        font->pageEntryFileOffset = r.pageEntryOffset;
        font->PageEntry();
        font->SetGlyphs(std::move(r.glyphs));
        g_fonts[i].font = std::move(font);
        g_fonts[i].name = r.assetName ? r.assetName : "";
    }
    return true;
}

int Font_Add(const char* fileName, float size, bool bold, bool italic, int first, int last) {
    auto font = std::make_unique<CFontZD>();
    font->CreateFromFile(fileName, size, bold, italic, first, last);
    return Append(std::move(font));
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation) {
    // The temporary string lives until this call returns, which is enough: CreateFromSprite
    // decodes the characters and does not keep the pointer.
    return Font_AddSpriteExt(sprite, CharactersFrom(sprite, first).c_str(), proportional, separation);
}

int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation) {
    return Append(SpriteFont(sprite, characters, proportional, separation));
}

bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation) {
    return Font_ReplaceSpriteExt(index, sprite, CharactersFrom(sprite, first).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation) {
    if (index < 0 || index >= Font_Count()) return false;
    // The old font is destroyed here, so pointers got from Font_Get for this index end with it.
    // The name is left alone; a slot refilled after Font_Delete therefore has an empty name.
    g_fonts[static_cast<size_t>(index)].font = SpriteFont(sprite, characters, proportional, separation);
    return true;
}

bool Font_Delete(int index) {
    if (!Font_Exists(index)) return false;
    // Assigning an empty slot frees the font and clears its name without shifting the later
    // indices.
    g_fonts[static_cast<size_t>(index)] = FontSlot{};
    return true;
}

int Font_Append(std::unique_ptr<CFontZD> font) { return Append(std::move(font)); }

bool Font_Exists(int index) { return Font_Get(index) != nullptr; }

CFontZD* Font_Get(int index) {
    if (index < 0 || index >= Font_Count()) return nullptr;
    // The table still owns the font. The pointer survives growth of the table, since only the
    // unique_ptr moves, but not a replace, a delete or a reload.
    return g_fonts[static_cast<size_t>(index)].font.get();
}

const char* Font_GetName(int index) {
    // The pointer leads into the slot's own string, so copy the name before adding, deleting or
    // reloading fonts.
    return Font_Exists(index) ? g_fonts[static_cast<size_t>(index)].name.c_str() : "<undefined>";
}

int Font_Count() { return static_cast<int>(g_fonts.size()); }

int Font_Find(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < Font_Count(); ++i) {
        if (Font_Exists(i) && g_fonts[static_cast<size_t>(i)].name == name) return i;
    }
    return -1;
}

void Font_Shutdown() {
    // Textures are released while the fonts and their caches still exist; Font_Init then destroys
    // them.
    for (FontSlot& slot : g_fonts) {
        if (slot.font && slot.font->cache) slot.font->cache->FreeTexture();
    }
    Font_Init();
}
