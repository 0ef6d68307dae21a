#pragma once
// The font table: every font by index with its asset name. Fonts of the game data file take the
// indices of their FONT records; fonts made at run time are appended and named "__newfont<index>".
// A deleted font leaves its slot empty for good: slots are never reused.

#include <memory>

#include "Files/Font/Font_Class.h"
#include "Files/Run/GameFileChunks.h"

// Creates the FreeType library and empties the table. Runs at the start of game-data processing.
void Font_Init();
// Fills the table from the FONT chunk (count = the chunk's font count). A damaged chunk leaves the
// table empty and fails.
bool Font_Load(ChunkReader& chunk, const GameFileInfo& info);
// The "FONT" chunk's receiver (fonts and the text model of the file).
bool Font_LoadChunk(ChunkReader& chunk, const GameFileInfo& info);

// Fonts made at run time; each returns the new index.
int Font_Add(const char* fileName, float size, bool bold, bool italic, int first, int last);
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
// Rebuild the slot's font from a sprite, keeping its name. False for an index outside the table;
// an empty slot inside it is filled.
bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);
bool Font_Delete(int index);
// Appends a font made elsewhere, named "__newfont<index>".
int Font_Append(std::unique_ptr<CFontZD> font);

bool Font_Exists(int index);
CFontZD* Font_Get(int index);         // null when missing
const char* Font_GetName(int index);  // "<undefined>" when missing
int Font_Count();                     // slots, empty ones included
int Font_Find(const char* name);      // lowest index of a font with exactly this name; -1 when none

// Frees every font's cache texture, then starts again as Font_Init does.
void Font_Shutdown();
