/*
 * Runs the shared opening steps of the layer built-ins: set a starting result, check the argument
 * count, then find the layer or element of argument 0 in the target room. A null or false return
 * leaves the result already set, so callers write to it only on success. The count is checked
 * before any argument is read.
 */
#include "Files/Room/Function_LayerCommon.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"

bool LayerCall_Begin(ScriptValue& result, double start, int argc, int expected, const char* countMessage) {
    Result_SetReal(result, start);
    if (argc == expected) return true;
    Error_Show(countMessage, false);
    return false;
}

CLayer* LayerCall_FindLayer(CRoom* room, const ScriptValue* args, int i) {
    // The type decides, not the text: the string 12 is looked up as a name, the number 12 as an
    // id.
    if (args[i].IsString()) return Layer_FindByName(room, VLGetString(args, i));
    return Layer_FindById(room, VLGetInt32(args, i));
}

CLayer* LayerCall_Layer(ScriptValue& result, int argc, const ScriptValue* args, int expected, const char* countMessage,
                        double start, double missing, CRoom** outRoom) {
    if (!LayerCall_Begin(result, start, argc, expected, countMessage)) return nullptr;
    // From here on a failure means no room or no match, which may need a different value than a
    // wrong count: layer_background_exists uses -1 for the count and 0 for these.
    if (missing != start) Result_SetReal(result, missing);
    CRoom* room = Layer_GetTargetRoom();
    // Set before the lookup, so a caller can tell a missing layer from a missing room.
    if (outRoom) *outRoom = room;
    if (!room) return nullptr;
    return LayerCall_FindLayer(room, args, 0);
}

CLayerElement* LayerCall_Element(ScriptValue& result, int argc, const ScriptValue* args, int expected,
                                 const char* countMessage, double start, double missing, uint32_t kind) {
    if (!LayerCall_Begin(result, start, argc, expected, countMessage)) return nullptr;
    if (missing != start) Result_SetReal(result, missing);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return nullptr;
    CLayerElement* element = Layer_FindElement(room, VLGetInt32(args, 0));
    return element && element->kind == kind ? element : nullptr;
}

void LayerCall_DestroyElement(CRoom* room, int32_t elementId) { Layer_RemoveElement(room, elementId, true, false); }
