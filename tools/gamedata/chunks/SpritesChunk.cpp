// "SPRT": sprites with their frames (texture-page entries), origins, boxes and packed collision
// masks. Frames may be drawn from placeholder shapes; their pixels then give the automatic box and
// the masks, so collisions in a stand-in game behave as the shapes look.

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Files/Sprite/SpriteChunk.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/Placeholder.h"

namespace {

// Turns JSON-like sprite descriptions into the bytes of the "SPRT" chunk and prints a parsed chunk
// as text. Write first reads every description through ReadSprite into a SpriteDesc, then writes
// the count, a table of references and one record a sprite through WriteSprite. Shapes never reach
// the file as pixels for bitmap sprites: Visible turns them into one flag a pixel, from which
// AutomaticBox takes the box and WritePackedMask the masks. Vector and skeleton sprites carry a
// ready-made body instead, built while reading. Dump goes the other way, from the records of
// SpriteChunk_Parse to lines of text.
PlaceholderShape ReadShape(DescObject& object) {
    PlaceholderShape shape;
    shape.kind = object.String("kind", "rectangle");
    if (!Placeholder_KnownKind(shape.kind)) object.Fail("unknown shape kind \"" + shape.kind + "\"");
    shape.colour = object.Word("colour", 0xFFFFFF);
    shape.alpha = static_cast<uint8_t>(object.Int("alpha", 255));
    const std::vector<int64_t> box = object.Ints("box");
    // An absent or empty list leaves hasBox false, and the four sides keep the defaults of
    // PlaceholderShape.
    if (!box.empty()) {
        if (box.size() != 4) object.Fail("\"box\" is [left, top, right, bottom]");
        shape.hasBox = true;
        shape.left = int(box[0]), shape.top = int(box[1]), shape.right = int(box[2]), shape.bottom = int(box[3]);
    }
    object.Finish();
    return shape;
}

// The label and the shape are independent. The label becomes the frame's reference in the record,
// while the shape only decides which pixels count as visible; giving a shape creates no
// texture-page entry.
struct FrameDesc {
    std::string pageLabel;  // the frame's texture-page entry ("TPAG#3"); none when empty
    bool hasShape = false;
    PlaceholderShape shape;
};

// One sprite as described, with the defaults that stand when a key is absent. The body of a vector
// or skeleton sprite comes from bodyWords or from the fields made for its kind, never from both;
// ReadSprite refuses the mixture.
struct SpriteDesc {
    std::string name;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 0;
    // Set only by a given, non-empty "bbox". While it is false WriteSprite works the box out
    // itself and bbox is ignored.
    bool hasBBox = false;
    SpriteRect bbox;
    bool extended = true;
    int32_t formatVersion = 2;
    int32_t kind = kSpriteBitmap;
    float speed = 30.0f;
    int32_t speedType = 0;
    // Its size is the frame count that is written, including frames with neither label nor shape.
    std::vector<FrameDesc> frames;
    std::string masks;                  // "separate", "shared" or "none"
    std::vector<uint32_t> bodyWords;    // vector and skeleton sprites: the body as given
    std::vector<uint8_t> skeletonBody;  // skeleton sprites made from "skeleton"
    // Vector sprites made from "vector": the body version, its frame entries (labels) and the
    // vector data's words.
    bool hasVector = false;
    int32_t vectorVersion = 8;
    std::vector<std::string> vectorEntries;
    std::vector<uint32_t> vectorWords;
};

// Vector data of solid-filled shapes (each a fan of points in pixels) placed by frames of display
// objects, written in the layout of the body version (4: short header and eight-word mesh
// headers; 5 and 6: fringe counts; 8: frame entries).
void ReadVector(DescObject& vector, SpriteDesc& s) {
    s.hasVector = true;
    s.vectorVersion = static_cast<int32_t>(vector.Int("version", 8));
    const int32_t v = s.vectorVersion;
    // Version 7 is accepted and takes the same branches as 6.
    if (v < 4 || v > 8) vector.Fail("\"version\" is 4 to 8");
    s.vectorEntries = vector.Strings("entries");
    // WriteSprite writes the entries only from version 8 on, so in an older body they would be
    // lost without notice.
    if (v < 8 && !s.vectorEntries.empty()) vector.Fail("\"entries\" need version 8");
    // The size falls back to the sprite's own, so ReadSprite must have read that before it calls
    // this function.
    const int64_t width = vector.Int("width", s.width), height = vector.Int("height", s.height);
    std::vector<uint32_t>& w = s.vectorWords;
    // Floats are kept as their bit patterns so that they can share one list of words with the
    // integers; 1.0 is stored as 0x3F800000.
    auto f32 = [&](double value) {
        const float f = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        w.push_back(bits);
    };
    // The cast wraps negative values to two's complement, so -1 becomes 0xFFFFFFFF.
    auto i32 = [&](int64_t value) { w.push_back(static_cast<uint32_t>(value)); };
    if (v == 4) {
        i32(0);
    } else {
        // The version is stored here inside the data as well as in the word that WriteSprite puts
        // before the whole body.
        w.push_back(0x80000000u);
        i32(v);
    }
    auto shapes = vector.Objects("shapes");
    i32(static_cast<int64_t>(shapes.size()));
    for (auto& shape : shapes) {
        if (!shape) vector.Fail("a shape is {\"id\", \"colour\", \"points\"}");
        const std::vector<int64_t> points = shape->Ints("points");
        // A fan needs three points to make one triangle, and this check also keeps the n - 2 below
        // from falling under 1.
        if (points.size() < 6 || points.size() % 2 != 0) shape->Fail("\"points\" holds three or more x, y pairs");
        const int64_t n = static_cast<int64_t>(points.size() / 2);
        i32(1);
        i32(shape->Int("id", 0));
        for (int k = 0; k < 4; ++k) i32(0);
        i32(1);                  // one subshape
        i32(1), i32(0), i32(1);  // one fill, no lines, one mesh
        i32(1);
        w.push_back(shape->Word("colour", 0xFFFFFFFFu));
        // The eight words of the mesh header. n is the number of points and n - 2 the number of
        // triangles in the fan, so a square gives 0, 0, -1, 4, 0, 2, 0, 0. Both counts must agree
        // with the two loops below.
        i32(0), i32(0), i32(-1), i32(n), i32(0), i32(n - 2), i32(0), i32(0);
        // The fringe counts are zero, as no fringe data follows: two words in version 5 and four
        // from version 6 on.
        if (v >= 5) i32(0), i32(0);
        if (v >= 6) i32(0), i32(0);
        // Coordinates are stored in twentieths of a pixel, so x = 10 is written as 200.0. Sizes
        // and offsets further down use the same factor.
        for (int64_t p : points) f32(double(p) * 20);
        // Each triangle joins point 0 with two neighbouring points. Four points give 0 1 2 and 0 2
        // 3, which is the n - 2 triangles promised in the header. A fan like this fills the
        // outline properly when the points go round a convex shape.
        for (int64_t k = 1; k + 1 < n; ++k) i32(0), i32(k), i32(k + 1);
        shape->Finish();
    }
    auto frames = vector.Objects("frames");
    i32(0);
    i32(static_cast<int64_t>(frames.size()));
    // The bounds hold both x limits before both y limits; 64 by 32 pixels gives 0, 1280, 0, 640.
    f32(0), f32(double(width) * 20), f32(0), f32(double(height) * 20);
    i32(0), i32(0), i32(0);  // no masks
    for (auto& frame : frames) {
        if (!frame) vector.Fail("a frame is {\"objects\"}");
        auto objects = frame->Objects("objects");
        i32(static_cast<int64_t>(objects.size()));
        // Each frame repeats the bounds of the whole sprite; they are not narrowed to the objects
        // placed in it.
        f32(0), f32(double(width) * 20), f32(0), f32(double(height) * 20);
        for (auto& object : objects) {
            if (!object) frame->Fail("an object is {\"item\", \"depth\", \"clip_depth\", \"x\", \"y\"}");
            const int64_t item = object->RequiredInt("item");
            // "item" is a position in "shapes", not the "id" of a shape. With three shapes, 0 to 2
            // are valid.
            if (item < 0 || item >= int64_t(shapes.size())) object->Fail("\"item\" names no shape");
            i32(1), i32(item), i32(object->Int("depth", 0)), i32(object->Int("clip_depth", 0));
            for (int k = 0; k < 4; ++k) i32(256);
            for (int k = 0; k < 4; ++k) i32(0);
            for (int k = 0; k < 4; ++k) f32(0);
            // Together with the next statement this is a 3 by 3 matrix, row by row: no scaling or
            // rotation, and the offset in the third column. An object at x = 5, y = 2 gets 1 0
            // 100, 0 1 40, 0 0 1.
            f32(1), f32(0), f32(double(object->Int("x", 0)) * 20), f32(0), f32(1),
                f32(double(object->Int("y", 0)) * 20);
            f32(0), f32(0), f32(1);
            object->Finish();
        }
        frame->Finish();
    }
    vector.Finish();
}

// A skeleton body: version, description and atlas lengths, the page count (version 2) or the one
// page's size (versions 0 and 1), the scrambled texts, then the pages as PNG images drawn from
// placeholder shapes.
std::vector<uint8_t> ReadSkeletonBody(DescObject& skeleton) {
    const int32_t version = static_cast<int32_t>(skeleton.Int("version", 2));
    if (version < 0 || version > 2) skeleton.Fail("\"version\" is 0, 1 or 2");
    std::string description = skeleton.RequiredString("description");
    std::string atlas = skeleton.RequiredString("atlas");
    // Pages are encoded first and kept here, because the header needs their count or the length of
    // the PNG before any page is written.
    struct Page {
        int width, height;
        std::vector<uint8_t> png;
    };
    std::vector<Page> pages;
    for (auto& page : skeleton.Objects("pages")) {
        if (!page) skeleton.Fail("a page is {\"width\", \"height\", \"shapes\"}");
        const int w = static_cast<int>(page->RequiredInt("width")), h = static_cast<int>(page->RequiredInt("height"));
        // The limit is checked before the pixels are allocated; the largest page takes 4096 * 4096
        // words, or 64 MiB.
        if (w < 1 || h < 1 || w > 4096 || h > 4096) page->Fail("a page is 1 to 4096 pixels each way");
        std::vector<uint32_t> pixels(size_t(w) * h, 0);
        for (auto& shapeObject : page->Objects("shapes")) {
            // An empty place among the shapes is skipped, whereas an empty place among the pages
            // fails.
            if (!shapeObject) continue;
            // Each shape is drawn alone on a canvas of the full page size, so both pixel arrays
            // can be walked with one index.
            const std::vector<uint32_t> drawn = Placeholder_Draw(ReadShape(*shapeObject), w, h);
            for (size_t i = 0; i < pixels.size(); ++i) {
                // Later shapes lie over earlier ones. A pixel with any alpha replaces the one
                // below without blending, and one with alpha 0 leaves it as it was.
                if (drawn[i] >> 24) pixels[i] = drawn[i];
            }
        }
        page->Finish();
        pages.push_back({w, h, BuiltinImages_EncodePNG(reinterpret_cast<const uint8_t*>(pixels.data()), w, h)});
    }
    skeleton.Finish();
    // The older header has room for one page only. The check also guards the pages[0] accesses
    // below, which would be out of range with no page.
    if (version < 2 && pages.size() != 1) skeleton.Fail("versions 0 and 1 hold exactly one page");
    // Both texts are scrambled in place, so their sizes stay the same and the lengths written
    // below hold for the scrambled bytes.
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(description.data()), description.size());
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(atlas.data()), atlas.size());
    std::vector<uint8_t> body;
    // Appends a word with its lowest byte first, whatever the host's byte order: 0x01020304
    // becomes 04 03 02 01.
    auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    word(uint32_t(version));
    // The texts are written without a terminator, so these two lengths are what tells where each
    // ends and where the pages begin.
    word(uint32_t(description.size()));
    word(uint32_t(atlas.size()));
    if (version == 2) {
        word(uint32_t(pages.size()));
    } else {
        // Here the PNG length comes before the width and height, while version 2 puts it after
        // them in front of each page.
        word(uint32_t(pages[0].png.size()));
        word(uint32_t(pages[0].width));
        word(uint32_t(pages[0].height));
    }
    body.insert(body.end(), description.begin(), description.end());
    body.insert(body.end(), atlas.begin(), atlas.end());
    for (const Page& page : pages) {
        if (version == 2) {
            word(uint32_t(page.width));
            word(uint32_t(page.height));
            word(uint32_t(page.png.size()));
        }
        body.insert(body.end(), page.png.begin(), page.png.end());
    }
    return body;
}

