// The skeleton data of a skeleton sprite: loading from files or from the game data (with the page
// texture queue that the atlas's page callback reads), name lists and page textures.

#include "Files/Sprite/SkeletonSprite.h"

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace sk = host::skeleton;

namespace {

// Pages of game-data skeletons: filled just before the atlas is made, read by its page callback.
struct PageQueue {
    // Borrows its bytes: the pointer leads into the sprite record the caller handed to the load,
    // so an entry is usable only while that record is in memory.
    struct Page {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        int width = 0;
        int height = 0;
    };
    std::vector<Page> pages;
    // Index of the page to hand out next; it stops at the last entry instead of running past the
    // end.
    size_t next = 0;
};
PageQueue g_pageQueue;
// Page textures are freed only while a sprite's skeleton data is being freed.
bool g_disposing = false;

// Runs inside Atlas_Create for an atlas page. A filled queue means a game-data load, so the path
// is ignored and the page comes from memory; an empty queue means the image is read by name. An
// image that can't be read or decoded leaves the page's size and texture untouched.
void CreatePageTexture(sk::AtlasPage& page, const std::string& path, void*) {
    if (!g_pageQueue.pages.empty()) {
        // A queue shorter than the page list: the extra pages reuse the last page.
        const PageQueue::Page& queued = g_pageQueue.pages[g_pageQueue.next];
        // With two queued pages and three atlas pages, next goes 0, 1, 1, so the third atlas page
        // gets the second image again.
        if (g_pageQueue.next + 1 < g_pageQueue.pages.size()) ++g_pageQueue.next;
        page.width = queued.width;
        page.height = queued.height;
        page.textureId = GR_Texture_CreateFromImage(queued.bytes, queued.size);
        return;
    }
    std::string bytes;
    const char* name = path.c_str();
    // Same order as ReadEither: a file in the save area hides the one in the bundle, and if it
    // fails to load the bundle isn't tried.
    if (LoadSave_SaveFileExists(name)) {
        if (!LoadSave_LoadSaveFile(name, bytes)) return;
    } else if (!LoadSave_LoadBundleFile(name, bytes)) {
        return;
    }
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
    if (pixels && w > 0 && h > 0) {
        page.width = w;
        page.height = h;
        // Four bytes per pixel, so 64 by 32 gives 8192; the cast comes first so that the product
        // is worked out in size_t, not int.
        page.textureId = GR_Texture_CreateFromData(w, h, pixels, size_t(w) * h * 4);
    }
    // Runs after a failed decode too, and must stay below the upload, which still reads the
    // pixels.
    Image_ReleasePNG();
}

void DisposePageTexture(sk::AtlasPage& page, void*) {
    if (g_disposing && page.textureId >= 0) GR_Texture_Free(page.textureId);
    page.textureId = -1;
}

sk::AtlasCallbacks PageCallbacks() {
    sk::AtlasCallbacks callbacks;
    callbacks.createTexture = CreatePageTexture;
    callbacks.disposeTexture = DisposePageTexture;
    return callbacks;
}

bool ReadEither(const std::string& name, std::string& out) {
    if (LoadSave_SaveFileExists(name.c_str())) return LoadSave_LoadSaveFile(name.c_str(), out);
    return LoadSave_LoadBundleFile(name.c_str(), out);
}

void AddText(CDS_List* list, const std::string& text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text.c_str());
    list->Add(value);
    ScriptValue_Free(&value);
}

}  // namespace

void Skeleton_ResetPageQueue() {
    g_pageQueue = PageQueue{};
    g_disposing = false;
}

// The data goes before the atlas it was read against. The flag is raised just for Atlas_Dispose,
// which lets DisposePageTexture free the textures, and is then put back to its former value rather
// than to false.
SkeletonResources::~SkeletonResources() {
    sk::SkeletonData_Dispose(data);
    delete clipper;
    const bool saved = g_disposing;
    g_disposing = true;
    sk::Atlas_Dispose(atlas);
    g_disposing = saved;
}

// Drops just this sprite's share of the resources; skeletons holding the same pointer keep them
// alive. The raw data and atlas pointers own nothing, so they are cleared with it. The error text
// is left as it is.
void CSkeletonSprite::Free() {
    resources.reset();
    data = nullptr;
    atlas = nullptr;
    reader = false;
}

