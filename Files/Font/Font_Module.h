#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Font_Constants.cpp, Font_Module.cpp, Font_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Font_Module;
extern const ConstantTable Font_Constants;
// Puts the area's state back to its start-up value.
void Font_Reset();
