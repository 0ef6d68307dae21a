#pragma once
// The sprite chunk ("SPRT") of the game data file as plain records. The sprite table's loader and
// the data-file tool's dump both read the chunk through this parser.
//
// Chunk: count N, then N offsets of sprite records (0 = empty slot). Record: name offset, width,
// height, box left, right, bottom, top, transparent, smooth, preload, box mode, collision kind,
// x origin, y origin, then the frame count, or -1 for the extended header (format version, kind,
// and in the newer engine model playback speed and its type), then the body of the kind.

#include <cstdint>
#include <vector>

#include "Files/File/ChunkReceiver.h"
#include "Files/File/GameFileReader.h"
#include "Files/Sprite/Sprite_Class.h"

// Collision kinds of the record (any other value is an axis-aligned rectangle).
constexpr int32_t kSpriteCollisionPrecise = 1;
constexpr int32_t kSpriteCollisionRotatedRectangle = 2;

struct SpriteChunkRecord {
    bool present = false;
    uint32_t at = 0;  // file offset of the record
    const char* name = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    SpriteRect bbox;  // left, top, right, bottom (the file stores left, right, bottom, top)
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t bboxMode = 0;
    int32_t collisionKind = 0;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool extended = false;
    int32_t formatVersion = 0;
    int32_t kind = kSpriteBitmap;
    bool hasPlayback = false;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    int32_t frameCount = 0;
    // Bitmap and vector sprites: texture-page entries (file offsets, 0 = none).
    std::vector<uint32_t> entryOffsets;
    // Bitmap sprites: packed masks, height rows of (width + 7) / 8 bytes each, back to back.
    int32_t packedMaskCount = 0;
    uint32_t packedMasksAt = 0;
    // Vector and skeleton sprites: the version word of the body.
    int32_t bodyVersion = 0;
    uint32_t vectorDataAt = 0;  // vector sprites: where the vector data starts
    // Skeleton sprites: the lengths of the description and atlas texts and the page count.
    uint32_t skeletonJsonLength = 0;
    uint32_t skeletonAtlasLength = 0;
    int32_t skeletonTextureCount = 0;
    uint32_t skeletonTextsAt = 0;    // the description, then the atlas, then the pages
    uint32_t skeletonPageBytes = 0;  // versions 0 and 1: the one page's size and pixel size
    int32_t skeletonPageWidth = 0;
    int32_t skeletonPageHeight = 0;
};

// Bytes of one packed mask of a width x height sprite.
inline uint64_t SpriteChunk_PackedMaskSize(int32_t width, int32_t height) {
    return uint64_t((int64_t(width) + 7) / 8) * uint64_t(height);
}

// Reads every record. Offsets, counts and lengths are checked against the file: a record that
// points outside it, a texture-page entry that is not a whole aligned record, or packed masks that
// run past the end fail the chunk (through the reader).
bool SpriteChunk_Parse(ChunkReader& chunk, const GameFileInfo& info, std::vector<SpriteChunkRecord>& out);
