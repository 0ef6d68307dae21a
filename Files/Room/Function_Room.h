#pragma once
// The room built-ins, registered in three places of the function table.

#include <cstdint>

#include "Files/Code/Code_Function.h"

// "Game.." group, after the activation built-ins: room_goto, room_goto_previous, room_goto_next,
// room_previous, room_next, room_restart.
extern const BuiltinTable RoomFlow_Builtins;
// "Game.." group, after the game-state built-ins: transition_define, transition_exists, sleep.
extern const BuiltinTable RoomTransition_Builtins;
// "Resource.." group, after the object built-ins, in this order: room_name … room_set_background;
// room_set_view (legacy model only); room_set_viewport and room_get_viewport (newer model only);
// room_set_view_enabled … room_tile_clear; room_get_camera and room_set_camera (newer model only).
extern const BuiltinTable Room_Builtins;
extern const BuiltinTable Room_LegacyViewBuiltins;
extern const BuiltinTable Room_ViewportBuiltins;
extern const BuiltinTable Room_EditBuiltins;
extern const BuiltinTable Room_CameraBuiltins;