// Maps the text to the number stored in the record, with "rectangle" when the key is absent.
// Control ends in Fail with no value to return, so the function depends on Fail not returning.
// CollisionName is its counterpart for the dump.
int32_t CollisionKind(DescObject& object) {
    const std::string kind = object.String("collision", "rectangle");
    if (kind == "precise") return kSpriteCollisionPrecise;
    if (kind == "rotated_rectangle") return kSpriteCollisionRotatedRectangle;
    if (kind == "rectangle") return 0;
    object.Fail("\"collision\" is \"rectangle\", \"precise\" or \"rotated_rectangle\"");
}

// Reads and checks one sprite without writing anything. The order matters in three places: the
// size comes before "vector", which uses it as a fallback; the kind comes before the bodies, which
// are checked against it; and the collision comes before "masks", whose default depends on it.
SpriteDesc ReadSprite(DescObject& object) {
    SpriteDesc s;
    s.name = object.RequiredString("name");
    s.width = static_cast<int32_t>(object.Int("width", 1));
    s.height = static_cast<int32_t>(object.Int("height", 1));
    // With both sides at least 1, the full box ending at width - 1 and height - 1 cannot turn
    // negative.
    if (s.width < 1 || s.height < 1 || s.width > 0xFFFF || s.height > 0xFFFF) object.Fail("size must be 1 to 65535");
    const std::vector<int64_t> origin = object.Ints("origin");
    if (!origin.empty()) {
        if (origin.size() != 2) object.Fail("\"origin\" is [x, y]");
        s.xOrigin = int32_t(origin[0]), s.yOrigin = int32_t(origin[1]);
    }
    s.transparent = object.Bool("transparent", true);
    s.smooth = object.Bool("smooth", false);
    s.preload = object.Bool("preload", true);
    s.bboxMode = static_cast<int32_t>(object.Int("bbox_mode", 0));
    s.collisionKind = CollisionKind(object);
    const std::vector<int64_t> box = object.Ints("bbox");
    if (!box.empty()) {
        if (box.size() != 4) object.Fail("\"bbox\" is [left, top, right, bottom]");
        s.hasBBox = true;
        s.bbox = {int32_t(box[0]), int32_t(box[1]), int32_t(box[2]), int32_t(box[3])};
    }
    s.extended = object.Bool("extended", true);
    s.formatVersion = static_cast<int32_t>(object.Int("format_version", 2));
    s.kind = static_cast<int32_t>(object.Int("kind", kSpriteBitmap));
    if (s.kind < 0 || s.kind > 2) object.Fail("\"kind\" is 0 (bitmap), 1 (vector) or 2 (skeleton)");
    // The kind is written only as part of the extended header, so without it such a sprite would
    // be stored as a bitmap.
    if (s.kind != kSpriteBitmap && !s.extended) object.Fail("vector and skeleton sprites need the extended header");
    s.speed = static_cast<float>(object.Number("speed", 30.0));
    s.speedType = static_cast<int32_t>(object.Int("speed_type", 0));
    s.bodyWords = object.Words("body_words");
    if (s.kind == kSpriteBitmap && !s.bodyWords.empty())
        object.Fail("\"body_words\" is for vector and skeleton sprites");
    if (auto vector = object.Object("vector")) {
        // WriteSprite appends every body it finds, one after the other, so giving words and a
        // description together has to be refused.
        if (s.kind != kSpriteVector || !s.bodyWords.empty())
            object.Fail("\"vector\" is for vector sprites without \"body_words\"");
        ReadVector(*vector, s);
    }
    if (auto skeleton = object.Object("skeleton")) {
        if (s.kind != kSpriteSkeleton || !s.bodyWords.empty())
            object.Fail("\"skeleton\" is for skeleton sprites without \"body_words\"");
        s.skeletonBody = ReadSkeletonBody(*skeleton);
    }

    // The sprite's own shape is the default for all its frames, and a frame that has a "shape"
    // replaces it.
    std::optional<PlaceholderShape> spriteShape;
    if (auto shape = object.Object("shape")) spriteShape = ReadShape(*shape);
    auto frames = object.Objects("frames");
    // Without "frames" a sprite gets one frame, and an explicit 0 gives none. A count above the
    // list adds frames at the end: 5 with two frames given makes three more, which have no page
    // entry and only the sprite's shape.
    const int64_t frameCount = object.Int("frame_count", frames.empty() ? 1 : int64_t(frames.size()));
    if (frameCount < 0 || frameCount < int64_t(frames.size())) object.Fail("\"frame_count\" is below the frames given");
    for (int64_t i = 0; i < frameCount; ++i) {
        FrameDesc frame;
        if (spriteShape) frame.hasShape = true, frame.shape = *spriteShape;
        // A null place in the list still counts as a frame and keeps the defaults.
        if (i < int64_t(frames.size()) && frames[i]) {
            DescObject& f = *frames[i];
            frame.pageLabel = f.PageEntry("page_entry");
            if (auto shape = f.Object("shape")) frame.hasShape = true, frame.shape = ReadShape(*shape);
            f.Finish();
        }
        s.frames.push_back(frame);
    }
    // Precise collisions get a mask for each frame unless the description says otherwise; the
    // other kinds get none.
    s.masks = object.String("masks", s.collisionKind == kSpriteCollisionPrecise ? "separate" : "none");
    if (s.masks != "separate" && s.masks != "shared" && s.masks != "none") {
        object.Fail("\"masks\" is \"separate\", \"shared\" or \"none\"");
    }
    object.Finish();
    return s;
}

