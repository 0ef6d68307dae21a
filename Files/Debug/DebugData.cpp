/*
 * Finds line tables, source texts and instance names inside a loaded game file without copying
 * them. DebugData_Open has to succeed first: it walks the chunks once and notes where the three
 * relevant ones lie. The lookups then go from an index through the chunk's offset table to a
 * record in the block. The tables and texts they return point into that block, so it must outlive
 * both the DebugData and the results.
 */
#include "Files/Debug/DebugData.h"

#include <cstring>

#include "Files/File/GameFileReader.h"

namespace {

// The offset is 64 bits wide, so adding 4 to a 32-bit file offset cannot wrap. The copy works at
// any alignment.
bool Read32(const GameFileBlock& block, uint64_t at, uint32_t* out) {
    if (at + 4 > block.Size()) return false;
    std::memcpy(out, block.Data() + at, 4);
    return true;
}

// The chunk's count word, limited to the offsets that fit behind it in the chunk.
uint32_t CountOf(const DebugData& data, const DebugDataChunk& chunk) {
    uint32_t count = 0;
    // The length test has to come before the subtraction below, which would wrap for a chunk
    // shorter than 4 bytes.
    if (!data.block || !chunk.present || chunk.length < 4 || !Read32(*data.block, chunk.offset, &count)) return 0;
    // A chunk of 20 bytes has room for (20 - 4) / 4 = 4 offsets, so a stored count of 100 is cut
    // to 4.
    const uint32_t room = (chunk.length - 4) / 4;
    return count < room ? count : room;
}

// Entry i of a per-index offset table; 0 when outside the table.
uint32_t OffsetAt(const DebugData& data, const DebugDataChunk& chunk, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= CountOf(data, chunk)) return 0;
    uint32_t offset = 0;
    // Skips the count word and the entries before this one: index 2 lies 12 bytes into the chunk.
    // If the read fails, offset keeps its 0, which callers treat as no entry.
    Read32(*data.block, static_cast<uint64_t>(chunk.offset) + 4 + 4 * static_cast<uint64_t>(index), &offset);
    return offset;
}

// A 0-terminated text at an offset inside the block.
const char* TextAt(const GameFileBlock& block, uint32_t offset) {
    if (offset == 0 || offset >= block.Size()) return nullptr;
    // Requires the terminator to lie inside the block, so that reading the text cannot run past
    // its end.
    const void* end = std::memchr(block.Data() + offset, 0, block.Size() - offset);
    return end ? reinterpret_cast<const char*>(block.Data() + offset) : nullptr;
}

}  // namespace

bool DebugData_Open(const GameFileBlock& block, DebugData* out) {
    *out = DebugData{};
    if (block.Empty() || !GameFile_CheckForm(block, nullptr)) return false;
    // Filled apart from *out, so a walk that fails halfway leaves the caller with an empty result.
    DebugData found;
    found.block = &block;
    bool whole = GameFile_ForEachChunk(
        block,
        [&found](const GameChunk& chunk) {
            DebugDataChunk* slot = chunk.tag == ChunkTag("DBGI")   ? &found.lines
                                   : chunk.tag == ChunkTag("SCPT") ? &found.sources
                                   : chunk.tag == ChunkTag("INST") ? &found.instances
                                                                   : nullptr;
            // If a tag occurs more than once, the later chunk replaces the earlier one.
            if (slot) *slot = DebugDataChunk{true, chunk.offset, chunk.length};
            return true;
        },
        nullptr);
    if (!whole) return false;
    *out = found;
    return true;
}

uint32_t DebugData_LineTableCount(const DebugData& data) { return CountOf(data, data.lines); }
uint32_t DebugData_SourceCount(const DebugData& data) { return CountOf(data, data.sources); }
uint32_t DebugData_InstanceCount(const DebugData& data) { return CountOf(data, data.instances); }

bool DebugData_LineTable(const DebugData& data, int32_t codeIndex, DebugLineTable* out) {
    *out = DebugLineTable{};
    uint32_t at = OffsetAt(data, data.lines, codeIndex);
    uint32_t words = 0;
    if (at == 0 || at % 4 != 0 || !Read32(*data.block, at, &words)) return false;
    // Computed in 64 bits: a word count of 0x40000000 would give 0 bytes in 32 bits and pass the
    // size test.
    const uint64_t bytes = 4 * static_cast<uint64_t>(words);
    if (static_cast<uint64_t>(at) + 4 + bytes > data.block->Size()) return false;
    out->entries = data.block->Data() + at + 4;
    out->wordCount = words;
    // An entry takes two words, so 7 words give 3 entries and the odd word is left out.
    out->entryCount = words / 2;
    return true;
}

// Takes two steps: the table entry leads to a record, and the first word of that record is the
// offset of the text. Null when either step fails.
const char* DebugData_Source(const DebugData& data, int32_t codeIndex) {
    uint32_t at = OffsetAt(data, data.sources, codeIndex);
    uint32_t text = 0;
    if (at == 0 || !Read32(*data.block, at, &text)) return nullptr;
    return TextAt(*data.block, text);
}

const char* DebugData_InstanceName(const DebugData& data, int32_t entry) {
    uint32_t record = OffsetAt(data, data.instances, entry);
    uint32_t name = 0;
    if (record == 0 || !Read32(*data.block, record, &name)) return nullptr;
    return TextAt(*data.block, name);
}
