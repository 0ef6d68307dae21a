#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Motion_Module.cpp, Motion_Reset.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Motion_Module;
// Puts the area's state back to its start-up value.
void Motion_Reset();
