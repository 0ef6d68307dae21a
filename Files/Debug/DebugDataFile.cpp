/*
 * Reads line tables, source texts and instance code names straight out of an in-memory FORM block,
 * without copying them. The constructor notes where the three chunks lie; a lookup then takes its
 * per-index offset through TableWord, follows records with Word and ends in TextAt or a range
 * check. The pointers handed out lead into the block's bytes, so the block has to outlive both
 * this object and its results.
 */
#include "Files/Debug/DebugDataFile.h"

#include <cstring>

#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileReader.h"

DebugDataFile::DebugDataFile(const GameFileBlock& block) {
    // Returning here leaves m_size at 0 and the chunks absent, which makes each lookup answer
    // "none".
    if (block.Empty() || !GameFile_CheckForm(block, nullptr)) return;
    m_data = block.Data();
    m_size = block.Size();
    GameFile_ForEachChunk(
        block,
        [this](const GameChunk& chunk) {
            Chunk* slot = chunk.tag == ChunkTag("DBGI")   ? &m_lines
                          : chunk.tag == ChunkTag("SCPT") ? &m_sources
                          : chunk.tag == ChunkTag("INST") ? &m_instances
                                                          : nullptr;
            if (slot) *slot = Chunk{chunk.offset, chunk.length, true};
            return true;
        },
        nullptr);
}

bool DebugDataFile::Word(uint32_t fileOffset, uint32_t* out) const {
    if (uint64_t(fileOffset) + 4 > m_size) return false;
    const uint8_t* at = m_data + fileOffset;
    *out = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    return true;
}

bool DebugDataFile::TableWord(const Chunk& chunk, uint32_t skip, uint64_t entry, uint32_t* out) const {
    if (!chunk.present) return false;
    // With skip 4, a chunk of length 12 holds entries 0 and 1: entry 1 ends at 4 + 4 + 4 = 12,
    // entry 2 would end at 16.
    const uint64_t at = uint64_t(skip) + entry * 4;
    if (at + 4 > chunk.length) return false;
    return Word(uint32_t(chunk.offset + at), out);
}

const char* DebugDataFile::TextAt(uint32_t fileOffset) const {
    if (fileOffset == 0 || fileOffset >= m_size) return nullptr;
    // Without a zero byte before the end of the file, a caller's strlen would run out of the
    // block.
    const void* end = std::memchr(m_data + fileOffset, 0, m_size - fileOffset);
    return end ? reinterpret_cast<const char*>(m_data + fileOffset) : nullptr;
}

uint32_t DebugDataFile::InstanceNameCount() const {
    uint32_t count = 0;
    return TableWord(m_instances, 0, 0, &count) ? count : 0;
}

const char* DebugDataFile::InstanceName(uint32_t entry) const {
    if (entry >= InstanceNameCount()) return nullptr;
    uint32_t record = 0, name = 0;
    if (!TableWord(m_instances, 4, entry, &record) || !Word(record, &name)) return nullptr;
    return TextAt(name);
}

const char* DebugDataFile::Source(int32_t codeIndex) const {
    uint32_t pointer = 0, text = 0;
    if (codeIndex < 0 || !TableWord(m_sources, 4, uint64_t(codeIndex), &pointer) || pointer == 0) return nullptr;
    if (!Word(pointer, &text)) return nullptr;
    return TextAt(text);
}

bool DebugDataFile::LineTable(int32_t codeIndex, const uint8_t** words, uint32_t* wordCount) const {
    uint32_t table = 0, count = 0;
    if (codeIndex < 0 || !TableWord(m_lines, 4, uint64_t(codeIndex), &table) || table == 0) return false;
    // The sum is 64-bit because a count of 0x40000000 times 4 wraps to 0 in 32 bits.
    if (!Word(table, &count) || uint64_t(table) + 4 + uint64_t(count) * 4 > m_size) return false;
    *words = m_data + table + 4;
    *wordCount = count;
    return true;
}
