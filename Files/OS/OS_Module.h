#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (OS_Constants.cpp, OS_Module.cpp, OS_Url.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule OS_Module;
extern const ConstantTable OS_Constants;
// Puts the area's state back to its start-up value.
void OS_Reset();
