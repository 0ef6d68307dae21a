// The background record, the background table and the loader of the "BGND" chunk.

#include "Files/Background/Background.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace {

// Keeps the backgrounds in a table by index and builds each one from the chunk, an image file, a
// download, a colour fill or another background. Chunk data is parsed completely before it becomes
// records that point at texture page entries. Images made at run time go through a bitmap, then a
// texture, then an owned entry, in that order, because the entry stores the texture id. Records
// and names are parallel vectors that share one index. Deleting one background empties its slot
// without moving the others, so lookups and edits must expect a null record.
constexpr const char* kUndefinedName = "<undefined>";
// The pixel word an oversized image is replaced with (bytes red 255, green 0, blue 0, alpha 255).
constexpr uint32_t kOversizeFill = 0xFF0000FFu;
// A tile id table longer than this is taken for a damaged record.
constexpr uint64_t kLargestTileTable = 1u << 24;

// The records are raw pointers that this table owns and deletes. A null record is an empty slot,
// and a null name means the slot has no name.
struct BackgroundTable {
    std::vector<CBackground*> records;
    std::vector<std::unique_ptr<char[]>> names;
};
BackgroundTable g_Backgrounds;

// Stores a private copy of the text with its terminator, so the caller's buffer may go away
// afterwards. The index must already exist in the names vector, as no range check is made here.
void SetName(int index, const char* text) {
    if (!text) {
        g_Backgrounds.names[index].reset();
        return;
    }
    const size_t length = std::strlen(text);
    g_Backgrounds.names[index].reset(new char[length + 1]);
    std::memcpy(g_Backgrounds.names[index].get(), text, length + 1);
}

bool InRange(int index) { return index >= 0 && index < static_cast<int>(g_Backgrounds.records.size()); }

// An empty slot that an operation fills gets a new record.
CBackground* FillSlot(int index) {
    if (!g_Backgrounds.records[index]) g_Backgrounds.records[index] = new CBackground();
    return g_Backgrounds.records[index];
}

bool IsAddress(const char* path) {
    return std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0;
}

bool FileExistsAnywhere(const char* path) { return LoadSave_SaveFileExists(path) || LoadSave_BundleFileExists(path); }

// The length is tested first in these three checks, so a buffer shorter than the signature is
// never read past its end.
bool IsJpeg(const uint8_t* b, int n) { return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool IsGif(const uint8_t* b, int n) { return n >= 4 && std::memcmp(b, "GIF8", 4) == 0; }
bool IsPng(const uint8_t* b, int n) { return n >= 4 && std::memcmp(b, "\x89PNG", 4) == 0; }

// A new 32-bit image over a copy of decoded pixels.
std::unique_ptr<TBitmap> ImageFromPixels(const void* pixels, int width, int height) {
    // The loader is only needed for the conversion and is deleted on return. The result is null
    // when no loader could be made.
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, width, height));
    return std::unique_ptr<TBitmap>(loader ? loader->CreateBitmap(0) : nullptr);
}

// Carries the slot index instead of a record pointer, because the background may be deleted or
// replaced while the request is running.
struct DownloadContext {
    int32_t index;
    int32_t flags;  // bit 0 remove background, bit 1 smooth, bit 2 preload
};

// Has the signature of a release callback because it is handed to httpGet together with the
// context. The cast must name the type that StartDownload allocated.
void FreeDownload(void* context) { delete static_cast<DownloadContext*>(context); }

void StartDownload(const char* url, int index, bool removeBackground, bool smooth, bool preload) {
    // The three switches are packed into one word that the completion unpacks again: removing the
    // background with preload but no smoothing gives 1 | 0 | 4 = 5.
    auto* context = new DownloadContext{index, (removeBackground ? 1 : 0) | (smooth ? 2 : 0) | (preload ? 4 : 0)};
    // A request that did not start leaves the context to this function, so httpGet must not
    // release it when it returns false.
    if (!g_SpriteHost.httpGet(url, kBackgroundDownloadKind, Background_AddAsyncCompletion, FreeDownload, context)) {
        FreeDownload(context);
    }
}

