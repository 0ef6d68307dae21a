#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Path_Module.cpp, Path_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Path_Module;
// Puts the area's state back to its start-up value.
void Path_Reset();
