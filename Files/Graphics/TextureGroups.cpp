/*
 * Reads the texture group table from its chunk and answers lookups by name or texture id. Loading
 * parses into a local table, appends skeleton atlas ids and then replaces the shared one; a later
 * remap turns the file's page numbers into texture ids. Lookups return pointers into that shared
 * table, so they last only until the next load or reset.
 */
#include "Files/Graphics/TextureGroups.h"

#include <algorithm>
#include <cstring>

#include "Files/Graphics/TexturePages.h"
#include "Files/File/GameFileReader.h"

// Consulted during the load alone, so it has to be set before then for atlas textures to be added.
SkeletonAtlasLookup g_TextureGroupSkeletonAtlas = nullptr;

namespace {

struct GroupState {
    std::vector<TextureGroup> groups;
    // Stops a second remap, which would take texture ids for page numbers.
    bool remapped = false;
};

GroupState& State() {
    static GroupState state;
    return state;
}

// Six 32-bit file offsets: the name, then the textures, sprites, skeletal sprites, fonts and tile
// sets.
constexpr uint32_t kGroupRecordSize = 24;

// A list in the file: a u32 count and that many u32 values.
std::vector<int32_t> ReadList(ChunkReader& chunk, uint32_t fileOffset, const char* what) {
    std::vector<int32_t> values;
    // Offset zero stands for an absent list and does not fail the reader.
    if (fileOffset == 0) return values;
    if (!chunk.CheckFileRange(fileOffset, 4, what)) return values;
    uint32_t count = chunk.FileU32(fileOffset);
    // The byte size is worked out in 64 bits so that a huge count cannot wrap, and it is checked
    // before memory is reserved for the values.
    if (!chunk.CheckFileRange(fileOffset + 4ull, static_cast<uint64_t>(count) * 4, what)) return values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) values.push_back(chunk.FileI32(fileOffset + 4 + 4 * i));
    return values;
}

}  // namespace

bool TextureGroup_Parse(ChunkReader& chunk, std::vector<TextureGroup>& groups, int32_t* version) {
    groups.clear();
    int32_t v = chunk.I32(0);
    if (version) *version = v;
    if (v > 1) return !chunk.Failed();
    uint32_t count = chunk.U32(4);
    if (!chunk.CheckCount(8, count, 4, "texture group offsets")) return false;
    groups.assign(count, TextureGroup{});
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        uint32_t record = chunk.U32(8 + 4 * i);
        if (!chunk.CheckFileRange(record, kGroupRecordSize, "a texture group")) break;
        TextureGroup& g = groups[i];
        g.name = chunk.Text(chunk.FileU32(record));
        g.textures = ReadList(chunk, chunk.FileU32(record + 4), "a texture group's textures");
        // Noted before any atlas ids are appended, so the remap can tell page numbers from ids.
        g.fileTextureCount = static_cast<int32_t>(g.textures.size());
        g.sprites = ReadList(chunk, chunk.FileU32(record + 8), "a texture group's sprites");
        g.skeletal = ReadList(chunk, chunk.FileU32(record + 12), "a texture group's skeletal sprites");
        g.fonts = ReadList(chunk, chunk.FileU32(record + 16), "a texture group's fonts");
        g.tilesets = ReadList(chunk, chunk.FileU32(record + 20), "a texture group's tile sets");
    }
    return !chunk.Failed();
}

bool TextureGroup_Load(ChunkReader& chunk) {
    GroupState& s = State();
    s.groups.clear();
    s.remapped = false;
    std::vector<TextureGroup> groups;
    int32_t version = 0;
    // The shared table was emptied above, so a failed load leaves no groups rather than the
    // previous ones.
    if (!TextureGroup_Parse(chunk, groups, &version) || version > 1) return false;
    // Sprites with a skeleton bring their atlas textures (ids already) after the group's pages.
    if (g_TextureGroupSkeletonAtlas) {
        for (TextureGroup& g : groups) {
            for (int32_t sprite : g.skeletal) {
                std::vector<int32_t> atlas;
                if (g_TextureGroupSkeletonAtlas(sprite, &atlas))
                    g.textures.insert(g.textures.end(), atlas.begin(), atlas.end());
            }
        }
    }
    s.groups = std::move(groups);
    return true;
}

void TextureGroup_RemapTextures() {
    GroupState& s = State();
    if (s.remapped || !TexturePages_Loaded()) return;
    s.remapped = true;
    const int pages = TexturePages_PageCount();
    for (TextureGroup& g : s.groups) {
        // Stops at the file's own entries; the atlas ids behind them could be small enough to pass
        // for page numbers.
        for (int32_t i = 0; i < g.fileTextureCount; ++i) {
            int32_t& value = g.textures[static_cast<size_t>(i)];
            if (value >= 0 && value < pages) value = TexturePages_PageTexture(value);
        }
    }
}

const TextureGroup* TextureGroup_Find(const char* name) {
    if (!name) return nullptr;
    for (const TextureGroup& g : State().groups) {
        if (g.name && std::strcmp(g.name, name) == 0) return &g;
    }
    return nullptr;
}

const TextureGroup* TextureGroup_FindByTexture(int textureId) {
    // Before the remap has run, the file's entries still hold page numbers, so an id is compared
    // with those.
    for (const TextureGroup& g : State().groups) {
        if (std::find(g.textures.begin(), g.textures.end(), textureId) != g.textures.end()) return &g;
    }
    return nullptr;
}

int TextureGroup_Count() { return static_cast<int>(State().groups.size()); }

void TextureGroup_Reset() { State() = GroupState{}; }
