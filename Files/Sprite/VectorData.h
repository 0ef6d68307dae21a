#pragma once
// The data of a vector sprite: shape items cut into triangles (with an optional anti-alias fringe),
// bitmap items and a timeline of frames, each a list of placed items with colour transforms,
// matrices and clip layers. Lengths are in twentieths of a pixel.
//
// The data arrives from the game data file or from ".vls" files that may sit in the save area, so
// the reader trusts nothing: every count, offset and block length is checked against the bytes
// left, every style, item, palette and frame-entry index against its table, and mask runs are
// clipped to the mask. Any violation fails the whole read.
//
// Layout (32-bit little-endian words; counts and indices signed):
//   header H: bit 31 set -> JPEG-table length H & 0x7FFFFFFF, then the version word; else length H,
//   version 4. The JPEG tables, padded to 4 bytes. Item count, items {kind, id, ...}:
//     1 shape: 4 kept words, subshape count, subshapes {fill count, line count, mesh count, fills,
//       line colours, meshes}. Fill: kind; 1 solid: colour; 2 gradient: gradient kind, (version 8+)
//       frame entry, 9 floats, stop count, stops {ratio, colour}; 3 bitmap: fill kind, bitmap id,
//       9 floats. Mesh: kept, fill style, line style, fill points, pairs, fill triangles, line
//       points, line triangles, (5+) fill fringe edges and offsets, (6+) line fringe edges and
//       offsets; then the arrays in that order, every element in whole words.
//     2 bitmap: type, width, height; (8+) frame entry; else three block lengths and the blocks.
//   Timeline: kept, frame count, bounds left, right, top, bottom, mask count, mask width, height.
//   Frames: object count, bounds, objects of 25 words. Masks: byte length, run bytes (padded).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kVectorItemShape = 1;
constexpr int kVectorItemBitmap = 2;
constexpr int kVectorFillSolid = 1;
constexpr int kVectorFillGradient = 2;
constexpr int kVectorFillBitmap = 3;
constexpr int kVectorGradientLinear = 0;
constexpr int kVectorGradientRadial = 1;
// Points that one mesh may put through the drawing tables.
constexpr int kVectorMaxPoints = 65536;

struct VectorPoint {
    float x = 0.0f, y = 0.0f;
};

struct VectorGradientStop {
    int32_t ratio = 0;
    uint32_t colour = 0;
};

struct VectorFillStyle {
    int32_t kind = 0;  // 1 solid, 2 gradient, 3 bitmap, anything else an empty style
    uint32_t colour = 0;
    // gradients
    int32_t gradientKind = kVectorGradientLinear;
    int32_t frameEntry = -1;
    std::vector<VectorGradientStop> stops;
    int32_t textureId = -1;  // made from the stops
    // bitmaps
    int32_t bitmapFillKind = 0;  // 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    int32_t itemIndex = -1;  // the first earlier item with that id
    // gradients and bitmaps: identity except the six values read
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct VectorMesh {
    int32_t kept = 0;
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
    int32_t pairCount = 0;
    std::vector<VectorPoint> fillPoints;
    std::vector<uint16_t> fillTriangles;  // three per triangle
    std::vector<VectorPoint> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges;  // two per edge
    std::vector<VectorPoint> fillFringeOffsets;
    std::vector<uint16_t> lineFringeEdges;
    std::vector<VectorPoint> lineFringeOffsets;
};

struct VectorSubshape {
    std::vector<VectorFillStyle> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t kind = 0;
    int32_t id = 0;
    // shapes
    int32_t kept[4] = {};
    std::vector<VectorSubshape> subshapes;
    // bitmaps
    int32_t bitmapType = 0;
    int32_t frameEntry = -1;  // -1: decoded from the data into its own texture
    int32_t width = 0;
    int32_t height = 0;
    int32_t textureId = -1;
    std::vector<uint32_t> pixels;  // decoded pixels (0xAARRGGBB) until the texture is made
};

struct VectorDisplayObject {
    bool present = false;
    int32_t itemIndex = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;     // > 0 for a clip layer
    int32_t multiply[4] = {};  // for colour bytes 0..3; 256 = 1.0
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
    float kept[4] = {};  // pixels
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct VectorFrame {
    float left = 0, right = 0, top = 0, bottom = 0;  // pixels
    std::vector<VectorDisplayObject> objects;
};

struct VectorTimeline {
    int32_t kept = 0;
    float left = 0, right = 0, top = 0, bottom = 0;  // pixels
    std::vector<VectorFrame> frames;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // maskWidth × maskHeight bytes each, 1 solid
};

struct VectorData {
    int32_t version = 4;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItem> items;
    VectorTimeline timeline;

    // The item with that id, null when none.
    const VectorItem* FindItem(int32_t id) const;
};

// Reads vector data of `size` bytes. frameEntryCount is the number of texture-page entries the
// sprite has (version 8 data names them by index). On failure returns false with a reason in
// *error (when given) and leaves `out` unspecified. Bitmaps of versions below 8 are decoded into
// their pixel arrays; making textures is left to the caller.
bool VectorData_Read(const uint8_t* data, size_t size, int frameEntryCount, VectorData& out, std::string* error);

// The colour of a gradient at a ratio (clamped to 0..255) from its stops.
uint32_t VectorGradient_ColourAt(const VectorFillStyle& fill, int ratio);
// The texels of a gradient: linear 256 × 1, radial 64 × 64; empty for other kinds.
std::vector<uint32_t> VectorGradient_Texels(const VectorFillStyle& fill, int* width, int* height);
