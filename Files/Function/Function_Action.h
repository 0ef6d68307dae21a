#pragma once
// The action library: the action_ built-ins behind drag-and-drop game logic. Each is one call with
// fixed arguments acting on the self instance; most wrap the worker of a script built-in and add the
// relative flag (argument_relative: coordinates and values taken as offsets from the current ones),
// the legacy score, lives and health, and a particle system of their own with 16 type and 16
// emitter slots.

#include <cstdint>

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Action_Builtins;

// The group's registration step: no action particle system, every slot 0.
void Action_RegisterBuiltins();

// The action particle state, read by tests.
struct ActionParticles {
    static constexpr int kSlots = 16;
    int32_t system = -1;
    int32_t types[kSlots] = {};
    int32_t emitters[kSlots] = {};
};
extern ActionParticles g_ActionParticles;

// The colours of action_draw_health (0xBBGGRR): the back for an index, and the bar's minimum,
// middle and maximum colours for an index.
uint32_t Action_HealthBackColour(int32_t index);
void Action_HealthBarColours(int32_t index, uint32_t* minimum, uint32_t* middle, uint32_t* maximum);

void Action_Reset();
