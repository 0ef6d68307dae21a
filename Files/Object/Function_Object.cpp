// The object built-ins: read and change object records at run time. The setters change the record
// only; existing instances keep their own values, new instances and instance_change take the new.

#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Function_Object.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

namespace {

// Gives null for an object that does not exist, so each caller tests the pointer before using it.
CObject* ObjectArgument(ScriptValue* args, int i) { return Object_Data(VLGetInt32(args, i)); }

void F_ObjectAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Object_Add());
}

void F_ObjectDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t index = VLGetInt32(args, 0);
    // Checked before deletion, so that a bad index is reported and answered with 0, while 1 tells
    // the script that the object was deleted.
    if (!Object_Exists(index)) {
        Error_Report("Trying to delete non-existing object.", false);
        Result_SetReal(result, 0);
        return;
    }
    Object_Delete(index);
    Result_SetReal(result, 1);
}

void F_ObjectExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Object_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

void F_ObjectName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_SetString(&result, Object_Name(VLGetInt32(args, 0)));
}

// Getters: a field of the record, or the fallback when the object does not exist.
template <int32_t CObject::*Field>
void F_GetField(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    // For the parent field -1 also means "no parent", so a script can't tell that from a missing
    // object by this value alone.
    Result_SetReal(result, object ? object->*Field : -1);
}

// The flag is a template argument, which gives each instantiation the plain built-in signature
// that a table row needs. A missing object reads as 0.
template <uint32_t Flag>
void F_GetFlag(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    Result_SetReal(result, object && (object->flags & Flag) ? 1 : 0);
}

// Physics use is a member of its own and not a bit in the flags, so the flag getter can't serve
// it.
void F_ObjectGetPhysics(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    Result_SetReal(result, object && object->usesPhysics ? 1 : 0);
}

void F_ObjectIsAncestor(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    // The second argument is read only when the object exists.
    Result_SetReal(result, object && object->HasAncestor(VLGetInt32(args, 1)) ? 1 : 0);
}

// The counterpart of the field getter; a missing object is ignored without an error.
template <int32_t CObject::*Field>
void F_SetField(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CObject* object = ObjectArgument(args, 0)) object->*Field = VLGetInt32(args, 1);
}

// Turns one bit on or off and keeps the others: clearing flag 4 in flags of 5 leaves 1.
template <uint32_t Flag>
void F_SetFlag(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    if (!object) return;
    if (VLGetBool(args, 1))
        object->flags |= Flag;
    else
        object->flags &= ~Flag;
}

// The instances listed under an object and its descendants leave the all-instances lists of the
// object's ancestors, or join them: a parent change moves them, so that no list keeps an
// instance that its removal would no longer reach.
void ForEachAncestorList(CObject* object, bool join, const std::vector<CInstance*>& moved) {
    int32_t steps = 0;
    // The walk begins at the parent, so the object's own list is never touched. It ends when a
    // parent index leads to no record or when the chain comes back to the object itself.
    for (CObject* at = Object_Data(object->parentIndex); at && at != object; at = Object_Data(at->parentIndex)) {
        // Catches a loop that does not pass through the object. A chain without repeats can't be
        // longer than the number of objects, so with 8 objects the ninth step breaks off.
        if (++steps > Object_Count()) break;
        for (CInstance* instance : moved) {
            if (join)
                ObjectList_Append(at, true, instance);
            else
                ObjectList_Remove(at, true, instance);
        }
    }
}

// Moves the instances from the old ancestors' lists to the new ones. Leaving must come before the
// index changes, because the walk follows parentIndex; joining must come after it. Moving object 2
// from parent 1 to parent 0 first takes its instances off the lists of 1 and its ancestors, then
// appends them to those of 0 and its ancestors.
void ChangeParent(CObject* object, int32_t parentIndex) {
    std::vector<CInstance*> moved;
    // Collected once up front, so that the same set of instances leaves and joins.
    for (InstanceNode* node = object->allInstances; node; node = node->next) moved.push_back(node->instance);
    ForEachAncestorList(object, false, moved);
    // Any negative index means no parent, and both the number and the pointer are reset so that
    // they agree.
    if (parentIndex < 0) {
        object->parentIndex = -1;
        object->parent = nullptr;
    } else {
        object->SetParentIndex(parentIndex);
    }
    ForEachAncestorList(object, true, moved);
}

