/*
 * Keeps an image as one block of memory: a 52-byte header followed directly by the rows. The
 * setters settle the geometry and drop a block that no longer fits, and GetScanLine allocates the
 * next one on demand, so format, width and height should be set before pixels are written. Attach
 * instead takes over a finished block of 32-bit rows. BitmapLoader holds such a block and attaches
 * a fresh copy of it to each bitmap it creates. A bitmap gives up its block through ReleaseBlock,
 * which clears the row pointer with it.
 */
#include "Files/Image/Bitmap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kSource = "Files/Platform/TBitmap";

// Blocks are addressed with 32-bit sizes, as in the BMP header.
constexpr uint64_t kMaxBlockSize = 0x7FFFFFFFu;

// The header fields go through memcpy, so the address needs no particular alignment.
void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
void PutU16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }
uint32_t GetU32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Slot 0 of the table is filler, because the range test sends 0 and everything outside 1 to 7 to
// 32. Format 4 gives 15.
int BitCountOf(int format) {
    static const int kBits[] = {32, 1, 4, 8, 15, 16, 24, 32};
    return format >= 1 && format <= 7 ? kBits[format] : 32;
}

}  // namespace

int Bitmap_FormatFromBitCount(int bitCount) {
    switch (bitCount) {
        case 1: return kPixelFormat1Bit;
        case 4: return kPixelFormat4Bit;
        case 8: return kPixelFormat8Bit;
        case 15: return kPixelFormat15Bit;
        case 16: return kPixelFormat16Bit;
        case 24: return kPixelFormat24Bit;
        default: return kPixelFormat32Bit;
    }
}

// The width is widened first, so that 600000000 pixels of 4 bytes give 2400000000 and do not
// overflow an int. Rounding up keeps the last partial byte: 9 pixels of 1 bit need (9 + 7) / 8 = 2
// bytes.
int64_t Bitmap_RowLength(int format, int width) {
    if (width <= 0) return 0;
    int64_t w = width;
    switch (format) {
        case kPixelFormat1Bit: return (w + 7) / 8;
        case kPixelFormat4Bit: return (w + 1) / 2;
        case kPixelFormat8Bit: return w;
        case kPixelFormat15Bit:
        case kPixelFormat16Bit: return w * 2;
        case kPixelFormat24Bit: return w * 3;
        default: return w * 4;
    }
}

// The block must have room for at least 52 bytes. Clearing them first leaves the fields not
// written here, such as compression and colours used, at 0.
void Bitmap_WriteBlockHeader(uint8_t* block, uint32_t blockSize, int width, int height, int bitCount) {
    std::memset(block, 0, kBitmapBlockHeaderSize);
    PutU32(block, blockSize + 2);  // the size of the BMP file the block stands for
    // Counted from the start of the block, as Attach reads it, hence 52 and not the 54 of a whole
    // BMP file.
    PutU32(block + kBitmapBlockOffsetField, kBitmapBlockHeaderSize);
    PutU32(block + kBitmapBlockInfoSizeField, 40);
    PutU32(block + kBitmapBlockWidthField, static_cast<uint32_t>(width));
    PutU32(block + kBitmapBlockHeightField, static_cast<uint32_t>(height));
    PutU16(block + kBitmapBlockPlanesField, 1);
    PutU16(block + kBitmapBlockBitCountField, static_cast<uint16_t>(bitCount));
}

// ---- TBitmap ----

TBitmap* TBitmap_Create() { return new TBitmap(); }