// The background drawing built-ins' lookup in the older model.
const IBackgroundImage* LegacyBackground(int index) { return Background_Data(index); }

}  // namespace

// --- the record -----------------------------------------------------------------------------------

CBackground::CBackground() { Free(); }

// Free does not touch an entry of the page table, so destroying a background of the data file
// leaves its page entry in place.
CBackground::~CBackground() { Free(); }

// Also runs from the constructor, where the member initialisers have already set the pointers to
// null and the texture id to -1, so nothing is released. The create methods and Assign start with
// it to drop the former image.
void CBackground::Free() {
    delete bitmap;
    bitmap = nullptr;
    width = height = 0;
    transparent = smooth = preload = false;
    // Must be decided before ownsEntry is cleared below; entries that are not owned belong to the
    // page table and may be shared by several backgrounds.
    if (ownsEntry) delete entry;
    entry = nullptr;
    ownsEntry = false;
    FreeTexture();
    tileWidth = tileHeight = borderX = borderY = tileColumns = 0;
    framesPerTile = tileCount = 0;
    frameTime = 0;
    tileIds.clear();
}

bool CBackground::LoadFromChunk(const BackgroundChunkRecord& record) {
    Free();
    // When no entry is found the background still exists, but with size 0 and nothing to draw
    // until InitTextures gives it an empty entry of its own.
    entry = TexturePage_AtFileOffset(record.entryOffset);
    if (entry) {
        width = entry->bw;
        height = entry->bh;
    }
    transparent = record.transparent;
    smooth = record.smooth;
    preload = record.preload;
    tileWidth = record.tileWidth;
    tileHeight = record.tileHeight;
    borderX = record.borderX;
    borderY = record.borderY;
    tileColumns = record.tileColumns;
    framesPerTile = record.framesPerTile;
    tileCount = record.tileCount;
    frameTime = record.frameTime;
    tileIds = record.tileIds;
    return true;
}

// Cells are stored tile by tile with the frames of a tile side by side. With 4 frames per tile,
// tile 3 at frame 2 is cell 3 * 4 + 2 = 14. Tile 0 is the empty tile and gives 0 like anything out
// of range.
int32_t CBackground::TileCell(int64_t tileIndex, int64_t frame) const {
    if (tileIndex <= 0 || tileIndex >= tileCount || framesPerTile <= 0 || frame < 0 || frame >= framesPerTile) {
        return 0;
    }
    const uint64_t at = static_cast<uint64_t>(tileIndex) * framesPerTile + static_cast<uint64_t>(frame);
    // The record's fields are public and can differ from the table's real length, so the position
    // is checked against the vector as well.
    return at < tileIds.size() ? tileIds[at] : 0;
}

// The source must be a different object, because Free runs before anything is read from it.
// Background_Assign ensures this by returning early for equal indices.
void CBackground::Assign(const CBackground& source) {
    Free();
    width = source.width;
    height = source.height;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    // A page entry can be shared by pointer since neither background deletes it. An owned entry
    // would be deleted twice, so the copy makes a new one from its own bitmap and texture.
    const bool sharedEntry = source.entry && !source.ownsEntry;
    if (sharedEntry) entry = source.entry;
    if (source.bitmap) {
        bitmap = new CBitmap32(*source.bitmap);
        CreateTexture();
    }
    if (!sharedEntry) MakeOwnEntry();
}

// The size is read back from the bitmap, so the record matches what was really allocated. The
// preload flag has to be set before CreateTexture, which reads it to decide on prefetching.
void CBackground::CreateColour(int w, int h, uint32_t colour, bool load) {
    Free();
    bitmap = new CBitmap32(w, h, colour);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    preload = load;
    CreateTexture();
    MakeOwnEntry();
}