// The visible pixels of a frame: its drawn shape, or every pixel when it has none.
std::vector<bool> Visible(const FrameDesc& frame, int width, int height) {
    // The product is taken in size_t because the largest size, 65535 by 65535, does not fit an
    // int.
    std::vector<bool> visible(size_t(width) * height, true);
    if (!frame.hasShape) return visible;
    std::vector<uint32_t> pixels = Placeholder_Draw(frame.shape, width, height);
    // The top byte is the alpha. Any value but 0 counts as visible, so a faint pixel with alpha 1
    // is as solid as an opaque one.
    for (size_t i = 0; i < pixels.size(); ++i) visible[i] = (pixels[i] >> 24) != 0;
    return visible;
}

// Finds the smallest box that holds the visible pixels of all frames together. The edges are
// inclusive: a single pixel at 3, 5 gives 3, 5, 3, 5. The start values are inside out so that the
// first pixel sets all four sides; if left never changes, no pixel was visible and the default
// rectangle is returned.
SpriteRect AutomaticBox(const SpriteDesc& s, const std::vector<std::vector<bool>>& visible) {
    SpriteRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& frame : visible) {
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (!frame[size_t(y) * s.width + x]) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    }
    return box.left == INT32_MAX ? SpriteRect{} : box;
}

// Packs one bit a pixel, the leftmost pixel in the highest bit, and starts each row on a new byte.
// A width of 10 takes two bytes a row, and the pixel at x = 9 sets bit 0x40 of the second. Unused
// bits at the end of a row stay 0.
void WritePackedMask(ChunkBlob& blob, const std::vector<bool>& visible, int width, int height) {
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (visible[size_t(y) * width + x]) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        blob.Bytes(row.data(), row.size());
    }
}

