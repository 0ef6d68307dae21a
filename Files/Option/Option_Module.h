#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Option_Module.cpp, Option_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Option_Module;
// Puts the area's state back to its start-up value.
void Option_Reset();
