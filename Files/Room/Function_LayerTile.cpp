// The layer_tile_ built-ins: tile elements (kind 7), each drawing one rectangular region of an
// image at a position of its layer. Every built-in starts from -1, except layer_tile_exists (0).
// Most of their argument-count messages quote the built-in's name.
#include <cmath>
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_LayerCommon.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"

namespace {

// The counterpart of Sprite for tile elements. A wrong count leaves -1 and a missing tile leaves
// the value the caller chose, such as 1 for the scales and 0 for the position. On null the result
// is final.
CLayerTileElement* Tile(ScriptValue& result, int argc, ScriptValue* args, int expected, const char* message,
                        double missing) {
    return static_cast<CLayerTileElement*>(
        LayerCall_Element(result, argc, args, expected, message, -1, missing, LAYER_ELEMENT_TILE));
}

// The colour a real gives after single-precision rounding and truncation to 64 bits: its low 32
// bits. Values a 64-bit integer cannot hold (and NaN) give 0, the low word of the integer
// indefinite value the processor produces for them.
int32_t TruncatedColour(float value) {
    // The test is written as "not less than" because a comparison with NaN is false, so NaN ends
    // up here as well. The literal rounds to exactly 2^63 as a float. Without this check the cast
    // below would be undefined for such values.
    if (!(std::fabs(value) < 9.2233720e18f)) return 0;
    // The step through uint32_t keeps the low 32 bits. -1 keeps all bits set and is stored as -1;
    // 16777215 passes unchanged; 16777217 has already become 16777216 as a float; 4294967295 has
    // become 4294967296, whose low 32 bits are 0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

void F_TileCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 8, "layer_tile_create() - wrong number of arguments", -1, -1, &room);
    if (!layer) {
        if (room) ReleaseConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Taken only once the layer is found, so the early return above has no element to give back.
    auto* element = static_cast<CLayerTileElement*>(LayerElement_Take(LAYER_ELEMENT_TILE));
    // The script's order is layer, x, y, sprite, left, top, width, height. The sprite index is
    // therefore argument 3, between the position and the region.
    element->spriteIndex = VLGetInt32(args, 3);
    element->x = VLGetFloat(args, 1);
    element->y = VLGetFloat(args, 2);
    // The region is held in integers, while the position above is in floats.
    element->left = VLGetInt32(args, 4);
    element->top = VLGetInt32(args, 5);
    element->width = VLGetInt32(args, 6);
    element->height = VLGetInt32(args, 7);
    // Set here explicitly, so a new tile shows until layer_tile_visible hides it.
    element->visible = true;
    // The result is the new element's id. The last argument is true when the target room is the
    // running one.
    Result_SetReal(result, Layer_AddElement(room, layer, element, room == Room_Current()));
}

void F_TileDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!LayerCall_Begin(result, -1, argc, 1, "layer_tile_destroy() - wrong number of arguments")) return;
    // No kind check comes before the removal, so the id of a sprite or another element works here
    // too. The result stays -1 in every case.
    if (CRoom* room = Layer_GetTargetRoom()) LayerCall_DestroyElement(room, VLGetInt32(args, 0));
}

void F_TileExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // LayerCall_Begin accepts a single count and this built-in takes two, so it follows the
    // pattern by hand. The 0 set here is the answer of every path that returns early.
    Result_SetReal(result, 0);
    if (argc != 1 && argc != 2) {
        Error_Show("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (argc == 1) {
        // Any element of the id counts, whatever its kind.
        if (Layer_FindElement(room, VLGetInt32(args, 0))) Result_SetReal(result, 1);
        return;
    }
    // With two arguments the first is the layer and the element id moves to argument 1.
    CLayer* layer = LayerCall_FindLayer(room, args, 0);
    if (!layer) return;
    CLayerElement* element = Layer_FindElementInLayer(layer, VLGetInt32(args, 1));
    // The kind matters in this form: the id of a sprite element gives 1 when passed alone, but 0
    // when passed with its layer.
    if (element && element->kind == LAYER_ELEMENT_TILE) Result_SetReal(result, 1);
}

void F_TileChange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // As with the sprite setters, the result is -1 after a successful change too, and argument 1
    // is read only once the tile is found.
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_change\"() - wrong number of arguments", -1)) {
        e->spriteIndex = VLGetInt32(args, 1);
    }
}

void F_TileRegion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 5, "layer_tile_region() - wrong number of arguments", -1)) {
        // The four values sit at arguments 1 to 4 here, but at 4 to 7 in layer_tile_create. They
        // are stored as given, with no check against the size of the image.
        e->left = VLGetInt32(args, 1);
        e->top = VLGetInt32(args, 2);
        e->width = VLGetInt32(args, 3);
        e->height = VLGetInt32(args, 4);
    }
}

void F_TileGetRegion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 1, "layer_tile_get_region() - wrong number of arguments", -1)) {
        // The result already holds the -1 from the calling pattern, so it is cleared before the
        // array takes its place.
        ScriptValue_Clear(&result);
        // Left, top, width and height come in the order layer_tile_region takes them. Without a
        // tile the result is the real -1 and no array, so a script has to check before it indexes.
        ScriptValue_MakeRealArray(&result, {double(e->left), double(e->top), double(e->width), double(e->height)});
    }
}