// Writes one record and defines the label that the table in Write refers to. What follows the
// common fields depends on the header form, the kind and the model, so the order of the writes is
// the file layout and must not be changed.
void WriteSprite(ChunkBlob& blob, const SpriteDesc& s, const std::string& label, bool newerModel) {
    std::vector<std::vector<bool>> visible;
    for (const FrameDesc& frame : s.frames) visible.push_back(Visible(frame, s.width, s.height));
    // A given box wins. Otherwise mode 1 and opaque sprites take the whole area, such as 0, 0, 63,
    // 31 for 64 by 32, and only the rest are measured by their pixels.
    SpriteRect box = s.hasBBox                           ? s.bbox
                     : s.bboxMode == 1 || !s.transparent ? SpriteRect{0, 0, s.width - 1, s.height - 1}
                                                         : AutomaticBox(s, visible);
    // Padding has to come before the label; the other way round the table would point at the
    // padding.
    blob.Align(4);
    blob.Label(label);
    blob.TextRef(s.name);
    // The file order is left, right, bottom, top, which differs from the left, top, right, bottom
    // of SpriteRect.
    for (int32_t word : {s.width, s.height, box.left, box.right, box.bottom, box.top}) blob.I32(word);
    for (bool flag : {s.transparent, s.smooth, s.preload}) blob.U32(flag ? 1 : 0);
    for (int32_t word : {s.bboxMode, s.collisionKind, s.xOrigin, s.yOrigin}) blob.I32(word);
    const auto frameCount = static_cast<int32_t>(s.frames.size());
    if (s.extended) {
        // This -1 stands where the plain header has its frame count. A count is never negative, so
        // the two forms can be told apart.
        blob.I32(-1);
        blob.I32(s.formatVersion);
        blob.I32(s.kind);
        if (newerModel) {
            blob.F32(s.speed);
            blob.I32(s.speedType);
        }
        // At most one of the three sources below holds data, as ReadSprite has made sure.
        if (s.kind != kSpriteBitmap) {
            for (uint32_t word : s.bodyWords) blob.U32(word);
            if (!s.skeletonBody.empty()) blob.Bytes(s.skeletonBody.data(), s.skeletonBody.size());
            if (s.hasVector) {
                blob.I32(s.vectorVersion);
                // The frame entries come before the vector data, as references to texture-page
                // entries; older versions have no such list, not even its count.
                if (s.vectorVersion >= 8) {
                    blob.I32(static_cast<int32_t>(s.vectorEntries.size()));
                    for (const std::string& entry : s.vectorEntries) blob.Ref(AtLabel(entry));
                }
                for (uint32_t word : s.vectorWords) blob.U32(word);
            }
            // The body ends the record of these kinds: frame count, frame table and masks belong
            // to bitmaps only.
            return;
        }
        // The loader reads the frame count after the extended header only in the newer model.
        if (newerModel) blob.I32(frameCount);
    } else {
        blob.I32(frameCount);
        if (newerModel && frameCount == 0) blob.I32(0);
    }
    for (size_t f = 0; f < s.frames.size(); ++f) {
        if (!s.frames[f].pageLabel.empty()) {
            blob.Ref(AtLabel(s.frames[f].pageLabel));
        } else {
            // A zero in place of the reference means that the frame has no entry; Dump prints it
            // that way.
            blob.U32(0);
        }
    }
    if (s.masks == "separate") {
        blob.I32(frameCount);
        for (const auto& frame : visible) WritePackedMask(blob, frame, s.width, s.height);
    } else if (s.masks == "shared" && !visible.empty()) {
        // One mask serves all frames, so a pixel is solid in it when it is visible in at least one
        // of them.
        std::vector<bool> all(size_t(s.width) * s.height, false);
        for (const auto& frame : visible) {
            for (size_t i = 0; i < all.size(); ++i) all[i] = all[i] || frame[i];
        }
        blob.I32(1);
        WritePackedMask(blob, all, s.width, s.height);
    } else {
        // "none" ends here, and so does "shared" without frames, where there is nothing to join.
        blob.I32(0);
    }
}

