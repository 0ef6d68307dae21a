#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (SoundHardware.cpp, Sound_Constants.cpp, Sound_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Sound_Module;
extern const ConstantTable Sound_Constants;
// Puts the area's state back to its start-up value.
void Sound_Reset();
