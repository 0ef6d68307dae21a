#pragma once
// The script-visible built-ins of objects, events and alarms, one table each in the order of their
// table positions; the registration groups list them at their places: the object built-ins within
// "Resource..", the event and alarm built-ins within "Misc..".

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Object_Builtins;  // object_add ... object_event_add
extern const BuiltinTable Event_Builtins;   // event_inherited, event_perform, event_user, event_perform_object
extern const BuiltinTable Alarm_Builtins;   // alarm_set, alarm_get
