/*
 * Parses the binary block of a vector sprite into items and a timeline, and computes the colours
 * of gradient fills. VectorData_Read drives one WordReader from front to back: header, JPEG
 * tables, items, then the timeline. That order matters, because bitmap fills look up items already
 * read and display objects are checked against the item count. Once a read fails the reader
 * returns zeros, so callers may test for failure after a group of reads. Counts and sizes are
 * checked before the arrays they size are allocated. The gradient functions need no reader and
 * work on a fill that has already been read.
 */
#include "Files/Sprite/VectorData.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Image/Image.h"
#include "Platform/MemoryManager.h"

namespace {

// Decoded bitmaps and masks larger than this many pixels are refused: the sizes come from the data.
constexpr int64_t kMaxPixels = int64_t(1) << 24;

// Reads little-endian words from a block; every read is checked against the bytes left, and the
// first failure is kept with its reason.
class WordReader {
public:
    WordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }
    // Zero after a failure, so any later count above zero is refused too. The subtraction can't
    // wrap because at_ moves only after a check against size_.
    size_t Left() const { return failed_ ? 0 : size_ - at_; }

    // Returns false in both cases so that callers can write "return in.Fail(...)". Later messages
    // are dropped, since they would only be consequences of the first.
    bool Fail(const char* format, ...) {
        if (failed_) return false;
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        reason_ = text;
        failed_ = true;
        return false;
    }

    uint32_t U32() {
        if (failed_) return 0;
        // Compares what is left rather than at_ + 4, which can't overflow.
        if (size_ - at_ < 4) {
            Fail("the data ends at byte %zu inside a word", at_);
            return 0;
        }
        // Built byte by byte, so neither the alignment of the block nor the byte order of the
        // machine matters. Bytes 01 02 00 00 give 513.
        uint32_t v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 | uint32_t(data_[at_ + 2]) << 16 |
                     uint32_t(data_[at_ + 3]) << 24;
        at_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t bits = U32();
        float f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&f, &bits, 4);
        return f;
    }

    // A count of elements of `wordsEach` words that must fit in what is left.
    int32_t Count(const char* what, int wordsEach) {
        int32_t n = I32();
        if (failed_) return 0;
        if (n < 0) {
            Fail("negative %s count %d", what, n);
            return 0;
        }
        // The product is taken in 64 bits so that a huge count can't wrap. Callers pass the
        // smallest size an element can have, which bounds their resize by the data: 1000 frames of
        // 5 words need 20000 bytes left.
        if (uint64_t(n) * uint64_t(wordsEach) * 4 > Left()) {
            Fail("%s count %d is larger than the data left", what, n);
            return 0;
        }
        return n;
    }

    // `length` bytes, then padding to a multiple of 4 when asked.
    const uint8_t* Bytes(uint64_t length, bool pad, const char* what) {
        if (failed_) return nullptr;
        // A length of 5 with padding takes 8 bytes, and the padding must be present even at the
        // end of the data.
        uint64_t padded = pad ? (length + 3) & ~uint64_t(3) : length;
        if (padded > size_ - at_) {
            Fail("%s of %llu bytes runs past the data", what, static_cast<unsigned long long>(length));
            return nullptr;
        }
        // Points into the caller's block without copying, so it is valid only while that block
        // lives. A length of zero still gives a pointer; null means failure.
        const uint8_t* at = data_ + at_;
        at_ += size_t(padded);
        return at;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool failed_ = false;
    std::string reason_;
};

// Nine floats of which the matrix takes six.
void ReadMatrix(WordReader& in, float* m) {
    // All nine floats must be read to reach the next field, though the last three are dropped. The
    // first two triples each hold two factors and a translation, which goes to m[12] or m[13].
    // Other elements of m are left as they were.
    float w[9];
    for (float& f : w) f = in.F32();
    m[0] = w[0];
    m[4] = w[1];
    m[12] = w[2];
    m[1] = w[3];
    m[5] = w[4];
    m[13] = w[5];
}

