// "TXTR" (texture pages: PNG or "RAW " images), "TPAG" (texture-page entries, explicit or packed
// from placeholder images), "TGIN" (texture groups) and "EMBI" (embedded images).
//
// Placeholder images are drawn here: {"width", "height", "shape" ("rect", "frame", "disk",
// "checker"), "colour" (0xAABBGGRR, the bytes red, green, blue, alpha), "background" (0)}, or in
// place of the shape "rows": texts from the top, '#' for a pixel in the colour and '.' for one in
// the background (a bitmap such as a glyph).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/EmbeddedImage.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Writes and prints the chunks for texture pages, page entries, texture groups and embedded
// images. Placeholder images become Pictures, which are encoded as pages of their own or packed
// together on sheets. WritePageEntries leaves its finished sheets in the shared BuildContext, and
// WriteTexturePages takes them from there as the first pages, so entries with images must be
// written before the pages. The chunks refer to one another and to their own records through
// labels such as "TPAG#3". The dump functions leave the parsing to the same readers for each
// format and only print the result.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Stores the lowest byte first, whatever the host's byte order, and needs four writable bytes at
// p. A colour of 0xFF0000C8 becomes C8 00 00 FF, which is red, green, blue, alpha.
void PutWord(uint8_t* p, uint32_t word) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

// Reads, checks and draws one image. The result holds width * height * 4 bytes in rows from the
// top, without padding between rows.
Picture DrawPlaceholder(DescObject& image) {
    Picture picture;
    picture.width = static_cast<int>(image.RequiredInt("width"));
    picture.height = static_cast<int>(image.RequiredInt("height"));
    // The limit is checked before anything is allocated; the largest image takes 16384 * 16384 * 4
    // bytes, or 1 GiB.
    if (picture.width < 1 || picture.height < 1 || picture.width > 16384 || picture.height > 16384) {
        image.Fail("an image needs a width and height of 1 to 16384");
    }
    std::string shape = image.String("shape", "rect");
    uint32_t colour = image.Word("colour", 0xFFFFFFFFu);
    uint32_t background = image.Word("background", 0);
    // When "rows" is present it decides every pixel, and the shape's name is not even checked.
    const bool bitmap = image.Has("rows");
    const std::vector<std::string> rows = bitmap ? image.Strings("rows") : std::vector<std::string>{};
    image.Finish();
    const int w = picture.width, h = picture.height;
    if (bitmap) {
        // The drawing loop indexes rows[y][x] without a check of its own, so the number of rows
        // and the length of each must match the size exactly.
        if (rows.size() != static_cast<size_t>(h)) image.Fail("\"rows\" must hold one text a row of the image");
        for (const std::string& row : rows) {
            if (row.size() != static_cast<size_t>(w))
                image.Fail("each of \"rows\" must be as long as the image is wide");
            if (row.find_first_not_of("#.") != std::string::npos) image.Fail("\"rows\" hold only '#' and '.'");
        }
    }
    picture.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool inside;
            if (bitmap) {
                inside = rows[y][x] == '#';
            } else if (shape == "rect") {
                inside = true;
            } else if (shape == "frame") {
                // The border is one pixel thick; an image no more than two pixels wide or high is
                // all border.
                inside = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            } else if (shape == "disk") {
                // Distances are measured from pixel centres and scaled by half the size, so an
                // image that is not square gets an ellipse. At 4 by 4 the corner pixel has dx = dy
                // = -0.75, a sum of 1.125, and is outside; its neighbour along the edge has 0.75
                // and 0.25, a sum of 0.625, and is inside.
                double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
                inside = dx * dx + dy * dy <= 1.0;
            } else if (shape == "checker") {
                // The squares are 4 pixels wide and the top left one has the colour. At x = 4, y =
                // 0 the sum is 1, which gives the background.
                inside = ((x / 4) + (y / 4)) % 2 == 0;
            } else {
                // An unknown name is noticed at the first pixel, and there is always one because
                // both sides are at least 1.
                image.Fail("unknown shape \"" + shape + "\" (rect, frame, disk, checker)");
            }
            PutWord(&picture.rgba[(static_cast<size_t>(y) * w + x) * 4], inside ? colour : background);
        }
    }
    return picture;
}

