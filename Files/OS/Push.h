#pragma once
// Local push notifications: the built-ins exist so that scripts written for other platforms run
// unchanged; here they print that the feature is missing and answer fixed results. Nothing adds to
// the table of pending notifications, so the per-frame processing and the release find nothing.

#include "Files/Code/Code_Function.h"

// push_local_notification … push_set_application_badge_number.
extern const BuiltinTable Push_Builtins;

// First in every asynchronous phase.
void Push_ProcessNotifications();
// At shutdown: frees every pending notification.
void Push_FreeNotifications();
int32_t Push_PendingCount();
