// The instance-layer built-ins: putting an instance on a layer, asking whether a layer holds an
// instance or an instance of an object, the instance of an instance element, destroying a layer's
// instances, and activating or deactivating every instance of a layer.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Object/Object.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_LayerCommon.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"

namespace {

// Null stands for both an element of another kind and an instance element with no instance bound
// yet, so callers test one pointer. The kind is checked before the cast because static_cast checks
// nothing at run time.
CInstance* BoundInstance(CLayerElement* element) {
    if (element->kind != LAYER_ELEMENT_INSTANCE) return nullptr;
    return static_cast<CLayerInstanceElement*>(element)->instance;
}

// A room that is not running holds instance ids only: the element is bound when the room starts.
void RecordInstanceId(CRoom* room, CLayer* layer, int32_t instanceId) {
    // The old record goes before the new one is linked, so an id is not listed on two layers.
    // Recording 777777 on layer 5 and then on layer 6 leaves it on 6. An id that had no layer
    // gives -1 and skips the removal.
    int32_t oldLayerId = Layer_GetInstanceLayerId(room, instanceId);
    if (oldLayerId != -1) Layer_RemoveInstanceIdFromLayer(room, Layer_FindById(room, oldLayerId), instanceId);
    auto* element = static_cast<CLayerInstanceElement*>(LayerElement_Take(LAYER_ELEMENT_INSTANCE));
    // The instance pointer is not set here, so BoundInstance skips the element until something
    // binds it.
    element->instanceId = instanceId;
    // The element gets its id from the counter in g_Layers before it is linked, and the counter
    // moves on so that the next element gets a different one.
    element->id = g_Layers.nextElementId++;
    Layer_LinkElement(room, layer, element, false);
}

void F_LayerAddInstance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 2, "layer_add_instance() - wrong number of arguments", -1, -1, &room);
    // A wrong count and a missing layer both come back as null. Testing argc again keeps the
    // missing-layer error from following the count message.
    if (argc != 2) return;
    if (!layer) {
        Error_Show("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    // The room decides what argument 1 has to be: for a room other than the running one it is
    // recorded without a lookup, while in the running room it must find an instance.
    if (room != Room_Current()) {
        RecordInstanceId(room, layer, VLGetInt32(args, 1));
        return;
    }
    CInstance* instance = Instance_FindById(VLGetInt32(args, 1));
    if (!instance) {
        Error_Show("layer_add_instance() - could not find specified instance", false);
        return;
    }
    // The result is still -1 after a successful move, so a script cannot tell success from failure
    // by it.
    Layer_MoveInstanceToLayer(room, instance, layer->id);
}

// Whether the instance is of the object or of one of its descendants.
bool IsOfObject(const CInstance* instance, int32_t objectIndex) {
    // The instance's own object is compared first, then its ancestors. An instance of object 1
    // whose parent is object 0 matches both 1 and 0. An object index without data matches nothing
    // beyond itself.
    if (instance->objectIndex == objectIndex) return true;
    const CObject* object = Object_Data(instance->objectIndex);
    return object && object->HasAncestor(objectIndex);
}

void F_LayerHasInstance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 2, "layer_has_instance() - wrong number of arguments", -1, -1, &room);
    if (argc != 2) return;
    if (!layer) {
        // Unlike layer_add_instance, this writes to the console instead of raising an error, and
        // stays silent when there is no room at all.
        if (room) ReleaseConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    int32_t value = VLGetInt32(args, 1);
    // One argument has two meanings: from INSTANCE_ID_BASE up it is an instance id, below that an
    // object index. Negative values such as -3 therefore take the object path and match no
    // instance.
    if (value >= INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(value);
        if (!instance) {
            ReleaseConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // Both the flag and the layer id have to agree. A "no" leaves the result at -1, not 0.
        if ((instance->instanceFlags & INSTANCE_ON_LAYER) && instance->layerId == layer->id) Result_SetReal(result, 1);
        return;
    }
    // An object index: deactivated instances count too.
    for (CLayerElement* at = layer->elements.first; at; at = at->next) {
        CInstance* instance = BoundInstance(at);
        if (instance && IsOfObject(instance, value)) {
            Result_SetReal(result, 1);
            return;
        }
    }
}

void F_LayerInstanceGetInstance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The kind passed here is what makes the cast below valid. A wrong count, an unknown id and an
    // element of another kind all give TARGET_NOONE.
    CLayerElement* element =
        LayerCall_Element(result, argc, args, 1, "layer_instance_get_instance() - wrong number of arguments",
                          TARGET_NOONE, TARGET_NOONE, LAYER_ELEMENT_INSTANCE);
    // An element not yet bound still knows its id.
    if (element) Result_SetReal(result, static_cast<CLayerInstanceElement*>(element)->instanceId);
}

void F_LayerDestroyInstances(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CRoom* room = nullptr;
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "layer_destroy_instances() - takes one argument", -1, -1, &room);
    // The result stays -1 whether or not instances were destroyed; a missing layer shows only in
    // the console.
    if (layer)
        Layer_DestroyInstances(room, layer->id);
    else if (room)
        ReleaseConsole->Output("layer_destroy_instances() - can't find specified layer\n");
}

// Deactivated instances lie behind the active ones, so the walk from the back stops at the first
// active instance.
void F_InstanceActivateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "instance_activate_layer() - wrong number of arguments", 0, 0);
    if (!layer) return;
    for (CLayerElement* at = layer->elements.last; at; at = at->previous) {
        CInstance* instance = BoundInstance(at);
        // Other kinds of element can lie between the instances, so they are skipped and do not end
        // the walk.
        if (!instance) continue;
        if ((instance->instanceFlags & INSTANCE_DEACTIVATED) == 0) break;
        Instance_Reactivate(instance);
    }
}

void F_InstanceDeactivateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CLayer* layer =
        LayerCall_Layer(result, argc, args, 1, "instance_deactivate_layer() - wrong number of arguments", 0, 0);
    if (!layer) return;
    // The mirror of F_InstanceActivateLayer: active instances come first, so this walk starts at
    // the front. The next element is read after Instance_Deactivate returns, so the walk relies on
    // that call leaving the element in its place.
    for (CLayerElement* at = layer->elements.first; at; at = at->next) {
        CInstance* instance = BoundInstance(at);
        if (!instance) continue;
        if (instance->instanceFlags & INSTANCE_DEACTIVATED) break;
        Instance_Deactivate(instance);
    }
}

// The number in each row equals the count its function passes to LayerCall_Layer; change the two
// together.
constexpr BuiltinRow kLayerInstanceBuiltins[] = {
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
};

constexpr BuiltinRow kLayerInstanceActivationBuiltins[] = {
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
};

constexpr BuiltinRow kLayerInstanceQueryBuiltins[] = {
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
};

}  // namespace

// The functions above sit in an unnamed namespace, so these tables are what carries them out of
// it.
const BuiltinTable LayerInstance_Builtins = kLayerInstanceBuiltins;
const BuiltinTable LayerInstance_ActivationBuiltins = kLayerInstanceActivationBuiltins;
const BuiltinTable LayerInstance_QueryBuiltins = kLayerInstanceQueryBuiltins;
