// The instance built-ins: create, copy, change, destroy, find and count the instances of the current
// room. Numbers come back as reals; under the references option the creation and find built-ins
// return the instance itself as an object value.

#include "Files/Object/Function_Instance.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"

namespace {

// Starts from a fresh value and then makes it an object value. A null instance is allowed and
// gives an object value with a null pointer, which is how "nothing found" looks under the
// references option.
void SetInstanceObject(ScriptValue& result, CInstance* instance) {
    result = ScriptValue();
    result.kind = VALUE_OBJECT;
    result.flags = 0;
    result.obj = instance;
}

// The creation and find result: the id (missing gives the fallback), or the object value.
void SetInstanceResult(ScriptValue& result, CInstance* instance, int32_t missing) {
    // The fallback number matters only when ids are returned; under the references option a
    // missing instance becomes a null object instead.
    if (g_InstancesAsReferences)
        SetInstanceObject(result, instance);
    else
        Result_SetReal(result, instance ? instance->id : missing);
}

// Scripts pass x, y, object, while the worker takes the object first. A failed creation gives -1
// here and in the depth variant, but TARGET_NOONE in the layer variant.
void F_InstanceCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CInstance* made = Instance_Create(VLGetInt32(args, 2), VLGetFloat(args, 0), VLGetFloat(args, 1));
    SetInstanceResult(result, made, -1);
}

// The script order is x, y, depth, object; the worker wants the object first and the depth last.
void F_InstanceCreateDepth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CInstance* made =
        Instance_CreateDepth(VLGetInt32(args, 3), VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2));
    SetInstanceResult(result, made, -1);
}

void F_InstanceCreateLayer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1);
    int32_t object = VLGetInt32(args, 3);
    // A string selects the layer by name and anything else is read as a layer number. The two
    // workers report a missing layer differently, so the choice also decides which error the
    // script gets.
    CInstance* made = args[2].IsString() ? Instance_CreateLayerByName(object, x, y, VLGetString(args, 2))
                                         : Instance_CreateLayer(object, x, y, VLGetInt32(args, 2));
    SetInstanceResult(result, made, TARGET_NOONE);
}

// Duplicates the calling instance in the current room. The result is a plain id even under the
// references option, unlike that of the creation built-ins above.
void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CRoom* room = Room_Current();
    // Room creation code and layer scripts may run with no instance as self.
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE || !room) {
        Result_SetReal(result, TARGET_NOONE);
        return;
    }
    bool performEvents = VLGetBool(args, 0);
    // Raising the counter before use gives the copy a number of its own; with the counter at
    // 100005 the copy becomes 100006.
    int32_t id = ++g_InstanceIdCounter;
    auto* copy = new CInstance(self->x, self->y, id, self->objectIndex, false);
    copy->Assign(self, true);
    // Assign brings over the source's flags, but the copy has not been put on a layer, so the mark
    // must go before the room takes the instance in.
    copy->instanceFlags &= ~INSTANCE_ON_LAYER;
    // Written again after Assign, so that the copy keeps its new id whatever was taken over from
    // the source. The room must see the final id when the instance is added.
    copy->id = id;
    // The instance joins the room before its events run, so their code can already find it there.
    room->AddInstance(copy);
    if (performEvents) {
        // Pre-create goes before create, and the created mark is set only after both have run.
        // Without events that mark stays as Assign left it.
        Instance_PerformEvent(copy, copy, EVENT_PRECREATE, 0);
        Instance_PerformEvent(copy, copy, EVENT_CREATE, 0);
        copy->instanceFlags |= INSTANCE_CREATED;
    }
    Result_SetReal(result, id);
}

void F_InstanceChange(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    Instance_Change(self, VLGetInt32(args, 0), VLGetBool(args, 1));
}

// The arguments are x, y, the new object and whether to perform events.
void F_PositionChange(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Instance_ChangeAtPosition(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2), VLGetBool(args, 3));
}

