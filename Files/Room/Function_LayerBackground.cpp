// The layer_background_ built-ins: background elements (kind 1), whose settings live in the
// CLayerBackgroundData record each one owns. Every built-in starts from -1.
#include "Files/Base/Console.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_LayerCommon.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"

namespace {

// The settings of the background element of argument 0, or null.
CLayerBackgroundData* Background(ScriptValue& result, int argc, ScriptValue* args, int expected, const char* message,
                                 double missing) {
    // Asks for the background kind, so an element of another kind counts as missing and the cast
    // below is valid. A wrong count gives -1, while no room or no such background gives the
    // caller's own fallback.
    CLayerElement* element =
        LayerCall_Element(result, argc, args, expected, message, -1, missing, LAYER_ELEMENT_BACKGROUND);
    // Callers test this one pointer, which covers both a missing element and an element without a
    // record.
    return element ? static_cast<CLayerBackgroundElement*>(element)->data : nullptr;
}

// The element goes on the layer named by argument 0 and shows the sprite of argument 1, whose
// number is stored without a check. On failure the result stays -1.
void F_BackgroundCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 2, "layer_background_create() - wrong number of arguments", -1, -1, &room);
    if (!layer) {
        if (room) ReleaseConsole->Output("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // Taken only after the layer is known, so a failed call never leaves an element without a
    // layer. The kind requested here must match the class in the cast.
    auto* element = static_cast<CLayerBackgroundElement*>(LayerElement_Take(LAYER_ELEMENT_BACKGROUND));
    // The tiling and stretch flags are not set below; they keep what the value-initialising
    // parentheses give them.
    auto* data = new CLayerBackgroundData();
    data->visible = true;
    data->spriteIndex = VLGetInt32(args, 1);
    data->xscale = data->yscale = 1.0f;
    // This is white, held as a signed number, and it is what layer_background_get_blend returns
    // for a new background.
    data->blend = -1;
    data->alpha = 1.0f;
    data->imageIndex = 0.0f;
    data->imageSpeed = 1.0f;
    // The record is filled in before the element joins the layer, so nothing that walks the layer
    // can meet a half-set background.
    element->data = data;
    // The last argument is true only if the target room is also the current one, since a
    // background may be added to a different room. The new element's id becomes the result.
    Result_SetReal(result, Layer_AddElement(room, layer, element, room == Room_Current()));
}

// The result is -1 whether or not an element was removed. Without a target room nothing happens
// and nothing is printed.
void F_BackgroundDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!LayerCall_Begin(result, -1, argc, 1, "layer_background_destroy() - wrong number of arguments")) return;
    if (CRoom* room = Layer_GetTargetRoom()) LayerCall_DestroyElement(room, VLGetInt32(args, 0));
}

// Argument 0 is the layer and argument 1 the element, so the answer holds for that one layer: a
// background on another layer gives 0. A wrong count gives -1, which a script must not mistake for
// a yes.
void F_BackgroundExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 2, "layer_background_exists() - wrong number of arguments", -1, 0);
    if (!layer) return;
    CLayerElement* element = Layer_FindElementInLayer(layer, VLGetInt32(args, 1));
    // The search goes by id alone, so the kind still has to be tested; a sprite element with that
    // id leaves the result at 0.
    if (element && element->kind == LAYER_ELEMENT_BACKGROUND) Result_SetReal(result, 1);
}

void F_BackgroundGetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_background_get_id() - wrong number of arguments", -1, -1);
    // The search below compares names, so a layer without one cannot lead to a background and the
    // result stays -1.
    if (!layer || !layer->name) return;
    // Backgrounds built from the room data carry their layer's name; created ones have none.
    CLayerElement* element = Layer_FindElementByName(layer, layer->name);
    // Only the one element the search returns is tested. If it is of another kind the result stays
    // -1, and no second match is looked for.
    if (element && element->kind == LAYER_ELEMENT_BACKGROUND) Result_SetReal(result, element->id);
}

// The setters from here to layer_background_speed leave the result at -1 even on success, and a
// missing background is ignored without a message.
void F_BackgroundVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_visible() - wrong number of arguments", -1)) {
        data->visible = VLGetBool(args, 1);
    }
}

// Also registered as layer_background_change.
void F_BackgroundSprite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The message names layer_background_sprite even when the script called
    // layer_background_change, because both names run this function.
    if (auto* data = Background(result, argc, args, 2, "layer_background_sprite() - wrong number of arguments", -1)) {
        // Only the sprite number changes. The image index, speed, scale, blend and alpha carry
        // over to the new sprite.
        data->spriteIndex = VLGetInt32(args, 1);
    }
}

// Horizontal and vertical tiling are separate flags, so either can be on without the other.
void F_BackgroundHtiled(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_htiled() - wrong number of arguments", -1)) {
        data->htiled = VLGetBool(args, 1);
    }
}

void F_BackgroundVtiled(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_vtiled() - wrong number of arguments", -1)) {
        data->vtiled = VLGetBool(args, 1);
    }
}

// Changes the horizontal scale alone; to keep the proportions a script must set yscale too.
void F_BackgroundXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_xscale() - wrong number of arguments", -1)) {
        data->xscale = VLGetFloat(args, 1);
    }
}

void F_BackgroundYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_yscale() - wrong number of arguments", -1)) {
        data->yscale = VLGetFloat(args, 1);
    }
}

// The stretch flag is kept beside the scales and does not overwrite them, so they still read back
// unchanged after it is turned off.
void F_BackgroundStretch(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_stretch() - wrong number of arguments", -1)) {
        data->stretch = VLGetBool(args, 1);
    }
}

