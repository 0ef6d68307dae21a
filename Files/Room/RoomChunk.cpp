/*
 * Loads the game data's rooms in two stages. Parsing first turns the chunk into plain records,
 * checking each range before reading it and stopping at the first damage. Room_Load then checks
 * the code indices of all records, and only after that sets the global model flags and builds one
 * template room per present record. The small readers share one convention: false means the load
 * must stop, and the reason is kept in the ChunkReader. Two versions steer the layout: one for the
 * whole file, which gates physics, and one inside each room record, which gates layers.
 */
#include "Files/Room/RoomChunk.h"

#include <bit>

#include "Files/Background/Background.h"
#include "Files/Code/ChunkCodeIndex.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Room/RoomLayerBuild.h"
#include "Files/Room/RoomTable.h"

namespace {

// The first three are end positions counted from the start of a room record, not sizes of separate
// blocks: the base fields end at 56, the physics fields at 88, and the layer list offset takes
// bytes 88 to 91.
constexpr uint32_t kRoomRecordSize = 56;
constexpr uint32_t kRoomPhysicsEnd = 88;
constexpr uint32_t kRoomLayersEnd = 92;
constexpr uint32_t kLayerHeaderSize = 36;

// Room coordinates are 32-bit floats, which hold every whole pixel only up to 2^24: a room or a
// view larger than that, or a port beyond it, is damage, not a level.
constexpr int32_t kMaxRoomExtent = 1 << 24;

bool WithinExtent(int32_t value, int32_t least) { return value >= least && value <= kMaxRoomExtent; }

bool CheckViewExtents(ChunkReader& chunk, const RoomViewRecord& view) {
    const int32_t values[] = {view.viewX, view.viewY, view.viewWidth, view.viewHeight,
                              view.portX, view.portY, view.portWidth, view.portHeight};
    for (int32_t value : values) {
        // The lower bound is negative because views and ports may start left of or above the
        // origin. Both ends are allowed: 16777216 passes and 16777217, which a float would round
        // to 16777216, fails.
        if (!WithinExtent(value, -kMaxRoomExtent)) {
            chunk.Fail("room view %d,%d %d x %d, port %d,%d %d x %d is past what the runner can hold", view.viewX,
                       view.viewY, view.viewWidth, view.viewHeight, view.portX, view.portY, view.portWidth,
                       view.portHeight);
            return false;
        }
    }
    return true;
}

// Reinterprets the stored bits instead of converting the number: the word 0x3F800000 gives 1.0,
// where a plain cast would give 1065353216.
float FileF32(ChunkReader& chunk, uint32_t offset) { return std::bit_cast<float>(chunk.FileU32(offset)); }

// The record offsets of a list (a count, then that many offsets); an offset of 0 is no list.
bool ReadList(ChunkReader& chunk, uint32_t at, const char* what, std::vector<uint32_t>& out) {
    out.clear();
    if (at == 0) return true;
    if (!chunk.CheckFileRange(at, 4, what)) return false;
    uint32_t count = chunk.FileU32(at);
    // The product is taken in 64 bits because the count is unchecked file data. With 0x40000001
    // entries, a 32-bit product would wrap to 4 and let the loop run far past the checked range.
    if (!chunk.CheckFileRange(at + 4, uint64_t{count} * 4, what)) return false;
    for (uint32_t i = 0; i < count; ++i) out.push_back(chunk.FileU32(at + 4 + i * 4));
    return true;
}

// The out pointer must have room for count words; nothing is written when the range check fails.
bool ReadWords(ChunkReader& chunk, uint32_t at, uint32_t count, const char* what, int32_t* out) {
    if (!chunk.CheckFileRange(at, uint64_t{count} * 4, what)) return false;
    for (uint32_t i = 0; i < count; ++i) out[i] = chunk.FileI32(at + i * 4);
    return true;
}

bool ReadTile(ChunkReader& chunk, uint32_t at, RoomTileRecord& tile) {
    int32_t words[12];
    if (!ReadWords(chunk, at, 12, "room tile", words)) return false;
    // Filled by position, so the order of the members in RoomTileRecord must match the order of
    // the words in the file. Words 9 and 10 hold float bits, the others whole numbers.
    tile = RoomTileRecord{words[0],
                          words[1],
                          words[2],
                          words[3],
                          words[4],
                          words[5],
                          words[6],
                          words[7],
                          words[8],
                          std::bit_cast<float>(words[9]),
                          std::bit_cast<float>(words[10]),
                          static_cast<uint32_t>(words[11])};
    return true;
}

bool ReadLayer(ChunkReader& chunk, uint32_t at, RoomLayerRecord& layer) {
    if (!chunk.CheckFileRange(at, kLayerHeaderSize, "room layer")) return false;
    layer.name = chunk.Text(chunk.FileU32(at));
    layer.id = chunk.FileI32(at + 4);
    layer.kind = chunk.FileI32(at + 8);
    layer.depth = chunk.FileI32(at + 12);
    layer.x = FileF32(chunk, at + 16);
    layer.y = FileF32(chunk, at + 20);
    layer.hspeed = FileF32(chunk, at + 24);
    layer.vspeed = FileF32(chunk, at + 28);
    layer.visible = chunk.FileU32(at + 32) != 0;
    uint32_t data = at + kLayerHeaderSize;
    std::vector<uint32_t> list;
    // The data after the common header depends on the kind. Each case checks its own fixed part
    // before reading it, since the check above covers only the 36 header bytes.
    switch (layer.kind) {
        case ROOM_LAYER_BACKGROUND:
            if (!chunk.CheckFileRange(data, 40, "background layer")) return false;
            layer.backgroundVisible = chunk.FileU32(data) != 0;
            layer.foreground = chunk.FileU32(data + 4) != 0;
            layer.spriteIndex = chunk.FileI32(data + 8);
            layer.htiled = chunk.FileU32(data + 12) != 0;
            layer.vtiled = chunk.FileU32(data + 16) != 0;
            layer.stretch = chunk.FileU32(data + 20) != 0;
            layer.colour = chunk.FileU32(data + 24);
            layer.imageIndex = FileF32(chunk, data + 28);
            layer.imageSpeed = FileF32(chunk, data + 32);
            layer.speedType = chunk.FileI32(data + 36);
            break;
        case ROOM_LAYER_INSTANCES: {
            if (!chunk.CheckFileRange(data, 4, "instance layer")) return false;
            uint32_t count = chunk.FileU32(data);
            if (!chunk.CheckFileRange(data + 4, uint64_t{count} * 4, "instance layer ids")) return false;
            // These ids follow the count directly, unlike the lists read by ReadList, whose
            // entries are offsets of records stored elsewhere.
            for (uint32_t i = 0; i < count; ++i) layer.instanceIds.push_back(chunk.FileI32(data + 4 + i * 4));
            break;
        }
        case ROOM_LAYER_ASSETS:
            if (!chunk.CheckFileRange(data, 8, "asset layer")) return false;
            // The fixed part of an asset layer is just two list offsets, tiles then sprites. The
            // same vector serves both, as ReadList clears it first.
            if (!ReadList(chunk, chunk.FileU32(data), "asset tiles", list)) return false;
            for (uint32_t offset : list) {
                RoomTileRecord tile;
                if (!ReadTile(chunk, offset, tile)) return false;
                layer.assetTiles.push_back(tile);
            }
            if (!ReadList(chunk, chunk.FileU32(data + 4), "asset sprites", list)) return false;
            for (uint32_t offset : list) {
                if (!chunk.CheckFileRange(offset, 44, "asset sprite")) return false;
                RoomAssetSprite sprite;
                sprite.name = chunk.Text(chunk.FileU32(offset));
                sprite.spriteIndex = chunk.FileI32(offset + 4);
                sprite.x = chunk.FileI32(offset + 8);
                sprite.y = chunk.FileI32(offset + 12);
                sprite.xscale = FileF32(chunk, offset + 16);
                sprite.yscale = FileF32(chunk, offset + 20);
                sprite.colour = chunk.FileU32(offset + 24);
                sprite.imageSpeed = FileF32(chunk, offset + 28);
                sprite.speedType = chunk.FileI32(offset + 32);
                sprite.imageIndex = FileF32(chunk, offset + 36);
                sprite.angle = FileF32(chunk, offset + 40);
                layer.assetSprites.push_back(sprite);
            }
            break;
        case ROOM_LAYER_TILEMAP: {
            if (!chunk.CheckFileRange(data, 12, "tilemap layer")) return false;
            layer.tileset = chunk.FileI32(data);
            int32_t w = chunk.FileI32(data + 4), h = chunk.FileI32(data + 8);
            // Must come before the unsigned conversion: a size of -1 by -1 would multiply to 1 in
            // 64 bits and pass as a tilemap of one cell.
            if (w < 0 || h < 0) {
                chunk.Fail("tilemap layer %d has a negative size", layer.id);
                return false;
            }
            uint64_t cells = uint64_t(w) * uint64_t(h);
            // With both sides at most 2147483647, cells * 4 stays below 2^64, so this check sees
            // the true size. It also comes before the resize, so a damaged size cannot ask for
            // more cells than the data holds.
            if (!chunk.CheckFileRange(data + 12, cells * 4, "tilemap cells")) return false;
            layer.tilemapWidth = w;
            layer.tilemapHeight = h;
            layer.cells.resize(cells);
            for (uint64_t i = 0; i < cells; ++i)
                layer.cells[i] = chunk.FileU32(data + 12 + static_cast<uint32_t>(i * 4));
            break;
        }
        // An unknown kind is not an error: the layer keeps its header fields and the load goes on.
        default: break;  // a layer without elements
    }
    // Some reads above, such as the name, have no result tested here, so a failure they recorded
    // in the chunk is picked up at the end.
    return !chunk.Failed();
}

bool ReadRecord(ChunkReader& chunk, uint32_t at, int formatVersion, RoomChunkRecord& record) {
    if (!chunk.CheckFileRange(at, kRoomRecordSize, "room record")) return false;
    record.present = true;
    record.name = chunk.Name(chunk.FileU32(at), "a room");
    record.caption = chunk.Text(chunk.FileU32(at + 4));
    record.width = chunk.FileI32(at + 8);
    record.height = chunk.FileI32(at + 12);
    if (!WithinExtent(record.width, 0) || !WithinExtent(record.height, 0)) {
        chunk.Fail("room size %d x %d is past what the runner can hold", record.width, record.height);
        return false;
    }
    record.speed = chunk.FileI32(at + 16);
    record.persistent = chunk.FileU32(at + 20) != 0;
    record.colour = chunk.FileU32(at + 24);
    record.showColour = chunk.FileU32(at + 28) != 0;
    record.creationCodeId = chunk.FileI32(at + 32);
    uint32_t flags = chunk.FileU32(at + 36);
    // One word carries two values. For example 0x00020003 gives flags 3 and format version 2; the
    // cast to int16_t makes a high half of 0xFFFF count as -1, which is older than any positive
    // version.
    record.flags = flags & 0xFFFF;
    record.formatVersion = static_cast<int16_t>(flags >> 16);

    std::vector<uint32_t> list;
    if (!ReadList(chunk, chunk.FileU32(at + 40), "room backgrounds", list)) return false;
    for (uint32_t offset : list) {
        RoomBackgroundRecord background;
        // Writes ten words in one go starting at the first field, so RoomBackgroundRecord must
        // keep ten 4-byte fields in file order. The views below rely on the same rule with
        // fourteen.
        if (!ReadWords(chunk, offset, 10, "room background", &background.visible)) return false;
        record.backgrounds.push_back(background);
    }
    if (!ReadList(chunk, chunk.FileU32(at + 44), "room views", list)) return false;
    for (uint32_t offset : list) {
        RoomViewRecord view;
        if (!ReadWords(chunk, offset, 14, "room view", &view.visible) || !CheckViewExtents(chunk, view)) return false;
        record.views.push_back(view);
    }
    if (!ReadList(chunk, chunk.FileU32(at + 48), "room instances", list)) return false;
    for (uint32_t offset : list) {
        int32_t words[12];
        if (!ReadWords(chunk, offset, 12, "room instance", words)) return false;
        // Positional as well: the words follow the member order of RoomInstanceRecord. The two
        // code fields, words 4 and 11, are still ids from the file here and are replaced by table
        // positions when the room is built.
        record.instances.push_back(
            RoomInstanceRecord{words[0], words[1], words[2], words[3], words[4], std::bit_cast<float>(words[5]),
                               std::bit_cast<float>(words[6]), std::bit_cast<float>(words[7]), words[8],
                               static_cast<uint32_t>(words[9]), std::bit_cast<float>(words[10]), words[11]});
    }
    if (!ReadList(chunk, chunk.FileU32(at + 52), "room tiles", list)) return false;
    for (uint32_t offset : list) {
        RoomTileRecord tile;
        if (!ReadTile(chunk, offset, tile)) return false;
        record.tiles.push_back(tile);
    }
    // Decided by the version of the whole file, not the one in the room's flags word. The four
    // words from 60 to 75 are skipped.
    if (formatVersion >= kRoomPhysicsVersion) {
        if (!chunk.CheckFileRange(at, kRoomPhysicsEnd, "room physics")) return false;
        record.physics = chunk.FileU32(at + 56) != 0;
        record.gravityX = FileF32(chunk, at + 76);
        record.gravityY = FileF32(chunk, at + 80);
        record.pixelsToMetres = FileF32(chunk, at + 84);
    }
    // Decided by the room's own version. The list offset sits at 88 whether or not the physics
    // fields were read, so the check runs from the start of the record to 92.
    if (record.formatVersion >= kRoomLayersFormat) {
        if (!chunk.CheckFileRange(at, kRoomLayersEnd, "room layers")) return false;
        if (!ReadList(chunk, chunk.FileU32(at + 88), "room layers", list)) return false;
        for (uint32_t offset : list) {
            RoomLayerRecord layer;
            if (!ReadLayer(chunk, offset, layer)) return false;
            record.layers.push_back(std::move(layer));
        }
    }
    return !chunk.Failed();
}

// Whole numbers toward zero; values outside int32 give 0.
int32_t Truncate(float value) {
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
    // Casting NaN or an out-of-range float to an integer is undefined in C++.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

// Fills out with one entry per room index. On failure it may hold some rooms already read, so the
// caller must not use it.
bool RoomChunk_Parse(ChunkReader& chunk, int formatVersion, std::vector<RoomChunkRecord>& out) {
    out.clear();
    if (!chunk.CheckCount(0, 1, 4, "room count")) return false;
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "room offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.U32(4 + i * 4);
        // An offset of 0 marks an index without a room. Its entry stays in the vector, so the
        // later rooms keep their numbers.
        if (offset != 0 && !ReadRecord(chunk, offset, formatVersion, out[i])) {
            // Adds a general message only when the reader has not already recorded a more exact
            // one.
            if (!chunk.Failed()) chunk.Fail("room %u is damaged", i);
            return false;
        }
    }
    return !chunk.Failed();
}

void Room_LoadFromRecord(CRoom* room, const RoomChunkRecord& record, int formatVersion) {
    // Resetting first matters because several fields below are set only under a condition, and
    // otherwise keep their defaults.
    room->Reset();
    room->SetName(record.name);
    room->caption = record.caption ? record.caption : "";
    room->width = record.width;
    room->height = record.height;
    room->speed = record.speed;
    room->persistent = record.persistent;
    room->colour = record.colour;
    room->showColour = record.showColour;
    room->creationCodeText.clear();
    room->creationCode = record.creationCodeId != -1 ? Code_Add(record.creationCodeId, 0) : -1;
    room->viewsEnabled = (record.flags & ROOM_VIEWS_ENABLED) != 0;
    room->clearViewBackground = (record.flags & ROOM_CLEAR_VIEW_BACKGROUND) != 0;
    // The flag has the opposite sense to the field: a set bit means keep the buffer, so clearing
    // is on when the bit is absent.
    room->clearDisplayBuffer = (record.flags & ROOM_KEEP_DISPLAY_BUFFER) == 0;

    if (formatVersion >= kRoomPhysicsVersion) {
        room->physicsEnabled = record.physics;
        // The room keeps gravity as whole numbers, so a stored 9.8 becomes 9 and 0.5 becomes 0,
        // also for the physics world made below.
        room->gravityX = Truncate(record.gravityX);
        room->gravityY = Truncate(record.gravityY);
        room->pixelsToMetres = record.pixelsToMetres;
        if (room->physicsEnabled) {
            // The world's update rate is the game speed in the newer model and the room's own
            // speed otherwise, so g_InstanceNewerModel must be set before rooms are loaded.
            int32_t rate = g_InstanceNewerModel ? static_cast<int32_t>(g_RoomServices.gameSpeed()) : room->speed;
            room->physicsWorld =
                g_RoomServices.createPhysicsWorld(room->pixelsToMetres, rate, room->gravityX, room->gravityY);
        }
    }

    // Entries past the eighth are ignored, and slots without an entry keep their defaults.
    for (size_t i = 0; i < record.backgrounds.size() && i < kRoomBackgroundCount; ++i) {
        const RoomBackgroundRecord& from = record.backgrounds[i];
        CRoomBackground& to = room->backgrounds[i];
        to.visible = from.visible != 0;
        to.foreground = from.foreground != 0;
        to.index = from.index;
        to.x = static_cast<float>(from.x);
        to.y = static_cast<float>(from.y);
        to.htiled = from.htiled != 0;
        to.vtiled = from.vtiled != 0;
        to.hspeed = static_cast<float>(from.hspeed);
        to.vspeed = static_cast<float>(from.vspeed);
        to.blend = 0xFFFFFF;
        to.alpha = 1.0f;
        int32_t w = 0, h = 0;
        // Stretching is turned into a scale that makes the image fill the room: an image 320 wide
        // in a room 640 wide gets an xscale of 2. If the size is not available, or a side is 0,
        // that scale is left alone, which also avoids dividing by zero.
        if (from.stretch && Background_Size(from.index, &w, &h)) {
            if (w > 0) to.xscale = static_cast<float>(room->width) / static_cast<float>(w);
            if (h > 0) to.yscale = static_cast<float>(room->height) / static_cast<float>(h);
        }
    }

    for (size_t i = 0; i < record.views.size() && i < kRoomViewCount; ++i) {
        const RoomViewRecord& from = record.views[i];
        CRoomView& to = room->views[i];
        to.visible = from.visible != 0;
        to.viewX = static_cast<float>(from.viewX);
        to.viewY = static_cast<float>(from.viewY);
        to.viewWidth = static_cast<float>(from.viewWidth);
        to.viewHeight = static_cast<float>(from.viewHeight);
        to.portX = from.portX;
        to.portY = from.portY;
        to.portWidth = from.portWidth;
        to.portHeight = from.portHeight;
        to.angle = 0;
        to.borderX = from.borderX;
        to.borderY = from.borderY;
        to.speedX = from.speedX;
        to.speedY = from.speedY;
        to.followObject = from.followObject;
        // In the newer model each stored view gets a camera of its own, and the slot refers to it
        // by id. Unused slots get none.
        if (g_InstanceNewerModel) {
            CCamera* camera = g_CameraManager.CreateFromRoomView(from);
            to.cameraId = camera->GetID();
        }
    }

    auto placements = std::make_shared<RoomPlacements>();
    placements->speed = record.speed;
    placements->instancesPresent = !record.instances.empty();
    placements->instances = record.instances;
    // Works on the copy just made: the file's code ids become code-table positions here, while the
    // record keeps the ids.
    for (RoomInstanceRecord& p : placements->instances) {
        p.creationCode = Code_Add(p.creationCode, 0);
        p.preCreateCode = Code_Add(p.preCreateCode, 0);
    }
    placements->tilesPresent = true;
    placements->tiles = record.tiles;
    room->placements = placements;

    if (record.formatVersion >= kRoomLayersFormat) Layer_LoadRoomLayers(room, record.layers);
}

bool Room_Load(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<RoomChunkRecord> records;
    if (!RoomChunk_Parse(chunk, info.bytecodeVersion, records)) return false;
    // All rooms are checked before the first one is built, so a bad code index in the last room
    // still fails the load with no template set and no camera made.
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string room = "room " + std::to_string(i);
        if (!GameFile_CheckCodeIndex(chunk, records[i].creationCodeId, CompiledKind::Code,
                                     ("the creation code of " + room).c_str())) {
            return false;
        }
        for (const RoomInstanceRecord& p : records[i].instances) {
            const std::string instance = "instance " + std::to_string(p.id) + " in " + room;
            if (!GameFile_CheckCodeIndex(chunk, p.creationCode, CompiledKind::Code,
                                         ("the creation code of " + instance).c_str()) ||
                !GameFile_CheckCodeIndex(chunk, p.preCreateCode, CompiledKind::Code,
                                         ("the pre-creation code of " + instance).c_str())) {
                return false;
            }
        }
    }
    // Both globals are set before the loop because building a room reads g_InstanceNewerModel for
    // its physics rate and its cameras.
    g_RoomHeaderVersion = info.bytecodeVersion;
    g_InstanceNewerModel = info.newerModel;
    for (size_t i = 0; i < records.size(); ++i) {
        CRoom* room = nullptr;
        if (records[i].present) {
            room = new CRoom();
            Room_LoadFromRecord(room, records[i], info.bytecodeVersion);
        }
        // Also called for an absent room, with null for room and name, so that each index in the
        // file is passed on. The new room is handed over here and is not deleted by this function.
        Room_SetTemplate(static_cast<int32_t>(i), room, records[i].present ? records[i].name : nullptr);
    }
    // Cameras made from here on (by scripts, and the copies rooms make) take ids after the loaded ones.
    g_CameraManager.SetSearchStart(g_CameraManager.LastCreatedSlot());
    return true;
}
