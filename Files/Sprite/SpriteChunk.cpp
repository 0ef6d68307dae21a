/*
 * Turns the sprite chunk of a game data file into one record per sprite slot, checking sizes and
 * offsets on the way. SpriteChunk_Parse reads the common header of each sprite and hands the rest
 * to one of three body readers, chosen by kind. Bulk data is not copied: the records keep file
 * offsets to masks, vector data and skeleton texts. Problems are noted in the shared ChunkReader,
 * and the first one ends the whole parse with false, so the output is usable only after true.
 */
#include "Files/Sprite/SpriteChunk.h"

#include "Files/Image/ImageLimits.h"

namespace {

// Reads `count` u32 offsets of texture-page entries from a file offset; each non-zero one must be a
// whole, 2-aligned entry inside the file, since sprites use the entries in place.
bool ReadEntryOffsets(ChunkReader& chunk, uint32_t at, int32_t count, std::vector<uint32_t>& out, const char* name) {
    // The negative test comes first because the cast to unsigned would turn -1 into an enormous
    // size. The product is taken in 64 bits, since a large count times 4 does not fit in 32.
    if (count < 0 || !chunk.CheckFileRange(at, uint64_t(count) * 4, "texture-page entry offsets")) {
        if (count < 0) chunk.Fail("sprite %s has a negative frame count %d", name ? name : "?", count);
        return false;
    }
    // Reserved only after the range check, so a false count cannot ask for more memory than the
    // file's size justifies.
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.FileU32(at + 4 * uint32_t(i));
        if (offset != 0) {
            if (offset % 2 != 0) {
                chunk.Fail("sprite %s frame %d: texture-page entry at odd offset %u", name ? name : "?", i, offset);
                return false;
            }
            if (!chunk.CheckFileRange(offset, sizeof(TexturePageEntry), "a texture-page entry")) return false;
        }
        // Zero offsets are stored too, so position i in the list stays frame i.
        out.push_back(offset);
    }
    return true;
}

bool ReadBitmapBody(ChunkReader& chunk, const GameFileInfo& info, uint32_t at, SpriteChunkRecord& record) {
    // An extended header had -1 as its count, which the caller replaced with 0; in the newer model
    // the real count then stands at the start of the body.
    if (info.newerModel && record.frameCount == 0) {
        record.frameCount = chunk.FileI32(at);
        at += 4;
    }
    if (!ReadEntryOffsets(chunk, at, record.frameCount, record.entryOffsets, record.name)) return false;
    // The count is known to be non-negative and inside the file here. With 3 frames the mask count
    // follows 12 bytes later.
    at += 4 * uint32_t(record.frameCount);
    record.packedMaskCount = chunk.FileI32(at);
    at += 4;
    if (record.packedMaskCount < 0) {
        chunk.Fail("sprite %s has a negative mask count %d", record.name ? record.name : "?", record.packedMaskCount);
        return false;
    }
    if (record.packedMaskCount > 0) {
        // The mask size is worked out from the width and height, so both must be positive before
        // it is used.
        if (record.width <= 0 || record.height <= 0) {
            chunk.Fail("sprite %s has masks but a size of %d x %d", record.name ? record.name : "?", record.width,
                       record.height);
            return false;
        }
        uint64_t bytes = SpriteChunk_PackedMaskSize(record.width, record.height) * uint64_t(record.packedMaskCount);
        if (!chunk.CheckFileRange(at, bytes, "packed collision masks")) return false;
        record.packedMasksAt = at;
    }
    return !chunk.Failed();
}

bool ReadVectorBody(ChunkReader& chunk, uint32_t at, SpriteChunkRecord& record) {
    record.bodyVersion = chunk.FileI32(at);
    at += 4;
    // From version 8 the body lists texture-page entries before the vector data. With 2 entries
    // the data starts 16 bytes into the body, and in version 7 it starts after 4.
    if (record.bodyVersion >= 8) {
        int32_t count = chunk.FileI32(at);
        at += 4;
        if (!ReadEntryOffsets(chunk, at, count, record.entryOffsets, record.name)) return false;
        at += 4 * uint32_t(count);
    }
    record.vectorDataAt = at;
    return !chunk.Failed();
}