// Puts the header in front of the uncompressed pixels. Its four words fill bytes 0 to 15, so
// kRawBlockHeader must be no less than 16.
std::vector<uint8_t> RawBlock(const Picture& picture) {
    std::vector<uint8_t> block(kRawBlockHeader + picture.rgba.size());
    PutWord(block.data(), kRawBlockMagic);
    PutWord(block.data() + 4, static_cast<uint32_t>(picture.width));
    PutWord(block.data() + 8, static_cast<uint32_t>(picture.height));
    // DumpTexturePages reads this word back: 1 would mean "RAW16", and the 0 written here gives
    // "RAW".
    PutWord(block.data() + 12, 0);
    std::memcpy(block.data() + kRawBlockHeader, picture.rgba.data(), picture.rgba.size());
    return block;
}

std::vector<uint8_t> PngBlock(const Picture& picture) {
    return BuiltinImages_EncodePNG(picture.rgba.data(), picture.width, picture.height);
}

// ---- TPAG ------------------------------------------------------------------------------------

struct EntryFields {
    // The values stay int until they are written as 16-bit words. For an entry with an image, x, y
    // and page are known only after packing.
    int x = 0, y = 0, w = 0, h = 0, xoffset = 0, yoffset = 0, tw = 0, th = 0, bw = 0, bh = 0, page = 0;
};

// Reads a value that must fit a signed 16-bit word, so 40000 fails instead of turning negative
// when written. The fallback goes through the same check.
int16_t Field(DescObject& entry, const char* key, int fallback) {
    int64_t value = entry.Int(key, fallback);
    if (value < INT16_MIN || value > INT16_MAX) entry.Fail(std::string("\"") + key + "\" does not fit 16 bits");
    return static_cast<int16_t>(value);
}

// Shelf packing: images sorted by height fill rows left to right, a new page when a row no longer
// fits. Two pixels of space keep filtering from bleeding between neighbours.
struct Placement {
    // The page counts from 0 within one call of Pack; WritePageEntries adds the pages packed
    // earlier.
    int page = 0, x = 0, y = 0;
};

