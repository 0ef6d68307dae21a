#pragma once
// The area's module record (Files/Base/AreaModule.h) and its reset, declared beside their
// definitions (Interpreter_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Interpreter_Module;
// Puts the interpreter's state back to its start-up value (no execution running).
void Interpreter_Reset();
