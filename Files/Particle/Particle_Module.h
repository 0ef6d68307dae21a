#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (ParticleServices.cpp, Particle_Constants.cpp, Particle_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Particle_Module;
extern const ConstantTable Particle_Constants;
// Puts the area's state back to its start-up value.
void Particle_Reset();