void F_TileVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Read as a number: anything but 0 shows the tile, negative values and NaN included.
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_visible\"() - wrong number of arguments", -1)) {
        // 0.5 shows the tile. The comparison is made in single precision, so a value too small for
        // a float, such as 1e-50, counts as 0 and hides it.
        e->visible = VLGetFloat(args, 1) != 0.0f;
    }
}

void F_TileX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_x\"() - wrong number of arguments", -1)) {
        // Moves this tile alone; its region in the image and the layer stay as they are.
        e->x = VLGetFloat(args, 1);
    }
}

void F_TileY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_y\"() - wrong number of arguments", -1)) {
        // Set apart from x, so a diagonal move takes two calls.
        e->y = VLGetFloat(args, 1);
    }
}

void F_TileXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_xscale\"() - wrong number of arguments", -1)) {
        // Scales the drawn tile and leaves the stored width and height alone, so
        // layer_tile_get_region still gives the unscaled size.
        e->xscale = VLGetFloat(args, 1);
    }
}

void F_TileYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_yscale\"() - wrong number of arguments", -1)) {
        // A negative or zero scale is stored without a check.
        e->yscale = VLGetFloat(args, 1);
    }
}

void F_TileBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_blend\"() - wrong number of arguments", -1)) {
        // The colour is read as a float and cut to its low 32 bits, where layer_sprite_blend reads
        // an integer directly. The same large number can therefore give different blends on a tile
        // and on a sprite.
        e->blend = TruncatedColour(VLGetFloat(args, 1));
    }
}

void F_TileAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Tile(result, argc, args, 2, "\"layer_tile_alpha\"() - wrong number of arguments", -1)) {
        // Stored without clamping, as for sprites.
        e->alpha = VLGetFloat(args, 1);
    }
}

void F_TileGetSprite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The missing value is -1, the same as for a wrong count, so the result alone does not tell
    // the two apart.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_sprite\"() - wrong number of arguments", -1)) {
        Result_SetReal(result, e->spriteIndex);
    }
}

void F_TileGetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing tile reads as hidden (0), while a wrong count gives -1, which a script would take
    // as neither 0 nor 1.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_visible\"() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->visible ? 1 : 0);
    }
}

void F_TileGetX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // 0 is also a real position; layer_tile_exists tells a missing tile from one at 0.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_x\"() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->x);
    }
}

void F_TileGetY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Falls back to 0 for a missing tile, like x.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_y\"() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->y);
    }
}

void F_TileGetXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing tile reads as 1, the unscaled size, as in the sprite getters.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_xscale\"() - wrong number of arguments", 1)) {
        Result_SetReal(result, e->xscale);
    }
}

void F_TileGetYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Falls back to 1 like xscale, not to the 0 used for the position.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_yscale\"() - wrong number of arguments", 1)) {
        Result_SetReal(result, e->yscale);
    }
}

void F_TileGetBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Unsigned: the white default reads 4294967295.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_blend\"() - wrong number of arguments", 0)) {
        // The field is signed, so the cast keeps a blend with its top bit set from reading as
        // negative. The missing value 0 is also what TruncatedColour stores for numbers out of
        // range.
        Result_SetReal(result, static_cast<uint32_t>(e->blend));
    }
}

void F_TileGetAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing tile reads as fully transparent.
    if (auto* e = Tile(result, argc, args, 1, "\"layer_tile_get_alpha\"() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->alpha);
    }
}

// The number equals the count each function checks, except that layer_tile_exists is listed with 2
// and also accepts 1.
constexpr BuiltinRow kLayerTileBuiltins[] = {
    {"layer_tile_exists", F_TileExists, 2},
    {"layer_tile_create", F_TileCreate, 8},
    {"layer_tile_destroy", F_TileDestroy, 1},
    {"layer_tile_change", F_TileChange, 2},
    {"layer_tile_xscale", F_TileXscale, 2},
    {"layer_tile_yscale", F_TileYscale, 2},
    {"layer_tile_blend", F_TileBlend, 2},
    {"layer_tile_alpha", F_TileAlpha, 2},
    {"layer_tile_x", F_TileX, 2},
    {"layer_tile_y", F_TileY, 2},
    {"layer_tile_region", F_TileRegion, 5},
    {"layer_tile_visible", F_TileVisible, 2},
    {"layer_tile_get_sprite", F_TileGetSprite, 1},
    {"layer_tile_get_xscale", F_TileGetXscale, 1},
    {"layer_tile_get_yscale", F_TileGetYscale, 1},
    {"layer_tile_get_blend", F_TileGetBlend, 1},
    {"layer_tile_get_alpha", F_TileGetAlpha, 1},
    {"layer_tile_get_x", F_TileGetX, 1},
    {"layer_tile_get_y", F_TileGetY, 1},
    {"layer_tile_get_region", F_TileGetRegion, 1},
    {"layer_tile_get_visible", F_TileGetVisible, 1},
};

}  // namespace

// Carries the functions out of the unnamed namespace; a new tile built-in needs a row in the array
// above to be part of it.
const BuiltinTable LayerTile_Builtins = kLayerTileBuiltins;
