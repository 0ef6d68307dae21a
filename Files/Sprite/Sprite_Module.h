#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Sprite_Module.cpp, Sprite_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Sprite_Module;
// Puts the area's state back to its start-up value.
void Sprite_Reset();
