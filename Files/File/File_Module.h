#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (File_Constants.cpp, File_Module.cpp, File_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule File_Module;
extern const ConstantTable File_Constants;
// Puts the area's state back to its start-up value.
void File_Reset();