bool ReadSkeletonBody(ChunkReader& chunk, uint32_t at, SpriteChunkRecord& record) {
    record.bodyVersion = chunk.FileI32(at);
    record.skeletonJsonLength = chunk.FileU32(at + 4);
    record.skeletonAtlasLength = chunk.FileU32(at + 8);
    at += 12;
    // Added in 64 bits, because two 32-bit lengths can wrap round to a small sum that would pass
    // the range check.
    const uint64_t texts = uint64_t(record.skeletonJsonLength) + record.skeletonAtlasLength;
    // Versions 0 and 1 hold exactly one page, whose byte count and size stand before the texts.
    // One check covers the texts and the page together.
    if (record.bodyVersion == 0 || record.bodyVersion == 1) {
        uint32_t pageBytes = chunk.FileU32(at);
        record.skeletonTextureCount = 1;
        record.skeletonPageBytes = pageBytes;
        record.skeletonPageWidth = chunk.FileI32(at + 4);
        record.skeletonPageHeight = chunk.FileI32(at + 8);
        record.skeletonTextsAt = at + 12;
        return chunk.CheckFileRange(at + 12, texts + pageBytes, "skeleton data");
    }
    if (record.bodyVersion == 2) {
        record.skeletonTextureCount = chunk.FileI32(at);
        at += 4;
        record.skeletonTextsAt = at;
        if (record.skeletonTextureCount < 0 || !chunk.CheckFileRange(at, texts, "skeleton texts")) {
            if (record.skeletonTextureCount < 0) chunk.Fail("skeleton page count %d", record.skeletonTextureCount);
            return false;
        }
        // Each page is a 12-byte header, with its byte count at offset 8, followed by its bytes; a
        // page of 100 bytes moves on by 112. The position is 64-bit and compared with the file
        // size before it is narrowed for reading.
        uint64_t page = at + texts;
        for (int32_t i = 0; i < record.skeletonTextureCount; ++i) {
            if (page + 12 > chunk.FileSize()) return chunk.CheckFileRange(uint32_t(page), 12, "a skeleton page");
            uint32_t bytes = chunk.FileU32(uint32_t(page) + 8);
            if (!chunk.CheckFileRange(uint32_t(page), 12ull + bytes, "a skeleton page")) return false;
            page += 12ull + bytes;
        }
    }
    return !chunk.Failed();
}

}  // namespace

bool SpriteChunk_Parse(ChunkReader& chunk, const GameFileInfo& info, std::vector<SpriteChunkRecord>& out) {
    out.clear();
    uint32_t count = chunk.U32(0);
    // The count must fit the chunk before the resize, which would otherwise allocate whatever the
    // file claims.
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "sprite offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        SpriteChunkRecord& record = out[i];
        uint32_t at = chunk.U32(4 + 4 * i);
        // A zero offset is an empty slot. Its record stays with `present` unset, so later sprites
        // keep their indices.
        if (at == 0) continue;
        // 60 bytes are the 15 four-byte fields read below, the last at offset 56.
        if (!chunk.CheckFileRange(at, 60, "a sprite record")) return false;
        record.present = true;
        record.at = at;
        record.name = chunk.Name(chunk.FileU32(at), "a sprite");
        record.width = chunk.FileI32(at + 4);
        record.height = chunk.FileI32(at + 8);
        record.bbox.left = chunk.FileI32(at + 12);
        record.bbox.right = chunk.FileI32(at + 16);
        record.bbox.bottom = chunk.FileI32(at + 20);
        record.bbox.top = chunk.FileI32(at + 24);
        record.transparent = chunk.FileU32(at + 28) != 0;
        record.smooth = chunk.FileU32(at + 32) != 0;
        record.preload = chunk.FileU32(at + 36) != 0;
        record.bboxMode = chunk.FileI32(at + 40);
        record.collisionKind = chunk.FileI32(at + 44);
        record.xOrigin = chunk.FileI32(at + 48);
        record.yOrigin = chunk.FileI32(at + 52);
        record.frameCount = chunk.FileI32(at + 56);
        // A sprite and its masks are never larger than a texture can hold.
        if (record.width < 0 || record.height < 0 || record.width > kImageMaxSide || record.height > kImageMaxSide) {
            chunk.Fail("sprite %s has a size of %d x %d, more than a texture can hold", record.name, record.width,
                       record.height);
            return false;
        }
        uint32_t body = at + 60;
        // A frame count of -1 marks the extended form: two more fields put the body at 68, and the
        // newer model's playback speed and type move it to 76.
        if (record.frameCount == -1) {
            record.extended = true;
            record.frameCount = 0;
            record.formatVersion = chunk.FileI32(at + 60);
            record.kind = chunk.FileI32(at + 64);
            body = at + 68;
            if (info.newerModel) {
                record.hasPlayback = true;
                uint32_t speedBits = chunk.FileU32(body);
                static_assert(sizeof(float) == 4);
                // The speed is stored as the bits of a float, so they are copied and not converted
                // as a number.
                __builtin_memcpy(&record.playbackSpeed, &speedBits, 4);
                record.playbackSpeedType = chunk.FileI32(body + 4);
                body += 8;
            }
        }
        // Stops before the switch, so a failed read is not followed by a misleading report about
        // an unknown kind.
        if (chunk.Failed()) return false;
        bool ok = true;
        switch (record.kind) {
            case kSpriteBitmap: ok = ReadBitmapBody(chunk, info, body, record); break;
            case kSpriteVector: ok = ReadVectorBody(chunk, body, record); break;
            case kSpriteSkeleton:
                ok = ReadSkeletonBody(chunk, body, record);
                // Replaces the 0 left by the extended header with the constant that skeleton
                // sprites report.
                record.frameCount = kSkeletonFrameCount;
                break;
            default:
                chunk.Fail("sprite %s has unknown kind %d", record.name ? record.name : "?", record.kind);
                return false;
        }
        if (!ok) return false;
    }
    return !chunk.Failed();
}