// Follows the same order as CreateColour; the kind goes to the bitmap constructor unchecked.
void CBackground::CreateGradient(int w, int h, uint32_t colour1, uint32_t colour2, int kind, bool load) {
    Free();
    bitmap = new CBitmap32(w, h, colour1, colour2, kind);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    preload = load;
    CreateTexture();
    MakeOwnEntry();
}

void CBackground::CreateFromImage(const IBitmap* image, bool removeBackground, bool isSmooth, bool load,
                                  bool keepAlpha) {
    Free();
    transparent = removeBackground;
    smooth = isSmooth;
    preload = load;
    width = image->GetWidth();
    height = image->GetHeight();
    // Declared outside the branch below because image may point into it until the bitmap has been
    // built.
    std::unique_ptr<TBitmap> replacement;
    const int largest = GR_D3D_GetMaxTextureSize();
    // Each side is limited by itself, without keeping the proportions. If the limit were 4096, an
    // image of 5000 × 100 would become a red one of 4096 × 100.
    if (width > largest || height > largest) {
        ReleaseConsole->Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                               largest);
        if (width > largest) width = largest;
        if (height > largest) height = largest;
        // The cast makes the product a size_t multiplication, so a large limit on both sides does
        // not overflow int.
        std::vector<uint32_t> fill(static_cast<size_t>(width) * height, kOversizeFill);
        replacement = ImageFromPixels(fill.data(), width, height);
        if (replacement) image = replacement.get();
    }
    // Both branches yield a bitmap that this background owns. Most callers here pass keepAlpha as
    // the opposite of removeBackground; the alpha variants pass true for both.
    bitmap = keepAlpha ? new CBitmap32(image, removeBackground, isSmooth)
                       : CBitmap32::FromAnyImage(image, removeBackground, isSmooth);
    CreateTexture();
    MakeOwnEntry();
}

// The signatures start with different bytes, so at most one decoder runs. The background is only
// changed by CreateFromImage, after decoding has succeeded; a false result leaves it as it was.
bool CBackground::LoadFromEncoded(const uint8_t* bytes, int size, bool removeBackground, bool isSmooth, bool load,
                                  bool keepAlpha) {
    int w = 0, h = 0;
    if (IsJpeg(bytes, size)) {
        if (uint8_t* pixels = Image_DecodeJPEG(bytes, size, &w, &h)) {
            std::unique_ptr<TBitmap> image = ImageFromPixels(pixels, w, h);
            // The image holds its own copy of the pixels, so the decoder's buffer can go back to
            // the memory manager before the background is built.
            MemoryManager::Free(pixels);
            if (image) {
                CreateFromImage(image.get(), removeBackground, isSmooth, load, keepAlpha);
                return true;
            }
        }
    }
    if (IsGif(bytes, size)) {
        if (uint8_t* pixels = Image_DecodeGIF(bytes, size, &w, &h)) {
            std::unique_ptr<TBitmap> image = ImageFromPixels(pixels, w, h);
            MemoryManager::Free(pixels);
            if (image) {
                CreateFromImage(image.get(), removeBackground, isSmooth, load, keepAlpha);
                return true;
            }
        }
    }
    if (IsPng(bytes, size)) {
        uint8_t* pixels = Image_DecodePNG(bytes, size, &w, &h, true);
        std::unique_ptr<TBitmap> image = pixels ? ImageFromPixels(pixels, w, h) : nullptr;
        // The PNG decoder's buffer is released by this call instead of by the memory manager. It
        // must come after the pixels were copied, and it also runs when decoding gave nothing.
        Image_ReleasePNG();
        if (image) {
            CreateFromImage(image.get(), removeBackground, isSmooth, load, keepAlpha);
            return true;
        }
    }
    return false;
}