namespace {

// Makes the sprite's resources from the atlas text and the description, keeping the runtime's
// error text on failure.
bool BuildResources(CSkeletonSprite& sprite, const std::string& atlasText, const std::string& description,
                    const std::string& folder, bool printFirst) {
    // Made before the atlas so that each object has an owner as soon as it exists: if the
    // description then fails to read, the atlas stays here until Free or the next load.
    sprite.resources = std::make_shared<SkeletonResources>();
    sprite.resources->atlas =
        sk::Atlas_Create(atlasText.data(), atlasText.size(), folder, PageCallbacks(), &sprite.error);
    sprite.atlas = sprite.resources->atlas;
    if (!sprite.atlas) return false;
    if (printFirst && !sprite.atlas->regions.empty()) {
        const sk::AtlasRegion& first = sprite.atlas->regions.front();
        ReleaseConsole->Output("First region name: %s, x: %d, y: %d\n", first.name.c_str(), first.x, first.y);
    }
    if (printFirst && !sprite.atlas->pages.empty()) {
        const sk::AtlasPage& page = sprite.atlas->pages.front();
        ReleaseConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
    }
    // Needs the finished atlas, so the order of the two steps is fixed.
    sprite.resources->data = sk::SkeletonJson_Read(description.c_str(), *sprite.atlas, &sprite.error);
    sprite.data = sprite.resources->data;
    sprite.reader = sprite.data != nullptr;
    return sprite.reader;
}

}  // namespace

// For "sprites/hero.json" the folder is "sprites/" and the base "hero", so it reads
// "sprites/hero.atlas" and "sprites/hero.json". The extension given doesn't matter, and a path
// without a slash gives an empty folder.
bool CSkeletonSprite::LoadFromFile(const char* jsonPath) {
    Free();
    const std::string path = jsonPath ? jsonPath : "";
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = path.substr(folder.size());
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    // The queue has to be empty here, or the page callback would take its images from memory
    // instead of the folder.
    g_pageQueue = PageQueue{};
    std::string atlasText, jsonText;
    const bool haveAtlas = ReadEither(folder + base + ".atlas", atlasText);
    const bool haveJson = ReadEither(folder + base + ".json", jsonText);
    if (!haveAtlas || !haveJson) {
        error = "missing skeleton files";
        return false;
    }
    // Stops here only when no atlas was made; with an atlas but no data it goes on, to print the
    // reader's error below.
    if (!BuildResources(*this, atlasText, jsonText, folder, true) && !atlas) return false;
    if (data) {
        const sk::Skin* skin = data->defaultSkin;
        ReleaseConsole->Output("Default skin name: %s\n", skin ? skin->name.c_str() : "");
    } else {
        ReleaseConsole->Output("Error: %s\n", error.c_str());
    }
    return data != nullptr;
}

