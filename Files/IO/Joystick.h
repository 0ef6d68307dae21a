#pragma once
// The legacy joystick: scripts read joysticks 1 and 2 (the first two attached joysticks) directly,
// nothing cached, and objects may have joystick events (mouse-kind sub-events 16..19 and 21..28 for
// the first joystick, 31..34 and 36..43 for the second) that run every frame while a direction is
// pushed or a button held.

#include <cstdint>

#include "host/input/Gamepads.h"

// Positions are 0..65535; a direction counts as pushed below 20000 or above 44000.
constexpr uint32_t kJoystickLow = 20000;
constexpr uint32_t kJoystickHigh = 44000;

struct JoystickServices {
    bool (*read)(int index, HostJoystickState& out) = HostJoystick_Read;
    bool eventsEnabled = true;  // false with -nodirectinput
};
extern JoystickServices g_JoystickServices;

// Joystick number 2 is the second joystick, any other number the first; false when it cannot be read.
bool Joystick_Read(int32_t number, HostJoystickState& out);
// A numeric-keypad key code for the direction; 101 (centred) also when the joystick cannot be read.
int32_t Joystick_Direction(int32_t number);
// The frame's joystick events (after the keyboard events).
void Joystick_Events();
// Which joysticks are present; only when some object has a joystick event.
void Joystick_CheckPresence();
void Joystick_Reset();
