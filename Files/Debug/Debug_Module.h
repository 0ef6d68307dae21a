#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Debug_Module.cpp, Debug_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Debug_Module;
// Puts the area's state back to its start-up value.
void Debug_Reset();
