#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (NetTable.cpp, Networking_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Networking_Module;
// Puts the area's state back to its start-up value.
void Networking_Reset();
