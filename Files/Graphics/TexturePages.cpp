/*
 * Parses the two chunks into vectors of plain records, keeps the result in one function-local
 * state object, and answers every lookup from that object. Entries arrive holding page numbers and
 * pages arrive as texture ids, so whichever chunk loads second triggers the pass that rewrites the
 * entries. Script values go the other way: an entry becomes a number made of tag, generation and
 * index, and decoding checks all three before it gives a pointer back. Pointers to entries last
 * only until the next load or reset replaces the table.
 */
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
#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

// The index takes bits 0 to 23 and the generation bits 24 to 27, which leaves the tag at bit 30
// untouched. Entry 5 of generation 3 is 0x40000000 | 0x03000000 | 5 = 0x43000005.
constexpr int64_t kHandleIndexMask = 0x00FFFFFF;
constexpr int kHandleGenerationShift = 24;
constexpr int kHandleGenerations = 16;

// Entries and pages load independently, so each half has its own loaded flag and neither may
// assume that the other is present.
struct PageState {
    std::vector<TexturePageEntry> entries;
    std::unordered_map<uint32_t, int> indexByOffset;
    bool entriesLoaded = false;
    // Guards against a second pass, which would take texture ids already written into the entries
    // for page numbers.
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
    // Called at the end of both loaders; the call made while one half is still absent returns here
    // without changing anything.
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

// The finiteness test is needed because an infinity equals its own truncation.
bool IsIntegral(double value) { return std::isfinite(value) && value == std::trunc(value); }

}  // namespace

bool TextureGroup_LoadChunk(ChunkReader& chunk, const GameFileInfo&) {
    TextureGroup_Load(chunk);
    // Groups that load before the pages are left alone here; Texture_LoadPages remaps them once
    // the textures exist.
    if (State().pagesLoaded) TextureGroup_RemapTextures();
    return true;
}

bool EmbeddedImage_LoadChunk(ChunkReader& chunk, const GameFileInfo&) {
    EmbeddedImage_Load(chunk);
    return true;
}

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

// Identifies the entry by address, not by content, so a copy of a table entry gives -1.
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
    // Clearing the generation and index bits must leave exactly the tag. Negative numbers and
    // numbers with any other bit set fail here, before the index is looked at.
    if ((handle & ~(static_cast<int64_t>(kHandleGenerations - 1) << kHandleGenerationShift | kHandleIndexMask)) !=
        kPageHandleTag) {
        return nullptr;
    }
    if (((handle >> kHandleGenerationShift) & (kHandleGenerations - 1)) != State().generation) return nullptr;
    // The index is still range-checked: after a reset the generation is unchanged but the table is
    // empty, so an old handle gives null here.
    return TexturePage_Get(static_cast<int>(handle & kHandleIndexMask));
}

ScriptValue TexturePage_MakeValue(const TexturePageEntry* entry) {
    // The pointer carries the handle's number, not an address, and must never be dereferenced.
    // Texture_DecodeArgument turns it back into an integer.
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
        default: a.kind = TextureArgKind::Invalid; return a;
    }
    if (number == -1) return a;
    // Only the range is tested, so an id accepted here may name a slot without a loaded texture.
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

bool TexturePage_ParseEntries(ChunkReader& chunk, std::vector<TexturePageEntry>& entries,
                              std::vector<uint32_t>& offsets) {
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "texture-page entry offsets")) return false;
    entries.assign(count, TexturePageEntry{});
    offsets.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = chunk.U32(4 + 4 * i);
        if (!chunk.CheckFileRange(at, sizeof(TexturePageEntry), "a texture-page entry")) return false;
        // Reads the record as 11 consecutive 16-bit fields starting at x, so the struct's member
        // order must match the file's. The cast restores the sign: 0xFFFF becomes -1.
        int16_t* fields = &entries[i].x;
        for (uint32_t f = 0; f < 11; ++f) fields[f] = static_cast<int16_t>(chunk.FileU16(at + 2 * f));
        offsets[i] = at;
    }
    return !chunk.Failed();
}