bool CBackground::LoadFromFile(const char* path, bool removeBackground, bool isSmooth, bool load, bool keepAlpha) {
    std::string bytes;
    // A save file hides a bundle file of the same path, so a game can override an image it was
    // shipped with.
    bool read =
        LoadSave_SaveFileExists(path) ? LoadSave_LoadSaveFile(path, bytes) : LoadSave_LoadBundleFile(path, bytes);
    FreeTexture();
    if (!read || !LoadFromEncoded(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                  removeBackground, isSmooth, load, keepAlpha)) {
        ReleaseConsole->Output("Failed to decode background data in %s\n", path);
    }
    return true;
}

// Releases the former texture first, so a background holds at most one. Without a bitmap the id
// stays -1, and a failed creation, a negative id, is not prefetched.
void CBackground::CreateTexture() {
    FreeTexture();
    if (!bitmap) return;
    textureId = SpriteTexture_Create(bitmap);
    if (preload && textureId >= 0) SpriteTexture_Prefetch(textureId);
}

// Does nothing when the background draws from a page entry. Otherwise it builds an entry covering
// the whole bitmap, with position and offsets 0 from the value initialisation. Call it after
// CreateTexture, since the texture id is copied here and would be stale otherwise.
void CBackground::MakeOwnEntry() {
    if (entry && !ownsEntry) return;
    if (ownsEntry) delete entry;
    auto* own = new TexturePageEntry{};
    const auto w = static_cast<int16_t>(bitmap ? bitmap->GetWidth() : 0);
    const auto h = static_cast<int16_t>(bitmap ? bitmap->GetHeight() : 0);
    own->w = own->tw = own->bw = w;
    own->h = own->th = own->bh = h;
    own->texture = static_cast<int16_t>(textureId);
    entry = own;
    ownsEntry = true;
}

// 0 is a valid id, so -1 marks "no texture". Resetting it makes a second call do nothing.
void CBackground::FreeTexture() {
    if (textureId >= 0) GR_Texture_Free(textureId);
    textureId = -1;
}

// Turns a background drawn from a page into one with its own bitmap, texture and entry by reading
// the pixels back. It returns false and changes nothing when a bitmap is already there, the entry
// is missing or empty, or the read fails.
bool CBackground::ExtractBitmap() {
    if (bitmap || !entry || entry->w <= 0 || entry->h <= 0) return false;
    uint32_t* pixels = SpriteTexture_ReadPixels(entry->texture, entry->x, entry->y, entry->w, entry->h);
    if (!pixels) return false;
    // How many times the page stored the image scaled down (at least 1, so a damaged entry never
    // divides by zero).
    int scale = entry->tw / entry->w;
    if (scale < 1) scale = 1;
    // The bitmap is made at the page's stored resolution. An entry with w 4, tw 8, bw 10 has scale
    // 2 and gives a bitmap 5 wide; at the end tw and bw become 5 * 2 = 10.
    const int fullWidth = entry->bw / scale, fullHeight = entry->bh / scale;
    auto* extracted = new CBitmap32(fullWidth > 0 ? fullWidth : 1, fullHeight > 0 ? fullHeight : 1, 0);
    uint32_t* target = extracted->GetPixels();
    const int targetWidth = extracted->GetWidth(), targetHeight = extracted->GetHeight();
    // The page rectangle may cover only part of the image; whatever it leaves out must stay fully
    // transparent.
    std::memset(target, 0, static_cast<size_t>(extracted->GetSize()));
    const int left = entry->xoffset / scale, top = entry->yoffset / scale;
    for (int row = 0; row < entry->h && top + row < targetHeight; ++row) {
        // Clips the row to the bitmap, because offset plus width from the entry can reach past the
        // right edge. The loop condition does the same for the bottom edge.
        const int columns = std::min<int>(entry->w, targetWidth - left);
        if (columns <= 0 || top + row < 0 || left < 0) continue;
        std::memcpy(target + static_cast<size_t>(top + row) * targetWidth + left,
                    pixels + static_cast<size_t>(row) * entry->w, static_cast<size_t>(columns) * 4);
    }
    MemoryManager::Free(pixels);
    bitmap = extracted;
    // The page entry is let go, not deleted. It has to be null before MakeOwnEntry, which would
    // otherwise keep it and go on drawing from the page.
    entry = nullptr;
    ownsEntry = false;
    CreateTexture();
    MakeOwnEntry();
    // A page that stored the image scaled down draws the smaller bitmap at the original size.
    entry->tw = static_cast<int16_t>(entry->w * scale);
    entry->th = static_cast<int16_t>(entry->h * scale);
    entry->bw = entry->tw;
    entry->bh = entry->th;
    return true;
}

