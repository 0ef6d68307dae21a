#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (DataStructures_Constants.cpp, DataStructures_Module.cpp, DataStructures_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule DataStructures_Module;
extern const ConstantTable DataStructures_Constants;
// Puts the area's state back to its start-up value.
void DataStructures_Reset();
