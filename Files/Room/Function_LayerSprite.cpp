// The layer_sprite_ built-ins: sprite elements (kind 4), each drawing one sprite at a position of
// its layer. Every built-in starts from -1.
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_LayerCommon.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"

namespace {

// Fetches the sprite element of argument 0 for the setters and getters below. A wrong count always
// leaves -1, while the missing value is the caller's choice: layer_sprite_get_xscale gives -1 for
// a wrong count but 1 for an unknown element. Null means the result is already final and the
// caller must not touch it.
CLayerSpriteElement* Sprite(ScriptValue& result, int argc, ScriptValue* args, int expected, const char* message,
                            double missing) {
    // The cast is valid because LayerCall_Element returns null for an element of another kind, and
    // null stays null through the cast.
    return static_cast<CLayerSpriteElement*>(
        LayerCall_Element(result, argc, args, expected, message, -1, missing, LAYER_ELEMENT_SPRITE));
}

void F_SpriteCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 4, "layer_sprite_create() - wrong number of arguments", -1, -1, &room);
    if (!layer) {
        if (room) ReleaseConsole->Output("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // The element is taken after the layer is known, so no failing path is left holding an element
    // that belongs to no layer.
    auto* element = static_cast<CLayerSpriteElement*>(LayerElement_Take(LAYER_ELEMENT_SPRITE));
    // The script's order is layer, x, y, sprite, so the sprite index is argument 3. Scale, angle,
    // blend and alpha keep what LayerElement_Take gives them.
    element->spriteIndex = VLGetInt32(args, 3);
    element->x = VLGetFloat(args, 1);
    element->y = VLGetFloat(args, 2);
    // The new element's id replaces the -1, and scripts pass it to the other layer_sprite_
    // built-ins. The last argument is true when the target room is the running one.
    Result_SetReal(result, Layer_AddElement(room, layer, element, room == Room_Current()));
}

void F_SpriteDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!LayerCall_Begin(result, -1, argc, 1, "layer_sprite_destroy() - wrong number of arguments")) return;
    // The id goes on without a kind check, so this also removes an element that is not a sprite.
    // The result is -1 either way, and an unknown id is not reported here.
    if (CRoom* room = Layer_GetTargetRoom()) LayerCall_DestroyElement(room, VLGetInt32(args, 0));
}

void F_SpriteExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The three answers differ: -1 for a wrong count, 0 for a missing layer or sprite, 1 for a
    // sprite that is there.
    CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_sprite_exists() - wrong number of arguments", -1, 0);
    if (!layer) return;
    // The search covers this layer alone: the id of a sprite on another layer gives 0.
    CLayerElement* element = Layer_FindElementInLayer(layer, VLGetInt32(args, 1));
    if (element && element->kind == LAYER_ELEMENT_SPRITE) Result_SetReal(result, 1);
}

void F_SpriteGetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_sprite_get_id() - wrong number of arguments", -1, -1);
    if (!layer) return;
    CLayerElement* element = Layer_FindElementByName(layer, VLGetString(args, 1));
    // When the element found by name is of another kind the result stays -1; no second search is
    // made for a sprite with the same name.
    if (element && element->kind == LAYER_ELEMENT_SPRITE) Result_SetReal(result, element->id);
}

void F_SpriteChange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The pattern of the setters: Sprite sets the result to -1 and finds the element, and argument
    // 1 is read only when there is one. The result is still -1 after a successful change.
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_change() - wrong number of arguments", -1)) {
        // The index is stored as given, and the image index, speed and scales are left as they
        // were.
        e->spriteIndex = VLGetInt32(args, 1);
    }
}

void F_SpriteIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_index() - wrong number of arguments", -1)) {
        // Sets the image index, not the sprite; layer_sprite_change does that. It is a float, so a
        // fraction such as 1.5 is kept.
        e->imageIndex = VLGetFloat(args, 1);
    }
}

void F_SpriteSpeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_speed() - wrong number of arguments", -1)) {
        // A negative speed is stored as it is.
        e->imageSpeed = VLGetFloat(args, 1);
    }
}

void F_SpriteXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_xscale() - wrong number of arguments", -1)) {
        // Stored in single precision: a script that sets 0.1 reads back about 0.100000001.
        e->xscale = VLGetFloat(args, 1);
    }
}

void F_SpriteYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_yscale() - wrong number of arguments", -1)) {
        // Independent of xscale; scaling a sprite evenly takes both calls.
        e->yscale = VLGetFloat(args, 1);
    }
}

void F_SpriteAngle(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_angle() - wrong number of arguments", -1)) {
        // Not wrapped to one turn: 370 is stored as 370.
        e->angle = VLGetFloat(args, 1);
    }
}

void F_SpriteBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_blend() - wrong number of arguments", -1)) {
        // Read straight as an integer, unlike layer_tile_blend, which goes through a float. The
        // field is signed, and F_SpriteGetBlend turns it back into an unsigned number.
        e->blend = VLGetInt32(args, 1);
    }
}

