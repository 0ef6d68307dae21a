#pragma once
// The project debug data file (".vldebug" beside the game data file, in the same FORM container).
// Each of its chunks starts with a count word: "DBGI" then holds per code index the offset of a
// line table, "SCPT" per code index the offset of a word holding the offset of the unit's source
// text, and "INST" per placed instance with creation code (in placement order) the offset of a
// record whose first word is the offset of the code's name. Every offset counts from the start of
// the file. The interpreter takes line tables and sources from it, the debugger link the names.
//
// The file is outside input: the reader keeps only the block and where the three chunks lie, and
// every lookup checks each offset, count and text against the block before it hands anything
// out. A lookup that fails the checks answers "none", exactly as a missing entry does.

#include <cstddef>
#include <cstdint>

#include "Files/File/GameFileReader.h"

struct DebugDataChunk {
    bool present = false;
    uint32_t offset = 0;  // of the chunk data in the block
    uint32_t length = 0;
};

struct DebugData {
    const GameFileBlock* block = nullptr;  // not owned; null when no debug data is loaded
    DebugDataChunk lines;                  // "DBGI"
    DebugDataChunk sources;                // "SCPT"
    DebugDataChunk instances;              // "INST"
};

// A line table in the file: `entryCount` pairs of {code offset, source position in code points},
// 8 bytes each, starting at `entries` (aligned to 4 bytes within the block).
struct DebugLineTable {
    const uint8_t* entries = nullptr;
    uint32_t entryCount = 0;
    uint32_t wordCount = 0;  // the table's own N (2 × entryCount; an odd last word is ignored)
};

// Finds the chunks of a FORM block. False (and an empty `out`) when the block is not a FORM file
// whose chunks lie inside it. Chunks other than the three are passed over.
bool DebugData_Open(const GameFileBlock& block, DebugData* out);

// Number of entries in each per-index table (the chunk's first word, limited to what the chunk
// can hold); 0 when the chunk is missing.
uint32_t DebugData_LineTableCount(const DebugData& data);
uint32_t DebugData_SourceCount(const DebugData& data);
uint32_t DebugData_InstanceCount(const DebugData& data);

// The line table of a code index; false when there is none or it does not lie inside the block.
bool DebugData_LineTable(const DebugData& data, int32_t codeIndex, DebugLineTable* out);
// The source text of a code index (0-terminated inside the block); null when none.
const char* DebugData_Source(const DebugData& data, int32_t codeIndex);
// The name of the instance creation code of entry i of "INST" (the first word of the entry's record
// is the offset of the name); null when none.
const char* DebugData_InstanceName(const DebugData& data, int32_t entry);
