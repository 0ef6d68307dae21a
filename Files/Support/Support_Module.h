#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Support_Module.cpp, Support_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Support_Module;
// Puts the area's state back to its start-up value.
void Support_Reset();
