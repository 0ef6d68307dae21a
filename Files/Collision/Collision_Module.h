#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Collision_Module.cpp, Collision_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Collision_Module;
// Puts the area's state back to its start-up value.
void Collision_Reset();
