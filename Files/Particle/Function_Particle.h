#pragma once
// The particle and legacy effect built-ins ("Particle.." group): types, systems, then (newer model
// only) the layer built-ins, then particles, emitters and effects.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Particle_Builtins;
extern const BuiltinTable Particle_LayerBuiltins;
extern const BuiltinTable Particle_EmitterBuiltins;