// Gives each picture its place, in the order of the input, although they are placed by height. No
// picture may be larger than a page, which the caller has to check. An empty list gives a page
// count of 0.
std::vector<Placement> Pack(const std::vector<Picture>& pictures, int pageSide, int* pageCount) {
    constexpr int kGap = 2;
    std::vector<size_t> order(pictures.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // With the tallest first, the first picture of a row sets its height and no later one rises
    // above it. The stable sort keeps equal heights in input order, so the same input gives the
    // same pages every time.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    std::vector<Placement> placed(pictures.size());
    int page = 0, x = 0, y = 0, rowHeight = 0;
    bool used = false;
    for (size_t i : order) {
        const Picture& p = pictures[i];
        // The gap after the last picture may run over the edge, but the picture may not. On a page
        // of 256, a second picture of 128 would start at 130 and end at 258, so it opens a new
        // row.
        if (x + p.width > pageSide) x = 0, y += rowHeight + kGap, rowHeight = 0;
        // This test comes after the row change, as a new row may be the one that no longer fits.
        // Continuing the example with pictures 128 high, the new row starts at y = 130 and would
        // end at 258, so the picture goes to 0, 0 of the next page.
        if (y + p.height > pageSide) ++page, x = 0, y = 0, rowHeight = 0;
        placed[i] = {page, x, y};
        // Tells one page in use from none at all, since page is 0 in both cases.
        used = true;
        x += p.width + kGap;
        rowHeight = std::max(rowHeight, p.height);
    }
    *pageCount = used ? page + 1 : 0;
    return placed;
}

// Reads all entries first, then packs their images into sheets, and writes the records last, when
// every position is known. Entries with an image and entries with explicit positions may be mixed.
void WritePageEntries(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    int pageSide = static_cast<int>(entry.Int("page_size", 256));
    if (pageSide < 1 || pageSide > 16384) entry.Fail("\"page_size\" must be 1 to 16384");
    auto items = entry.Objects("entries");
    entry.Finish();

    std::vector<EntryFields> fields(items.size());
    std::vector<Picture> pictures;
    // Leads from an entry to its picture, since the list of pictures has no places for explicit
    // entries. SIZE_MAX marks an entry without one.
    std::vector<size_t> pictureOf(items.size(), SIZE_MAX);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) entry.Fail("entries[" + std::to_string(i) + "] must be an object");
        DescObject item = items[i]->Renamed(entry.Path() + " entries[" + std::to_string(i) + "]");
        EntryFields& f = fields[i];
        if (auto image = item.Object("image")) {
            Picture picture = DrawPlaceholder(*image);
            // Pack depends on this check: a larger picture would be placed all the same, and
            // copying it would write past the edge of the sheet.
            if (picture.width > pageSide || picture.height > pageSide) item.Fail("the image is larger than a page");
            // The size is that of the image, and the keys "x", "y", "w", "h" and "page" are not
            // read for such an entry.
            f.w = picture.width, f.h = picture.height;
            pictureOf[i] = pictures.size();
            pictures.push_back(std::move(picture));
        } else {
            f.x = Field(item, "x", 0), f.y = Field(item, "y", 0);
            f.w = Field(item, "w", 0), f.h = Field(item, "h", 0);
            f.page = Field(item, "page", 0);
        }
        f.xoffset = Field(item, "xoffset", 0), f.yoffset = Field(item, "yoffset", 0);
        // The target and box sizes default to the entry's own size, so w and h must be set before
        // this point. A 16 by 16 image without further keys gets 16 for all six.
        f.tw = Field(item, "tw", f.w), f.th = Field(item, "th", f.h);
        f.bw = Field(item, "bw", f.w), f.bh = Field(item, "bh", f.h);
        item.Finish();
    }

    if (!pictures.empty()) {
        // WriteTexturePages collects the sheets when it runs, so sheets packed after it would be
        // missing from the file while the entries point at them.
        if (context.texturePagesWritten) entry.Fail("entries with images must come before the TXTR chunk");
        int pages = 0;
        std::vector<Placement> placed = Pack(pictures, pageSide, &pages);
        std::vector<Picture> sheets(static_cast<size_t>(pages));
        for (Picture& sheet : sheets) {
            sheet.width = sheet.height = pageSide;
            // Zero is transparent black, which also fills the gaps between the pictures and the
            // unused rest of a sheet.
            sheet.rgba.assign(static_cast<size_t>(pageSide) * pageSide * 4, 0);
        }
        // Packed sheets come first among the texture pages, in the order they were added, so the
        // number already there is the final index of this call's first sheet.
        const int firstPage = static_cast<int>(context.packedTexturePages.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (pictureOf[i] == SIZE_MAX) continue;
            const Picture& p = pictures[pictureOf[i]];
            const Placement& at = placed[pictureOf[i]];
            Picture& sheet = sheets[static_cast<size_t>(at.page)];
            for (int row = 0; row < p.height; ++row) {
                // Rows are copied one at a time because the sheet is wider than most pictures. At
                // x = 18, y = 0 on a page of 256, the second row starts at byte (256 + 18) * 4 =
                // 1096.
                std::memcpy(&sheet.rgba[(static_cast<size_t>(at.y + row) * pageSide + at.x) * 4],
                            &p.rgba[static_cast<size_t>(row) * p.width * 4], static_cast<size_t>(p.width) * 4);
            }
            fields[i].x = at.x, fields[i].y = at.y, fields[i].page = firstPage + at.page;
        }
        // Encoded only now, when all pictures are on the sheets. The order must be kept, because
        // the page indices above were counted from it.
        for (const Picture& sheet : sheets) context.packedTexturePages.push_back(PngBlock(sheet));
    }

    blob.U32(static_cast<uint32_t>(items.size()));
    // The table of references comes first and the records follow it. Sprites and embedded images
    // refer to these same labels, so their spelling must match there.
    for (size_t i = 0; i < items.size(); ++i) blob.Ref(AtLabel("TPAG#" + std::to_string(i)));
    for (size_t i = 0; i < items.size(); ++i) {
        blob.Label("TPAG#" + std::to_string(i));
        const EntryFields& f = fields[i];
        // The order of this list is the file layout of a record, eleven words or 22 bytes.
        for (int v : {f.x, f.y, f.w, f.h, f.xoffset, f.yoffset, f.tw, f.th, f.bw, f.bh, f.page}) {
            // The step through int16_t keeps the sign in two's complement, so an offset of -1 is
            // written as 0xFFFF.
            blob.U16(static_cast<uint16_t>(static_cast<int16_t>(v)));
        }
    }
}

