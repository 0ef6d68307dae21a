#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Variable_Module.cpp, Variable_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Variable_Module;
// Puts the area's state back to its start-up value.
void Variable_Reset();
