#pragma once
// The script-visible built-ins of objects, events and alarms, one table each in the order of their
// table positions; the registration groups list them at their places: the object built-ins within
// "Resource..", the event and alarm built-ins within "Misc..".

#include "Files/Code/Code_Function.h"

// object_add ... object_event_add in five stretches; the two depth built-ins only in the older model.
extern const BuiltinTable Object_Builtins;           // object_add ... object_get_sprite
extern const BuiltinTable Object_LegacyDepthGetter;  // object_get_depth
extern const BuiltinTable Object_PropertyBuiltins;   // object_get_mask ... object_set_sprite
extern const BuiltinTable Object_LegacyDepthSetter;  // object_set_depth
extern const BuiltinTable Object_EditBuiltins;       // object_set_mask ... object_event_add
extern const BuiltinTable Event_Builtins;            // event_inherited, event_perform, event_user, event_perform_object
extern const BuiltinTable Alarm_Builtins;            // alarm_set, alarm_get