// The offset of each entry is printed too, because DumpEmbeddedImages names an entry only by its
// offset.
bool DumpPageEntries(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<TexturePageEntry> entries;
    std::vector<uint32_t> offsets;
    if (!TexturePage_ParseEntries(chunk, entries, offsets)) return false;
    out.Line("entries %zu", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TexturePageEntry& e = entries[i];
        out.Line("%zu at %u: x %d y %d w %d h %d offset %d,%d target %dx%d box %dx%d page %d", i, offsets[i], e.x, e.y,
                 e.w, e.h, e.xoffset, e.yoffset, e.tw, e.th, e.bw, e.bh, e.texture);
    }
    return true;
}

// ---- TXTR ------------------------------------------------------------------------------------

std::vector<uint8_t> HexBytes(DescObject& page, const std::string& hex) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        // White space is dropped so that long texts can be spaced out. isspace is undefined for
        // negative values other than EOF, hence the cast to unsigned char.
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    }
    // Checked before the conversion, because std::stoi throws on text without digits. The text "4a
    // 4B" gives the bytes 0x4A and 0x4B, and an empty one gives no bytes.
    if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        page.Fail("\"hex\" needs two hex digits per byte");
    }
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Collects the packed sheets and the explicit pages in one list, then writes the table, the short
// page records and last the image blocks.
void WriteTexturePages(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    struct Page {
        uint32_t flags = 1, extra = 0;
        std::vector<uint8_t> block;
    };
    std::vector<Page> pages;
    // The sheets must stay in front, since the page indices in the TPAG entries count from them.
    // Explicit pages are numbered after them: with two sheets, the first explicit page is page 2.
    for (std::vector<uint8_t>& packed : context.packedTexturePages) pages.push_back({1, 0, std::move(packed)});
    context.packedTexturePages.clear();
    // From here on WritePageEntries refuses entries with images.
    context.texturePagesWritten = true;
    auto explicitPages = entry.Objects("pages");
    entry.Finish();
    for (size_t i = 0; i < explicitPages.size(); ++i) {
        if (!explicitPages[i]) entry.Fail("pages[" + std::to_string(i) + "] must be an object");
        DescObject item = explicitPages[i]->Renamed(entry.Path() + " pages[" + std::to_string(i) + "]");
        Page page;
        page.flags = item.Word("flags", 1);
        page.extra = item.Word("extra", 0);
        // Counts how many of the three keys are present, so that both none and more than one are
        // refused; exactly one of the branches below then fills the block.
        int kinds = item.Has("image") + item.Has("raw") + item.Has("hex");
        if (kinds != 1) item.Fail("a page is one of \"image\" (PNG), \"raw\" (RAW block) or \"hex\" (bytes)");
        if (auto image = item.Object("image")) page.block = PngBlock(DrawPlaceholder(*image));
        if (auto raw = item.Object("raw")) page.block = RawBlock(DrawPlaceholder(*raw));
        if (item.Has("hex")) page.block = HexBytes(item, item.String("hex", ""));
        item.Finish();
        pages.push_back(std::move(page));
    }
    blob.U32(static_cast<uint32_t>(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) blob.Ref(AtLabel("TXTR#" + std::to_string(i)));
    for (size_t i = 0; i < pages.size(); ++i) {
        blob.Label("TXTR#" + std::to_string(i));
        blob.U32(pages[i].flags);
        // The older model has no such word, so its page records are four bytes shorter and a given
        // "extra" is dropped.
        if (context.newerModel) blob.U32(pages[i].extra);
        blob.Ref(AtLabel("TXTR#" + std::to_string(i) + ".image"));
    }
    // Blocks follow all the records. Each is padded to a multiple of four before its label is set,
    // so that the reference points at the image and not at the padding.
    for (size_t i = 0; i < pages.size(); ++i) {
        blob.Align(4);
        blob.Label("TXTR#" + std::to_string(i) + ".image");
        // No length is written with the block.
        blob.Bytes(pages[i].block.data(), pages[i].block.size());
    }
}

bool DumpTexturePages(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<TexturePageRecord> pages;
    if (!Texture_ParsePages(chunk, info.newerModel, pages)) return false;
    out.Line("pages %zu", pages.size());
    const uint8_t* file = chunk.Chunk().file->Data();
    for (size_t i = 0; i < pages.size(); ++i) {
        const TexturePageRecord& p = pages[i];
        const uint8_t* image = file + p.imageOffset;
        // Reads a word at a byte offset of the image. PNG stores its numbers with the highest byte
        // first and the RAW header with the lowest first. The caller must have checked the size of
        // the image.
        auto word = [&](size_t at, bool bigEndian) {
            const uint8_t* b = image + at;
            return bigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                             : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        };
        std::string kind = "neither PNG nor RAW";
        // A PNG file starts with the byte 0x89 and holds its width at byte 16 and its height at
        // byte 20, so 24 bytes are needed before these can be read.
        if (p.imageSize >= 24 && image[0] == 0x89) {
            kind = "PNG " + std::to_string(word(16, true)) + "x" + std::to_string(word(20, true));
        } else if (p.imageSize >= kRawBlockHeader) {
            // The size was tested against the header length, so the words at 4, 8 and 12 can be
            // read.
            kind = std::string(word(12, false) == 1 ? "RAW16 " : "RAW ") + std::to_string(word(4, false)) + "x" +
                   std::to_string(word(8, false));
        }
        out.Line("%zu flags 0x%x extra %u: %s, %zu bytes at %u", i, p.flags, p.extra, kind.c_str(), p.imageSize,
                 p.imageOffset);
    }
    return true;
}

// ---- TGIN ------------------------------------------------------------------------------------

void WriteList(ChunkBlob& blob, const std::vector<int64_t>& values) {
    // The count comes first, so an empty list is a single zero word.
    blob.U32(static_cast<uint32_t>(values.size()));
    for (int64_t v : values) blob.I32(static_cast<int32_t>(v));
}

// Writes the version, the table of groups and then each group as its name, five references and the
// five lists they point to.
void WriteTextureGroups(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    blob.I32(static_cast<int32_t>(entry.Int("version", 1)));
    auto groups = entry.Objects("groups");
    entry.Finish();
    blob.U32(static_cast<uint32_t>(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) blob.Ref(AtLabel("TGIN#" + std::to_string(i)));
    // This order decides both the references and the lists of a group. The names are also the keys
    // in the description and the last part of the labels.
    static const char* const kLists[] = {"textures", "sprites", "skeletal", "fonts", "tilesets"};
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i]) entry.Fail("groups[" + std::to_string(i) + "] must be an object");
        DescObject group = groups[i]->Renamed(entry.Path() + " groups[" + std::to_string(i) + "]");
        std::string prefix = "TGIN#" + std::to_string(i);
        blob.Label(prefix);
        blob.TextRef(group.RequiredString("name"));
        // All five references are written before the first list, which keeps the head of a group
        // the same size whatever the lists hold.
        for (const char* list : kLists) blob.Ref(AtLabel(prefix + "." + list));
        for (const char* list : kLists) {
            blob.Label(prefix + "." + list);
            WriteList(blob, group.Ints(list));
        }
        group.Finish();
    }
}

