// The layer built-ins: create, destroy and find layers, read and change a layer's depth, offsets,
// speeds, visibility, scripts and shader, list a room's layers and a layer's elements, an element's
// kind and layer, moving an element, the layer target room and the forced draw depth.
#include "Files/Room/Function_Layer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Function_LayerCommon.h"
#include "Files/Room/Room.h"

namespace {

// Clears first because the callers may have left a number such as -1 in the result. An empty
// vector gives an array of length 0, so a caller that wants a marker must add it before the call.
void MakeIdArray(ScriptValue& result, const std::vector<double>& ids) {
    ScriptValue_Clear(&result);
    ScriptValue_MakeRealArray(&result, static_cast<int>(ids.size()), ids.data());
}

// Counts its own arguments because the name is optional, while LayerCall_Begin accepts just one
// exact count. The -1 set here is what the script sees on both failure paths, and only a created
// layer replaces it.
void F_LayerCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc < 1) {
        Error_Show("layer_create() - must have at least 1 argument", false);
        return;
    }
    int32_t depth = VLGetInt32(args, 0);
    const char* name = argc >= 2 ? VLGetString(args, 1) : nullptr;
    CLayer* layer = Layer_Create(Layer_GetTargetRoom(), depth, name);
    if (!layer) {
        Error_Show("layer_create() - can't create layer", false);
        return;
    }
    // The made-up name contains the layer's id in hex, so it can only be built once the layer
    // exists: id 26 gives _layer_1a. A layer created without a name can thus still be found by
    // name.
    if (!name) {
        char generated[64];
        std::snprintf(generated, sizeof generated, "%s_%x", "_layer", static_cast<unsigned>(layer->id));
        layer->SetName(generated);
    }
    Result_SetReal(result, layer->id);
}

// The result stays -1 even after a successful delete, since nothing writes another value. The room
// pointer tells the failures apart: it stays null on a wrong count, which has already shown its
// error, and without a target room, which is silent.
void F_LayerDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_destroy() - wrong number of arguments", -1, -1, &room);
    if (layer)
        Layer_Delete(room, layer->id);
    else if (room)
        ReleaseConsole->Output("layer_destroy() - layer not found in current room\n");
}

// Both fallback values are 0, so a wrong count, no target room and an unknown layer all read as 0.
void F_LayerExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (LayerCall_Layer(result, argc, args, 1, "layer_exists() - wrong number of arguments", 0, 0)) {
        Result_SetReal(result, 1);
    }
}

// Goes through LayerCall_Begin and does its own lookup, because LayerCall_Layer would treat a
// number as an id.
void F_LayerGetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!LayerCall_Begin(result, -1, argc, 1, "layer_get_id() - wrong number of arguments")) return;
    // Always a name: a number is looked up by its text.
    if (CLayer* layer = Layer_FindByName(Layer_GetTargetRoom(), VLGetString(args, 0))) {
        Result_SetReal(result, layer->id);
    }
}

// Each path gives an array, so a script can read entry 0 without testing the type. Without a
// target room the answer is [-1] with no message; the count error is shown only when there is a
// room.
void F_LayerGetIdAtDepth(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    if (room && argc != 1) Error_Show("layer_get_id_at_depth() - takes a single argument", false);
    if (!room || argc != 1) {
        MakeIdArray(result, {-1});
        return;
    }
    int32_t depth = VLGetInt32(args, 0);
    std::vector<double> ids;
    // Several layers may share a depth, and their ids come out in list order. With ids 3 and 5 at
    // depth 100 and id 6 at 200, asking for 100 gives [3, 5] and asking for 50 gives [-1].
    // Automatic layers are passed over even when their depth matches.
    for (CLayer* at = room->layers.list.first; at; at = at->next) {
        if (at->depth == depth && !at->automatic) ids.push_back(at->id);
    }
    if (ids.empty()) ids.push_back(-1);
    MakeIdArray(result, ids);
}

// A layer without a name gives an empty string, while an unknown layer gives the number -1, so the
// type of the result separates the two.
void F_LayerGetName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 1, "layer_get_name() - takes a layer name or ID", -1, -1)) {
        ScriptValue_SetString(&result, layer->name ? layer->name : "");
    }
}