void F_ObjectSetParent(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t index = VLGetInt32(args, 0);
    int32_t parentIndex = VLGetInt32(args, 1);
    CObject* object = Object_Data(index);
    // An object named as its own parent is ignored silently, as is a missing object; the other bad
    // requests below are reported.
    if (parentIndex == index || !object) return;
    // Events taken from the old parent must go while that parent is still set; InheritEvents below
    // fills them in again from whichever parent is in place by then.
    object->RemoveInheritedEvents();
    bool changed = false;
    if (parentIndex < 0) {
        ChangeParent(object, -1);
    } else if (!Object_Exists(parentIndex)) {
        // Existence is tested before the cycle check, which needs the parent's record to ask for
        // its ancestors.
        Error_Report("Setting a non-existing parent.", false);
    } else if (Object_Data(parentIndex)->HasAncestor(index)) {
        // If 0 is the parent of 1, making 1 the parent of 0 is refused here, because 1 already has
        // 0 among its ancestors. Walks up the parent chain rely on there being no cycle.
        Error_Report("Creating a cycle in the parent relation.", false);
    } else {
        ChangeParent(object, parentIndex);
        changed = true;
    }
    // Runs after a refused change too: the old parent is then still set, and the object gets back
    // the inherited events removed above.
    object->InheritEvents();
    if (changed) Object_RebuildEventLists();
}

void F_ObjectEventClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CObject* object = ObjectArgument(args, 0);
    if (!object) return;
    // Only the object's own events are searched, so an inherited event can't be cleared through
    // the child; that call does nothing.
    CEvent* event = object->FindOwnEvent(VLGetInt32(args, 1), VLGetInt32(args, 2));
    if (!event) return;
    event->Release();
    // The event lists are built from the objects' events, so they must be rebuilt after one is
    // released.
    Object_RebuildEventLists();
}

// Stays registered with its four arguments, so scripts that call it still find it, but it only
// prints a notice.
void F_ObjectEventAdd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    ReleaseConsole->Output("object_event_add :: deprecated function\n");
}

}  // namespace

// object_name and object_get_name are two script names for the same routine.
constexpr BuiltinRow kObjectBuiltins[] = {
    {"object_add", F_ObjectAdd, 0},       {"object_delete", F_ObjectDelete, 1},
    {"object_exists", F_ObjectExists, 1}, {"object_name", F_ObjectName, 1},
    {"object_get_name", F_ObjectName, 1}, {"object_get_sprite", F_GetField<&CObject::spriteIndex>, 1},
};
const BuiltinTable Object_Builtins = kObjectBuiltins;

// The depth getter, like the depth setter further down, has its own table, so either can be
// registered separately from the other object built-ins.
constexpr BuiltinRow kObjectLegacyDepthGetter[] = {
    {"object_get_depth", F_GetField<&CObject::depth>, 1},
};
const BuiltinTable Object_LegacyDepthGetter = kObjectLegacyDepthGetter;

constexpr BuiltinRow kObjectPropertyBuiltins[] = {
    {"object_get_mask", F_GetField<&CObject::maskIndex>, 1},
    {"object_get_parent", F_GetField<&CObject::parentIndex>, 1},
    {"object_get_solid", F_GetFlag<OBJECT_SOLID>, 1},
    {"object_get_visible", F_GetFlag<OBJECT_VISIBLE>, 1},
    {"object_get_persistent", F_GetFlag<OBJECT_PERSISTENT>, 1},
    {"object_get_physics", F_ObjectGetPhysics, 1},
    {"object_is_ancestor", F_ObjectIsAncestor, 2},
    {"object_set_sprite", F_SetField<&CObject::spriteIndex>, 2},
};
const BuiltinTable Object_PropertyBuiltins = kObjectPropertyBuiltins;

constexpr BuiltinRow kObjectLegacyDepthSetter[] = {
    {"object_set_depth", F_SetField<&CObject::depth>, 2},
};
const BuiltinTable Object_LegacyDepthSetter = kObjectLegacyDepthSetter;

// Collisions have a setter here but no matching getter in the tables above.
constexpr BuiltinRow kObjectEditBuiltins[] = {
    {"object_set_mask", F_SetField<&CObject::maskIndex>, 2},
    {"object_set_solid", F_SetFlag<OBJECT_SOLID>, 2},
    {"object_set_visible", F_SetFlag<OBJECT_VISIBLE>, 2},
    {"object_set_persistent", F_SetFlag<OBJECT_PERSISTENT>, 2},
    {"object_set_collisions", F_SetFlag<OBJECT_COLLISIONS_ENABLED>, 2},
    {"object_set_parent", F_ObjectSetParent, 2},
    {"object_event_clear", F_ObjectEventClear, 3},
    {"object_event_add", F_ObjectEventAdd, 4},
};
const BuiltinTable Object_EditBuiltins = kObjectEditBuiltins;
