#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Dialog.cpp, Dialog_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Dialog_Module;
// Puts the area's state back to its start-up value.
void Dialog_Reset();
