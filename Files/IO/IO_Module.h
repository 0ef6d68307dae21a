#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (IO_Constants.cpp, IO_Module.cpp, IO_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule IO_Module;
extern const ConstantTable IO_Constants;
// Puts the area's state back to its start-up value.
void IO_Reset();
