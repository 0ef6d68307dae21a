#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (TimeLine_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule TimeLine_Module;

// Shutdown: the time lines, then the paths.
void TimeLine_FreeAll();
