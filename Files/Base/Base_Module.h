#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Base_Module.cpp, Base_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Base_Module;
// Puts the area's state back to its start-up value.
void Base_Reset();
