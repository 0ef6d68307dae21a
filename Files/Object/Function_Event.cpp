// The event and alarm built-ins. None of the event built-ins sets the result.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Object.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

namespace {

// Takes no event numbers, because the worker reads the type, subtype and object from the current
// event.
void F_EventInherited(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue*) {
    ZSL_event_inherited(self, other);
}

void F_EventPerform(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Instance_PerformEvent(self, other, VLGetInt32(args, 0), VLGetInt32(args, 1));
}

// Shifts the argument by EVENT_USER_BASE, which is 10: event_user(3) performs subtype 13 of
// EVENT_OTHER.
void F_EventUser(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Instance_PerformEvent(self, other, EVENT_OTHER, VLGetInt32(args, 0) + EVENT_USER_BASE);
}

// Argument 0 names the object whose event is performed, while self and other remain the caller's.
void F_EventPerformObject(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Object_PerformEvent(self, other, VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2));
}

// Alarms belong to the calling instance; without one there is nothing to read or set.
CInstance* CallingInstance(CInstance* self) {
    // Null is tested first, and then the kind, since self may be an object value that is not an
    // instance.
    return self && self->objectKind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

// Without a calling instance the arguments are not even read and the call does nothing.
void F_AlarmSet(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (CInstance* instance = CallingInstance(self)) instance->SetAlarm(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_AlarmGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CInstance* instance = CallingInstance(self);
    // A missing instance reads as -1.
    result = ScriptValue::Real(instance ? instance->GetAlarm(VLGetInt32(args, 0)) : -1);
}

}  // namespace

// Each row gives the script name, the routine and the number of arguments.
constexpr BuiltinRow kEventBuiltins[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};
const BuiltinTable Event_Builtins = kEventBuiltins;

constexpr BuiltinRow kAlarmBuiltins[] = {
    {"alarm_set", F_AlarmSet, 2},
    {"alarm_get", F_AlarmGet, 1},
};
const BuiltinTable Alarm_Builtins = kAlarmBuiltins;
