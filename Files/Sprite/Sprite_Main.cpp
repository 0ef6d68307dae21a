// The sprite table and the loader of the game data file's sprite chunk.

#include "Files/Sprite/Sprite_Main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteChunk.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Sprite/Sprite_Class.h"

// Keeps the global sprite table and fills it from the sprite chunk. Sprite_Load parses every
// record first, then empties the table and turns each present record into a CSprite through
// FillFromRecord, which branches on bitmap, vector or skeleton. The sprites and names lists run in
// parallel by slot, and nameMap leads from a name back to its slot. SetName, InsertName and Bind
// are separate steps, in that order, because the last two read the stored name.
SpriteTable g_SpriteTable;

namespace {

constexpr const char* kUndefinedName = "<undefined>";

// Skeleton data the runtime refused: the message becomes the last error and is framed on the
// console; the sprite keeps its slot without usable skeleton data.
void ReportInvalidSkeleton(const char* spriteName, const std::string& reason) {
    const std::string bar(77, '!');
    // A longer reason is cut to fit, and the closing line break is then lost with it.
    char message[1024];
    std::snprintf(message, sizeof message, "Spine Error Detected: %s - %s\n", spriteName ? spriteName : "",
                  reason.c_str());
    g_LastError = message;
    for (int i = 0; i < 2; ++i) ReleaseConsole->Output("%s\n", bar.c_str());
    // The message goes in as an argument, so a percent sign in a sprite name is not taken as a
    // format.
    ReleaseConsole->Output("%s", message);
    for (int i = 0; i < 2; ++i) ReleaseConsole->Output("%s\n", bar.c_str());
}

void LoadSkeleton(CSprite& sprite, const SpriteChunkRecord& record, const GameFileBlock& file) {
    if (record.bodyVersion < 0 || record.bodyVersion > 2) return;  // no skeleton data, no report
    auto* skeleton = new CSkeletonSprite();
    const uint8_t* texts = file.Data() + record.skeletonTextsAt;
    // The limit is the end of the whole file, not of the record.
    const uint8_t* end = file.Data() + file.Size();
    // Version 2 carries a number of texture pages; versions 0 and 1 describe a single page by its
    // byte count, width and height.
    if (record.bodyVersion == 2) {
        skeleton->LoadFromDataPages(texts, end, record.skeletonJsonLength, record.skeletonAtlasLength,
                                    record.skeletonTextureCount);
    } else {
        skeleton->LoadFromData(texts, end, record.skeletonJsonLength, record.skeletonAtlasLength,
                               record.skeletonPageBytes, record.skeletonPageWidth, record.skeletonPageHeight);
    }
    // Uses the record's name, since the sprite has none until Bind. The skeleton is attached even
    // when invalid, so a non-null pointer does not mean usable data.
    if (!skeleton->IsValid()) ReportInvalidSkeleton(record.name, skeleton->LastError());
    sprite.skeleton = skeleton;
}

void FillFromRecord(CSprite& sprite, const SpriteChunkRecord& record, const GameFileBlock& file) {
    sprite.width = record.width;
    sprite.height = record.height;
    sprite.bbox = record.bbox;
    sprite.transparent = record.transparent;
    sprite.smooth = record.smooth;
    sprite.preload = record.preload;
    sprite.bboxMode = record.bboxMode;
    sprite.precise = record.collisionKind == kSpriteCollisionPrecise;
    sprite.rotatedRectangle = record.collisionKind == kSpriteCollisionRotatedRectangle;
    sprite.xOrigin = record.xOrigin;
    sprite.yOrigin = record.yOrigin;
    sprite.kind = record.kind;
    // Without playback fields the sprite keeps the defaults it was constructed with.
    if (record.hasPlayback) {
        sprite.playbackSpeed = record.playbackSpeed;
        sprite.playbackSpeedType = record.playbackSpeedType;
    }
    // Frames name their entries by file offset; the texture-page table holds the entries.
    sprite.entryOffsets = record.entryOffsets;
    // The entries belong to the texture-page table. The offsets stay in the sprite, so
    // Sprite_InitTextures can resolve them again.
    sprite.ownsFrameEntries = false;
    sprite.ResolveFrameEntries();
    switch (record.kind) {
        case kSpriteBitmap:
            sprite.frameCount = record.frameCount;
            sprite.packedMaskCount = record.packedMaskCount;
            // Points into the file block without a copy; offset 0 stands for no masks.
            sprite.packedMasks = record.packedMasksAt ? file.Data() + record.packedMasksAt : nullptr;
            // Three masks for three frames are separate, one for three is shared. A single frame
            // with a single mask also counts as separate.
            sprite.separateMasks = record.packedMaskCount == record.frameCount;
            sprite.ComputeRadius();
            break;
        case kSpriteVector:
            // Damaged vector data leaves the sprite without frames: it draws and hits nothing.
            sprite.fromGameData = true;
            sprite.name = record.name;  // for the report; the table binds its own copy
            // The offset is tested first because the remaining length is a subtraction that would
            // go below zero. An offset equal to the file size passes with zero bytes left.
            if (record.vectorDataAt > file.Size() ||
                !sprite.LoadVectorData(file.Data() + record.vectorDataAt, file.Size() - record.vectorDataAt,
                                       record.xOrigin, record.yOrigin)) {
                sprite.frameCount = 0;
            }
            break;
        case kSpriteSkeleton:
            sprite.frameCount = kSkeletonFrameCount;
            LoadSkeleton(sprite, record, file);
            break;
    }
}

}  // namespace

