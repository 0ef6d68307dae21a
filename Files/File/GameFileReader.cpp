/*
 * Loads a game data file into memory, walks its chunks and decodes little-endian fields with a
 * bounds check before each read. GameFile_Read fills a GameFileBlock, GameFile_CheckForm compares
 * its stored length, and GameFile_ForEachChunk hands each GameChunk to a visitor, which can wrap
 * it in a ChunkReader. Chunks and readers point at the block object itself, so it must neither
 * move nor die while they are in use. A reader's failure flag is never cleared, so one check at
 * the end covers all reads before it.
 */
#include "Files/File/GameFileReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

std::string ChunkTag_Text(uint32_t tag) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the lowest byte, as ChunkTag packs it: 0x384E4547 gives
        // "GEN8".
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = c;
    }
    return text;
}

GameFileBlock::~GameFileBlock() {
    // A view has no owned pointer, so its bytes are left alone.
    if (m_owned) Mem_Free(m_owned);
}

// Emptying the source keeps its destructor from freeing the bytes a second time.
GameFileBlock::GameFileBlock(GameFileBlock&& other) noexcept
    : m_owned(std::exchange(other.m_owned, nullptr)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)) {}

GameFileBlock& GameFileBlock::operator=(GameFileBlock&& other) noexcept {
    // Without this test, assigning a block to itself would free its bytes and keep the dangling
    // pointer.
    if (this != &other) {
        if (m_owned) Mem_Free(m_owned);
        m_owned = std::exchange(other.m_owned, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

GameFileBlock GameFileBlock::Copy(const void* data, size_t size) {
    GameFileBlock block;
    // One spare byte so that an empty file still has a block.
    block.m_owned = static_cast<uint8_t*>(Mem_Alloc(size + 1));
    // With size 0 the copy is skipped, so data may then be null.
    if (size) std::memcpy(block.m_owned, data, size);
    block.m_data = block.m_owned;
    block.m_size = size;
    return block;
}

GameFileBlock GameFileBlock::Adopt(uint8_t* allocated, size_t size) {
    GameFileBlock block;
    block.m_owned = allocated;
    block.m_data = allocated;
    block.m_size = size;
    return block;
}

GameFileBlock GameFileBlock::View(const void* data, size_t size) {
    GameFileBlock block;
    block.m_data = static_cast<const uint8_t*>(data);
    block.m_size = size;
    return block;
}

bool GameFileBlock::Contains(const void* pointer) const {
    auto p = static_cast<const uint8_t*>(pointer);
    // The end is exclusive: a pointer just past the last byte is not inside.
    return m_data && p >= m_data && p < m_data + m_size;
}

bool GameFile_Read(const char* path, GameFileBlock& out) {
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    // Stays -1 when the open or the seek fails, and ftell also reports failure as -1, so one test
    // below covers them all.
    long size = -1;
    if (file && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Offsets inside the file are 32-bit, so a larger file cannot be a game data file.
    if (!file || size < 0 || size > 0x7FFFFFFFL || std::fseek(file, 0, SEEK_SET) != 0) {
        if (file) std::fclose(file);
        ReleaseConsole->Output("FAILED to load File %s\n", path ? path : "");
        return false;
    }
    MemoryManager::BeginTag("WAD file");
    auto bytes = static_cast<uint8_t*>(Mem_Alloc(static_cast<size_t>(size) + 1));
    MemoryManager::EndTag();
    size_t got = std::fread(bytes, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    // No block owns the buffer yet, so a short read must free it here.
    if (got != static_cast<size_t>(size)) {
        Mem_Free(bytes);
        ReleaseConsole->Output("FAILED to load File %s\n", path);
        return false;
    }
    // The move assignment frees whatever out held before. On the failing paths out keeps its old
    // content.
    out = GameFileBlock::Adopt(bytes, got);
    DebugConsole->Output("Loaded File %s(%d)\n", path, static_cast<int>(size));
    return true;
}

namespace {

// Joining single bytes works at any alignment and on any host byte order: 01 02 00 00 gives 513.
// The casts keep the shift by 24 out of the sign bit.
uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

ChunkReader::ChunkReader(const GameChunk& chunk) : m_chunk(chunk) {}

void ChunkReader::Fail(const char* format, ...) {
    // Later failures often follow from the first, so only the first message is stored. It is cut
    // to 255 characters.
    if (m_failed) return;
    m_failed = true;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_problem = text;
}

bool ChunkReader::InChunk(uint32_t at, uint32_t size) {
    // The sum is taken in 64 bits. In 32 bits, offset 0xFFFFFFFE plus 4 would wrap to 2 and pass.
    if (static_cast<uint64_t>(at) + size <= m_chunk.length) return true;
    Fail("a %u-byte field at %u lies past the end of the chunk (%u bytes)", size, at, m_chunk.length);
    return false;
}

bool ChunkReader::InFile(uint32_t fileOffset, uint64_t size) {
    if (static_cast<uint64_t>(fileOffset) + size <= m_chunk.file->Size()) return true;
    Fail("offset %u lies past the end of the file (%zu bytes)", fileOffset, m_chunk.file->Size());
    return false;
}

uint8_t ChunkReader::U8(uint32_t at) { return InChunk(at, 1) ? m_chunk.Data()[at] : 0; }

uint16_t ChunkReader::U16(uint32_t at) {
    if (!InChunk(at, 2)) return 0;
    const uint8_t* p = m_chunk.Data() + at;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ChunkReader::U32(uint32_t at) { return InChunk(at, 4) ? LoadU32(m_chunk.Data() + at) : 0; }

uint64_t ChunkReader::U64(uint32_t at) {
    if (!InChunk(at, 8)) return 0;
    // The low word comes first in the file, the high word 4 bytes later.
    return static_cast<uint64_t>(LoadU32(m_chunk.Data() + at + 4)) << 32 | LoadU32(m_chunk.Data() + at);
}

float ChunkReader::F32(uint32_t at) {
    uint32_t bits = U32(at);
    float value;
    // Copies the bit pattern without converting the number: 0x3F800000 becomes 1.0. A failed read
    // leaves 0 bits, which is 0.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t ChunkReader::FileU32(uint32_t fileOffset) {
    return InFile(fileOffset, 4) ? LoadU32(m_chunk.file->Data() + fileOffset) : 0;
}

uint16_t ChunkReader::FileU16(uint32_t fileOffset) {
    if (!InFile(fileOffset, 2)) return 0;
    const uint8_t* p = m_chunk.file->Data() + fileOffset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

const char* ChunkReader::Text(uint32_t fileOffset) {
    if (fileOffset == 0) return nullptr;
    if (!InFile(fileOffset, 1)) return "";
    const uint8_t* start = m_chunk.file->Data() + fileOffset;
    // At least 1, since the check above put the offset inside the file. The search for the NUL may
    // run past the chunk but not past the file.
    size_t room = m_chunk.file->Size() - fileOffset;
    if (std::memchr(start, 0, room) == nullptr) {
        Fail("the text at offset %u runs past the end of the file", fileOffset);
        return "";
    }
    return reinterpret_cast<const char*>(start);
}

const char* ChunkReader::Name(uint32_t fileOffset, const char* what) {
    if (fileOffset == 0) {
        Fail("%s has no name", what);
        return "";
    }
    return Text(fileOffset);
}

const char* ChunkReader::LengthText(uint32_t fileOffset, uint32_t* length) {
    // Cleared first, so every failing return reports length 0.
    if (length) *length = 0;
    uint32_t size = FileU32(fileOffset);
    // The flag also covers earlier failures: once this reader has failed, it returns "" here even
    // for a sound string.
    if (m_failed) return "";
    // The text and its NUL must follow the length word inside the file.
    if (!InFile(fileOffset + 4u, static_cast<uint64_t>(size) + 1)) return "";
    const uint8_t* text = m_chunk.file->Data() + fileOffset + 4;
    // Only the byte right after the text is tested; a NUL within the text passes.
    if (text[size] != 0) {
        Fail("the string at offset %u does not end where its length says", fileOffset);
        return "";
    }
    if (length) *length = size;
    return reinterpret_cast<const char*>(text);
}

bool ChunkReader::CheckCount(uint32_t at, uint32_t count, uint32_t size, const char* what) {
    // Testing the start first keeps the subtraction from wrapping, and the 64-bit product keeps a
    // huge count from wrapping to a small size. In a 200-byte chunk, 17 entries of 4 bytes from
    // 132 just fit; 18 fail.
    if (at <= m_chunk.length && static_cast<uint64_t>(count) * size <= m_chunk.length - at) return true;
    Fail("%u %s at %u do not fit in the chunk (%u bytes)", count, what, at, m_chunk.length);
    return false;
}

bool ChunkReader::CheckFileRange(uint32_t fileOffset, uint64_t size, const char* what) {
    if (static_cast<uint64_t>(fileOffset) + size <= m_chunk.file->Size()) return true;
    Fail("%s at offset %u (%llu bytes) lies past the end of the file", what, fileOffset,
         static_cast<unsigned long long>(size));
    return false;
}

// --- the FORM framing -----------------------------------------------------------------------

bool GameFile_CheckForm(const GameFileBlock& block, std::string* problem) {
    char text[160];
    // Must come first: the length word is read at offset 4, and the message below subtracts 8 from
    // the size.
    if (block.Size() < 8) {
        std::snprintf(text, sizeof text, "the game file is too short to hold its header (%zu bytes)", block.Size());
        if (problem) *problem = text;
        return false;
    }
    // The tag itself is not verified: only the length says whether the file is whole.
    uint32_t formLength = LoadU32(block.Data() + 4);
    // A 108-byte file must store 100 here.
    if (static_cast<uint64_t>(formLength) + 8 != block.Size()) {
        std::snprintf(text, sizeof text, "the FORM length %u does not match the %zu bytes that follow the header",
                      formLength, block.Size() - 8);
        if (problem) *problem = text;
        return false;
    }
    return true;
}

bool GameFile_ForEachChunk(const GameFileBlock& block, const std::function<bool(const GameChunk&)>& visit,
                           std::string* problem) {
    char text[160];
    // Skips the tag and length of the FORM header. A file of just those 8 bytes visits nothing and
    // returns true.
    size_t at = 8;
    while (at < block.Size()) {
        if (block.Size() - at < 8) {
            std::snprintf(text, sizeof text, "%zu stray bytes at offset %zu are too few for a chunk header",
                          block.Size() - at, at);
            if (problem) *problem = text;
            return false;
        }
        GameChunk chunk;
        chunk.file = &block;
        chunk.tag = LoadU32(block.Data() + at);
        chunk.length = LoadU32(block.Data() + at + 4);
        chunk.offset = static_cast<uint32_t>(at + 8);
        // The header check above keeps the offset within the block, so the subtraction cannot
        // wrap.
        if (chunk.length > block.Size() - chunk.offset) {
            std::snprintf(text, sizeof text, "chunk %s at offset %zu (%u bytes) runs past the end of the file",
                          ChunkTag_Text(chunk.tag).c_str(), at, chunk.length);
            if (problem) *problem = text;
            return false;
        }
        // A stop by the visitor leaves the problem text unset, unlike the framing errors above.
        if (!visit(chunk)) return false;
        // Chunks follow each other without padding: one at 8 with 100 data bytes puts the next at
        // 116. Even an empty chunk advances by its 8 header bytes, so the loop ends.
        at = static_cast<size_t>(chunk.offset) + chunk.length;
    }
    return true;
}