// Reads the kind first, as it decides which words follow. items and earlier limit the bitmap
// lookup to items that are already complete.
bool ReadFill(WordReader& in, int version, int frameEntryCount, const std::vector<VectorItem>& items, size_t earlier,
              VectorFillStyle& fill) {
    fill.kind = in.I32();
    switch (fill.kind) {
        case kVectorFillSolid: fill.colour = in.U32(); break;
        case kVectorFillGradient: {
            fill.gradientKind = in.I32();
            if (version >= 8) {
                fill.frameEntry = in.I32();
                // -1 is accepted here, unlike the frame entry of a bitmap item, which must name a
                // real one.
                if (fill.frameEntry < -1 || fill.frameEntry >= frameEntryCount) {
                    return in.Fail("gradient frame entry %d outside the sprite's %d", fill.frameEntry, frameEntryCount);
                }
            }
            ReadMatrix(in, fill.matrix);
            int32_t stops = in.Count("gradient stop", 2);
            // Zero stops are allowed; VectorGradient_ColourAt then gives colour 0 for every ratio.
            fill.stops.resize(stops);
            for (VectorGradientStop& stop : fill.stops) {
                stop.ratio = in.I32();
                stop.colour = in.U32();
                if (!in.Failed() && (stop.ratio < 0 || stop.ratio > 255))
                    return in.Fail("gradient stop ratio %d outside 0..255", stop.ratio);
            }
            break;
        }
        case kVectorFillBitmap:
            fill.bitmapFillKind = in.I32();
            fill.bitmapId = in.I32();
            ReadMatrix(in, fill.matrix);
            // Stores the position as well as the id. If no earlier item matches, itemIndex keeps
            // its initial value and the read goes on.
            for (size_t i = 0; i < earlier; ++i) {
                if (items[i].id == fill.bitmapId) {
                    fill.itemIndex = static_cast<int32_t>(i);
                    break;
                }
            }
            break;
        default: break;  // an empty style
    }
    return !in.Failed();
}

void ReadPoints(WordReader& in, int32_t count, std::vector<VectorPoint>& out) {
    out.resize(count);
    for (VectorPoint& p : out) {
        p.x = in.F32();
        p.y = in.F32();
    }
}

// Index groups of `each` words, kept as 16-bit values, each below `limit`.
bool ReadIndices(WordReader& in, int32_t groups, int each, int64_t limit, std::vector<uint16_t>& out,
                 const char* what) {
    // Relies on ReadMesh having checked the count against the data left, as nothing here bounds
    // the allocation.
    out.resize(size_t(groups) * each);
    for (uint16_t& index : out) {
        index = static_cast<uint16_t>(in.U32());
        // With a limit of 0 even index 0 is refused, so a mesh with triangles but no points fails.
        if (!in.Failed() && index >= limit)
            return in.Fail("%s index %u outside %lld points", what, index, (long long)limit);
    }
    return !in.Failed();
}

