#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Run_Module.cpp, Run_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Run_Module;
// Puts the area's state back to its start-up value.
void Run_Reset();