void F_SpriteAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_alpha() - wrong number of arguments", -1)) {
        // Not clamped to the range 0 to 1: 1.5 is stored as 1.5.
        e->alpha = VLGetFloat(args, 1);
    }
}

void F_SpriteX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_x() - wrong number of arguments", -1)) {
        // Sets the position of this one element; the layer's own position is not touched.
        e->x = VLGetFloat(args, 1);
    }
}

void F_SpriteY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 2, "layer_sprite_y() - wrong number of arguments", -1)) {
        e->y = VLGetFloat(args, 1);
    }
}

void F_SpriteGetSprite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The pattern of the getters: Sprite leaves -1 or the missing value in the result, and a found
    // element overwrites it.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_sprite() - wrong number of arguments", -1)) {
        Result_SetReal(result, e->spriteIndex);
    }
}

void F_SpriteGetIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_index() - wrong number of arguments", -1)) {
        // The float widens to the script's real without further loss, so the fraction set by
        // layer_sprite_index comes back.
        Result_SetReal(result, e->imageIndex);
    }
}

void F_SpriteGetSpeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The missing value is 0 here, so an unknown element looks the same as a sprite standing
    // still; a wrong count still gives -1.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_speed() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->imageSpeed);
    }
}

void F_SpriteGetXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // An unknown element reads as 1, the scale that changes nothing, not as 0.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_xscale() - wrong number of arguments", 1)) {
        Result_SetReal(result, e->xscale);
    }
}

void F_SpriteGetYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The same missing value as for xscale, so a pair read from an unknown element is 1 by 1.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_yscale() - wrong number of arguments", 1)) {
        Result_SetReal(result, e->yscale);
    }
}

void F_SpriteGetAngle(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // An unknown element and an unturned sprite both read 0.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_angle() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->angle);
    }
}

void F_SpriteGetBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Unsigned: the white default reads 4294967295.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_blend() - wrong number of arguments", 0)) {
        // Without the cast a blend with its top bit set would read as a negative number: the
        // stored -16776961 comes back as 4278190335. Values from 0 to 2147483647 are the same
        // either way.
        Result_SetReal(result, static_cast<uint32_t>(e->blend));
    }
}

void F_SpriteGetAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // 0 is both the missing value and a fully transparent sprite; layer_sprite_exists tells them
    // apart.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_alpha() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->alpha);
    }
}

void F_SpriteGetX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // An unknown element reads as 0, which is also a valid position.
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_x() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->x);
    }
}

void F_SpriteGetY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* e = Sprite(result, argc, args, 1, "layer_sprite_get_y() - wrong number of arguments", 0)) {
        Result_SetReal(result, e->y);
    }
}

// Ties each script name to its function. The number equals the expected count the function checks
// for itself, so a change to one needs the other.
constexpr BuiltinRow kLayerSpriteBuiltins[] = {
    {"layer_sprite_get_id", F_SpriteGetId, 2},
    {"layer_sprite_exists", F_SpriteExists, 2},
    {"layer_sprite_create", F_SpriteCreate, 4},
    {"layer_sprite_destroy", F_SpriteDestroy, 1},
    {"layer_sprite_change", F_SpriteChange, 2},
    {"layer_sprite_index", F_SpriteIndex, 2},
    {"layer_sprite_speed", F_SpriteSpeed, 2},
    {"layer_sprite_xscale", F_SpriteXscale, 2},
    {"layer_sprite_yscale", F_SpriteYscale, 2},
    {"layer_sprite_angle", F_SpriteAngle, 2},
    {"layer_sprite_blend", F_SpriteBlend, 2},
    {"layer_sprite_alpha", F_SpriteAlpha, 2},
    {"layer_sprite_x", F_SpriteX, 2},
    {"layer_sprite_y", F_SpriteY, 2},
    {"layer_sprite_get_sprite", F_SpriteGetSprite, 1},
    {"layer_sprite_get_index", F_SpriteGetIndex, 1},
    {"layer_sprite_get_speed", F_SpriteGetSpeed, 1},
    {"layer_sprite_get_xscale", F_SpriteGetXscale, 1},
    {"layer_sprite_get_yscale", F_SpriteGetYscale, 1},
    {"layer_sprite_get_angle", F_SpriteGetAngle, 1},
    {"layer_sprite_get_blend", F_SpriteGetBlend, 1},
    {"layer_sprite_get_alpha", F_SpriteGetAlpha, 1},
    {"layer_sprite_get_x", F_SpriteGetX, 1},
    {"layer_sprite_get_y", F_SpriteGetY, 1},
};

}  // namespace

// The way out of the unnamed namespace for the functions above; one that is missing from the array
// cannot be reached through this table.
const BuiltinTable LayerSprite_Builtins = kLayerSpriteBuiltins;
