#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Graphics_Constants.cpp, Graphics_Module.cpp, Graphics_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Graphics_Module;
extern const ConstantTable Graphics_Constants;
// Puts the area's state back to its start-up value.
void Graphics_Reset();
