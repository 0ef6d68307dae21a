#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (PhysicsServices.cpp, Physics_Constants.cpp, Physics_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Physics_Module;
extern const ConstantTable Physics_Constants;
// Puts the area's state back to its start-up value.
void Physics_Reset();
