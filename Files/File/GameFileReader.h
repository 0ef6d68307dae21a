#pragma once
// The game data file in memory and the bounds-checked reads that every chunk loader uses.
//
// The file is a FORM container: "FORM", a u32 length of the rest of the file, then chunks back to
// back, each a four-character tag, a u32 data length and the data. Integers are little-endian and
// every offset stored inside the file counts from the start of the file (0 means none). The file
// is outside input, so no offset, count or length read from it is used before it is checked
// against the block.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A chunk tag: four ASCII characters compared as one little-endian word, as the file stores them.
constexpr uint32_t ChunkTag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// The tag's four characters; bytes outside printable ASCII show as '?'.
std::string ChunkTag_Text(uint32_t tag);

// The whole game data file in one block. Chunk loaders keep pointers into it, so it lives as long
// as the game. A block either owns its bytes (read from disk) or views an image held elsewhere.
class GameFileBlock {
public:
    GameFileBlock() = default;
    ~GameFileBlock();
    GameFileBlock(const GameFileBlock&) = delete;
    GameFileBlock& operator=(const GameFileBlock&) = delete;
    GameFileBlock(GameFileBlock&& other) noexcept;
    GameFileBlock& operator=(GameFileBlock&& other) noexcept;

    // Copies the bytes into a block of its own.
    static GameFileBlock Copy(const void* data, size_t size);
    // Views bytes that outlive the block (a data image inside the program).
    static GameFileBlock View(const void* data, size_t size);
    // Takes over a block from Mem_Alloc holding `size` bytes.
    static GameFileBlock Adopt(uint8_t* allocated, size_t size);

    const uint8_t* Data() const { return m_data; }
    // The bytes for the load passes that patch code in place; null for a view.
    uint8_t* MutableData() { return m_owned; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_data == nullptr; }
    // True when the pointer lies inside the block (buffers free data only when it does not).
    bool Contains(const void* pointer) const;

private:
    uint8_t* m_owned = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// Reads the whole file. Prints "Loaded File %s(%d)\n" on the debug console, or
// "FAILED to load File %s\n" on the release console and returns false.
bool GameFile_Read(const char* path, GameFileBlock& out);

// One chunk of the file: where its data lies in the block and how long it is.
struct GameChunk {
    const GameFileBlock* file = nullptr;
    uint32_t tag = 0;
    uint32_t offset = 0;  // of the chunk data, from the start of the file
    uint32_t length = 0;  // of the chunk data
    const uint8_t* Data() const { return file->Data() + offset; }
};

// The FORM length must equal the file size less the 8 header bytes. A file too short to hold the
// header, or with another length, returns false with the reason in `problem`.
bool GameFile_CheckForm(const GameFileBlock& block, std::string* problem);

// Visits every chunk in file order (the FORM length is not consulted). A chunk header or data that
// runs past the end of the file returns false with the reason in `problem`; a false from the
// visitor stops the walk and returns false.
bool GameFile_ForEachChunk(const GameFileBlock& block, const std::function<bool(const GameChunk&)>& visit,
                           std::string* problem);

// Reads fields of one chunk (offsets relative to the chunk data) and texts or records that the
// chunk points at (offsets from the start of the file). A read outside its range returns 0 (or
// null), sets the failure flag and keeps the first problem's description; later reads go on
// returning harmless values, so a loader may read a whole record and check once.
class ChunkReader {
public:
    explicit ChunkReader(const GameChunk& chunk);

    const GameChunk& Chunk() const { return m_chunk; }
    uint32_t Length() const { return m_chunk.length; }
    uint32_t FileSize() const { return static_cast<uint32_t>(m_chunk.file->Size()); }
    // The file offset of a position inside the chunk.
    uint32_t FileOffsetOf(uint32_t at) const { return m_chunk.offset + at; }

    // Chunk-relative reads.
    uint8_t U8(uint32_t at);
    uint16_t U16(uint32_t at);
    int16_t I16(uint32_t at) { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint32_t at);
    int32_t I32(uint32_t at) { return static_cast<int32_t>(U32(at)); }
    uint64_t U64(uint32_t at);
    float F32(uint32_t at);

    // File-relative reads, for records that the chunk points at.
    uint32_t FileU32(uint32_t fileOffset);
    int32_t FileI32(uint32_t fileOffset) { return static_cast<int32_t>(FileU32(fileOffset)); }
    uint16_t FileU16(uint32_t fileOffset);
    // A NUL-terminated UTF-8 text at a file offset; null for offset 0. A text that runs past the
    // end of the file, or an offset outside it, fails and gives "".
    const char* Text(uint32_t fileOffset);
    // A name the loader looks things up by: as Text, but offset 0 fails too ("" then), so no
    // null name reaches the tables.
    const char* Name(uint32_t fileOffset, const char* what);
    // A text stored as a u32 length followed by the bytes and a NUL (the string table's form).
    const char* LengthText(uint32_t fileOffset, uint32_t* length = nullptr);

    // True when `count` elements of `size` bytes fit in the chunk from `at`; fails otherwise.
    bool CheckCount(uint32_t at, uint32_t count, uint32_t size, const char* what);
    // True when `size` bytes from a file offset lie inside the file; fails otherwise.
    bool CheckFileRange(uint32_t fileOffset, uint64_t size, const char* what);
    // Marks the chunk as damaged with a description of why (the first reason is kept).
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool Failed() const { return m_failed; }
    const std::string& Problem() const { return m_problem; }

private:
    bool InChunk(uint32_t at, uint32_t size);
    bool InFile(uint32_t fileOffset, uint64_t size);

    GameChunk m_chunk;
    bool m_failed = false;
    std::string m_problem;
};