// Both sides need a bitmap in memory; a background of the data file has none until it is
// duplicated.
void CBackground::SetAlphaFrom(const CBackground& other) {
    if (!bitmap || !other.bitmap) {
        ReleaseConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    bitmap->SetAlphaFrom(other.bitmap);
    // The pixels changed, so the texture is made anew and may get another id. The owned entry
    // still holds the old id and has to be rebuilt after it.
    CreateTexture();
    if (ownsEntry) {
        delete entry;
        entry = nullptr;
        ownsEntry = false;
    }
    MakeOwnEntry();
}

// --- the chunk ----------------------------------------------------------------------------------

bool BackgroundChunk_Parse(ChunkReader& chunk, const GameFileInfo& info, std::vector<BackgroundChunkRecord>& out) {
    // The chunk starts with a count, followed by that many 32-bit offsets. The count is checked
    // before the vector is resized to it.
    out.clear();
    const uint32_t count = chunk.U32(0);
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "background offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        BackgroundChunkRecord& record = out[i];
        const uint32_t at = chunk.U32(4 + 4 * i);
        // An offset of 0 is an unused index. The record stays in the list with present false, so
        // later backgrounds keep their index.
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, 24, "a background record")) return false;
        record.present = true;
        record.name = chunk.Name(chunk.FileU32(at), "a background");
        record.transparent = chunk.FileU32(at + 4) != 0;
        record.smooth = chunk.FileU32(at + 8) != 0;
        record.preload = chunk.FileU32(at + 12) != 0;
        record.entryOffset = chunk.FileU32(at + 16);
        record.tilesetVersion = chunk.FileI32(at + 20);
        // Only the first 24 bytes are common to all records. The tileset fields behind them are
        // read only past this point, after a wider range check.
        if (!info.newerModel || record.tilesetVersion <= 1) continue;
        if (!chunk.CheckFileRange(at, 64, "a tileset record")) return false;
        record.tileWidth = chunk.FileI32(at + 24);
        record.tileHeight = chunk.FileI32(at + 28);
        record.borderX = chunk.FileI32(at + 32);
        record.borderY = chunk.FileI32(at + 36);
        record.tileColumns = chunk.FileI32(at + 40);
        record.framesPerTile = chunk.FileI32(at + 44);
        record.tileCount = chunk.FileI32(at + 48);
        // A 64-bit value stored low word first, put together from two 32-bit reads.
        record.frameTime = static_cast<int64_t>(static_cast<uint64_t>(chunk.FileU32(at + 56)) |
                                                static_cast<uint64_t>(chunk.FileU32(at + 60)) << 32);
        // Must come before the casts to unsigned below, where a negative count would turn into a
        // huge one.
        if (record.tileCount < 0 || record.framesPerTile < 0) {
            chunk.Fail("background %u has a negative tile count", i);
            return false;
        }
        // Two non-negative 32-bit values cannot overflow a 64-bit product. 100 tiles with 4 frames
        // make 400 cells, so 1600 bytes must follow the 64-byte header.
        const uint64_t cells = static_cast<uint64_t>(record.tileCount) * static_cast<uint64_t>(record.framesPerTile);
        if (cells > kLargestTileTable || !chunk.CheckFileRange(at + 64, cells * 4, "a tile id table")) {
            chunk.Fail("background %u has a tile id table outside the file", i);
            return false;
        }
        record.tileIds.resize(cells);
        for (uint64_t c = 0; c < cells; ++c) record.tileIds[c] = chunk.FileI32(at + 64 + static_cast<uint32_t>(c * 4));
    }
    return !chunk.Failed();
}

