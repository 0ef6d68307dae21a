/*
 * Creates, copies and resizes bitmaps of 32-bit pixel words. Most paths go through Allocate, which
 * drops the old pixels and sets the valid flag and the sizes together once memory is there, so a
 * failure leaves an invalid 0 x 0 bitmap. Conversions from an IBitmap fetch it row by row and then
 * apply background removal and smoothing. Resize allocates by itself, because it still needs the
 * old pixels while it fills the new ones.
 */
#include "Files/Image/Bitmap32.h"

#include "Files/Image/Bitmap.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {
constexpr const char* kSource = "Files/Graphics/Graphics_Bitmap32";
}  // namespace

// Red and blue change places: 0x123456 has red 0x56, green 0x34 and blue 0x12, and becomes
// 0xFF563412.
uint32_t Bitmap32_ColourWord(uint32_t colour) {
    uint32_t red = colour & 0xFF;
    uint32_t green = (colour >> 8) & 0xFF;
    uint32_t blue = (colour >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

bool CBitmap32::Allocate(int width, int height) {
    Release();
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    // Negative sides make the product meaningless, but the sign tests refuse them. The upper limit
    // lets the byte count fit the int m_size.
    if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFFu) return false;
    m_pixels = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, kSource, __LINE__, true));
    if (!m_pixels) return false;
    m_valid = true;
    m_width = width;
    m_height = height;
    m_size = static_cast<int>(bytes);
    return true;
}

void CBitmap32::Release() {
    MemoryManager::Free(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = m_size = 0;
}

CBitmap32::~CBitmap32() { Release(); }

CBitmap32::CBitmap32(int width, int height, uint32_t colour) {
    if (!Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height)) return;
    uint32_t word = Bitmap32_ColourWord(colour);
    for (int i = 0; i < m_width * m_height; ++i) m_pixels[i] = word;
}

CBitmap32::CBitmap32(const IBitmap* image, bool removeBackground, bool smooth) {
    if (!image || image->GetPixelFormat() != kPixelFormat32Bit) return;
    // The row calls are not const, as fetching a row may make the source allocate its block.
    auto* source = const_cast<IBitmap*>(image);
    if (!Allocate(source->GetWidth(), source->GetHeight())) return;
    uint8_t* lock = nullptr;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = nullptr;
        lock = source->GetScanLine(y, &row, nullptr);
        // One missing row gives up the whole copy, so a half-filled bitmap is never left marked
        // valid.
        if (!row) {
            Release();
            break;
        }
        std::memcpy(m_pixels + size_t(y) * m_width, row, size_t(m_width) * 4);
    }
    source->ReleaseScanLine(lock);
    // After a failed copy this does nothing, since both effects test the valid flag.
    ApplyOptions(removeBackground, smooth);
}

CBitmap32::CBitmap32(const CBitmap32& other) { Assign(other); }

CBitmap32::CBitmap32(const CBitmap32& other, int left, int top, int width, int height) {
    // A rectangle that starts before the source or is empty would read outside it: refused.
    if (!other.m_valid || left < 0 || top < 0 || width <= 0 || height <= 0) return;
    // Added in 64 bits, because left 1 with width 2147483647 would overflow an int and slip past
    // the test.
    if (int64_t(left) + width > other.m_width || int64_t(top) + height > other.m_height) return;
    if (!Allocate(width, height)) return;
    for (int y = 0; y < height; ++y) {
        std::memcpy(m_pixels + size_t(y) * width, other.m_pixels + size_t(top + y) * other.m_width + left,
                    size_t(width) * 4);
    }
}

// The image must not be null; FromImageOpaque tests that before calling.
void CBitmap32::CopyOpaqueFrom(const IBitmap* image) {
    auto* source = const_cast<IBitmap*>(image);
    int format = source->GetPixelFormat();
    if (format != kPixelFormat24Bit && format != kPixelFormat32Bit) return;
    if (!Allocate(source->GetWidth(), source->GetHeight())) return;
    int bytesPerPixel = format == kPixelFormat24Bit ? 3 : 4;
    uint8_t* lock = nullptr;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = nullptr;
        lock = source->GetScanLine(y, &row, nullptr);
        if (!row) {
            Release();
            break;
        }
        uint32_t* out = m_pixels + size_t(y) * m_width;
        for (int x = 0; x < m_width; ++x, row += bytesPerPixel) {
            // The first byte in memory becomes the lowest: 1, 2, 3 give 0xFF030201. The fourth
            // byte of a 32-bit pixel is ignored.
            out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        }
    }
    source->ReleaseScanLine(lock);
}

