#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Room_Module.cpp, Room_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Room_Module;
// Puts the area's state back to its start-up value.
void Room_Reset();
