#pragma once
// CBitmap32: the working 32-bit bitmap that runtime sprite frames and backgrounds keep. A pixel is a
// little-endian word with alpha in the top byte; the order of the three colour bytes is whatever the
// source gave (script colours and gradients give blue, green, red in memory; decoders give red,
// green, blue). Failures never raise errors: they leave an invalid bitmap (IsValid() false, 0 x 0).

#include <cstdint>

class IBitmap;
class TBitmap;

// Left, top, right, bottom of the pixels whose alpha is not 0.
struct BitmapBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum GradientKind : int {
    kGradientHorizontal = 0,
    kGradientVertical = 1,
    kGradientRectangle = 2,
    kGradientEllipse = 3,
    kGradientDoubleHorizontal = 4,
    kGradientDoubleVertical = 5,
};

class CBitmap32 {
public:
    // An invalid bitmap.
    CBitmap32() = default;
    // Every pixel the opaque word of a script colour (red in the low byte); sides raised to 1.
    CBitmap32(int width, int height, uint32_t colour);
    // A gradient from colour A to colour B of a GradientKind; sides raised to 1.
    CBitmap32(int width, int height, uint32_t colourA, uint32_t colourB, int kind);
    // A 32-bit image only: rows copied whole, alpha kept; then the two options.
    CBitmap32(const IBitmap* image, bool removeBackground, bool smooth);
    CBitmap32(const CBitmap32& other);
    // The rectangle of another bitmap; invalid unless it lies wholly inside a valid one.
    CBitmap32(const CBitmap32& other, int left, int top, int width, int height);
    CBitmap32& operator=(const CBitmap32&) = delete;
    virtual ~CBitmap32();

    // A 24-bit or 32-bit image with every pixel made opaque; then the two options.
    static CBitmap32* FromImageOpaque(const IBitmap* image, bool removeBackground, bool smooth);
    // As FromImageOpaque; other formats are first copied into a new TBitmap.
    static CBitmap32* FromAnyImage(const IBitmap* image, bool removeBackground, bool smooth);
    static CBitmap32* FromImage(const IBitmap* image, bool removeBackground, bool smooth, bool keepAlpha);

    void Assign(const CBitmap32& other);

    bool IsValid() const { return m_valid; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSize() const { return m_size; }
    uint32_t* GetPixels() { return m_pixels; }
    const uint32_t* GetPixels() const { return m_pixels; }
    uint32_t Pixel(int x, int y) const { return m_pixels[y * m_width + x]; }
    // The byte size and pixel pointer, as texture creation reads them.
    const uint32_t* GetPixelBlock(int* size) const;

    BitmapBounds GetOpaqueBounds() const;
    // A new 32-bit TBitmap holding the same words (owned by the caller); null when invalid.
    TBitmap* CreateTBitmap() const;

    void RemoveBackground();
    void SmoothEdges();
    void SetAlphaFrom(const CBitmap32* other);
    void Resize(int width, int height);

private:
    bool Allocate(int width, int height);
    void Release();
    void ApplyOptions(bool removeBackground, bool smooth);
    void CopyOpaqueFrom(const IBitmap* image);

    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    int m_size = 0;
    uint32_t* m_pixels = nullptr;  // owned
};

// The opaque pixel word of a script colour: 0xFF000000 | red << 16 | green << 8 | blue.
uint32_t Bitmap32_ColourWord(uint32_t colour);
// Each of the three low bytes A * (1 - t) + B * t, rounded half to even; top byte 0.
uint32_t Bitmap32_InterpolateColour(uint32_t colourA, uint32_t colourB, double t);
