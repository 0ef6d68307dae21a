// "ROOM": the rooms with their settings, legacy backgrounds, views, placed instances (with their
// creation code), legacy tiles, physics settings and layers of every kind with their elements.

#include <functional>

#include "Files/Room/RoomChunk.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Builds label names that stay unique per room: Label(3, "") gives "ROOM#3", and a part such as
// ".views" is appended as it stands.
std::string Label(size_t room, const std::string& part) { return "ROOM#" + std::to_string(room) + part; }

// A list: its count, the offsets of its records, then each record written by `write`.
void WriteList(ChunkBlob& blob, const std::string& label, size_t count, const std::function<void(size_t)>& write) {
    // The label marks the count, so a reference to a list lands on its count. An empty list still
    // gets its label and a 0, which keeps references to it valid.
    blob.Label(label);
    blob.U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) blob.Ref(AtLabel(label + "." + std::to_string(i)));
    for (size_t i = 0; i < count; ++i) {
        // Must spell the same name as the reference loop above. Records may differ in length, as
        // layers do, because each is reached through its own offset.
        blob.Label(label + "." + std::to_string(i));
        write(i);
    }
}

// Serves both the room's legacy tiles and the tiles of an asset layer, so a change here alters
// both. The index key is "background" in either case.
void WriteTile(DescObject& t, ChunkBlob& blob) {
    // The order of the keys is the order of the fields in the record. All nine are 32-bit integers
    // that default to 0.
    for (const char* key : {"x", "y", "background", "left", "top", "width", "height", "depth", "id"}) {
        blob.I32(static_cast<int32_t>(t.Int(key, 0)));
    }
    blob.F32(static_cast<float>(t.Number("xscale", 1)));
    blob.F32(static_cast<float>(t.Number("yscale", 1)));
    blob.U32(t.Word("colour", 0xFFFFFFFF));
    t.Finish();
}

// Unwraps a list whose elements must all be present. The result is a plain vector, so callers know
// the count before writing and can reach each element by index from a WriteList callback.
std::vector<DescObject> Required(DescObject& owner, const char* key) {
    std::vector<DescObject> out;
    for (auto& item : owner.Objects(key)) {
        if (!item) owner.Fail(std::string("\"") + key + "\" may not hold null");
        out.push_back(*item);
    }
    return out;
}

// A missing or empty "kind" gives 0, a layer with no body of its own. An unknown word fails, and
// as no return follows, Fail must not come back.
int32_t LayerKind(DescObject& layer) {
    std::string kind = layer.String("kind", "");
    if (kind == "background") return ROOM_LAYER_BACKGROUND;
    if (kind == "instances") return ROOM_LAYER_INSTANCES;
    if (kind == "assets") return ROOM_LAYER_ASSETS;
    if (kind == "tilemap") return ROOM_LAYER_TILEMAP;
    if (kind.empty()) return 0;
    layer.Fail("\"kind\" is one of background, instances, assets, tilemap");
}

