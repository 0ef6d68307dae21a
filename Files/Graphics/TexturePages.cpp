#include "Files/Graphics/TexturePages.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/EmbeddedImage.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/WinMetro/TexturesM.h"

namespace {

constexpr int64_t kHandleIndexMask = 0x00FFFFFF;
constexpr int kHandleGenerationShift = 24;
constexpr int kHandleGenerations = 16;

struct PageState {
    std::vector<TexturePageEntry> entries;
    std::unordered_map<uint32_t, int> indexByOffset;
    bool entriesLoaded = false;
    bool entriesRemapped = false;
    std::vector<int> pageTextures;
    bool pagesLoaded = false;
    int generation = 0;
};

PageState& State() {
    static PageState state;
    return state;
}

// Page numbers become texture ids, once.
void RemapEntries() {
    PageState& s = State();
    if (!s.entriesLoaded || !s.pagesLoaded || s.entriesRemapped) return;
    s.entriesRemapped = true;
    for (TexturePageEntry& e : s.entries) {
        if (e.texture >= 0 && e.texture < static_cast<int>(s.pageTextures.size())) {
            e.texture = static_cast<int16_t>(s.pageTextures[e.texture]);
        } else {
            ReleaseConsole->Output("what!!!!\n");
        }
    }
}

bool IsIntegral(double value) { return std::isfinite(value) && value == std::trunc(value); }

bool ReceiveGroups(ChunkReader& chunk, const GameFileInfo&) {
    TextureGroup_Load(chunk);
    if (State().pagesLoaded) TextureGroup_RemapTextures();
    return true;
}

bool ReceiveEmbeddedImages(ChunkReader& chunk, const GameFileInfo&) {
    EmbeddedImage_Load(chunk);
    return true;
}

}  // namespace

int TexturePage_Count() { return static_cast<int>(State().entries.size()); }

TexturePageEntry* TexturePage_Get(int index) {
    PageState& s = State();
    if (index < 0 || index >= static_cast<int>(s.entries.size())) return nullptr;
    return &s.entries[static_cast<size_t>(index)];
}

TexturePageEntry* TexturePage_AtFileOffset(uint32_t fileOffset) {
    PageState& s = State();
    auto found = s.indexByOffset.find(fileOffset);
    return found == s.indexByOffset.end() ? nullptr : &s.entries[static_cast<size_t>(found->second)];
}

int TexturePage_IndexOf(const TexturePageEntry* entry) {
    PageState& s = State();
    if (!entry || s.entries.empty()) return -1;
    const TexturePageEntry* first = s.entries.data();
    if (entry < first || entry >= first + s.entries.size()) return -1;
    return static_cast<int>(entry - first);
}

int TexturePages_PageCount() { return static_cast<int>(State().pageTextures.size()); }

int TexturePages_PageTexture(int page) {
    PageState& s = State();
    if (page < 0 || page >= static_cast<int>(s.pageTextures.size())) return -1;
    return s.pageTextures[static_cast<size_t>(page)];
}

bool TexturePages_Loaded() { return State().pagesLoaded; }

int64_t TexturePage_Handle(const TexturePageEntry* entry) {
    int index = TexturePage_IndexOf(entry);
    if (index < 0) return -1;
    return kPageHandleTag | static_cast<int64_t>(State().generation) << kHandleGenerationShift | index;
}

TexturePageEntry* TexturePage_FromHandle(int64_t handle) {
    if ((handle & ~(static_cast<int64_t>(kHandleGenerations - 1) << kHandleGenerationShift | kHandleIndexMask)) !=
        kPageHandleTag) {
        return nullptr;
    }
    if (((handle >> kHandleGenerationShift) & (kHandleGenerations - 1)) != State().generation) return nullptr;
    return TexturePage_Get(static_cast<int>(handle & kHandleIndexMask));
}

ScriptValue TexturePage_MakeValue(const TexturePageEntry* entry) {
    return ScriptValue::Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(TexturePage_Handle(entry))));
}

