#pragma once
// Texture pages of the game data file and their page entries.
//
// TXTR lists the page images (PNG or "RAW " blocks); each becomes one texture of the texture table.
// TPAG lists the page entries: each names a rectangle of one page and where that rectangle sits in
// its image's bounding box. Sprites, backgrounds, fonts and embedded images point at entries by
// their file offset; the runner keeps the entries in a table of its own, so that the file image is
// never written to.
//
// Scripts hold an entry as a handle: a tagged index into that table, validated on every use. A
// number that is not a live handle is never taken for an entry.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/Run/GameFileChunks.h"

// One TPAG record (22 bytes in the file, every field a signed 16-bit integer).
struct TexturePageEntry {
    int16_t x, y;              // of the stored pixels on the page
    int16_t w, h;              // size of the stored pixels on the page
    int16_t xoffset, yoffset;  // of the stored pixels inside the bounding box (the crop offset)
    int16_t tw, th;            // size the stored pixels occupy when drawn at scale 1
    int16_t bw, bh;            // size of the whole bounding box
    int16_t texture;           // page number in the file; the page's texture id once pages exist
};
static_assert(sizeof(TexturePageEntry) == 22, "page entries keep the file's 22-byte layout");

// ---- the entry table ---------------------------------------------------------------------------

int TexturePage_Count();
TexturePageEntry* TexturePage_Get(int index);  // null outside the table
// The entry that the TPAG chunk lists at this file offset; null for 0 or an offset it does not list.
TexturePageEntry* TexturePage_AtFileOffset(uint32_t fileOffset);
int TexturePage_IndexOf(const TexturePageEntry* entry);  // -1 for an entry not in the table

// ---- pages -------------------------------------------------------------------------------------

int TexturePages_PageCount();
int TexturePages_PageTexture(int page);  // texture id of a page; -1 outside the list
bool TexturePages_Loaded();              // the TXTR chunk has made its textures

// ---- handles for scripts -----------------------------------------------------------------------

// Handles are 0x40000000 | generation << 24 | index: above any texture id, exact in a real, and
// stale once another game data file is loaded.
constexpr int64_t kPageHandleTag = 0x40000000;
int64_t TexturePage_Handle(const TexturePageEntry* entry);  // -1 for null or an entry not in the table
TexturePageEntry* TexturePage_FromHandle(int64_t handle);   // null unless a live handle
// A pointer-kind value holding the entry's handle (what sprite_get_texture and its kin return).
ScriptValue TexturePage_MakeValue(const TexturePageEntry* entry);

// What a texture argument names: -1 nothing, a number below the texture table's capacity a texture
// id, a live handle a page entry; anything else is invalid.
enum class TextureArgKind { None, TextureId, PageEntry, Invalid };
struct TextureArgument {
    TextureArgKind kind = TextureArgKind::None;
    int textureId = -1;
    TexturePageEntry* entry = nullptr;
};
TextureArgument Texture_DecodeArgument(const ScriptValue* args, int i);
// The page entry argument i names. Anything else (a texture id, -1, a stale or made-up number) is
// reported with `errorText` as a script error that does not abort, and gives null.
TexturePageEntry* TexturePage_FetchArgument(const ScriptValue* args, int i, const char* errorText);

// ---- loading -----------------------------------------------------------------------------------

// The records of a TPAG chunk (u32 count, then the file offsets of 22-byte entries), in order, with
// the file offset of each. False when the chunk is damaged.
bool TexturePage_ParseEntries(ChunkReader& chunk, std::vector<TexturePageEntry>& entries,
                              std::vector<uint32_t>& offsets);

// One page of a TXTR chunk (u32 count, then the file offsets of the page records: flags, under the
// newer model a second word, and the offset of the page's image block).
struct TexturePageRecord {
    uint32_t flags = 0;  // bit 0: the global texture scale may shrink the page
    uint32_t extra = 0;  // non-zero: the page's texture is marked for mip maps
    uint32_t imageOffset = 0;
    size_t imageSize = 0;  // the measured PNG or "RAW " block; 0 when the bytes are neither
};
bool Texture_ParsePages(ChunkReader& chunk, bool newerModel, std::vector<TexturePageRecord>& pages);

// Chunk receivers. The chunks may come in any order: entries are rewritten from page numbers to
// texture ids ("what!!!!" for a page outside the list) once both TPAG and TXTR are in.
bool TexturePage_LoadChunk(ChunkReader& chunk, const GameFileInfo& info);
bool Texture_LoadPages(ChunkReader& chunk, const GameFileInfo& info);
// Registers the TXTR, TPAG, TGIN and EMBI receivers.
// The receivers of "TGIN" (texture groups) and "EMBI" (embedded images).
bool TextureGroup_LoadChunk(ChunkReader& chunk, const GameFileInfo& info);
bool EmbeddedImage_LoadChunk(ChunkReader& chunk, const GameFileInfo& info);
// Forgets the pages, entries, groups and embedded images of the last file (their textures are the
// texture table's to free).
void TexturePages_Reset();
// Shutdown: frees the page textures, then forgets the pages as TexturePages_Reset does.
void TexturePages_Free();
