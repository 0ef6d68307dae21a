// Table operations on sprites made while the game runs: adding from files and downloads,
// replacing, duplicating, assigning and deleting.

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Various.h"

namespace {

bool IsAddress(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// The file exists in the save area or the bundle.
bool FileFound(const char* name) {
    std::string path;
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(path, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(path, name);
    }
    // An empty path covers both cases: neither place has the file, or resolving its name gave
    // nothing.
    return !path.empty();
}

// The last dot counts and is part of the comparison, so the extension is passed with its dot:
// "a.b.VLS" matches ".vls". A name without a dot never matches.
bool HasExtension(const char* name, const char* extension) {
    const char* dot = std::strrchr(name, '.');
    return dot && Text_CompareAsciiNoCase(dot, extension) == 0;
}

// The low three bits must match what Sprite_AddAsyncCompletion unpacks. Precise, transparent and
// preload together give 1 + 2 + 8 = 11.
int DownloadFlags(bool precise, bool transparent, bool smooth, bool preload) {
    return (precise ? 1 : 0) | (transparent ? 2 : 0) | (smooth ? 4 : 0) | (preload ? 8 : 0);
}

void StartDownload(const char* url, int index, int frameCount, int flags, int xOrigin, int yOrigin) {
    // The settings go on the heap because the request outlives this call. The fields are filled by
    // position, with flags last although it comes before the origins in the parameters. An
    // accepted request takes the context along with the function that frees it; a refused one
    // leaves it to be freed here.
    auto* context = new SpriteDownloadContext{index, frameCount, xOrigin, yOrigin, flags};
    g_SpriteHost.httpReportErrors();
    // A request that cannot start leaves the sprite empty, as a failed download does.
    if (!g_SpriteHost.httpGet(url, kSpriteDownloadKind, Sprite_AddAsyncCompletion, Sprite_AddAsyncFree, context)) {
        Sprite_AddAsyncFree(context);
    }
}

// An empty slot that an operation fills gets a new sprite, and a name when it lost its own.
CSprite* FillSlot(int index) {
    SpriteTable& table = g_SpriteTable;
    if (!table.sprites[index]) table.sprites[index] = new CSprite();
    // Sprite_Delete leaves both the sprite and the name null, so a refilled slot 4 becomes
    // __newsprite4. A name that is still there is kept.
    if (!table.names[index]) {
        char name[256];
        std::snprintf(name, sizeof name, "__newsprite%d", index);
        table.SetName(index, name);
    }
    return table.sprites[index];
}

// Checks the bounds and nothing more: a slot in range may be null after a deletion, so callers go
// on to FillSlot or Sprite_Exists.
bool InRange(int index) { return index >= 0 && index < Sprite_Count(); }

}  // namespace

// Returns the new index, or -1 with the table as long as before. For an address the index comes
// back at once, while the sprite stays empty until the download completes.
int Sprite_Add(const char* fileName, int frameCount, bool precise, bool transparent, bool smooth, bool preload,
               int xOrigin, int yOrigin) {
    if (!fileName) return -1;
    SpriteTable& table = g_SpriteTable;
    // The slot is taken first because the loaders fill the sprite in place. From here on, a path
    // that fails has to give the slot back.
    const int index = table.Append();
    if (IsAddress(fileName)) {
        table.InsertName(index);
        table.Bind(index);
        StartDownload(fileName, index, frameCount, DownloadFlags(precise, transparent, smooth, preload), xOrigin,
                      yOrigin);
        return index;
    }
    bool loaded = false;
    if (FileFound(fileName) && HasExtension(fileName, ".vls")) {
        loaded = table.sprites[index]->LoadVectorFile(fileName, xOrigin, yOrigin);
    } else if (FileFound(fileName)) {
        loaded = table.sprites[index]->LoadFromFile(fileName, frameCount, precise, transparent, smooth, xOrigin,
                                                    yOrigin, !transparent);
    }
    if (!loaded) {
        table.GiveBackLast();
        return -1;
    }
    table.Bind(index);
    table.InsertName(index);
    return index;
}

// Takes files only, so an address is looked up as a file name and gives -1. The file is checked
// before Append, so a missing one never touches the table.
int Sprite_AddAlpha(const char* fileName, int frameCount, bool precise, bool, int xOrigin, int yOrigin) {
    if (!fileName || !FileFound(fileName)) return -1;
    SpriteTable& table = g_SpriteTable;
    const int index = table.Append();
    table.InsertName(index);
    if (!table.sprites[index]->LoadFromFile(fileName, frameCount, precise, true, false, xOrigin, yOrigin, true)) {
        // The slot and its name go back together, so the map never keeps a freed name.
        table.GiveBackLast();
        return -1;
    }
    table.Bind(index);
    return index;
}

int Sprite_CreateEmpty() {
    SpriteTable& table = g_SpriteTable;
    const int index = table.Append();
    table.InsertName(index);
    table.Bind(index);
    return index;
}

// False does not always mean failure: a replacement from an address also returns false, with the
// download still to come. A missing file returns before FillSlot, so the old sprite stays as it
// was.
bool Sprite_Replace(int index, const char* fileName, int frameCount, bool precise, bool transparent, bool smooth,
                    bool preload, int xOrigin, int yOrigin) {
    if (!InRange(index) || !fileName) return false;
    SpriteTable& table = g_SpriteTable;
    if (IsAddress(fileName)) {
        FillSlot(index);
        table.Bind(index);
        table.InsertName(index);
        StartDownload(fileName, index, frameCount, DownloadFlags(precise, transparent, smooth, preload), xOrigin,
                      yOrigin);
        return false;
    }
    if (!FileFound(fileName)) return false;
    CSprite* sprite = FillSlot(index);
    bool loaded =
        sprite->LoadFromFile(fileName, frameCount, precise, transparent, smooth, xOrigin, yOrigin, !transparent);
    // This runs even when loading failed, because FillSlot may just have made the sprite or its
    // name. The address path leaves the instances' boxes to the completion, where the new size is
    // known.
    table.Bind(index);
    table.InsertName(index);
    Instance_InvalidateBBoxForSprite(index);
    return loaded;
}

bool Sprite_ReplaceAlpha(int index, const char* fileName, int frameCount, bool precise, bool, int xOrigin,
                         int yOrigin) {
    if (!InRange(index) || !fileName || !FileFound(fileName)) return false;
    CSprite* sprite = FillSlot(index);
    bool loaded = sprite->LoadFromFile(fileName, frameCount, precise, true, false, xOrigin, yOrigin, true);
    g_SpriteTable.Bind(index);
    g_SpriteTable.InsertName(index);
    return loaded;
}

int Sprite_Duplicate(int sourceIndex) {
    // This points to the sprite itself and not to its place in the table, so it stays good when
    // Append grows the table.
    CSprite* source = Sprite_Data(sourceIndex);
    if (!source) return -1;
    SpriteTable& table = g_SpriteTable;
    const int index = table.Append();
    table.InsertName(index);
    CSprite* copy = table.sprites[index];
    copy->Assign(source);
    // Entered when Assign brought no bitmaps, as with a source that lives on a texture page. The
    // pixels must be read back before the old entries are let go below.
    if (copy->bitmaps.empty() && copy->CreateBitmapsFromTextures() && copy->HasFrameEntries()) {
        // The copy draws from textures of its own, at the size the source frames draw at.
        std::vector<TexturePageEntry> saved;
        // Saved by value, since the entries are about to be rebuilt. A null entry becomes a blank
        // one so that the frame numbers still line up.
        for (const TexturePageEntry* entry : copy->frameEntries) saved.push_back(entry ? *entry : TexturePageEntry{});
        if (!copy->ownsFrameEntries) copy->frameEntries.clear();
        copy->CreateTextures();
        copy->BuildTexturePageEntries();
        for (size_t i = 0; i < copy->frameEntries.size() && i < saved.size(); ++i) {
            // A frame drawn at 8 x 4 but stored at 4 x 2 reads back as 4 x 2. Its scale of 2
            // brings the new tw and bw from 4 to 8 and th and bh from 2 to 4, while w stays 4, the
            // width in the texture.
            const int scale = SpriteEntry_ScaleFactor(saved[i]);
            TexturePageEntry& entry = *copy->frameEntries[i];
            entry.tw = static_cast<int16_t>(entry.tw * scale);
            entry.th = static_cast<int16_t>(entry.th * scale);
            entry.bw = static_cast<int16_t>(entry.bw * scale);
            entry.bh = static_cast<int16_t>(entry.bh * scale);
        }
    }
    table.Bind(index);
    return index;
}

bool Sprite_Assign(int destination, int source) {
    // The source is checked before FillSlot, so a refused assignment creates no sprite in an empty
    // destination.
    if (!InRange(destination) || !InRange(source) || !Sprite_Exists(source)) return false;
    CSprite* target = FillSlot(destination);
    target->Assign(Sprite_Data(source));
    g_SpriteTable.Bind(destination);
    g_SpriteTable.InsertName(destination);
    return true;
}

// The table keeps its length, so the other sprites keep their indices, and later additions go to
// the end instead of into the gap.
bool Sprite_Delete(int index) {
    if (!Sprite_Exists(index)) return false;
    SpriteTable& table = g_SpriteTable;
    delete table.sprites[index];
    table.sprites[index] = nullptr;
    table.RemoveName(index);
    table.SetName(index, nullptr);
    return true;
}

// The result map is built before any check, so a failed download reports its address and status
// too. The context is only read here; Sprite_AddAsyncFree releases it.
int Sprite_AddAsyncCompletion(const SpriteDownloadResult& result, void* context, int* mapId) {
    const auto* download = static_cast<const SpriteDownloadContext*>(context);
    const int status = result.size < 1 ? -1 : 0;
    int map = Sprite_MakeLoadResultMap(result.url.c_str(), download->spriteIndex, result.httpStatus, status);
    if (mapId) *mapId = map;
    // Looked up again by index because the sprite may have been deleted while the download ran.
    // Its frames are then dropped.
    CSprite* sprite = Sprite_Data(download->spriteIndex);
    if (result.httpStatus != 200 || result.size <= 0 || !result.bytes || !sprite) return kImageLoadedEvent;

    const bool precise = download->flags & 1, transparent = download->flags & 2, smooth = download->flags & 4;
    if (!sprite->LoadFromEncoded(result.bytes, result.size, download->frameCount, precise, transparent, smooth,
                                 download->xOrigin, download->yOrigin, !transparent, true)) {
        ReleaseConsole->Output("Failed to decode data in Sprite_Add %s\n", result.url.c_str());
    }
    g_SpriteTable.Bind(download->spriteIndex);
    Instance_InvalidateBBoxForSprite(download->spriteIndex);
    return kImageLoadedEvent;
}

// The cast is needed: deleting through a void pointer is undefined.
void Sprite_AddAsyncFree(void* context) { delete static_cast<SpriteDownloadContext*>(context); }
