#pragma once
// Lays out a game data file: chunks are written as byte blobs that may name places (labels) and
// leave words to be filled once every chunk has its final position (fixups). Texts are pooled and
// stored once each in the string table chunk ("STRG"), as a u32 length, the bytes and a NUL; a
// name refers to the bytes, a string-table entry to the length word.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A fault in a description or in the layout (an unknown label, a duplicate label ...).
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A place in the file: a label plus a byte distance from it.
struct Place {
    enum class Kind { Label, Text, StringEntry };
    Kind kind = Kind::Label;
    std::string name;  // label name, or the text for Text and StringEntry
    int64_t addend = 0;
};

inline Place AtLabel(std::string name, int64_t addend = 0) { return {Place::Kind::Label, std::move(name), addend}; }
inline Place AtText(std::string text) { return {Place::Kind::Text, std::move(text), 0}; }
inline Place AtStringEntry(std::string text) { return {Place::Kind::StringEntry, std::move(text), 0}; }

// A 32-bit word filled at layout: (target − base) written under `mask`, the other bits of the word
// kept. Without a base the value is the target's file offset.
struct Fixup {
    Place site;  // ignored when the site is a word of the blob that holds the fixup
    bool localSite = false;
    uint32_t sitePos = 0;
    Place target;
    bool hasBase = false;
    Place base;
    bool relativeToSite = false;  // the base is the word itself
    uint32_t mask = 0xFFFFFFFF;
};

class ChunkBlob {
public:
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }

    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value);
    void U64(uint64_t value);
    void Bytes(const void* data, size_t size);
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Align(uint32_t to);
    void SetU32(uint32_t at, uint32_t value);

    // Names the current position.
    void Label(const std::string& name);
    // A u32 holding a place's file offset; an empty text writes 0 (none).
    void Ref(const Place& target);
    // The same for a word already written at `at`.
    void RefAt(uint32_t at, const Place& target);
    void TextRef(const std::string& text) { Ref(AtText(text)); }
    void OptionalTextRef(const std::string* text);
    // An i32 holding the distance from this word to a place.
    void RelRef(const Place& target);
    // A word anywhere in the file, filled at layout.
    void AddFixup(Fixup fixup) { m_fixups.push_back(std::move(fixup)); }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    const std::map<std::string, uint32_t>& Labels() const { return m_labels; }
    const std::vector<Fixup>& Fixups() const { return m_fixups; }

private:
    std::vector<uint8_t> m_bytes;
    std::map<std::string, uint32_t> m_labels;
    std::vector<Fixup> m_fixups;
};

class FormWriter {
public:
    // Appends a chunk; the reference stays valid until Build.
    ChunkBlob& AddChunk(const std::string& tag);
    // Marks where the string table goes (at most once); without it, a file that refers to any text
    // gets the table as its last chunk.
    void AddStringTable();
    // Adds texts that must stand first in the string table, in this order (its indices matter to
    // bytecode).
    void AddTableString(const std::string& text);
    // Pools a text without a reference (so it has a string-table index).
    void PoolText(const std::string& text);
    // The string-table index of a text, pooling it when new (bytecode names strings by index).
    uint32_t TableIndex(const std::string& text);

    std::vector<uint8_t> Build();

private:
    struct Chunk {
        std::string tag;
        ChunkBlob blob;
        bool stringTable = false;
    };
    void CollectTexts();
    ChunkBlob MakeStringTable(std::map<std::string, uint32_t>& textAt, std::map<std::string, uint32_t>& entryAt,
                              uint32_t dataOffset) const;

    std::vector<Chunk*> m_order;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<std::string> m_texts;  // string-table order
    std::map<std::string, size_t> m_textIndex;
    bool m_hasStringTable = false;
};