// Gives the count and then the values, such as "3: 4 5 6", or "0:" for an empty list.
std::string ListText(const std::vector<int32_t>& values) {
    std::string text = std::to_string(values.size()) + ":";
    for (int32_t v : values) text += " " + std::to_string(v);
    return text;
}

bool DumpTextureGroups(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<TextureGroup> groups;
    int32_t version = 0;
    if (!TextureGroup_Parse(chunk, groups, &version)) return false;
    // The remark is for versions above 1 only; the embedded images below get it for every version
    // but 1.
    out.Line("version %d%s", version, version > 1 ? " (the runner ignores this version)" : "");
    out.Line("groups %zu", groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroup& g = groups[i];
        out.Line("%zu %s", i, DumpText::Quote(g.name).c_str());
        out.Line("  textures %s", ListText(g.textures).c_str());
        out.Line("  sprites %s", ListText(g.sprites).c_str());
        out.Line("  skeletal %s", ListText(g.skeletal).c_str());
        out.Line("  fonts %s", ListText(g.fonts).c_str());
        out.Line("  tilesets %s", ListText(g.tilesets).c_str());
    }
    return true;
}

// ---- EMBI ------------------------------------------------------------------------------------

void WriteEmbeddedImages(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    blob.U32(entry.Word("version", 1));
    auto images = entry.Objects("images");
    entry.Finish();
    blob.U32(static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) entry.Fail("images[" + std::to_string(i) + "] must be an object");
        DescObject image = images[i]->Renamed(entry.Path() + " images[" + std::to_string(i) + "]");
        // The records follow the count directly, each with two references, and there is no table
        // of offsets in front of them.
        blob.TextRef(image.RequiredString("name"));
        int64_t index = image.RequiredIndex("entry", IndexTable::TexturePage);
        // The index becomes part of a label, and no entry has a label with a negative number.
        if (index < 0) image.Fail("\"entry\" is the index of a TPAG entry");
        // Points at the entry's record in the TPAG chunk, not at a texture page; index 2 refers to
        // "TPAG#2".
        blob.Ref(AtLabel("TPAG#" + std::to_string(index)));
        image.Finish();
    }
}

// Prints the offset of the entry as stored. To find its index, look for the same offset in the
// dump of the page entries.
bool DumpEmbeddedImages(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<EmbeddedImage> images;
    uint32_t version = 0;
    if (!EmbeddedImage_Parse(chunk, images, &version)) return false;
    out.Line("version %u%s", version, version != 1 ? " (the runner ignores this version)" : "");
    out.Line("images %zu", images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.Line("%zu %s entry at %u", i, DumpText::Quote(images[i].name).c_str(), images[i].entryOffset);
    }
    return true;
}

}  // namespace

// As with the sprites, extern gives these constants external linkage, and the functions in the
// unnamed namespace are reached through them alone.
extern const ChunkModule kTexturePagesModule = {{"TXTR", nullptr}, WriteTexturePages, DumpTexturePages};
extern const ChunkModule kPageEntriesModule = {{"TPAG", nullptr}, WritePageEntries, DumpPageEntries};
extern const ChunkModule kTextureGroupsModule = {{"TGIN", nullptr}, WriteTextureGroups, DumpTextureGroups};
extern const ChunkModule kEmbeddedImagesModule = {{"EMBI", nullptr}, WriteEmbeddedImages, DumpEmbeddedImages};
