#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Object_Constants.cpp, Object_Module.cpp, Object_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Object_Module;
extern const ConstantTable Object_Constants;
// Puts the area's state back to its start-up value.
void Object_Reset();