// A mesh is three fields, then all array counts, then the arrays in the same order. The eight
// words present in each version are the minimum ReadShape passes to Count.
bool ReadMesh(WordReader& in, int version, const VectorSubshape& sub, VectorMesh& mesh) {
    mesh.kept = in.I32();
    mesh.fillStyle = in.I32();
    mesh.lineStyle = in.I32();
    // Counts that an older version doesn't store stay zero, so the code below reads those arrays
    // as empty.
    int32_t counts[9] = {};
    for (int i = 0; i < 5; ++i) counts[i] = in.I32();
    if (version >= 5) counts[5] = in.I32(), counts[6] = in.I32();
    if (version >= 6) counts[7] = in.I32(), counts[8] = in.I32();
    if (in.Failed()) return false;
    // -1 means no style. The upper bound uses sub.fills, so the subshape's styles must be read
    // before its meshes.
    if (mesh.fillStyle < -1 || mesh.fillStyle >= int32_t(sub.fills.size())) {
        return in.Fail("fill style index %d outside %zu styles", mesh.fillStyle, sub.fills.size());
    }
    if (mesh.lineStyle < -1 || mesh.lineStyle >= int32_t(sub.lineColours.size())) {
        return in.Fail("line style index %d outside %zu styles", mesh.lineStyle, sub.lineColours.size());
    }
    // Words per element of the nine arrays.
    static constexpr int kWords[9] = {2, 2, 3, 2, 3, 2, 2, 2, 2};
    // The arrays are checked together before any is allocated. Four fill points and two fill
    // triangles make 4 * 2 + 2 * 3 = 14 words, or 56 bytes.
    uint64_t words = 0;
    for (int i = 0; i < 9; ++i) {
        if (counts[i] < 0) return in.Fail("negative mesh array count %d", counts[i]);
        words += uint64_t(counts[i]) * kWords[i];
    }
    if (words * 4 > in.Left()) return in.Fail("mesh arrays of %llu words run past the data", (unsigned long long)words);
    ReadPoints(in, counts[0], mesh.fillPoints);
    mesh.pairCount = counts[1];
    // The pairs are skipped and only their number is kept; they have to be read past to reach the
    // triangles. The 64-bit counter is needed because twice the count can exceed an int.
    for (int64_t i = 0; i < int64_t(counts[1]) * 2; ++i) in.U32();
    if (!ReadIndices(in, counts[2], 3, counts[0], mesh.fillTriangles, "fill triangle")) return false;
    ReadPoints(in, counts[3], mesh.linePoints);
    if (!ReadIndices(in, counts[4], 3, counts[3], mesh.lineTriangles, "line triangle")) return false;
    // A fringe edge names points and their offsets, so it must lie below both counts.
    if (!ReadIndices(in, counts[5], 2, std::min(counts[0], counts[6]), mesh.fillFringeEdges, "fill fringe")) {
        return false;
    }
    // Offsets follow the edges that use them, which is why the check above takes their count and
    // not the size of a vector still empty.
    ReadPoints(in, counts[6], mesh.fillFringeOffsets);
    if (!ReadIndices(in, counts[7], 2, std::min(counts[3], counts[8]), mesh.lineFringeEdges, "line fringe")) {
        return false;
    }
    ReadPoints(in, counts[8], mesh.lineFringeOffsets);
    return !in.Failed();
}

bool ReadShape(WordReader& in, int version, int frameEntryCount, const std::vector<VectorItem>& items, size_t earlier,
               VectorItem& item) {
    for (int32_t& word : item.kept) word = in.I32();
    int32_t subshapes = in.Count("subshape", 3);
    item.subshapes.resize(subshapes);
    for (VectorSubshape& sub : item.subshapes) {
        // The three counts stand together ahead of the elements. A fill style needs at least one
        // word, because an empty style stores just its kind.
        int32_t fills = in.Count("fill style", 1);
        int32_t lines = in.Count("line style", 1);
        int32_t meshes = in.Count("mesh", 8);
        sub.fills.resize(fills);
        for (VectorFillStyle& fill : sub.fills) {
            // Stops at the first failure, as the position of everything after a broken style is
            // unknown.
            if (!ReadFill(in, version, frameEntryCount, items, earlier, fill)) return false;
        }
        sub.lineColours.resize(lines);
        for (uint32_t& colour : sub.lineColours) colour = in.U32();
        sub.meshes.resize(meshes);
        for (VectorMesh& mesh : sub.meshes) {
            if (!ReadMesh(in, version, sub, mesh)) return false;
        }
    }
    return !in.Failed();
}

