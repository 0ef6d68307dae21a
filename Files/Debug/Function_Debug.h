#pragma once
// show_debug_message, show_debug_overlay and debug_event, in the misc group.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Debug_Builtins;