// The source must hold width * height * 4 bytes. When no block can be made, every row address is
// null and the copy is skipped, so the caller still gets a bitmap of that size but without pixels.
TBitmap* TBitmap_FromPixels(int width, int height, const uint8_t* pixels) {
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetPixelFormat(kPixelFormat32Bit);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        uint8_t* line = nullptr;
        bitmap->GetScanLine(row, &line, nullptr);
        if (line) std::memcpy(line, pixels + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
    return bitmap;
}

TBitmap::~TBitmap() { ReleaseBlock(); }

void TBitmap::Changed() { ++m_changeCount; }

// The size and format stay as they are, so the next GetScanLine can allocate a block for the same
// geometry.
void TBitmap::ReleaseBlock() {
    MemoryManager::Free(m_block);
    m_block = nullptr;
    m_firstRow = nullptr;
    m_blockSize = 0;
}

// A block sized for the old geometry cannot hold rows of the new one, so a geometry change drops it;
// the next GetScanLine makes a fresh one.
void TBitmap::SetWidth(int width) {
    width = width < 0 ? 0 : width;
    // The comparison has to come before the new width is stored. Setting the same width keeps the
    // pixels, yet still counts as a change.
    if (width != m_width) ReleaseBlock();
    m_width = width;
    m_rowLength = Bitmap_RowLength(m_format, m_width);
    Changed();
}

void TBitmap::SetHeight(int height) {
    height = height < 0 ? 0 : height;
    if (height != m_height) ReleaseBlock();
    m_height = height;
    m_rowLength = Bitmap_RowLength(m_format, m_width);
    Changed();
}

void TBitmap::SetPixelFormat(int format) {
    if (format != m_format) ReleaseBlock();
    m_format = format;
    m_rowLength = Bitmap_RowLength(m_format, m_width);
    Changed();
}

uint8_t* TBitmap::GetScanLine(int row, uint8_t** rowOut, int* rowLengthOut) {
    if (!m_block) {
        // In 64 bits this cannot wrap even for the largest int sides, so the limit test below sees
        // the true size. A 0 x 0 bitmap gets a block holding just the header.
        uint64_t size = kBitmapBlockHeaderSize + uint64_t(m_rowLength) * uint64_t(m_height);
        if (size <= kMaxBlockSize) {
            m_block = static_cast<uint8_t*>(MemoryManager::Alloc(size, kSource, __LINE__, true));
        }
        if (m_block) {
            m_blockSize = static_cast<uint32_t>(size);
            Bitmap_WriteBlockHeader(m_block, m_blockSize, m_width, m_height, BitCountOf(m_format));
            m_firstRow = m_block + kBitmapBlockHeaderSize;
        }
    }
    if (rowLengthOut) *rowLengthOut = m_firstRow ? static_cast<int>(m_rowLength) : 0;
    if (rowOut) {
        bool inside = m_firstRow && row >= 0 && row < m_height && m_rowLength > 0;
        *rowOut = inside ? m_firstRow + size_t(row) * size_t(m_rowLength) : nullptr;
    }
    // The token is the first row, whichever row was asked for, and is null when no block could be
    // made.
    return m_firstRow;
}

void TBitmap::Assign(const IBitmap* other) {
    ReleaseBlock();
    Changed();
    if (!other) return;
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    const auto* source = dynamic_cast<const TBitmap*>(other);
    if (!source || !source->m_block) return;
    m_block = static_cast<uint8_t*>(MemoryManager::Alloc(source->m_blockSize, kSource, __LINE__, false));
    if (!m_block) return;
    std::memcpy(m_block, source->m_block, source->m_blockSize);
    m_blockSize = source->m_blockSize;
    m_format = source->m_format;
    m_rowLength = source->m_rowLength;
    // The row offset is carried over from the source, since an attached block may start its rows
    // later than byte 52.
    m_firstRow = m_block + (source->m_firstRow - source->m_block);
}

void TBitmap::FreePixels() {
    ReleaseBlock();
    Changed();
}

// Ownership passes on every path: a block that is refused is freed here and the bitmap is left
// empty at 0 x 0.
void TBitmap::Attach(uint8_t* block, uint32_t blockSize) {
    ReleaseBlock();
    m_width = 0;
    m_height = 0;
    m_rowLength = 0;
    m_format = kPixelFormat32Bit;
    if (!block) return;
    if (blockSize < kBitmapBlockHeaderSize) {
        MemoryManager::Free(block);
        return;
    }
    uint32_t offset = GetU32(block + kBitmapBlockOffsetField);
    auto width = static_cast<int32_t>(GetU32(block + kBitmapBlockWidthField));
    auto height = static_cast<int32_t>(GetU32(block + kBitmapBlockHeightField));
    uint64_t rows = uint64_t(width < 0 ? 0 : width) * uint64_t(height < 0 ? 0 : height) * 4;
    // The rows must end inside the block. A 2 x 2 image with offset 52 needs 52 + 16 = 68 bytes.
    if (width < 0 || height < 0 || offset < kBitmapBlockHeaderSize || offset + rows > blockSize) {
        MemoryManager::Free(block);
        return;
    }
    m_block = block;
    m_blockSize = blockSize;
    m_firstRow = block + offset;
    m_width = width;
    m_height = height;
    m_rowLength = int64_t(width) * 4;
}

// ---- BitmapLoader ----

BitmapLoader* BitmapLoader_Create(const void* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    uint64_t size = kBitmapBlockHeaderSize + uint64_t(width) * uint64_t(height) * 4;
    // 20000 x 30000 pixels would need 2400000052 bytes and are refused, which also keeps the size
    // within the 32-bit field.
    if (size > kMaxBlockSize) return nullptr;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size, kSource, __LINE__, false));
    if (!block) return nullptr;
    Bitmap_WriteBlockHeader(block, static_cast<uint32_t>(size), width, height, 32);
    std::memcpy(block + kBitmapBlockHeaderSize, pixels, size - kBitmapBlockHeaderSize);
    auto* loader = new BitmapLoader();
    loader->m_block = block;
    loader->m_blockSize = static_cast<uint32_t>(size);
    loader->m_frameCount = 1;
    return loader;
}

BitmapLoader::~BitmapLoader() { MemoryManager::Free(m_block); }

// Each bitmap owns its own copy, so it may outlive the loader and changes to it do not reach later
// bitmaps.
TBitmap* BitmapLoader::CreateBitmap(int frame) {
    if (frame < 0 || frame >= m_frameCount || !m_block) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(m_blockSize, kSource, __LINE__, false));
    if (!copy) return nullptr;
    std::memcpy(copy, m_block, m_blockSize);
    auto* bitmap = new TBitmap();
    bitmap->Attach(copy, m_blockSize);
    return bitmap;
}