void F_LayerDepth(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_depth() - wrong number of parameters", -1, -1, &room);
    if (!layer) {
        if (room) ReleaseConsole->Output("layer_depth() - can't find specified layer\n");
        return;
    }
    int32_t depth = VLGetInt32(args, 1);
    // An unchanged depth stops here, so neither the room's layers nor the instances are touched.
    // An instance whose own depth differs from its layer's is therefore not brought back by
    // setting the same depth again.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // The instances on the layer take its depth; the frame moves them where the depth says.
    for (CLayerElement* at = layer->elements.first; at; at = at->next) {
        // The kind test is what makes the cast below valid: only instance elements are read as
        // CLayerInstanceElement. Backgrounds and other kinds are skipped, and so is an instance
        // element whose pointer is null.
        if (at->kind != LAYER_ELEMENT_INSTANCE) continue;
        if (CInstance* instance = static_cast<CLayerInstanceElement*>(at)->instance) {
            instance->SetDepth(static_cast<float>(depth));
        }
    }
}

// A result of -1 is ambiguous, as a layer may really lie at depth -1. The console line, printed
// only when a room was there to search, marks the miss.
void F_LayerGetDepth(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_get_depth() - wrong number of arguments", -1, -1, &room);
    if (layer)
        Result_SetReal(result, layer->depth);
    else if (room)
        ReleaseConsole->Output("layer_get_depth() - layer not found in current room\n");
}

// As in the other setters here, the result is -1 whether or not the layer was found, so it says
// nothing about success. A missing layer is ignored without a message.
void F_LayerX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_x() - wrong number of arguments", -1, -1)) {
        layer->x = VLGetFloat(args, 1);
    }
}

void F_LayerY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_y() - wrong number of arguments", -1, -1)) {
        layer->y = VLGetFloat(args, 1);
    }
}

// A missing layer and a wrong count read as 0, the same as a layer whose offset is 0. A script
// that must know the difference has to ask layer_exists first.
void F_LayerGetX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 1, "layer_get_x() - wrong number of arguments", 0, 0)) {
        Result_SetReal(result, layer->x);
    }
}

void F_LayerGetY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 1, "layer_get_y() - wrong number of arguments", 0, 0)) {
        Result_SetReal(result, layer->y);
    }
}

// Only stores the speed; the layer's x is not changed by this call.
void F_LayerHspeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_hspeed() - wrong number of arguments", -1, -1)) {
        layer->hspeed = VLGetFloat(args, 1);
    }
}

void F_LayerVspeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_vspeed() - wrong number of arguments", -1, -1)) {
        layer->vspeed = VLGetFloat(args, 1);
    }
}

void F_LayerGetHspeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer =
            LayerCall_Layer(result, argc, args, 1, "layer_get_hspeed() - wrong number of arguments", 0, 0)) {
        Result_SetReal(result, layer->hspeed);
    }
}

void F_LayerGetVspeed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer =
            LayerCall_Layer(result, argc, args, 1, "layer_get_vspeed() - wrong number of arguments", 0, 0)) {
        Result_SetReal(result, layer->vspeed);
    }
}

// The flag is read from argument 1 only after the count check and the lookup have passed, so a
// failed call changes nothing.
void F_LayerSetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 2, "layer_set_visible() - wrong number of arguments", -1, -1, &room);
    if (layer)
        layer->visible = VLGetBool(args, 1);
    else if (room) {
        ReleaseConsole->Output("layer_set_visible() - could not find specified layer in current room\n");
    }
}

// An unknown layer reads as 0, just like a hidden one; the console line is the only sign of the
// difference.
void F_LayerGetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_get_visible() - wrong number of arguments", 0, 0, &room);
    if (layer)
        Result_SetReal(result, layer->visible ? 1 : 0);
    else if (room) {
        ReleaseConsole->Output("layer_get_visible() - could not find specified layer in current room\n");
    }
}

