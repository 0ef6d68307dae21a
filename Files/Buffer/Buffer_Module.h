#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Buffer_Constants.cpp, Buffer_Manager.cpp, Buffer_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Buffer_Module;
extern const ConstantTable Buffer_Constants;
// Puts the area's state back to its start-up value.
void Buffer_Reset();
