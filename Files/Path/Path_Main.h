#pragma once
// The path table: every path by resource index (its slot) with its name, the loader of the "PATH"
// chunk, and the table operations that scripts reach through the path built-ins. Deleted slots
// stay empty and are never reused; new paths are always appended.

#include <cstdint>
#include <vector>

#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Table.h"
#include "Files/Run/GameFileChunks.h"

// One entry of the "PATH" chunk as the file holds it; `present` is false for an empty slot.
struct PathChunkEntry {
    bool present = false;
    const char* name = nullptr;  // null when the record names nothing
    int32_t kind = 0;
    int32_t closed = 0;
    int32_t precision = 0;
    std::vector<PathPoint> points;
};

// Reads the chunk: u32 count, count record offsets (0 = empty slot); a record is name offset, kind,
// closed, precision, point count, then (x, y, speed) floats per point. Every offset and count is
// checked against the file; false (reader failed) when one does not fit.
bool Path_ParseChunk(ChunkReader& chunk, std::vector<PathChunkEntry>& out);

// The chunk receiver: replaces the table by the chunk's paths. A damaged chunk leaves it empty.
bool Path_Load(ChunkReader& chunk, const GameFileInfo& info);

void Path_Free();     // deletes every path, frees both arrays, count 0
void Path_FreeAll();  // the same, at shutdown

CPath* Path_Data(int32_t index);  // null outside the table or for an empty slot
bool Path_Exists(int32_t index);
int32_t Path_Find(const char* name);      // exact, case-sensitive; -1 when none
const char* Path_GetName(int32_t index);  // "<undefined>" outside the table or for an empty slot
int32_t Path_Count();                     // slots, filled or not

// Appends a new empty path named "__newpath<index>"; returns its index.
int32_t Path_Add();
// Appends a copy of a path; -1 when the source does not exist.
int32_t Path_Duplicate(int32_t index);
// Makes target a copy of source (an empty target slot gets a path first). False when the source
// does not exist, the target lies outside the table, or both are the same path (reported).
bool Path_Assign(int32_t target, int32_t source);
bool Path_Delete(int32_t index);
