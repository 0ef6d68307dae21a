#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (SteamCore.cpp, Steam_Constants.cpp, Steam_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Steam_Module;
extern const ConstantTable Steam_Constants;
// Puts the area's state back to its start-up value.
void Steam_Reset();