// The result is never null and belongs to the caller, who learns of a failure from IsValid.
CBitmap32* CBitmap32::FromImageOpaque(const IBitmap* image, bool removeBackground, bool smooth) {
    auto* bitmap = new CBitmap32();
    if (image) bitmap->CopyOpaqueFrom(image);
    bitmap->ApplyOptions(removeBackground, smooth);
    return bitmap;
}

CBitmap32* CBitmap32::FromAnyImage(const IBitmap* image, bool removeBackground, bool smooth) {
    if (!image) return new CBitmap32();
    int format = image->GetPixelFormat();
    if (format == kPixelFormat24Bit || format == kPixelFormat32Bit) {
        return FromImageOpaque(image, removeBackground, smooth);
    }
    TBitmap copy;
    copy.Assign(image);
    return FromImageOpaque(&copy, removeBackground, smooth);
}

CBitmap32* CBitmap32::FromImage(const IBitmap* image, bool removeBackground, bool smooth, bool keepAlpha) {
    if (keepAlpha) return new CBitmap32(image, removeBackground, smooth);
    return FromAnyImage(image, removeBackground, smooth);
}

// Smoothing works on the pixels beside transparent ones, so removal has to run first. Asking for
// smoothing alone has no effect.
void CBitmap32::ApplyOptions(bool removeBackground, bool smooth) {
    if (!removeBackground) return;
    RemoveBackground();
    if (smooth) SmoothEdges();
}

void CBitmap32::Assign(const CBitmap32& other) {
    // Without this test, Release would free the very pixels that are to be copied.
    if (&other == this) return;
    Release();
    if (!other.m_valid) return;
    if (!Allocate(other.m_width, other.m_height)) return;
    std::memcpy(m_pixels, other.m_pixels, size_t(m_size));
}

const uint32_t* CBitmap32::GetPixelBlock(int* size) const {
    if (size) *size = m_size;
    return m_pixels;
}

BitmapBounds CBitmap32::GetOpaqueBounds() const {
    BitmapBounds bounds;
    if (!m_valid || m_width == 0 || m_height == 0) return bounds;
    // Starts inside out, so that the first visible pixel sets all four sides. With none visible, a
    // 10 x 10 bitmap returns 9, 9, 0, 0. The right and bottom sides are inclusive.
    bounds = {m_width - 1, m_height - 1, 0, 0};
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels + size_t(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            if (x < bounds.left) bounds.left = x;
            if (x > bounds.right) bounds.right = x;
            if (y < bounds.top) bounds.top = y;
            if (y > bounds.bottom) bounds.bottom = y;
        }
    }
    return bounds;
}

TBitmap* CBitmap32::CreateTBitmap() const {
    if (!m_valid) return nullptr;
    auto* image = TBitmap_Create();
    image->SetPixelFormat(kPixelFormat32Bit);
    image->SetWidth(m_width);
    image->SetHeight(m_height);
    uint8_t* row = nullptr;
    uint8_t* lock = image->GetScanLine(0, &row, nullptr);
    if (!row) {
        delete image;
        return nullptr;
    }
    // One copy is enough because 32-bit rows of a TBitmap follow each other without padding, just
    // like the words here.
    std::memcpy(row, m_pixels, size_t(m_size));
    image->ReleaseScanLine(lock);
    return image;
}

void CBitmap32::Resize(int width, int height) {
    if (!m_valid || width <= 0 || height <= 0) return;
    if (width == m_width && height == m_height) return;
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > 0x7FFFFFFFu) return;
    auto* resized = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, kSource, __LINE__, false));
    if (!resized) return;
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps the index below the old height. Going from 2 to 4 pixels reads 0, 0,
        // 1, 1. The product is 64-bit because two sides of 50000 already exceed an int.
        int sourceRow = static_cast<int>(int64_t(y) * m_height / height);
        for (int x = 0; x < width; ++x) {
            int sourceColumn = static_cast<int>(int64_t(x) * m_width / width);
            resized[size_t(y) * width + x] = m_pixels[size_t(sourceRow) * m_width + sourceColumn];
        }
    }
    // The old pixels are freed only now, so a refused size or a failed allocation leaves the
    // bitmap unchanged.
    MemoryManager::Free(m_pixels);
    m_pixels = resized;
    m_width = width;
    m_height = height;
    m_size = static_cast<int>(bytes);
}
