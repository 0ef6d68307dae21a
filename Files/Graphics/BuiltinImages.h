#pragma once
// The runner's own images: a read-only table of "RAW " and PNG blocks that the runner draws when
// the game brings nothing of its own (particle shapes, the legacy default font's page, splash
// images). Layout, little-endian: int32 count, then per image int32 size and int32 offset from the
// table's first byte.
//
//   0        RAW 64 × 64    a test card (not used by the runner)
//   1 … 14   RAW 64 × 64    the particle shapes, in the order of the pt_shape_ constants
//   15       RAW 256 × 128  the legacy default font's page (glyph cells below)
//   16       PNG 1024 × 1024, 17 PNG 1920 × 1080: splash images
//   18       RAW 256 × 128  the debug overlay's font (glyph table below)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics_API/Device/EmbeddedImages.h"

struct TextureD3D;

constexpr int kBuiltinImageCount = 19;
constexpr int kBuiltinImageFirstParticleShape = 1;
constexpr int kBuiltinImageLegacyFont = 15;
constexpr int kBuiltinImageSplashSquare = 16;
constexpr int kBuiltinImageSplashWide = 17;
constexpr int kBuiltinImageOverlayFont = 18;

// The legacy default font covers characters 32 to 136, one 16 × 16 cell each, 16 cells a row.
constexpr int kLegacyFontFirst = 32;
constexpr int kLegacyFontLast = 136;
// The cell of a character (x, y, width, height on the page); false outside the range.
bool BuiltinImages_LegacyFontGlyph(int character, int16_t* x, int16_t* y, int16_t* width, int16_t* height);

// The debug overlay's font: a small proportional face for characters 32 to 136, each glyph at
// (u, v) on the page, width texels wide (its advance) and kOverlayFontHeight high.
constexpr int kOverlayFontFirst = 32;
constexpr int kOverlayFontLast = 136;
constexpr int kOverlayFontHeight = 14;
struct OverlayGlyph {
    uint8_t u, v, width, height;
};
// False outside the range.
bool BuiltinImages_OverlayFontGlyph(int character, OverlayGlyph* glyph);

// An 8-bit RGBA PNG file of the pixels (rows from the top, no padding); empty when encoding fails.
std::vector<uint8_t> BuiltinImages_EncodePNG(const uint8_t* rgba, int width, int height);

// Our table, drawn the first time it is asked for and kept for the run.
const uint8_t* BuiltinImages_Default();

// The table the texture code reads: Files/Graphics_API/Device/EmbeddedImages.h.