namespace {

// Copies a stored text and undoes its scrambling; NUL-terminated for the reader.
std::string Unscrambled(const uint8_t* text, uint32_t length) {
    // Works on a copy, so the record stays scrambled and can be loaded again. The first key is
    // 0x5B, so a stored 0xD6 becomes 0x7B, "{"; the next key is 91 × 92 modulo 256 = 180.
    std::string out(reinterpret_cast<const char*>(text), length);
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

}  // namespace

bool CSkeletonSprite::LoadFromData(const uint8_t* texts, const uint8_t* end, uint32_t jsonLength, uint32_t atlasLength,
                                   uint32_t pageBytes, int pageWidth, int pageHeight) {
    Free();
    // Summed in 64 bits because three 32-bit lengths could wrap. Lengths of 100, 40 and 500 need
    // 640 bytes, and the page image starts at offset 140.
    const uint64_t need = uint64_t(jsonLength) + atlasLength + pageBytes;
    if (!texts || !end || uint64_t(end - texts) < need) {
        error = "skeleton data runs past the sprite record";
        return false;
    }
    g_pageQueue = PageQueue{};
    g_pageQueue.pages.push_back({texts + jsonLength + atlasLength, pageBytes, pageWidth, pageHeight});
    const std::string description = Unscrambled(texts, jsonLength);
    // Unscrambled apart from the description, since the key starts again from the seed for each
    // text.
    const std::string atlasText = Unscrambled(texts + jsonLength, atlasLength);
    const bool built = BuildResources(*this, atlasText, description, "", false);
    // Emptied whether or not the build worked, so no pointer into the record outlives the call and
    // a later load by name isn't misled.
    g_pageQueue = PageQueue{};
    return built;
}

bool CSkeletonSprite::LoadFromDataPages(const uint8_t* texts, const uint8_t* end, uint32_t jsonLength,
                                        uint32_t atlasLength, int pages) {
    Free();
    if (!texts || !end || pages < 0 || uint64_t(end - texts) < uint64_t(jsonLength) + atlasLength) {
        error = "skeleton data runs past the sprite record";
        return false;
    }
    g_pageQueue = PageQueue{};
    const uint8_t* at = texts + jsonLength + atlasLength;
    for (int i = 0; i < pages; ++i) {
        uint32_t header[3];
        // Checked before the header is copied; the size it holds is then checked against what is
        // left after these 12 bytes.
        if (end - at < 12) {
            error = "a skeleton page runs past the sprite record";
            g_pageQueue = PageQueue{};
            return false;
        }
        // Copied rather than read through a cast pointer, because a record after an image of odd
        // length isn't aligned. The three values are width, height and byte size.
        std::memcpy(header, at, 12);
        if (uint64_t(end - at - 12) < header[2]) {
            error = "a skeleton page runs past the sprite record";
            g_pageQueue = PageQueue{};
            return false;
        }
        g_pageQueue.pages.push_back({at + 12, header[2], int(header[0]), int(header[1])});
        at += 12 + header[2];
    }
    const std::string description = Unscrambled(texts, jsonLength);
    const std::string atlasText = Unscrambled(texts + jsonLength, atlasLength);
    const bool built = BuildResources(*this, atlasText, description, "", false);
    g_pageQueue = PageQueue{};
    return built;
}

// Like the other name lists, appends in the skeleton data's order without clearing the list first,
// and does nothing without data or a list.
void CSkeletonSprite::ListAnimations(CDS_List* list) const {
    if (!data || !list) return;
    for (const auto& animation : data->animations) AddText(list, animation->name);
}

void CSkeletonSprite::ListBones(CDS_List* list) const {
    if (!data || !list) return;
    for (const sk::BoneData& bone : data->bones) AddText(list, bone.name);
}

void CSkeletonSprite::ListSkins(CDS_List* list) const {
    if (!data || !list) return;
    for (const auto& skin : data->skins) AddText(list, skin->name);
}

void CSkeletonSprite::ListSlots(CDS_List* list) const {
    if (!data || !list) return;
    for (const sk::SlotData& slot : data->slots) AddText(list, slot.name);
}

void CSkeletonSprite::ListSlotData(CDS_List* list) const {
    if (!data || !list) return;
    for (const sk::SlotData& slot : data->slots) {
        // Either branch yields a temporary that lives as long as this reference, which keeps the
        // pointer in pairs valid until the map is made.
        const std::string& attachment = slot.attachmentName.empty() ? std::string("(none)") : slot.attachmentName;
        const DsMapPair pairs[] = {{"name", 0, slot.name.c_str()},
                                   {"bone", 0, data->bones[slot.bone].name.c_str()},
                                   {"attachment", 0, attachment.c_str()}};
        // The list receives the map's id as a number, one new map per slot; the sprite keeps no
        // record of these ids.
        list->Add(ScriptValue::Real(DsMap_CreateWithPairs(3, pairs)));
    }
}

int CSkeletonSprite::GetPageCount() const { return atlas ? static_cast<int>(atlas->pages.size()) : 0; }

// An index out of range falls back to page 0, so asking for page 2 of two gives the first texture;
// -1 is the answer without an atlas or pages.
int CSkeletonSprite::GetPageTexture(int page) const {
    if (!atlas || atlas->pages.empty()) return -1;
    if (page < 0 || page >= static_cast<int>(atlas->pages.size())) page = 0;
    return atlas->pages[page].textureId;
}

// Checks the kind before using the skeleton pointer; the result can still be null for a skeleton
// sprite without data.
CSkeletonSprite* Skeleton_SpriteData(const CSprite* sprite) {
    return sprite && sprite->kind == kSpriteSkeleton ? sprite->skeleton : nullptr;
}