// A begin or end script other than -1 needs the instance that layer scripts run as.
void SetLayerScript(int32_t CLayer::*script, ScriptValue& result, int argc, ScriptValue* args, const char* message) {
    CLayer* layer = LayerCall_Layer(result, argc, args, 2, message, -1, -1);
    if (!layer) return;
    // The member pointer picks the field, so this one body writes beginScript for
    // layer_script_begin and endScript for layer_script_end. The number is stored as given, with
    // no check that such a script exists.
    layer->*script = VLGetInt32(args, 1);
    // Setting -1 removes the script and needs no instance. Any other value asks for the instance
    // at once, before a script could need it.
    if (layer->*script != -1) Layer_EnsureScriptInstance();
}

void F_LayerScriptBegin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetLayerScript(&CLayer::beginScript, result, argc, args, "layer_script_begin() - wrong number of arguments");
}

void F_LayerScriptEnd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetLayerScript(&CLayer::endScript, result, argc, args, "layer_script_end() - wrong number of arguments");
}

// The shader number is stored as given and only looked at by whoever uses the layer later;
// layer_get_shader hands the same number back.
void F_LayerShader(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer = LayerCall_Layer(result, argc, args, 2, "layer_shader() - wrong number of arguments", -1, -1)) {
        layer->shader = VLGetInt32(args, 1);
    }
}

// The fallback -1 is also the value SetLayerScript treats as no script, so an unknown layer and a
// layer without a begin script read the same.
void F_LayerGetScriptBegin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer =
            LayerCall_Layer(result, argc, args, 1, "layer_get_script_begin() - wrong number of arguments", -1, -1)) {
        Result_SetReal(result, layer->beginScript);
    }
}

void F_LayerGetScriptEnd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer =
            LayerCall_Layer(result, argc, args, 1, "layer_get_script_end() - wrong number of arguments", -1, -1)) {
        Result_SetReal(result, layer->endScript);
    }
}

void F_LayerGetShader(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayer* layer =
            LayerCall_Layer(result, argc, args, 1, "layer_get_shader() - wrong number of arguments", -1, -1)) {
        Result_SetReal(result, layer->shader);
    }
}

// The five target-room and forced-depth readers trust their registered count.
void F_LayerSetTargetRoom(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Only the number is kept. No room is looked up here, and the result is left as the caller
    // passed it in.
    g_Layers.targetRoom = VLGetInt32(args, 0);
}

void F_LayerGetTargetRoom(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_Layers.targetRoom);
}

// Goes back to -1, which layer_get_target_room reports from then on.
void F_LayerResetTargetRoom(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { g_Layers.targetRoom = -1; }

// Checks its count by hand and never writes the result, on success or on error, unlike the
// built-ins that start from -1.
void F_LayerForceDrawDepth(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc != 2) {
        Error_Show("layer_force_draw_depth() - takes two parameters", false);
        return;
    }
    // The flag and the depth are stored together on each call, so passing false still replaces the
    // forced depth.
    g_Layers.drawDepthForced = VLGetBool(args, 0);
    // The depth goes through the integer fetcher before it becomes a float, so a fractional depth
    // is never stored.
    float depth = static_cast<float>(VLGetInt32(args, 1));
    // Values outside the range are pulled to its nearer end: 20000 is stored as 16000 and -50000
    // as -16000, while 300 stays 300.
    g_Layers.forcedDrawDepth = std::clamp(depth, -16000.0f, 16000.0f);
}

void F_LayerIsDrawDepthForced(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_Layers.drawDepthForced ? 1 : 0);
}

// Gives the stored depth even while forcing is off, so it has to be read together with
// layer_is_draw_depth_forced.
void F_LayerGetForcedDepth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_Layers.forcedDrawDepth);
}