// --- the table ----------------------------------------------------------------------------------

void Background_Init() { g_LegacyBackgroundLookup = LegacyBackground; }

bool Background_Size(int32_t index, int32_t* width, int32_t* height) {
    const CBackground* background = Background_Data(index);
    // Width and height are left untouched when the background does not exist, so callers must look
    // at the result first.
    if (!background) return false;
    *width = background->width;
    *height = background->height;
    return true;
}

bool Background_TilesetTiming(int32_t index, int64_t* frameTime, int32_t* framesPerTile) {
    const CBackground* background = Background_Data(index);
    if (!background || background->framesPerTile <= 0) return false;
    *frameTime = background->frameTime;
    *framesPerTile = background->framesPerTile;
    return true;
}

bool Background_Load(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<BackgroundChunkRecord> records;
    // Parsing fills a local list, so a damaged chunk returns here with the present table still
    // intact.
    if (!BackgroundChunk_Parse(chunk, info, records)) return false;
    Background_Free();
    g_Backgrounds.records.resize(records.size(), nullptr);
    g_Backgrounds.names.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i].present) continue;
        auto* background = new CBackground();
        background->LoadFromChunk(records[i]);
        g_Backgrounds.records[i] = background;
        // Present records always get a name, if only an empty one, so Background_GetName does not
        // report them as undefined.
        SetName(static_cast<int>(i), records[i].name ? records[i].name : "");
    }
    return true;
}

// For a background with a page entry both calls leave that entry in place. One that found no entry
// at loading gets an owned entry of size 0.
void Background_InitTextures() {
    for (CBackground* background : g_Backgrounds.records) {
        if (!background) continue;
        background->CreateTexture();
        background->MakeOwnEntry();
    }
}

// Null stands for both an index out of range and an empty slot. Growing the table does not move
// the records themselves, but deleting one ends its pointer.
CBackground* Background_Data(int index) { return InRange(index) ? g_Backgrounds.records[index] : nullptr; }

bool Background_Exists(int index) { return Background_Data(index) != nullptr; }

