#pragma once
// General images: TBitmap (a pixel format, a size and rows, kept in one block laid out like a BMP
// file without its first two bytes) and BitmapLoader, which wraps decoded 32-bit pixels so that the
// sprite and background code can take a TBitmap from them.

#include <cstddef>
#include <cstdint>

// Pixel formats of a TBitmap.
enum BitmapPixelFormat : int {
    kPixelFormat1Bit = 1,
    kPixelFormat4Bit = 2,
    kPixelFormat8Bit = 3,  // palette
    kPixelFormat15Bit = 4,
    kPixelFormat16Bit = 5,
    kPixelFormat24Bit = 6,
    kPixelFormat32Bit = 7,  // also every bit count without a format of its own
};

// Layout of the header at the start of a pixel block.
constexpr int kBitmapBlockHeaderSize = 52;
constexpr int kBitmapBlockOffsetField = 8;
constexpr int kBitmapBlockInfoSizeField = 12;
constexpr int kBitmapBlockWidthField = 16;
constexpr int kBitmapBlockHeightField = 20;
constexpr int kBitmapBlockPlanesField = 24;
constexpr int kBitmapBlockBitCountField = 26;
constexpr int kBitmapBlockCompressionField = 28;
constexpr int kBitmapBlockColoursUsedField = 44;

int Bitmap_FormatFromBitCount(int bitCount);
// Bytes of one row of the format, with no padding to four bytes; sub-byte rows round up.
int64_t Bitmap_RowLength(int format, int width);
// Writes the 52-byte header of a block the program builds itself (pixel data right after it).
void Bitmap_WriteBlockHeader(uint8_t* block, uint32_t blockSize, int width, int height, int bitCount);

class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Reads a BMP image from the bytes that remain in a stream.
    virtual void LoadFromMemory(const uint8_t* data, size_t size) = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetPixelFormat(int format) = 0;
    virtual int GetPixelFormat() const = 0;
    // Gives the address and byte length of one row (either out may be null) and returns a lock
    // token for ReleaseScanLine. A row outside the image gives a null row address.
    virtual uint8_t* GetScanLine(int row, uint8_t** rowOut, int* rowLengthOut) = 0;
    virtual void ReleaseScanLine(uint8_t* lock) = 0;
    virtual void Assign(const IBitmap* other) = 0;
    virtual void FreePixels() = 0;
    virtual uint32_t GetData() const = 0;
    // Takes ownership of a 32-bit pixel block (52-byte header, then rows).
    virtual void Attach(uint8_t* block, uint32_t blockSize) = 0;
};

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void LoadFromMemory(const uint8_t* data, size_t size) override;
    void SetWidth(int width) override;
    int GetWidth() const override { return m_width; }
    void SetHeight(int height) override;
    int GetHeight() const override { return m_height; }
    void SetPixelFormat(int format) override;
    int GetPixelFormat() const override { return m_format; }
    uint8_t* GetScanLine(int row, uint8_t** rowOut, int* rowLengthOut) override;
    void ReleaseScanLine(uint8_t*) override {}
    void Assign(const IBitmap* other) override;
    void FreePixels() override;
    uint32_t GetData() const override { return m_data; }
    void Attach(uint8_t* block, uint32_t blockSize) override;

    const uint8_t* Block() const { return m_block; }
    uint32_t BlockSize() const { return m_blockSize; }
    int64_t RowLength() const { return m_rowLength; }
    int ChangeCount() const { return m_changeCount; }

private:
    void Changed();
    void ReleaseBlock();
    bool ExpandPaletteTo32(int paletteStart, int paletteEnd);

    uint8_t* m_block = nullptr;  // owned
    uint32_t m_data = 0;
    uint8_t* m_firstRow = nullptr;
    uint32_t m_blockSize = 0;
    int m_format = kPixelFormat32Bit;
    int m_width = 0;
    int m_height = 0;
    int64_t m_rowLength = 0;
    int m_changeCount = -1;
};

// An empty TBitmap: no block, 32-bit, 0 x 0.
TBitmap* TBitmap_Create();
// A 32-bit TBitmap holding a copy of tightly packed 4-byte pixels, width x height, rows top first.
TBitmap* TBitmap_FromPixels(int width, int height, const uint8_t* pixels);

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual TBitmap* CreateBitmap(int frame) = 0;
};

class BitmapLoader final : public IBitmapLoader {
public:
    BitmapLoader() = default;
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsAnimated() const override { return false; }
    int GetFrameCount() const override { return m_frameCount; }
    // A new TBitmap over a copy of the block; null for a frame at or past the frame count.
    TBitmap* CreateBitmap(int frame) override;

private:
    friend BitmapLoader* BitmapLoader_Create(const void* pixels, int width, int height);
    uint8_t* m_block = nullptr;  // owned
    uint32_t m_blockSize = 0;
    int m_frameCount = 0;
};

// Wraps a copy of width x height 32-bit pixels. Null when the size is not positive or too large.
BitmapLoader* BitmapLoader_Create(const void* pixels, int width, int height);
