// The legacy tile built-ins (tile_ and tile_layer_): they read and change the current room's tile
// array. A "tile layer" here is the set of tiles whose depth equals a value exactly. Registered
// with the "Graphic.." group.
#include "Files/Room/Function_Tile.h"

#include <vector>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"

namespace {

// The tile of argument 0 in the current room, or null after reporting that it does not exist.
CRoomTile* FindTile(const ScriptValue* args) {
    // Turns the id in argument 0 into a position in the tile array. Having no current room counts
    // as a missing tile. The returned pointer goes into the array itself, so it must not be kept
    // across a call that adds or deletes tiles.
    CRoom* room = Room_Current();
    int32_t index = room ? room->FindTile(VLGetInt32(args, 0)) : -1;
    if (index < 0) {
        Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    return &room->tiles[index];
}

// Getters: the field as a real, 0 for a missing tile.
template <typename Read>
void GetField(ScriptValue& result, const ScriptValue* args, Read read) {
    // The 0 is stored before the lookup, so a missing tile leaves a number in the result as well
    // as the error report. The reader passed in is called only for a tile that was found.
    Result_SetReal(result, 0);
    if (const CRoomTile* tile = FindTile(args)) Result_SetReal(result, read(*tile));
}

// This and the getters below differ only in the small reader they hand to GetField, which picks
// one field and widens it to double.
void F_TileGetX(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.x); });
}
void F_TileGetY(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.y); });
}
void F_TileGetLeft(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.left); });
}
void F_TileGetTop(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.top); });
}
void F_TileGetWidth(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.width); });
}
void F_TileGetHeight(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.height); });
}
void F_TileGetDepth(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.depth); });
}
// Scripts receive the flag as the number 1 or 0.
void F_TileGetVisible(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return t.visible ? 1.0 : 0.0; });
}
void F_TileGetXscale(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.xscale); });
}
void F_TileGetYscale(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.yscale); });
}
// The colour comes back as a plain number; an untouched tile gives 0xFFFFFF, which is 16777215.
void F_TileGetBlend(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.blend); });
}
void F_TileGetAlpha(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.alpha); });
}
// Gives the stored index without asking whether that background still exists.
void F_TileGetBackground(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    GetField(r, a, [](const CRoomTile& t) { return double(t.backgroundIndex); });
}

// Setters store without checks and leave the result undefined.
void F_TileSetVisible(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    // The new value is read from argument 1 only after the tile is found, a pattern the other
    // setters share.
    if (CRoomTile* tile = FindTile(a)) tile->visible = VLGetBool(a, 1);
}
// Unlike tile_add, this does not check that the background exists, so any integer is stored.
void F_TileSetBackground(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) tile->backgroundIndex = VLGetInt32(a, 1);
}
// Replaces all four region values together. The tile's position in the room is separate and does
// not change.
void F_TileSetRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) {
        tile->left = VLGetInt32(a, 1);
        tile->top = VLGetInt32(a, 2);
        tile->width = VLGetInt32(a, 3);
        tile->height = VLGetInt32(a, 4);
    }
}
// Positions are floats, so fractions are kept.
void F_TileSetPosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) {
        tile->x = VLGetFloat(a, 1);
        tile->y = VLGetFloat(a, 2);
    }
}
// Layers are matched by exact depth, so this also moves the tile from one tile_layer_ group to
// another.
void F_TileSetDepth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    // The tile keeps its place in the array.
    if (CRoomTile* tile = FindTile(a)) tile->depth = VLGetFloat(a, 1);
}
// Negative factors are stored as given: a scale of -1 is read back as -1.
void F_TileSetScale(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) {
        tile->xscale = VLGetFloat(a, 1);
        tile->yscale = VLGetFloat(a, 2);
    }
}
void F_TileSetBlend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) tile->blend = VLGetInt32(a, 1);
}
// The value is not limited to 0..1, so an alpha of 7 is stored and read back as 7.
void F_TileSetAlpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* a) {
    if (CRoomTile* tile = FindTile(a)) tile->alpha = VLGetFloat(a, 1);
}