// Stores the whole signed number. Opacity has its own field and is set through
// layer_background_alpha.
void F_BackgroundBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_blend() - wrong number of arguments", -1)) {
        data->blend = VLGetInt32(args, 1);
    }
}

// Stored as given, with no clamping: 1.5 is kept and read back as 1.5.
void F_BackgroundAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_alpha() - wrong number of arguments", -1)) {
        data->alpha = VLGetFloat(args, 1);
    }
}

// The index is a float, so a fractional position such as 2.5 is kept. The image speed is not
// changed, so setting an index does not stop the animation.
void F_BackgroundIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_index() - wrong number of arguments", -1)) {
        data->imageIndex = VLGetFloat(args, 1);
    }
}

// New backgrounds start at speed 1; the current image index is left alone.
void F_BackgroundSpeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 2, "layer_background_speed() - wrong number of arguments", -1)) {
        data->imageSpeed = VLGetFloat(args, 1);
    }
}

// An unknown background reads as 1, the same as a visible one, so this cannot serve as a test that
// it exists. Only a wrong count gives -1.
void F_BackgroundGetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_visible() - wrong number of arguments", 1)) {
        Result_SetReal(result, data->visible ? 1 : 0);
    }
}

void F_BackgroundGetSprite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_sprite() - wrong number of arguments", -1)) {
        Result_SetReal(result, data->spriteIndex);
    }
}

// An unknown background reads as 0, like one that is not tiled; a wrong count gives -1.
void F_BackgroundGetHtiled(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_htiled() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->htiled ? 1 : 0);
    }
}

void F_BackgroundGetVtiled(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_vtiled() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->vtiled ? 1 : 0);
    }
}

// The fallback is 1, the scale a new background starts with, so a script that multiplies by it
// gets its own value back when the element is missing.
void F_BackgroundGetXscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_xscale() - wrong number of arguments", 1)) {
        Result_SetReal(result, data->xscale);
    }
}

void F_BackgroundGetYscale(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_yscale() - wrong number of arguments", 1)) {
        Result_SetReal(result, data->yscale);
    }
}

// A missing background and one that is not stretched both read as 0.
void F_BackgroundGetStretch(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_stretch() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->stretch ? 1 : 0);
    }
}

// An unknown background reads as 0, not as the white -1. A result of -1 can thus mean white or a
// wrong count, and only the error shown tells them apart.
void F_BackgroundGetBlend(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Signed: the white default reads -1.
    if (auto* data = Background(result, argc, args, 1, "layer_background_get_blend() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->blend);
    }
}

// The fallback is 0 although a new background starts at 1, so a missing element reads as fully
// transparent.
void F_BackgroundGetAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 1, "layer_background_get_alpha() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->alpha);
    }
}

// The fallback is -1, while a new background starts at index 0, so an untouched background and a
// missing one read differently.
void F_BackgroundGetIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data =
            Background(result, argc, args, 1, "layer_background_get_index() - wrong number of arguments", -1)) {
        Result_SetReal(result, data->imageIndex);
    }
}

// A missing background reads as 0, the same as one whose speed was set to 0.
void F_BackgroundGetSpeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (auto* data = Background(result, argc, args, 1, "layer_background_get_speed() - wrong number of arguments", 0)) {
        Result_SetReal(result, data->imageSpeed);
    }
}

// The count in each row repeats the one its function checks, so the two must change together.
// layer_background_sprite and layer_background_change share one function.
constexpr BuiltinRow kLayerBackgroundBuiltins[] = {
    {"layer_background_get_id", F_BackgroundGetId, 1},
    {"layer_background_exists", F_BackgroundExists, 2},
    {"layer_background_create", F_BackgroundCreate, 2},
    {"layer_background_destroy", F_BackgroundDestroy, 1},
    {"layer_background_visible", F_BackgroundVisible, 2},
    {"layer_background_htiled", F_BackgroundHtiled, 2},
    {"layer_background_vtiled", F_BackgroundVtiled, 2},
    {"layer_background_xscale", F_BackgroundXscale, 2},
    {"layer_background_yscale", F_BackgroundYscale, 2},
    {"layer_background_stretch", F_BackgroundStretch, 2},
    {"layer_background_blend", F_BackgroundBlend, 2},
    {"layer_background_alpha", F_BackgroundAlpha, 2},
    {"layer_background_index", F_BackgroundIndex, 2},
    {"layer_background_speed", F_BackgroundSpeed, 2},
    {"layer_background_sprite", F_BackgroundSprite, 2},
    {"layer_background_change", F_BackgroundSprite, 2},
    {"layer_background_get_visible", F_BackgroundGetVisible, 1},
    {"layer_background_get_sprite", F_BackgroundGetSprite, 1},
    {"layer_background_get_htiled", F_BackgroundGetHtiled, 1},
    {"layer_background_get_vtiled", F_BackgroundGetVtiled, 1},
    {"layer_background_get_xscale", F_BackgroundGetXscale, 1},
    {"layer_background_get_yscale", F_BackgroundGetYscale, 1},
    {"layer_background_get_stretch", F_BackgroundGetStretch, 1},
    {"layer_background_get_blend", F_BackgroundGetBlend, 1},
    {"layer_background_get_alpha", F_BackgroundGetAlpha, 1},
    {"layer_background_get_index", F_BackgroundGetIndex, 1},
    {"layer_background_get_speed", F_BackgroundGetSpeed, 1},
};

}  // namespace

// The only way out of this file for the private functions above; Function_Layer.h declares it
// extern.
const BuiltinTable LayerBackground_Builtins = kLayerBackgroundBuiltins;