// Writes a head common to all layers, then a body chosen by kind. The label names the layer's
// nested lists only; the caller's WriteList has already labelled the record itself.
void WriteLayer(DescObject& layer, const std::string& label, ChunkBlob& blob) {
    std::optional<std::string> name = layer.OptionalString("name");
    blob.OptionalTextRef(name ? &*name : nullptr);
    blob.I32(static_cast<int32_t>(layer.RequiredInt("id")));
    // The same value is written to the file and drives the switch below, so the stored kind and
    // the body that follows cannot disagree.
    int32_t kind = LayerKind(layer);
    blob.I32(kind);
    blob.I32(static_cast<int32_t>(layer.Int("depth", 0)));
    for (const char* key : {"x", "y", "hspeed", "vspeed"}) blob.F32(static_cast<float>(layer.Number(key, 0)));
    blob.U32(layer.Bool("visible", true) ? 1 : 0);
    switch (kind) {
        case ROOM_LAYER_BACKGROUND: {
            std::optional<DescObject> b = layer.Object("background");
            // The body is read through b from here on, so the object has to be present even if
            // every setting in it keeps its default.
            if (!b) layer.Fail("a background layer needs \"background\"");
            blob.U32(b->Bool("visible", true) ? 1 : 0);
            blob.U32(b->Bool("foreground", false) ? 1 : 0);
            blob.I32(static_cast<int32_t>(b->Index("sprite", IndexTable::Sprite)));
            blob.U32(b->Bool("htiled", false) ? 1 : 0);
            blob.U32(b->Bool("vtiled", false) ? 1 : 0);
            blob.U32(b->Bool("stretch", false) ? 1 : 0);
            blob.U32(b->Word("colour", 0xFFFFFFFF));
            blob.F32(static_cast<float>(b->Number("image_index", 0)));
            blob.F32(static_cast<float>(b->Number("image_speed", 1)));
            blob.I32(static_cast<int32_t>(b->Int("speed_type", 0)));
            b->Finish();
            break;
        }
        case ROOM_LAYER_INSTANCES: {
            // The layer stores only ids. The instance records themselves come from the room's
            // "instances" list in WriteRoom.
            std::vector<int64_t> ids = layer.Ints("instances");
            blob.U32(static_cast<uint32_t>(ids.size()));
            for (int64_t id : ids) blob.I32(static_cast<int32_t>(id));
            break;
        }
        case ROOM_LAYER_ASSETS: {
            std::vector<DescObject> tiles = Required(layer, "tiles");
            std::vector<DescObject> sprites = Required(layer, "sprites");
            // Both references come before both lists, since the length of the tile list decides
            // where the sprite list starts. For layer 2 of room 0 the labels are
            // "ROOM#0.layer2.tiles" and "ROOM#0.layer2.sprites".
            blob.Ref(AtLabel(label + ".tiles"));
            blob.Ref(AtLabel(label + ".sprites"));
            WriteList(blob, label + ".tiles", tiles.size(), [&](size_t i) { WriteTile(tiles[i], blob); });
            WriteList(blob, label + ".sprites", sprites.size(), [&](size_t i) {
                DescObject& s = sprites[i];
                std::optional<std::string> spriteName = s.OptionalString("name");
                blob.OptionalTextRef(spriteName ? &*spriteName : nullptr);
                blob.I32(static_cast<int32_t>(s.Index("sprite", IndexTable::Sprite)));
                blob.I32(static_cast<int32_t>(s.Int("x", 0)));
                blob.I32(static_cast<int32_t>(s.Int("y", 0)));
                blob.F32(static_cast<float>(s.Number("xscale", 1)));
                blob.F32(static_cast<float>(s.Number("yscale", 1)));
                blob.U32(s.Word("colour", 0xFFFFFFFF));
                blob.F32(static_cast<float>(s.Number("image_speed", 1)));
                blob.I32(static_cast<int32_t>(s.Int("speed_type", 0)));
                blob.F32(static_cast<float>(s.Number("image_index", 0)));
                blob.F32(static_cast<float>(s.Number("angle", 0)));
                s.Finish();
            });
            break;
        }
        case ROOM_LAYER_TILEMAP: {
            int64_t width = layer.Int("width", 0), height = layer.Int("height", 0);
            std::vector<uint32_t> cells = layer.Words("cells");
            // Has to come before the product is used as a size: a negative product cast to size_t
            // would ask for an enormous vector.
            if (width < 0 || height < 0) layer.Fail("\"width\" and \"height\" may not be negative");
            // Leaving out "cells" gives a map filled with 0. A 4 × 3 map gets 12 zero words here,
            // while a list of 11 words fails the check below. If either side is 0 the map is empty
            // and passes.
            if (cells.empty()) cells.assign(static_cast<size_t>(width * height), 0);
            if (static_cast<int64_t>(cells.size()) != width * height)
                layer.Fail("\"cells\" must hold width × height words");
            blob.I32(static_cast<int32_t>(layer.Int("tileset", -1)));
            // No cell count is written; the number of words that follow is width times height,
            // which is why the check above has to be exact.
            blob.I32(static_cast<int32_t>(width));
            blob.I32(static_cast<int32_t>(height));
            for (uint32_t cell : cells) blob.U32(cell);
            break;
        }
        // Kind 0 ends after the common head.
        default: break;
    }
    layer.Finish();
}