// Uses the success of the size query as the test for existence; the width and height are thrown
// away.
bool BackgroundExists(int32_t index) {
    int32_t width = 0, height = 0;
    return Background_Size(index, &width, &height);
}

// The result is -1 from the start, so both early returns report failure. The background is checked
// before the room: a missing background raises an error, while having no current room ends the
// call silently.
void F_TileAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    int32_t background = VLGetInt32(args, 0);
    if (!BackgroundExists(background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    CRoom* room = Room_Current();
    if (!room) return;
    CRoomTile tile;
    tile.backgroundIndex = background;
    tile.left = VLGetInt32(args, 1);
    tile.top = VLGetInt32(args, 2);
    tile.width = VLGetInt32(args, 3);
    tile.height = VLGetInt32(args, 4);
    tile.x = VLGetFloat(args, 5);
    tile.y = VLGetFloat(args, 6);
    tile.depth = VLGetFloat(args, 7);
    // The script passes only background, region, position and depth; the rest starts as an
    // unscaled, untinted, opaque and visible tile.
    tile.xscale = tile.yscale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = true;
    // AddTile gives a position in the array, but scripts work with ids, so the id is read from the
    // stored tile at that position.
    int32_t index = room->AddTile(tile);
    Result_SetReal(result, room->tiles[index].id);
}

// FindTile reports a missing id. For one that was found, the distance of its pointer from the
// start of the array is the index DeleteTile needs: the third tile gives 2. The room can't be null
// here, since the tile came from it, and the pointer must not be used after the deletion because
// later tiles move down.
void F_TileDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoomTile* tile = FindTile(args)) {
        CRoom* room = Room_Current();
        room->DeleteTile(static_cast<int32_t>(tile - room->tiles.data()));
    }
}

// Asks the room directly instead of using the helper above, because a missing tile is a normal
// answer here and must not raise an error.
void F_TileExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = Room_Current();
    Result_SetReal(result, room && room->FindTile(VLGetInt32(args, 0)) >= 0 ? 1 : 0);
}

// Without a current room the count is 0.
void F_TileGetCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    CRoom* room = Room_Current();
    Result_SetReal(result, room ? static_cast<double>(room->tiles.size()) : 0);
}

// The argument is a position in the array, not an id. Positions run from 0 to count - 1, and
// anything else gives -1. A deletion moves later tiles down, so a script that deletes while
// counting upwards skips tiles.
void F_TileGetId(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = Room_Current();
    int32_t index = VLGetInt32(args, 0);
    bool inside = room && index >= 0 && index < static_cast<int32_t>(room->tiles.size());
    Result_SetReal(result, inside ? room->tiles[index].id : -1);
}

void F_TileGetIds(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    CRoom* room = Room_Current();
    // This return comes before the argument check, so a room without tiles leaves the result
    // untouched even when extra arguments are passed.
    if (!room || room->tiles.empty()) return;
    if (argc != 0) {
        Error_Report("Incorrect argument count", false);
        return;
    }
    std::vector<double> ids;
    // Ids are listed in array order, so entry i matches what tile_get_id gives for i.
    for (const CRoomTile& tile : room->tiles) ids.push_back(tile.id);
    ScriptValue_Clear(&result);
    ScriptValue_MakeRealArray(&result, static_cast<int>(ids.size()), ids.data());
}

void F_TileGetIdsAtDepth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = Room_Current();
    if (!room || room->tiles.empty()) return;
    // The argument is narrowed to float, as tile_add and tile_set_depth do when storing a depth.
    // That makes the exact comparison below work for a value such as 0.1, whose float and double
    // forms differ.
    float depth = VLGetFloat(args, 0);
    std::vector<double> ids;
    for (const CRoomTile& tile : room->tiles) {
        if (tile.depth == depth) ids.push_back(tile.id);
    }
    // With tiles present but none at this depth, the script gets a list holding one 0 instead of
    // an empty list. It has to tell that entry from a real id.
    if (ids.empty()) ids.push_back(0);
    ScriptValue_Clear(&result);
    ScriptValue_MakeRealArray(&result, static_cast<int>(ids.size()), ids.data());
}

