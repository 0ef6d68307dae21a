// Reading BMP images into a TBitmap. The file comes from outside (a data file or a user's file), so
// every header field is checked against the bytes that are actually there before it is used.

#include "Files/Image/Bitmap.h"

#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "Files/Platform/TBitmap";
// Bounds a whole block, so that its size and the offsets inside it fit both the 32-bit m_blockSize
// and the int offsets given to ExpandPaletteTo32.
constexpr uint64_t kMaxBlockSize = 0x7FFFFFFFu;

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Copies bytes because the block starts two bytes into the file, so a field need not be aligned.
// The value comes out in the host's byte order, which matches BMP fields on a little-endian
// machine.
uint32_t GetU32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
uint16_t GetU16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}
void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
void PutU16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }

bool IsKnownBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// The block holds the file from its third byte on. Rows are stored from the top and without the
// padding to four bytes that the file carries.
void TBitmap::LoadFromMemory(const uint8_t* data, size_t size) {
    // The old block goes before any check, so a refused file leaves no earlier image behind.
    ReleaseBlock();
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') return;

    const uint8_t* body = data + 2;
    uint64_t bodySize = size - 2;
    if (bodySize < kBitmapBlockHeaderSize || bodySize > kMaxBlockSize) return;

    uint32_t infoSize = GetU32(body + kBitmapBlockInfoSizeField);
    auto width = static_cast<int32_t>(GetU32(body + kBitmapBlockWidthField));
    auto height = static_cast<int32_t>(GetU32(body + kBitmapBlockHeightField));
    int bitCount = GetU16(body + kBitmapBlockBitCountField);
    uint32_t compression = GetU32(body + kBitmapBlockCompressionField);
    uint32_t pixelOffset = GetU32(body + kBitmapBlockOffsetField);

    // INT32_MIN has no positive counterpart in an int, so std::abs below could not handle it.
    if (infoSize < 40 || width <= 0 || height == 0 || height == INT32_MIN) return;
    if (!IsKnownBitCount(bitCount)) return;
    bool rawRows =
        compression == kCompressionNone || (compression == kCompressionBitFields && (bitCount == 16 || bitCount == 32));
    if (!rawRows) return;

    bool topDown = height < 0;
    int rows = std::abs(height);
    int format = Bitmap_FormatFromBitCount(bitCount);
    uint64_t rowLength = Bitmap_RowLength(format, width);
    // Holding one row to the body's size first keeps the 64-bit products below from wrapping.
    if (rowLength > bodySize) return;
    uint64_t fileStride = (rowLength + 3) & ~uint64_t(3);
    uint64_t headerEnd = 12 + uint64_t(infoSize);
    if (pixelOffset < 2) return;
    uint64_t dataStart = pixelOffset - 2;
    if (dataStart < headerEnd || dataStart < kBitmapBlockHeaderSize) return;
    // The last row counts without its padding, so a file that stops right after its last pixel
    // still loads. For 3 x 2 at 24 bits with dataStart 52 the body needs 52 + 12 + 9 = 73 bytes.
    uint64_t lastRowEnd = dataStart + fileStride * uint64_t(rows - 1) + rowLength;
    if (lastRowEnd > bodySize) return;

    // Cannot exceed lastRowEnd, as rowLength is at most fileStride, so the limit already checked
    // on bodySize covers the block too.
    uint64_t blockSize = dataStart + rowLength * uint64_t(rows);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(blockSize, kSource, __LINE__, false));
    if (!block) return;
    std::memcpy(block, body, dataStart);
    for (int row = 0; row < rows; ++row) {
        // In a bottom-up file of 2 rows, row 0 of the block takes file row 1.
        int fileRow = topDown ? row : rows - 1 - row;
        std::memcpy(block + dataStart + uint64_t(row) * rowLength, body + dataStart + uint64_t(fileRow) * fileStride,
                    rowLength);
    }

    m_block = block;
    m_blockSize = static_cast<uint32_t>(blockSize);
    m_firstRow = block + dataStart;
    m_format = format;
    m_width = width;
    m_height = rows;
    m_rowLength = static_cast<int64_t>(rowLength);
    Changed();

    if (format == kPixelFormat8Bit) {
        uint64_t colours = GetU32(body + kBitmapBlockColoursUsedField);
        if (colours == 0 || colours > 256) colours = 256;
        uint64_t paletteEnd = headerEnd + colours * 4;
        // Entries are looked up in the block, where pixel rows begin at dataStart; the clamp keeps
        // pixel bytes from being read as colours.
        if (paletteEnd > dataStart) paletteEnd = dataStart;
        // On failure the 8-bit block is still in place, so it is released here and no unexpanded
        // image remains.
        if (!ExpandPaletteTo32(static_cast<int>(headerEnd), static_cast<int>(paletteEnd))) ReleaseBlock();
    }
}

// Turns an 8-bit palette image into opaque 32-bit words. An index past the palette gives black.
bool TBitmap::ExpandPaletteTo32(int paletteStart, int paletteEnd) {
    uint64_t size = kBitmapBlockHeaderSize + uint64_t(m_width) * uint64_t(m_height) * 4;
    if (size > kMaxBlockSize) return false;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size, kSource, __LINE__, false));
    if (!block) return false;
    std::memcpy(block, m_block, kBitmapBlockHeaderSize);
    // The size field counts the whole file, including the two letters that the block leaves out.
    PutU32(block, static_cast<uint32_t>(size + 2));
    PutU32(block + kBitmapBlockOffsetField, kBitmapBlockHeaderSize);
    PutU32(block + kBitmapBlockInfoSizeField, 40);
    PutU32(block + kBitmapBlockHeightField, static_cast<uint32_t>(m_height));
    PutU16(block + kBitmapBlockBitCountField, 32);
    PutU32(block + kBitmapBlockCompressionField, kCompressionNone);

    uint8_t* out = block + kBitmapBlockHeaderSize;
    for (int row = 0; row < m_height; ++row) {
        const uint8_t* in = m_firstRow + size_t(row) * size_t(m_rowLength);
        for (int x = 0; x < m_width; ++x) {
            int entry = paletteStart + int(in[x]) * 4;
            uint32_t word = 0xFF000000u;
            if (entry + 4 <= paletteEnd) {
                // Palette bytes A0 B0 C0 give the word 0xFFC0B0A0; the entry's fourth byte is
                // ignored.
                const uint8_t* bgr = m_block + entry;
                word |= uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
            }
            PutU32(out, word);
            out += 4;
        }
    }
    // Freed only now, since the loop above reads both the indices and the palette from the old
    // block.
    MemoryManager::Free(m_block);
    m_block = block;
    m_blockSize = static_cast<uint32_t>(size);
    m_firstRow = block + kBitmapBlockHeaderSize;
    m_format = kPixelFormat32Bit;
    m_rowLength = int64_t(m_width) * 4;
    return true;
}