// Copies the decoded pixels into the item and gives the decoder's buffer back. It returns true
// even if decoding failed: the item is left without pixels, gets no texture, and the rest of the
// sprite still loads. The decoded size replaces the one stored in the data.
bool TakeDecoded(uint8_t* pixels, int w, int h, VectorItem& item, bool pngHeld) {
    if (pixels && w > 0 && h > 0 && int64_t(w) * h <= kMaxPixels) {
        item.pixels.resize(size_t(w) * h);
        std::memcpy(item.pixels.data(), pixels, item.pixels.size() * 4);
        item.width = w;
        item.height = h;
    }
    // A PNG's buffer is released through Image_ReleasePNG, even when no pixels came back; other
    // decoders' buffers are freed by the caller.
    if (pngHeld) {
        Image_ReleasePNG();
    } else if (pixels) {
        MemoryManager::Free(pixels);
    }
    return true;
}

bool DecodeJpeg(const uint8_t* bytes, size_t size, VectorItem& item) {
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodeJPEG(bytes, static_cast<int>(size), &w, &h);
    return TakeDecoded(pixels, w, h, item, false);
}

// Decodes the blocks of a bitmap item of a version below 8. Unknown types make no pixels; data
// that does not fit the item's size fails the read.
bool DecodeBitmap(WordReader& in, VectorItem& item, const uint8_t* a, uint32_t lengthA, const uint8_t* b,
                  uint32_t lengthB, const std::vector<uint8_t>& tables) {
    const int w = item.width, h = item.height;
    switch (item.bitmapType) {
        case 0:
            // The shared tables go in front of the image's own bytes to make one stream. Only type
            // 0 uses them.
            if (!tables.empty()) {
                std::vector<uint8_t> joined(tables);
                joined.insert(joined.end(), a, a + lengthA);
                return DecodeJpeg(joined.data(), joined.size(), item);
            }
            return DecodeJpeg(a, lengthA, item);
        case 1: return DecodeJpeg(a, lengthA, item);
        case 2: {
            DecodeJpeg(a, lengthA, item);
            // An image that didn't decode is accepted without looking at its alpha block, since
            // there is no pixel count to compare it with.
            if (item.pixels.empty()) return true;
            std::vector<uint8_t> alpha(item.pixels.size());
            // Holds the buffer's capacity going in and the inflated length coming out. Too much
            // data makes uncompress fail; too little is caught by the second test, so there is one
            // alpha byte per decoded pixel.
            uLongf out = alpha.size();
            if (uncompress(alpha.data(), &out, b, lengthB) != Z_OK || out != alpha.size()) {
                return in.Fail("bitmap %d: the alpha block does not inflate to %zu bytes", item.id, alpha.size());
            }
            // Replaces only the top byte: pixel 0xFF102030 with alpha 0x80 becomes 0x80102030. The
            // colour bytes aren't multiplied by alpha.
            for (size_t i = 0; i < alpha.size(); ++i)
                item.pixels[i] = (item.pixels[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
            return true;
        }
        case 3: {
            int pw = 0, ph = 0;
            uint8_t* pixels = Image_DecodePNG(a, static_cast<int>(lengthA), &pw, &ph, false);
            return TakeDecoded(pixels, pw, ph, item, true);
        }
        case 4: {
            int gw = 0, gh = 0;
            uint8_t* pixels = Image_DecodeGIF(a, static_cast<int>(lengthA), &gw, &gh);
            return TakeDecoded(pixels, gw, gh, item, false);
        }
        case 5:
        case 8: {
            // Comes before any arithmetic with w and h, since a negative size would turn into a
            // huge unsigned one.
            if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
                return in.Fail("bitmap %d has size %d x %d", item.id, w, h);
            // Index rows are padded to a multiple of 4 bytes. A 5 x 3 bitmap has rows of 8 and
            // needs 24 bytes.
            const uint64_t row = (uint64_t(w) + 3) & ~uint64_t(3);
            if (row * h > lengthA) return in.Fail("bitmap %d: %u index bytes for %d x %d", item.id, lengthA, w, h);
            // The second block is the palette, four bytes an entry; a remainder of one to three
            // bytes is ignored.
            const uint32_t entries = lengthB / 4;
            item.pixels.resize(size_t(w) * h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t index = a[row * y + x];
                    // Checked for each pixel because the palette may have fewer than the 256
                    // entries a byte can name.
                    if (index >= entries)
                        return in.Fail("bitmap %d: palette index %u outside %u entries", item.id, index, entries);
                    std::memcpy(&item.pixels[size_t(y) * w + x], b + 4 * index, 4);
                }
            }
            return true;
        }
        case 6:
        case 7:
        case 9: {
            if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
                return in.Fail("bitmap %d has size %d x %d", item.id, w, h);
            // These pixels are 32 bits each and their rows have no padding. Extra bytes at the end
            // are ignored.
            if (uint64_t(w) * h * 4 > lengthA)
                return in.Fail("bitmap %d: %u pixel bytes for %d x %d", item.id, lengthA, w, h);
            item.pixels.resize(size_t(w) * h);
            std::memcpy(item.pixels.data(), a, item.pixels.size() * 4);
            return true;
        }
        default: return true;  // a bitmap without texture
    }
}

bool ReadBitmap(WordReader& in, int version, int frameEntryCount, const std::vector<uint8_t>& tables,
                VectorItem& item) {
    item.bitmapType = in.I32();
    item.width = in.I32();
    item.height = in.I32();
    // From version 8 on a bitmap names one of the sprite's frame entries and stores no pixel
    // blocks, so DecodeBitmap isn't reached.
    if (version >= 8) {
        item.frameEntry = in.I32();
        if (!in.Failed() && (item.frameEntry < 0 || item.frameEntry >= frameEntryCount)) {
            return in.Fail("bitmap %d: frame entry %d outside the sprite's %d", item.id, item.frameEntry,
                           frameEntryCount);
        }
        return !in.Failed();
    }
    // A braced list is evaluated from left to right, so the three lengths are read in file order.
    const uint32_t lengths[3] = {in.U32(), in.U32(), in.U32()};
    // The blocks lie back to back with padding only after the last. Lengths 10, 5 and 0 put the
    // second block at offset 10 and use up 16 bytes. The sum is 64-bit so that three large lengths
    // can't wrap, and the third block is passed over unread.
    const uint8_t* blocks = in.Bytes(uint64_t(lengths[0]) + lengths[1] + lengths[2], true, "bitmap blocks");
    if (!blocks) return false;
    return DecodeBitmap(in, item, blocks, lengths[0], blocks + lengths[0], lengths[1], tables);
}

// Runs fill the mask row by row; a run past the end is clipped.
void ExpandRuns(const uint8_t* runs, uint32_t length, std::vector<uint8_t>& mask) {
    size_t at = 0;
    for (uint32_t i = 0; i < length && at < mask.size(); ++i) {
        // The top bit is the pixel value and the low seven bits are the run length minus one: 0x83
        // is four pixels of 1, 0x02 three pixels of 0. A run may cross the end of a row.
        const uint8_t value = runs[i] >> 7;
        size_t n = (runs[i] & 0x7F) + 1u;
        if (n > mask.size() - at) n = mask.size() - at;
        std::memset(mask.data() + at, value, n);
        at += n;
    }
}

bool ReadTimeline(WordReader& in, int itemCount, VectorTimeline& timeline) {
    timeline.kept = in.I32();
    // A frame takes at least five words: its object count and the four sides of its box.
    int32_t frames = in.Count("frame", 5);
    // The sides are stored as left, right, top, bottom in twentieths of a pixel; 2000 becomes 100.
    timeline.left = in.F32() * 0.05f;
    timeline.right = in.F32() * 0.05f;
    timeline.top = in.F32() * 0.05f;
    timeline.bottom = in.F32() * 0.05f;
    int32_t maskCount = in.I32();
    timeline.maskWidth = in.I32();
    timeline.maskHeight = in.I32();
    if (in.Failed()) return false;
    timeline.frames.resize(frames);
    for (VectorFrame& frame : timeline.frames) {
        int32_t objects = in.I32();
        frame.left = in.F32() * 0.05f;
        frame.right = in.F32() * 0.05f;
        frame.top = in.F32() * 0.05f;
        frame.bottom = in.F32() * 0.05f;
        if (in.Failed()) return false;
        // Each object is counted as 100 bytes, or 25 words, which bounds the resize by the data
        // left.
        if (objects < 0 || uint64_t(objects) * 100 > in.Left()) {
            return in.Fail("display object count %d does not fit the data", objects);
        }
        frame.objects.resize(objects);
        for (VectorDisplayObject& o : frame.objects) {
            o.present = in.I32() != 0;
            o.itemIndex = in.I32();
            o.depth = in.I32();
            o.clipDepth = in.I32();
            // The colour words fill slots 2, 1, 0 and 3 in turn, so the first word read goes to
            // slot 2.
            static constexpr int kByteOrder[4] = {2, 1, 0, 3};
            for (int b : kByteOrder) o.multiply[b] = in.I32();
            for (int b : kByteOrder) o.add[b] = in.I32();
            // A copy of add with slot 0 set to zero, so add must be filled first.
            for (int b = 0; b < 4; ++b) o.fringeAdd[b] = b == 0 ? 0 : o.add[b];
            for (float& f : o.kept) f = in.F32() * 0.05f;
            ReadMatrix(in, o.matrix);
            // Applies to objects marked as not present too; they must also carry a valid item
            // index.
            if (!in.Failed() && (o.itemIndex < 0 || o.itemIndex >= itemCount)) {
                return in.Fail("display object names item %d of %d", o.itemIndex, itemCount);
            }
        }
    }
    // Each mask has at least its length word, hence four bytes apiece.
    if (maskCount < 0 || uint64_t(maskCount) * 4 > in.Left())
        return in.Fail("mask count %d does not fit the data", maskCount);
    if (maskCount > 0) {
        const int64_t pixels = int64_t(timeline.maskWidth) * timeline.maskHeight;
        // Expanded masks can be far larger than their runs, so the data left doesn't bound them.
        // One mask may have 2^24 pixels and all together four times that: 64 masks of 1024 x 1024
        // just fit, 65 do not. The size is ignored when there are no masks.
        if (timeline.maskWidth <= 0 || timeline.maskHeight <= 0 || pixels > kMaxPixels ||
            pixels * maskCount > 4 * kMaxPixels) {
            return in.Fail("masks of %d x %d", timeline.maskWidth, timeline.maskHeight);
        }
    }
    timeline.masks.resize(maskCount);
    for (std::vector<uint8_t>& mask : timeline.masks) {
        uint32_t length = in.U32();
        const uint8_t* runs = in.Bytes(length, true, "a collision mask");
        if (!runs) return false;
        // Starts as zeros, so runs that end early leave the remaining pixels at 0.
        mask.assign(size_t(timeline.maskWidth) * timeline.maskHeight, 0);
        ExpandRuns(runs, length, mask);
    }
    return !in.Failed();
}

}  // namespace

