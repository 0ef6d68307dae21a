#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Script_Module.cpp, Script_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Script_Module;
// Puts the area's state back to its start-up value.
void Script_Reset();