// Writes the fixed head of the room, with references to its five lists, then the lists themselves.
// The head must keep its exact order, whereas the lists are found through labels. nextId is shared
// by all rooms, so automatic instance ids continue from one room to the next.
void WriteRoom(DescObject& room, size_t index, ChunkBlob& blob, int32_t& nextId) {
    const std::string at = Label(index, "");
    blob.Label(at);
    std::optional<std::string> name = room.OptionalString("name");
    blob.OptionalTextRef(name ? &*name : nullptr);
    // A missing caption becomes a reference to an empty text, whereas a missing name is passed on
    // as null.
    std::string caption = room.String("caption", "");
    blob.TextRef(caption);
    blob.I32(static_cast<int32_t>(room.Int("width", 640)));
    blob.I32(static_cast<int32_t>(room.Int("height", 480)));
    blob.I32(static_cast<int32_t>(room.Int("speed", 30)));
    blob.U32(room.Bool("persistent", false) ? 1 : 0);
    blob.U32(room.Word("colour", 0));
    blob.U32(room.Bool("show_colour", true) ? 1 : 0);
    blob.I32(static_cast<int32_t>(room.Index("creation_code", IndexTable::Code)));
    // The third flag is inverted: the key says to clear the display buffer, but the bit says to
    // keep it. The bit is therefore set only when "clear_display_buffer" is false, and leaving the
    // key out leaves it unset.
    uint32_t flags = (room.Bool("views_enabled", false) ? ROOM_VIEWS_ENABLED : 0) |
                     (room.Bool("clear_view_background", false) ? ROOM_CLEAR_VIEW_BACKGROUND : 0) |
                     (room.Bool("clear_display_buffer", true) ? 0 : ROOM_KEEP_DISPLAY_BUFFER);
    // The format version shares a word with the flags and takes the upper 16 bits. Version 2 with
    // flags 1 gives 1 | (2 << 16) = 0x20001. The mask keeps the low 16 bits of the given number.
    uint32_t format = static_cast<uint32_t>(room.Int("format_version", kRoomLayersFormat)) & 0xFFFF;
    blob.U32(flags | (format << 16));
    // Four of the five list references sit together here; the one for the layers follows the
    // physics settings.
    for (const char* list : {".backgrounds", ".views", ".instances", ".tiles"}) blob.Ref(AtLabel(at + list));
    std::optional<DescObject> physics = room.Object("physics");
    // A "physics" object turns physics on unless it says "enabled": false. Without the object, the
    // flag and the three numbers below are all zero. A disabled object still has its gravity and
    // scale written.
    blob.U32(physics && physics->Bool("enabled", true) ? 1 : 0);
    // Sixteen zero bytes hold the place between the flag and the gravity; without them the later
    // fields would shift.
    blob.Zeros(16);
    blob.F32(physics ? static_cast<float>(physics->Number("gravity_x", 0)) : 0.0f);
    blob.F32(physics ? static_cast<float>(physics->Number("gravity_y", 10)) : 0.0f);
    blob.F32(physics ? static_cast<float>(physics->Number("pixels_to_metres", 0.1)) : 0.0f);
    if (physics) physics->Finish();
    blob.Ref(AtLabel(at + ".layers"));

    std::vector<DescObject> backgrounds = Required(room, "backgrounds");
    WriteList(blob, at + ".backgrounds", backgrounds.size(), [&](size_t i) {
        DescObject& b = backgrounds[i];
        blob.U32(b.Bool("visible", false) ? 1 : 0);
        blob.U32(b.Bool("foreground", false) ? 1 : 0);
        blob.I32(static_cast<int32_t>(b.Int("index", -1)));
        blob.I32(static_cast<int32_t>(b.Int("x", 0)));
        blob.I32(static_cast<int32_t>(b.Int("y", 0)));
        // Tiling defaults to true for these legacy backgrounds but to false for the background
        // layers in WriteLayer.
        blob.U32(b.Bool("htiled", true) ? 1 : 0);
        blob.U32(b.Bool("vtiled", true) ? 1 : 0);
        blob.I32(static_cast<int32_t>(b.Int("hspeed", 0)));
        blob.I32(static_cast<int32_t>(b.Int("vspeed", 0)));
        blob.U32(b.Bool("stretch", false) ? 1 : 0);
        b.Finish();
    });
    std::vector<DescObject> views = Required(room, "views");
    WriteList(blob, at + ".views", views.size(), [&](size_t i) {
        DescObject& v = views[i];
        blob.U32(v.Bool("visible", false) ? 1 : 0);
        // The table gives the order in the file as well as the defaults, so rows cannot be
        // rearranged freely. All twelve are 32-bit integers.
        const std::pair<const char*, int32_t> fields[] = {
            {"x", 0},         {"y", 0},         {"width", 640},      {"height", 480},
            {"port_x", 0},    {"port_y", 0},    {"port_width", 640}, {"port_height", 480},
            {"border_x", 32}, {"border_y", 32}, {"speed_x", -1},     {"speed_y", -1}};
        for (const auto& [key, fallback] : fields) blob.I32(static_cast<int32_t>(v.Int(key, fallback)));
        blob.I32(static_cast<int32_t>(v.Index("object", IndexTable::Object)));
        v.Finish();
    });
    std::vector<DescObject> instances = Required(room, "instances");
    WriteList(blob, at + ".instances", instances.size(), [&](size_t i) {
        DescObject& p = instances[i];
        blob.I32(static_cast<int32_t>(p.Int("x", 0)));
        blob.I32(static_cast<int32_t>(p.Int("y", 0)));
        // An instance must name its object, unlike the two code indices further down, which may be
        // left out.
        blob.I32(static_cast<int32_t>(p.RequiredIndex("object", IndexTable::Object)));
        // An instance without "id" takes the next free number.
        int32_t id = static_cast<int32_t>(p.Int("id", nextId));
        // Keeps nextId above every id seen so far. Starting at 100001, an instance without an id
        // gets 100001 and nextId becomes 100002; an explicit 100010 then raises it to 100011; an
        // explicit 5 leaves it there.
        nextId = std::max(nextId, id + 1);
        blob.I32(id);
        blob.I32(static_cast<int32_t>(p.Index("creation_code", IndexTable::Code)));
        blob.F32(static_cast<float>(p.Number("xscale", 1)));
        blob.F32(static_cast<float>(p.Number("yscale", 1)));
        blob.F32(static_cast<float>(p.Number("image_speed", 1)));
        blob.I32(static_cast<int32_t>(p.Int("image_index", 0)));
        blob.U32(p.Word("colour", 0xFFFFFFFF));
        blob.F32(static_cast<float>(p.Number("angle", 0)));
        blob.I32(static_cast<int32_t>(p.Index("pre_create_code", IndexTable::Code)));
        p.Finish();
    });
    std::vector<DescObject> tiles = Required(room, "tiles");
    WriteList(blob, at + ".tiles", tiles.size(), [&](size_t i) { WriteTile(tiles[i], blob); });
    std::vector<DescObject> layers = Required(room, "layers");
    // The records are labelled "ROOM#0.layers.2" by WriteList, while the lists inside a layer hang
    // under "ROOM#0.layer2".
    WriteList(blob, at + ".layers", layers.size(),
              [&](size_t i) { WriteLayer(layers[i], at + ".layer" + std::to_string(i), blob); });
    // Comes last, once every key of the room has been read.
    room.Finish();
}