// --- the table --------------------------------------------------------------------------------

int SpriteTable::Append() {
    int index = static_cast<int>(sprites.size());
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    sprites.push_back(new CSprite());
    // SetName writes into names[index], so the element has to exist first. The new name is not yet
    // in nameMap and the sprite is not bound; InsertName and Bind do that.
    names.emplace_back();
    SetName(index, name);
    return index;
}

void SpriteTable::GiveBackLast() {
    int index = static_cast<int>(sprites.size()) - 1;
    if (index < 0) return;
    // Must come before the name is dropped, because the map entry is found through it. The next
    // Append then gets the same index and the same default name.
    RemoveName(index);
    delete sprites[index];
    sprites.pop_back();
    names.pop_back();
}

// Replaces the stored copy and frees the old one, so a bound sprite needs Bind again, and
// RemoveName must run beforehand while the old name can still be looked up. The argument must not
// point into this slot's own copy.
void SpriteTable::SetName(int index, const char* name) {
    if (!name) {
        names[index].reset();
        return;
    }
    size_t length = std::strlen(name);
    names[index].reset(new char[length + 1]);
    std::memcpy(names[index].get(), name, length + 1);
}

void SpriteTable::InsertName(int index) {
    // With duplicate names the slot inserted last wins the lookup.
    if (names[index]) nameMap[names[index].get()] = index;
}

void SpriteTable::RemoveName(int index) {
    if (!names[index]) return;
    auto found = nameMap.find(names[index].get());
    // Erases only an entry that leads to this slot. If slots 2 and 5 share a name and the map says
    // 5, removing slot 2 leaves the entry alone.
    if (found != nameMap.end() && found->second == index) nameMap.erase(found);
}

// The sprite borrows the name from the table. The slot must not be empty.
void SpriteTable::Bind(int index) {
    sprites[index]->index = index;
    sprites[index]->name = names[index].get();
}

bool Sprite_Load(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<SpriteChunkRecord> records;
    if (!SpriteChunk_Parse(chunk, info, records)) return false;
    Sprite_Free();
    SpriteTable& table = g_SpriteTable;
    for (size_t i = 0; i < records.size(); ++i) {
        const SpriteChunkRecord& record = records[i];
        // An empty record still adds to both lists, which keeps slot numbers equal to record
        // numbers.
        if (!record.present) {
            table.sprites.push_back(nullptr);
            table.names.emplace_back();
            continue;
        }
        auto* sprite = new CSprite();
        FillFromRecord(*sprite, record, *chunk.Chunk().file);
        table.sprites.push_back(sprite);
        table.names.emplace_back();
        table.SetName(static_cast<int>(i), record.name ? record.name : "");
        table.InsertName(static_cast<int>(i));
        table.Bind(static_cast<int>(i));
    }
    return true;
}

void Sprite_InitTextures() {
    // Entries are resolved before textures are made, because only sprites without entries from the
    // data file need their own.
    for (CSprite* sprite : g_SpriteTable.sprites) {
        if (!sprite) continue;
        sprite->ResolveFrameEntries();
        sprite->CreateTextures();
        sprite->BuildTexturePageEntries();
    }
}

CSprite* Sprite_Data(int index) {
    if (index < 0 || index >= Sprite_Count()) return nullptr;
    return g_SpriteTable.sprites[index];
}

bool Sprite_Exists(int index) { return Sprite_Data(index) != nullptr; }

// Gives -1 for a null name as well as for an unknown one.
int Sprite_Find(const char* name) {
    if (!name) return -1;
    auto found = g_SpriteTable.nameMap.find(name);
    return found == g_SpriteTable.nameMap.end() ? -1 : found->second;
}

const char* Sprite_GetName(int index) {
    if (!Sprite_Exists(index)) return kUndefinedName;
    return g_SpriteTable.names[index] ? g_SpriteTable.names[index].get() : kUndefinedName;
}

int Sprite_Count() { return static_cast<int>(g_SpriteTable.sprites.size()); }

int Sprite_CountExisting() {
    int count = 0;
    for (CSprite* sprite : g_SpriteTable.sprites) count += sprite != nullptr;
    return count;
}

// Pointers obtained from Sprite_Data or Sprite_GetName for stored sprites are invalid after this.
void Sprite_Free() {
    for (CSprite* sprite : g_SpriteTable.sprites) delete sprite;
    g_SpriteTable.sprites.clear();
    g_SpriteTable.names.clear();
    g_SpriteTable.nameMap.clear();
}

void Sprite_Shutdown() {
    for (CSprite* sprite : g_SpriteTable.sprites) {
        // Textures go first, while the sprites that hold them still exist.
        if (sprite) sprite->FreeTextures();
    }
    Sprite_Free();
}

void Sprite_Finalize() {}
