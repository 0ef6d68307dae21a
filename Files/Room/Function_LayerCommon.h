#pragma once
// The calling pattern every layer and element built-in follows: the result starts as a real start
// value; a wrong argument count shows its message (no abort) and returns with that value; then the
// result becomes the missing value, the room is the layer target room (or the current room), a
// layer argument is a name (a string) or an id, and an element argument is an id. Value arguments
// are read only once the layer or element was found, so a missing one raises no type error.

#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Room/Room_Layers.h"

struct ScriptValue;

// Sets the result to start; on a count other than expected shows the message and returns false.
bool LayerCall_Begin(ScriptValue& result, double start, int argc, int expected, const char* countMessage);

// The layer named by argument i in the room: by name for a string, else by id.
CLayer* LayerCall_FindLayer(CRoom* room, const ScriptValue* args, int i);

// The whole pattern for a built-in on one layer (argument 0): null when the count was wrong (the
// result holds start) or the room or layer is missing (the result holds missing).
CLayer* LayerCall_Layer(ScriptValue& result, int argc, const ScriptValue* args, int expected, const char* countMessage,
                        double start, double missing, CRoom** outRoom = nullptr);

// The whole pattern for a built-in on one element (argument 0) of the given kind: null when the
// count was wrong, the room or element is missing, or the element is of another kind.
CLayerElement* LayerCall_Element(ScriptValue& result, int argc, const ScriptValue* args, int expected,
                                 const char* countMessage, double start, double missing, uint32_t kind);

// Removes an element of any kind without destroying an instance; an automatic layer left empty
// goes too (layer_background_destroy, layer_sprite_destroy and layer_tile_destroy).
void LayerCall_DestroyElement(CRoom* room, int32_t elementId);
