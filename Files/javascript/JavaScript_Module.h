#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (JS_Runtime.cpp, JavaScript_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule JavaScript_Module;
// Puts the area's state back to its start-up value.
void JavaScript_Reset();