// A wrong count or no target room leaves the number -1 instead of an array, so a script must check
// the type before using it as one.
void F_LayerGetAll(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (!LayerCall_Begin(result, -1, argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    std::vector<double> ids;
    for (CLayer* at = room->layers.list.first; at; at = at->next) {
        if (!at->automatic) ids.push_back(at->id);
    }
    // No -1 is added when nothing qualifies, in contrast to layer_get_id_at_depth: a room with
    // only automatic layers gives an empty array.
    MakeIdArray(result, ids);
}

// An existing layer gives an array, empty if it has no elements; an unknown one gives the number
// -1.
void F_LayerGetAllElements(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_get_all_elements() - takes one argument", -1, -1, &room);
    if (!layer) {
        if (room) ReleaseConsole->Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<double> ids;
    CLayerElement* at = layer->elements.first;
    // Stops at the stored count or at the end of the chain, whichever comes first. A count of 3
    // with two linked elements gives two ids. Elements of every kind are listed, so a script has
    // to ask layer_get_element_type what each one is.
    for (int32_t i = 0; i < layer->elements.count && at; ++i, at = at->next) ids.push_back(at->id);
    MakeIdArray(result, ids);
}

// The element of argument 0 for the two element readers, which print what they miss.
CLayerElement* ReadElement(const char* name, ScriptValue& result, int argc, ScriptValue* args, const char* message) {
    // Puts -1 in the result before anything can fail, so the callers write to it only when they
    // get an element back.
    if (!LayerCall_Begin(result, -1, argc, 1, message)) return nullptr;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        ReleaseConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    // Accepts an element of whatever kind, whereas LayerCall_Element turns down those not of the
    // kind asked for.
    CLayerElement* element = Layer_FindElement(room, VLGetInt32(args, 0));
    if (!element) ReleaseConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

void F_LayerGetElementType(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CLayerElement* element = ReadElement("layer_get_element_type", result, argc, args,
                                             "layer_get_element_type() - takes a single parameter")) {
        Result_SetReal(result, element->kind);
    }
}

void F_LayerGetElementLayer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayerElement* element = ReadElement("layer_get_element_layer", result, argc, args,
                                         "layer_get_element_layer() - takes a single parameter");
    if (!element) return;
    // An element may be found and still have no layer. The result then stays -1, and the message
    // differs from the one for an unknown element.
    if (element->layer)
        Result_SetReal(result, element->layer->id);
    else
        ReleaseConsole->Output("layer_get_element_layer() - element is not on a valid layer\n");
}

// The result is -1 even when the move succeeds, so only the console lines tell a script's author
// what went wrong.
void F_LayerElementMove(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!LayerCall_Begin(result, -1, argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        ReleaseConsole->Output("layer_element_move() - room is invalid\n");
        return;
    }
    // The element and the target layer are both looked up in the same target room, so this cannot
    // carry an element from one room to another.
    CLayerElement* element = Layer_FindElement(room, VLGetInt32(args, 0));
    if (!element) {
        ReleaseConsole->Output("layer_element_move() - can't find specified element\n");
        return;
    }
    // Only an id: a name goes through the number fetcher like any other value.
    CLayer* target = Layer_FindById(room, VLGetInt32(args, 1));
    if (!target) {
        ReleaseConsole->Output("layer_element_move() - can't find target layer\n");
        return;
    }
    // Reached only when both lookups have succeeded, so a failed call leaves the element on its
    // old layer.
    Layer_MoveElement(room, element, target);
}

// The last field is the registered argument count. The functions that check argc do so on their
// own, so a changed count has to be changed in both places. layer_create is registered with 2,
// though its own check asks for at least 1.
constexpr BuiltinRow kLayerBuiltins[] = {
    {"layer_get_id", F_LayerGetId, 1},       {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_get_depth", F_LayerGetDepth, 1}, {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
};

// After the instance-layer built-ins layer_destroy_instances … layer_has_instance.
constexpr BuiltinRow kLayerPropertyBuiltins[] = {
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_x", F_LayerX, 2},
    {"layer_y", F_LayerY, 2},
    {"layer_get_x", F_LayerGetX, 1},
    {"layer_get_y", F_LayerGetY, 1},
    {"layer_hspeed", F_LayerHspeed, 2},
    {"layer_vspeed", F_LayerVspeed, 2},
    {"layer_get_hspeed", F_LayerGetHspeed, 1},
    {"layer_get_vspeed", F_LayerGetVspeed, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2},
    {"layer_script_end", F_LayerScriptEnd, 2},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
};

}  // namespace

// The rows and functions are private to this file, so other files reach them through these two
// tables. The extern declarations in the header give the tables external linkage; a const at this
// level would otherwise be local to the file.
const BuiltinTable Layer_Builtins = kLayerBuiltins;
const BuiltinTable Layer_PropertyBuiltins = kLayerPropertyBuiltins;