// Takes a variable number of arguments: none destroys self with events, one names the target, and
// a second one that is false suppresses the destroy event. The clean-up event still runs in that
// last case.
void F_InstanceDestroy(ScriptValue&, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    int32_t target = argc > 0 ? VLGetInt32(args, 0) : TARGET_SELF;
    bool performEvents = argc < 2 || VLGetBool(args, 1);
    Instance_DestroyTarget(self, other, target, performEvents);
}

void F_PositionDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Instance_DestroyAtPosition(VLGetFloat(args, 0), VLGetFloat(args, 1));
}

void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, ZSL_instance_exists(self, other, VLGetInt32(args, 0)) ? 1 : 0);
}

void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    int32_t target = VLGetInt32(args, 0);
    // Self and other depend on the caller, which Instance_Number is not given, so they are settled
    // here. The answer is 1 only for a real instance that is still live, otherwise 0.
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* instance = target == TARGET_SELF ? self : other;
        Result_SetReal(result, instance && instance->objectKind == OBJECT_KIND_INSTANCE && instance->IsLive() ? 1 : 0);
        return;
    }
    Result_SetReal(result, Instance_Number(target));
}

// Finds the nth live instance of the target, counting from 0. With a live, a deactivated and
// another live instance in the walk, n = 1 gives the third, because the deactivated one is passed
// over without being counted.
void F_InstanceFind(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    int32_t target = VLGetInt32(args, 0);
    int32_t n = VLGetInt32(args, 1);
    CInstance* found = nullptr;
    // A negative n could never equal the count, which starts at 0, so the check spares a pointless
    // walk.
    if (n >= 0) {
        InstanceIterator iterator;
        // The iterator gets self and other as well, so that targets relative to the caller can be
        // resolved.
        iterator.Init(target, self, other);
        int32_t seen = 0;
        for (CInstance* at = iterator.Current(); at; iterator.Next(), at = iterator.Current()) {
            if (!at->IsLive()) continue;
            if (seen++ == n) {
                found = at;
                break;
            }
        }
    }
    SetInstanceResult(result, found, TARGET_NOONE);
}

// Returns an id even under the references option, as do instance_furthest and instance_copy.
void F_InstanceNearest(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CInstance* found = Instance_Nearest(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2));
    Result_SetReal(result, found ? found->id : TARGET_NOONE);
}

void F_InstanceFurthest(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CInstance* found = Instance_Furthest(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2));
    Result_SetReal(result, found ? found->id : TARGET_NOONE);
}

// A position past the end comes back as -4, as the worker returns it.
void F_InstanceIdGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Instance_IdAt(VLGetInt32(args, 0)));
}

}  // namespace

// The group's instance runs, between which the position and place queries stand
// (Files/Collision/Function_Collision.h).
constexpr BuiltinRow kInstanceBuiltins[] = {
    {"instance_find", F_InstanceFind, 2},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
};
const BuiltinTable Instance_Builtins = kInstanceBuiltins;

constexpr BuiltinRow kInstanceNearestBuiltins[] = {
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
};
const BuiltinTable Instance_NearestBuiltins = kInstanceNearestBuiltins;

// Stands in a table of its own because it is registered for the legacy model only.
constexpr BuiltinRow kInstanceLegacyCreateBuiltins[] = {
    {"instance_create", F_InstanceCreate, 3},
};
const BuiltinTable Instance_LegacyCreateBuiltins = kInstanceLegacyCreateBuiltins;

// The -1 for instance_destroy marks a variable argument count, which is why its routine looks at
// argc before it touches the arguments.
constexpr BuiltinRow kInstanceLifecycleBuiltins[] = {
    {"instance_create_depth", F_InstanceCreateDepth, 4},
    {"instance_create_layer", F_InstanceCreateLayer, 4},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, -1},
};
const BuiltinTable Instance_LifecycleBuiltins = kInstanceLifecycleBuiltins;

constexpr BuiltinRow kInstancePositionChangeBuiltins[] = {
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"instance_id_get", F_InstanceIdGet, 1},
};
const BuiltinTable Instance_PositionChangeBuiltins = kInstancePositionChangeBuiltins;
