#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Code_Constants.cpp, Code_Module.cpp, Code_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Code_Module;
extern const ConstantTable Code_Constants;
// Puts the area's state back to its start-up value.
void Code_Reset();
