#pragma once
// The project debug data file (beside the game data file, same FORM container). Each chunk starts
// with a count word; then "DBGI" holds per code index the offset of a line table, "SCPT" per code
// index the offset of an offset of the unit's source text, "INST" per placed instance with
// creation code the offset of a record whose first word is the offset of the code's name. Every offset counts from the
// start of the file. The file is outside input: each offset, count and text is checked against the file before it is
// used, and anything out of bounds reads as absent.

#include <cstddef>
#include <cstdint>

class GameFileBlock;

class DebugDataFile {
public:
    // Locates the chunks; a block that is not a sound FORM file gives a file with no chunks.
    explicit DebugDataFile(const GameFileBlock& block);

    bool Loaded() const { return m_size > 0; }
    const uint8_t* Bytes() const { return m_data; }
    size_t Size() const { return m_size; }

    // Names of the instance creation code, in placement order: null past the end, without the
    // chunk, or for an entry that points outside the file.
    uint32_t InstanceNameCount() const;
    const char* InstanceName(uint32_t entry) const;
    // The source text of a code index, or null.
    const char* Source(int32_t codeIndex) const;
    // The line table of a code index: its word count N and the N words after it; false when none.
    bool LineTable(int32_t codeIndex, const uint8_t** words, uint32_t* wordCount) const;

private:
    struct Chunk {
        uint32_t offset = 0;  // of the chunk data
        uint32_t length = 0;
        bool present = false;
    };
    bool Word(uint32_t fileOffset, uint32_t* out) const;
    // The word of entry i of a table chunk (after `skip` leading bytes); false outside the chunk.
    bool TableWord(const Chunk& chunk, uint32_t skip, uint64_t entry, uint32_t* out) const;
    const char* TextAt(uint32_t fileOffset) const;

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    Chunk m_lines, m_sources, m_instances;
};
