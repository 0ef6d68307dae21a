#pragma once
// The timeline table: every timeline by resource index (its slot) with its name, the loader of the
// "TMLN" chunk, and the table operations of the timeline built-ins. Unlike paths, deleting a
// timeline removes its slot: the timelines after it move down one index.

#include <cstdint>
#include <vector>

#include "Files/Run/GameFileChunks.h"
#include "Files/timeline/TimeLine_Class.h"

// One entry of the "TMLN" chunk as the file holds it; `present` is false for an empty slot.
struct TimeLineChunkEntry {
    bool present = false;
    const char* name = nullptr;  // null when the record names nothing
    std::vector<TimeLineMomentRecord> moments;
};

// Reads the chunk: u32 count, count record offsets (0 = empty slot); a record is name offset,
// moment count, then (step, action list offset) per moment. An action list is a count and action
// record offsets; the first action's word at byte 32 is the moment's code index. Every offset and
// count is checked against the file, and steps must increase strictly; false otherwise.
bool TimeLine_ParseChunk(ChunkReader& chunk, std::vector<TimeLineChunkEntry>& out);

void TimeLine_Init();  // empties the table before the chunks are read
// The chunk receiver: replaces the table by the chunk's timelines. A damaged chunk leaves it empty.
bool TimeLine_Load(ChunkReader& chunk, const GameFileInfo& info);
bool TimeLine_Prepare();
void TimeLine_Free();
void TimeLine_Shutdown();

CTimeLine* TimeLine_Data(int32_t index);  // null outside the table or for an empty slot
bool TimeLine_Exists(int32_t index);
int32_t TimeLine_Find(const char* name);      // exact, case-sensitive; -1 when none
const char* TimeLine_GetName(int32_t index);  // "<undefined>" outside the table or for an empty slot
int32_t TimeLine_Count();                     // slots, filled or not
int32_t TimeLine_CountExisting();             // filled slots
// Appends a new empty timeline named "__newtimeline<index>"; returns its index.
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);