// A linear search in which the first of several equal ids wins. The pointer leads into items and
// is valid only while that vector is unchanged.
const VectorItem* VectorData::FindItem(int32_t id) const {
    for (const VectorItem& item : items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Resets out before reading. After a failure it may be partly filled, so the caller has to discard
// it, as LoadVectorData does. error may be null.
bool VectorData_Read(const uint8_t* data, size_t size, int frameEntryCount, VectorData& out, std::string* error) {
    out = VectorData{};
    // Null data counts as empty, so the first word fails with a reason instead of being read.
    WordReader in(data, data ? size : 0);
    uint32_t header = in.U32();
    uint32_t tableLength = header;
    // With the top bit set, the other 31 bits are the table length and a version word follows:
    // 0x80000010 then 8 means 16 table bytes and version 8. Without it, out.version keeps its
    // default.
    if (header & 0x80000000u) {
        tableLength = header & 0x7FFFFFFFu;
        out.version = in.I32();
    }
    if (const uint8_t* tables = in.Bytes(tableLength, true, "the JPEG tables")) {
        out.jpegTables.assign(tables, tables + tableLength);
    }
    int32_t itemCount = in.Count("item", 2);
    // Sized once before the loop, so the references to items held during the reads stay valid.
    out.items.resize(itemCount);
    for (int32_t i = 0; i < itemCount && !in.Failed(); ++i) {
        VectorItem& item = out.items[i];
        item.kind = in.I32();
        item.id = in.I32();
        // The results of these reads can be ignored because the reader remembers a failure, and
        // the loop tests for it. An item of another kind takes up just its kind and id.
        if (item.kind == kVectorItemShape) {
            // A bitmap fill names the first earlier item with its id.
            ReadShape(in, out.version, frameEntryCount, out.items, size_t(i), item);
        } else if (item.kind == kVectorItemBitmap) {
            ReadBitmap(in, out.version, frameEntryCount, out.jpegTables, item);
        }
    }
    if (!in.Failed()) ReadTimeline(in, itemCount, out.timeline);
    if (in.Failed()) {
        if (error) *error = in.Reason();
        return false;
    }
    return true;
}

uint32_t VectorGradient_ColourAt(const VectorFillStyle& fill, int ratio) {
    const std::vector<VectorGradientStop>& stops = fill.stops;
    if (stops.empty()) return 0;
    // Callers may pass a ratio out of range; the radial texture does so beyond its circle.
    if (ratio < 0) ratio = 0;
    if (ratio > 255) ratio = 255;
    if (ratio < stops.front().ratio) return stops.front().colour;
    // Finds the first stop at or above ratio. Where stops share a ratio, an exact hit takes the
    // first of them and the next blend starts from the last.
    size_t i = 0;
    while (i < stops.size() && stops[i].ratio < ratio) ++i;
    if (i == stops.size()) return stops.back().colour;
    if (i == 0) return stops[0].colour;
    // In 64 bits: the difference of two stops can pass what an int holds.
    const int64_t span = int64_t(stops[i].ratio) - stops[i - 1].ratio;
    // The weight of the upper stop in 256ths, reaching 256 on an exact hit. With stops at 0 and
    // 255, ratio 128 gives 128 * 256 / 255 = 128, so a channel going from 0 to 255 becomes 127.
    const int e = span == 0 ? 0 : static_cast<int>((int64_t(ratio) - stops[i - 1].ratio) * 256 / span);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int to = (stops[i].colour >> shift) & 0xFF, from = (stops[i - 1].colour >> shift) & 0xFF;
        // Each product is rounded down by itself, so two equal channels can lose one: 200 and 200
        // with e = 100 give 78 + 121 = 199.
        const uint32_t byte = uint32_t(e * to / 256 + from * (256 - e) / 256) & 0xFF;
        result |= byte << shift;
    }
    return result;
}

std::vector<uint32_t> VectorGradient_Texels(const VectorFillStyle& fill, int* width, int* height) {
    std::vector<uint32_t> texels;
    *width = *height = 0;
    // A gradient of neither kind returns no texels and size 0 x 0.
    if (fill.gradientKind == kVectorGradientLinear) {
        *width = 256;
        *height = 1;
        // One texel for each ratio, so a texel's x is its ratio.
        for (int i = 0; i < 256; ++i) texels.push_back(VectorGradient_ColourAt(fill, i));
    } else if (fill.gradientKind == kVectorGradientRadial) {
        *width = *height = 64;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The centre is texel (31, 31), and ratio 255 is reached 31 texels away, at the
                // left and top edges. The corner (63, 63) works out at 372 and is clamped by
                // VectorGradient_ColourAt, so the area outside the circle has the end colour.
                const double d = std::sqrt(double((x - 31) * (x - 31) + (y - 31) * (y - 31)));
                texels.push_back(VectorGradient_ColourAt(fill, static_cast<int>(d / 31.0 * 255.0)));
            }
        }
    }
    return texels;
}