// Works in two passes, so that all descriptions have been read and checked before the first byte
// is written. The table refers to labels that WriteSprite defines only later.
void Write(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    auto sprites = entry.Objects("sprites");
    std::vector<std::optional<SpriteDesc>> descs;
    for (auto& sprite : sprites) {
        if (sprite) {
            descs.push_back(ReadSprite(*sprite));
        } else {
            // An empty place keeps the index of the sprites after it. It becomes a zero in the
            // table and gets no record.
            descs.emplace_back();
        }
    }
    entry.Finish();
    blob.U32(static_cast<uint32_t>(descs.size()));
    for (size_t i = 0; i < descs.size(); ++i) {
        if (descs[i]) {
            blob.Ref(AtLabel("SPRT#" + std::to_string(i)));
        } else {
            blob.U32(0);
        }
    }
    for (size_t i = 0; i < descs.size(); ++i) {
        if (descs[i]) WriteSprite(blob, *descs[i], "SPRT#" + std::to_string(i), context.newerModel);
    }
}

// Any value other than the two named kinds is printed as "rectangle".
const char* CollisionName(int32_t kind) {
    return kind == kSpriteCollisionPrecise            ? "precise"
           : kind == kSpriteCollisionRotatedRectangle ? "rotated_rectangle"
                                                      : "rectangle";
}