TextureArgument Texture_DecodeArgument(const ScriptValue* args, int i) {
    TextureArgument a;
    const ScriptValue& v = args[i];
    int64_t number;
    switch (v.Kind()) {
        case VALUE_PTR: number = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr)); break;
        case VALUE_INT32: number = v.v32; break;
        case VALUE_INT64: number = v.v64; break;
        case VALUE_REAL:
        case VALUE_BOOL:
            // A fraction or a number past the int64 range names nothing.
            if (!IsIntegral(v.real) || std::fabs(v.real) > 9.0e18) {
                a.kind = TextureArgKind::Invalid;
                return a;
            }
            number = static_cast<int64_t>(v.real);
            break;
        default:
            a.kind = TextureArgKind::Invalid;
            return a;
    }
    if (number == -1) return a;
    if (number >= 0 && number < g_TextureTable.capacity) {
        a.kind = TextureArgKind::TextureId;
        a.textureId = static_cast<int>(number);
        return a;
    }
    a.entry = TexturePage_FromHandle(number);
    a.kind = a.entry ? TextureArgKind::PageEntry : TextureArgKind::Invalid;
    return a;
}

TexturePageEntry* TexturePage_FetchArgument(const ScriptValue* args, int i, const char* errorText) {
    TextureArgument a = Texture_DecodeArgument(args, i);
    if (a.kind == TextureArgKind::PageEntry) return a.entry;
    Error_Report(errorText, false);
    return nullptr;
}

bool TexturePage_LoadChunk(ChunkReader& chunk, const GameFileInfo&) {
    PageState& s = State();
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "texture-page entry offsets")) return false;
    if (count > kHandleIndexMask) {
        chunk.Fail("%u texture-page entries are more than a handle can name", count);
        return false;
    }
    std::vector<TexturePageEntry> entries(count);
    std::unordered_map<uint32_t, int> byOffset;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = chunk.U32(4 + 4 * i);
        if (!chunk.CheckFileRange(at, sizeof(TexturePageEntry), "a texture-page entry")) return false;
        int16_t* fields = &entries[i].x;
        for (int f = 0; f < 11; ++f) fields[f] = static_cast<int16_t>(chunk.FileU16(at + 2 * f));
        byOffset.emplace(at, static_cast<int>(i));
    }
    if (chunk.Failed()) return false;
    s.generation = (s.generation + 1) % kHandleGenerations;  // handles of an earlier file go stale
    s.entries = std::move(entries);
    s.indexByOffset = std::move(byOffset);
    s.entriesLoaded = true;
    s.entriesRemapped = false;
    RemapEntries();
    return true;
}

bool Texture_LoadPages(ChunkReader& chunk, const GameFileInfo& info) {
    PageState& s = State();
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "texture page offsets")) return false;
    const uint32_t recordSize = info.newerModel ? 12 : 8;
    const uint8_t* file = chunk.Chunk().file->Data();
    const uint32_t fileSize = chunk.FileSize();
    GR_D3D_SetGameDataRange(file, fileSize);
    std::vector<int> pages;
    pages.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = chunk.U32(4 + 4 * i);
        if (!chunk.CheckFileRange(record, recordSize, "a texture page record")) return false;
        uint32_t flags = chunk.FileU32(record);
        uint32_t extra = info.newerModel ? chunk.FileU32(record + 4) : 0;
        uint32_t image = chunk.FileU32(record + recordSize - 4);
        if (image == 0 || !chunk.CheckFileRange(image, 1, "a texture page image")) {
            chunk.Fail("texture page %u has no image", i);
            return false;
        }
        // The file does not store the image's length: it is measured, and a block that cannot be
        // measured is handed over with every byte up to the end of the file.
        size_t available = fileSize - image;
        size_t size = Texture_MeasureBlock(file + image, available);
        int id = GR_Texture_CreateFromPage(file + image, size ? size : available, (flags & 1) != 0);
        if (TextureD3D* t = GR_Texture_Get(id); t && extra != 0) {
            t->flags |= TextureFlag_MipMarked;
            t->pageExtra = extra;
        }
        pages.push_back(id);
    }
    s.pageTextures = std::move(pages);
    s.pagesLoaded = true;
    s.entriesRemapped = false;
    RemapEntries();
    TextureGroup_RemapTextures();
    return true;
}

void Texture_InitChunkLoaders() {
    GameFile_SetReceiver(ChunkTag("TPAG"), TexturePage_LoadChunk);
    GameFile_SetReceiver(ChunkTag("TXTR"), Texture_LoadPages);
    GameFile_SetReceiver(ChunkTag("TGIN"), ReceiveGroups);
    GameFile_SetReceiver(ChunkTag("EMBI"), ReceiveEmbeddedImages);
}

void TexturePages_Reset() {
    PageState& s = State();
    int generation = s.generation;
    s = PageState{};
    s.generation = generation;
    TextureGroup_Reset();
    EmbeddedImage_Reset();
}