// A linear, case-sensitive search; with duplicate names the lowest index wins.
int Background_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Backgrounds.records.size(); ++i) {
        if (g_Backgrounds.records[i] && g_Backgrounds.names[i] &&
            std::strcmp(g_Backgrounds.names[i].get(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The returned text belongs to the table and ends when the background is deleted or renamed.
const char* Background_GetName(int index) {
    if (!InRange(index) || !g_Backgrounds.records[index] || !g_Backgrounds.names[index]) return kUndefinedName;
    return g_Backgrounds.names[index].get();
}

// Counts empty slots too: it is one above the highest index, not the number of existing
// backgrounds.
int Background_Count() { return static_cast<int>(g_Backgrounds.records.size()); }

// Always appends and does not reuse empty slots. With 12 slots in the table the new index is 12
// and the name "__newbackground12".
int Background_NewSlot() {
    const int index = Background_Count();
    g_Backgrounds.records.push_back(new CBackground());
    g_Backgrounds.names.emplace_back();
    char name[64];
    std::snprintf(name, sizeof name, "__newbackground%d", index);
    SetName(index, name);
    return index;
}

// For an address the index is returned at once and the background stays empty until the download
// completes. A local file must exist before a slot is made, but one that fails to decode still
// keeps its slot.
int Background_Add(const char* path, bool removeBackground, bool smooth, bool preload) {
    if (!path) return -1;
    if (IsAddress(path)) {
        const int index = Background_NewSlot();
        StartDownload(path, index, removeBackground, smooth, preload);
        return index;
    }
    if (!FileExistsAnywhere(path)) return -1;
    const int index = Background_NewSlot();
    g_Backgrounds.records[index]->LoadFromFile(path, removeBackground, smooth, preload, !removeBackground);
    return index;
}

int Background_AddAlpha(const char* path, bool preload) {
    if (!path || !FileExistsAnywhere(path)) return -1;
    const int index = Background_NewSlot();
    g_Backgrounds.records[index]->LoadFromFile(path, true, false, preload, true);
    return index;
}

// The index must lie in the table, but the slot may be empty. For an address, true does not mean
// that an image has arrived.
bool Background_Replace(int index, const char* path, bool removeBackground, bool smooth, bool preload) {
    if (!InRange(index) || !path) return false;
    if (IsAddress(path)) {
        FillSlot(index);
        StartDownload(path, index, removeBackground, smooth, preload);
        return true;
    }
    if (!FileExistsAnywhere(path)) return false;
    FillSlot(index)->LoadFromFile(path, removeBackground, smooth, preload, !removeBackground);
    return true;
}

bool Background_ReplaceAlpha(int index, const char* path, bool preload) {
    if (!InRange(index) || !path || !FileExistsAnywhere(path)) return false;
    FillSlot(index)->LoadFromFile(path, true, false, preload, true);
    return true;
}

// The target may be an empty slot, while the source must exist.
bool Background_Assign(int target, int source) {
    if (!InRange(target) || !Background_Exists(source)) return false;
    if (target == source) return true;
    FillSlot(target)->Assign(*g_Backgrounds.records[source]);
    return true;
}

int Background_Duplicate(int index) {
    if (!Background_Exists(index)) return -1;
    const int copy = Background_NewSlot();
    CBackground* background = g_Backgrounds.records[copy];
    // The source is looked up by index again because adding the slot may have moved the vector's
    // storage. Assign may leave the copy sharing a page entry, which ExtractBitmap then replaces;
    // a copy that already has a bitmap is left alone.
    background->Assign(*g_Backgrounds.records[index]);
    background->ExtractBitmap();
    return copy;
}

// The slot stays in the table as a null record, so the indices of other backgrounds do not shift.
bool Background_Delete(int index) {
    if (!Background_Exists(index)) return false;
    delete g_Backgrounds.records[index];
    g_Backgrounds.records[index] = nullptr;
    g_Backgrounds.names[index].reset();
    return true;
}

void Background_DeleteAll() {
    for (CBackground*& background : g_Backgrounds.records) {
        delete background;
        background = nullptr;
    }
    g_Backgrounds.records.clear();
}

void Background_Free() {
    Background_DeleteAll();
    g_Backgrounds.names.clear();
}

// The textures go first; the destructors then find the id at -1 and do not free them again.
void Background_Shutdown() {
    for (CBackground* background : g_Backgrounds.records) {
        if (background) background->FreeTexture();
    }
    Background_Free();
}

// Runs when a download ends, whether it succeeded or not. The result map is made before any check,
// so failures are reported through the same event. The context is only read here; FreeDownload was
// registered to release it.
int Background_AddAsyncCompletion(const SpriteDownloadResult& result, void* context, int* mapId) {
    const auto* download = static_cast<const DownloadContext*>(context);
    const int status = result.size < 1 ? -1 : 0;
    const int map = Sprite_MakeLoadResultMap(result.url.c_str(), download->index, result.httpStatus, status);
    if (mapId) *mapId = map;
    // The slot may have been emptied since the request began; the bytes are then dropped.
    CBackground* background = Background_Data(download->index);
    if (result.httpStatus != 200 || result.size < 1 || !result.bytes || !background) return kImageLoadedEvent;
    const bool removeBackground = download->flags & 1, smooth = download->flags & 2, preload = download->flags & 4;
    if (!background->LoadFromEncoded(result.bytes, result.size, removeBackground, smooth, preload, !removeBackground)) {
        ReleaseConsole->Output("Failed to decode data in Sprite_Add %s\n", result.url.c_str());
    }
    return kImageLoadedEvent;
}