// Prints one line a sprite and indented lines for its details. False means that the chunk could
// not be parsed or that a later read failed.
bool Dump(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<SpriteChunkRecord> records;
    if (!SpriteChunk_Parse(chunk, info, records)) return false;
    out.Line("sprites %zu", records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const SpriteChunkRecord& r = records[i];
        if (!r.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s %dx%d origin %d,%d bbox %d,%d,%d,%d mode %d collision %s kind %d", i,
                 DumpText::Quote(r.name).c_str(), r.width, r.height, r.xOrigin, r.yOrigin, r.bbox.left, r.bbox.top,
                 r.bbox.right, r.bbox.bottom, r.bboxMode, CollisionName(r.collisionKind), r.kind);
        if (r.hasPlayback) out.Line("  speed %g type %d", double(r.playbackSpeed), r.playbackSpeedType);
        if (r.kind == kSpriteSkeleton) {
            out.Line("  skeleton version %d pages %d", r.bodyVersion, r.skeletonTextureCount);
            continue;
        }
        // For a vector sprite the number of frame entries is printed in place of the frame count.
        out.Line("  frames %d masks %d radius %d", r.kind == kSpriteBitmap ? r.frameCount : int(r.entryOffsets.size()),
                 r.packedMaskCount, Sprite_ComputeRadius(r.width, r.height, r.xOrigin, r.yOrigin));
        for (size_t f = 0; f < r.entryOffsets.size(); ++f) {
            // The offset counts from the start of the file, hence FileU16 below.
            const uint32_t at = r.entryOffsets[f];
            if (at == 0) {
                out.Line("  frame %zu (no entry)", f);
                continue;
            }
            // A texture-page entry is eleven 16-bit words, 22 bytes. The page index is the last,
            // at byte 20, but is printed first.
            uint16_t v[11];
            for (int k = 0; k < 11; ++k) v[k] = chunk.FileU16(at + 2 * k);
            out.Line("  frame %zu page %u at %u,%u size %ux%u offset %u,%u crop %ux%u full %ux%u", f, v[10], v[0], v[1],
                     v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        }
    }
    // The FileU16 reads above are not checked one by one; the state of the reader is asked once
    // here.
    return !chunk.Failed();
}

}  // namespace

// A const object at namespace scope is private to its source file by default, so extern is needed
// to make it visible to others. It is also the only way to Write and Dump, which are in the
// unnamed namespace.
extern const ChunkModule kSpritesModule = {{"SPRT", nullptr}, Write, Dump};