// Hiding and showing are the same room call with a different flag. They change the visible flag of
// tiles now on the depth; one added later starts visible.
void F_TileLayerHide(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current()) room->ShowTilesAtDepth(VLGetFloat(args, 0), false);
}

void F_TileLayerShow(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current()) room->ShowTilesAtDepth(VLGetFloat(args, 0), true);
}

// Removes the whole layer at once, and no error is raised when the depth has no tiles.
void F_TileLayerDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current()) room->DeleteTilesAtDepth(VLGetFloat(args, 0));
}

// The arguments are depth, then the x and y offsets, which are added to the positions: a shift of
// 8, -4 takes a tile from 32, 0 to 40, -4.
void F_TileLayerShift(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current()) {
        room->ShiftTilesAtDepth(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2));
    }
}

// The first depth selects the tiles and the second is their new one. Tiles already on the new
// depth form one layer with them afterwards, and a later call can't separate the two sets by
// depth.
void F_TileLayerDepth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current()) room->ChangeTileDepth(VLGetFloat(args, 0), VLGetFloat(args, 1));
}

// Takes depth, x and y and gives the id of a tile covering the point, or -1 when there is no room
// or no such tile. The room answers with an array position, which is turned into an id here.
void F_TileLayerFind(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CRoom* room = Room_Current();
    if (!room) return;
    int32_t index = room->FindTileAt(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2));
    if (index >= 0) Result_SetReal(result, room->tiles[index].id);
}

// Takes the same arguments as the find call but removes all tiles of that depth covering the
// point, not just one.
void F_TileLayerDeleteAt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = Room_Current())
        room->DeleteTilesAt(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2));
}

}  // namespace

// Each row ties a script name to its function and argument count. The count includes the tile id
// or depth that comes first, so tile_set_region has 5: the id and four region values. Functions
// read their arguments by fixed position, so a count must be changed together with the body.
constexpr BuiltinRow kTileBuiltins[] = {
    {"tile_get_x", F_TileGetX, 1},
    {"tile_get_y", F_TileGetY, 1},
    {"tile_get_left", F_TileGetLeft, 1},
    {"tile_get_top", F_TileGetTop, 1},
    {"tile_get_width", F_TileGetWidth, 1},
    {"tile_get_height", F_TileGetHeight, 1},
    {"tile_get_depth", F_TileGetDepth, 1},
    {"tile_get_visible", F_TileGetVisible, 1},
    {"tile_get_xscale", F_TileGetXscale, 1},
    {"tile_get_yscale", F_TileGetYscale, 1},
    {"tile_get_blend", F_TileGetBlend, 1},
    {"tile_get_alpha", F_TileGetAlpha, 1},
    {"tile_get_background", F_TileGetBackground, 1},
    {"tile_set_visible", F_TileSetVisible, 2},
    {"tile_set_background", F_TileSetBackground, 2},
    {"tile_set_region", F_TileSetRegion, 5},
    {"tile_set_position", F_TileSetPosition, 3},
    {"tile_set_depth", F_TileSetDepth, 2},
    {"tile_set_scale", F_TileSetScale, 3},
    {"tile_set_blend", F_TileSetBlend, 2},
    {"tile_set_alpha", F_TileSetAlpha, 2},
    {"tile_get_count", F_TileGetCount, 0},
    {"tile_get_id", F_TileGetId, 1},
    {"tile_get_ids", F_TileGetIds, 0},
    {"tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1},
    {"tile_add", F_TileAdd, 8},
    {"tile_exists", F_TileExists, 1},
    {"tile_delete", F_TileDelete, 1},
    {"tile_layer_hide", F_TileLayerHide, 1},
    {"tile_layer_show", F_TileLayerShow, 1},
    {"tile_layer_delete", F_TileLayerDelete, 1},
    {"tile_layer_shift", F_TileLayerShift, 3},
    {"tile_layer_find", F_TileLayerFind, 3},
    {"tile_layer_delete_at", F_TileLayerDeleteAt, 3},
    {"tile_layer_depth", F_TileLayerDepth, 2},
};
// The table the "Graphic.." group takes its tile rows from, kept outside the unnamed namespace so
// that other sources can refer to it.
const BuiltinTable Tile_Builtins = kTileBuiltins;
