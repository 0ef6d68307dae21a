#pragma once
// Texture groups (the TGIN chunk): named sets of texture pages with the sprites, fonts and tile
// sets whose images lie on them. Scripts flush, prefetch and list them by name.

#include <cstdint>
#include <vector>

class ChunkReader;

struct TextureGroup {
    const char* name = nullptr;     // in the game data
    std::vector<int32_t> textures;  // page numbers as loaded; texture ids once the load pass made the pages
    int32_t fileTextureCount = 0;   // how many of `textures` came from the file's list
    std::vector<int32_t> sprites;
    std::vector<int32_t> skeletal;  // sprites whose skeletal-animation atlases bring textures of their own
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

// The texture ids of a sprite's skeletal-animation atlas pages, in page order; false when the
// sprite has no skeleton. Set by the sprite subsystem; while unset no sprite has one.
using SkeletonAtlasLookup = bool (*)(int spriteIndex, std::vector<int32_t>* textureIds);
extern SkeletonAtlasLookup g_TextureGroupSkeletonAtlas;

// The groups of a TGIN chunk in file order (without atlas textures); a version above 1 gives none.
// False when the chunk is damaged.
bool TextureGroup_Parse(ChunkReader& chunk, std::vector<TextureGroup>& groups, int32_t* version);
// Builds the group table from the chunk; false (and nothing built) for a version above 1. A group
// record that does not fit the file fails the reader.
bool TextureGroup_Load(ChunkReader& chunk);
// Page numbers below the page count become the pages' texture ids; larger values and the atlas
// texture ids stay. Runs once per load, when both the groups and the pages exist.
void TextureGroup_RemapTextures();
// Exact, case-sensitive; null for a null name or no match.
const TextureGroup* TextureGroup_Find(const char* name);
// The first group (table order) that lists the texture id.
const TextureGroup* TextureGroup_FindByTexture(int textureId);
int TextureGroup_Count();
void TextureGroup_Reset();
