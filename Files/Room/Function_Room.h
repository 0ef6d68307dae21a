#pragma once
// The room built-ins, registered in three places of the function table.

#include <cstdint>

// "Game.." group, after the activation built-ins: room_goto, room_goto_previous, room_goto_next,
// room_previous, room_next, room_restart.
void Function_RoomFlow_Register();
// "Game.." group, after the game-state built-ins: transition_define, transition_exists, sleep.
void Function_RoomTransition_Register();
// "Resource.." group, after the object built-ins: room_name … room_set_camera; room_set_view only
// in the legacy model, the viewport and camera built-ins only in the newer one.
void Function_Room_Register(bool newerModel);

// The wait behind sleep (Timing_Sleep).
extern void (*g_SleepWait)(int64_t microseconds);
