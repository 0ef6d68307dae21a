#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Extension_Constants.cpp, Extension_Main.cpp, Extension_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Extension_Module;
extern const ConstantTable Extension_Constants;
// Puts the area's state back to its start-up value.
void Extension_Reset();