bool Texture_ParsePages(ChunkReader& chunk, bool newerModel, std::vector<TexturePageRecord>& pages) {
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "texture page offsets")) return false;
    const uint32_t recordSize = newerModel ? 12 : 8;
    const uint8_t* file = chunk.Chunk().file->Data();
    pages.assign(count, TexturePageRecord{});
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = chunk.U32(4 + 4 * i);
        if (!chunk.CheckFileRange(record, recordSize, "a texture page record")) return false;
        TexturePageRecord& page = pages[i];
        page.flags = chunk.FileU32(record);
        page.extra = newerModel ? chunk.FileU32(record + 4) : 0;
        // The image offset is the record's last word: at byte 8 of a 12-byte record, at byte 4 of
        // an 8-byte one.
        page.imageOffset = chunk.FileU32(record + recordSize - 4);
        if (page.imageOffset == 0 || !chunk.CheckFileRange(page.imageOffset, 1, "a texture page image")) {
            chunk.Fail("texture page %u has no image", i);
            return false;
        }
        page.imageSize = Texture_MeasureBlock(file + page.imageOffset, chunk.FileSize() - page.imageOffset);
    }
    return !chunk.Failed();
}

bool TexturePage_LoadChunk(ChunkReader& chunk, const GameFileInfo&) {
    PageState& s = State();
    std::vector<TexturePageEntry> entries;
    std::vector<uint32_t> offsets;
    // Parsing fills local vectors, so a damaged chunk leaves the current table and its handles as
    // they were.
    if (!TexturePage_ParseEntries(chunk, entries, offsets)) return false;
    if (entries.size() > static_cast<size_t>(kHandleIndexMask)) {
        chunk.Fail("%zu texture-page entries are more than a handle can name", entries.size());
        return false;
    }
    s.generation = (s.generation + 1) % kHandleGenerations;  // handles of an earlier file go stale
    s.entries = std::move(entries);
    s.indexByOffset.clear();
    // When an offset is listed twice, emplace keeps the first index; later duplicates are
    // reachable by index only.
    for (size_t i = 0; i < offsets.size(); ++i) s.indexByOffset.emplace(offsets[i], static_cast<int>(i));
    s.entriesLoaded = true;
    s.entriesRemapped = false;
    RemapEntries();
    return true;
}

bool Texture_LoadPages(ChunkReader& chunk, const GameFileInfo& info) {
    PageState& s = State();
    std::vector<TexturePageRecord> records;
    if (!Texture_ParsePages(chunk, info.newerModel, records)) return false;
    const uint8_t* file = chunk.Chunk().file->Data();
    GR_D3D_SetGameDataRange(file, chunk.FileSize());
    std::vector<int> pages;
    pages.reserve(records.size());
    for (const TexturePageRecord& record : records) {
        // The file does not store an image's length: a block that could not be measured is handed
        // over with every byte up to the end of the file, and its decoder stops there.
        size_t size = record.imageSize ? record.imageSize : chunk.FileSize() - record.imageOffset;
        int id = GR_Texture_CreateFromPage(file + record.imageOffset, size, (record.flags & 1) != 0);
        if (TextureD3D* t = GR_Texture_Get(id); t && record.extra != 0) {
            t->flags |= TextureFlag_MipMarked;
            t->pageExtra = record.extra;
        }
        // The id is stored even if no texture came of it, since a page's position in this list is
        // its page number.
        pages.push_back(id);
    }
    s.pageTextures = std::move(pages);
    s.pagesLoaded = true;
    s.entriesRemapped = false;
    RemapEntries();
    TextureGroup_RemapTextures();
    return true;
}

void TexturePages_Free() {
    // The ids must be freed before the reset, which discards the list that holds them.
    for (int id : State().pageTextures) GR_Texture_Free(id);
    TexturePages_Reset();
}

void TexturePages_Reset() {
    PageState& s = State();
    // The generation outlives the reset so that the next load moves on from it. Starting again at
    // 0 would make the next table generation 1, and handles left from an earlier generation 1
    // would match it.
    int generation = s.generation;
    s = PageState{};
    s.generation = generation;
    TextureGroup_Reset();
    EmbeddedImage_Reset();
}