// Writes one word per room, 0 for null, then the rooms that are present. Null rooms keep their
// index, which also appears in the labels.
void WriteRooms(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    auto rooms = entry.Objects("rooms");
    blob.U32(static_cast<uint32_t>(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i])
            blob.Ref(AtLabel(Label(i, "")));
        else
            blob.U32(0);
    }
    // Declared outside the loop so that the count carries over from room to room.
    int32_t nextId = 100001;
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i]) WriteRoom(*rooms[i], i, blob, nextId);
    }
    // nextId is one past the highest id, so one is taken off. With no instances this gives 100000.
    // The maximum keeps a larger value that the context already holds.
    context.lastRoomInstanceId = std::max(context.lastRoomInstanceId, nextId - 1);
    entry.Finish();
}

// Gives back the words LayerKind reads. Any other number, including the 0 of a layer without a
// kind, prints as "empty".
const char* LayerKindName(int32_t kind) {
    switch (kind) {
        case ROOM_LAYER_BACKGROUND: return "background";
        case ROOM_LAYER_INSTANCES: return "instances";
        case ROOM_LAYER_ASSETS: return "assets";
        case ROOM_LAYER_TILEMAP: return "tilemap";
        default: return "empty";
    }
}

// Prints a readable summary rather than a full copy: fields such as view borders, tile sizes and
// tilemap cells are left out, so a description cannot be rebuilt from it alone. Absent rooms keep
// their number.
bool DumpRooms(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<RoomChunkRecord> records;
    if (!RoomChunk_Parse(chunk, info.bytecodeVersion, records)) return false;
    out.Line("rooms %zu", records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const RoomChunkRecord& r = records[i];
        if (!r.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s caption %s %dx%d speed %d colour 0x%06X creation_code %d format %d%s%s", i,
                 DumpText::Quote(r.name).c_str(), DumpText::Quote(r.caption).c_str(), r.width, r.height, r.speed,
                 r.colour, r.creationCodeId, r.formatVersion, r.persistent ? " persistent" : "",
                 (r.flags & ROOM_VIEWS_ENABLED) ? " views" : "");
        // Gravity and scale appear only for rooms with physics on, even where a disabled room
        // stores values.
        if (r.physics) out.Line("  physics gravity %g %g scale %g", r.gravityX, r.gravityY, r.pixelsToMetres);
        for (const RoomBackgroundRecord& b : r.backgrounds) {
            out.Line("  background %d at %d %d%s", b.index, b.x, b.y, b.visible ? " visible" : "");
        }
        for (const RoomViewRecord& v : r.views) {
            out.Line("  view %d %d %dx%d port %d %d %dx%d object %d%s", v.viewX, v.viewY, v.viewWidth, v.viewHeight,
                     v.portX, v.portY, v.portWidth, v.portHeight, v.followObject, v.visible ? " visible" : "");
        }
        for (const RoomInstanceRecord& p : r.instances) {
            out.Line("  instance %d object %d at %d %d creation_code %d pre_create_code %d colour 0x%08X", p.id,
                     p.objectIndex, p.x, p.y, p.creationCode, p.preCreateCode, p.colour);
        }
        for (const RoomTileRecord& t : r.tiles) {
            out.Line("  tile %d background %d at %d %d depth %d", t.id, t.backgroundIndex, t.x, t.y, t.depth);
        }
        for (const RoomLayerRecord& l : r.layers) {
            // Marks hidden layers rather than visible ones, the reverse of the backgrounds and
            // views above, matching the default of true in WriteLayer.
            out.Line("  layer %d %s %s depth %d%s", l.id, DumpText::Quote(l.name).c_str(), LayerKindName(l.kind),
                     l.depth, l.visible ? "" : " hidden");
            if (l.kind == ROOM_LAYER_BACKGROUND)
                out.Line("    background sprite %d colour 0x%08X", l.spriteIndex, l.colour);
            // These three loops test the contents, not the kind: a layer with nothing in a list
            // prints nothing for it.
            for (int32_t id : l.instanceIds) out.Line("    instance %d", id);
            for (const RoomTileRecord& t : l.assetTiles) {
                // An asset tile uses the same record type as a legacy tile, so its sprite index is
                // found in backgroundIndex.
                out.Line("    tile sprite %d at %d %d", t.backgroundIndex, t.x, t.y);
            }
            for (const RoomAssetSprite& s : l.assetSprites) {
                out.Line("    sprite %s %d at %d %d", DumpText::Quote(s.name).c_str(), s.spriteIndex, s.x, s.y);
            }
            if (l.kind == ROOM_LAYER_TILEMAP) {
                out.Line("    tilemap tileset %d %dx%d", l.tileset, l.tilemapWidth, l.tilemapHeight);
            }
        }
    }
    return true;
}

}  // namespace

extern const ChunkModule kRoomsModule = {{"ROOM", nullptr}, WriteRooms, DumpRooms};
