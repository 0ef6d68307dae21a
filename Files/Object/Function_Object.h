#pragma once
// The script-visible built-ins of objects, events and alarms. Each group registers its functions
// in the order their table positions follow; the group registration of start-up calls them at
// their places: the object built-ins within "Resource..", the event and alarm built-ins within
// "Misc..".

// object_add ... object_event_add; object_get_depth and object_set_depth only in the older model.
void Function_Object_Register(bool newerModel);
void Function_Event_Register();   // event_inherited, event_perform, event_user, event_perform_object
void Function_Alarm_Register();   // alarm_set, alarm_get
