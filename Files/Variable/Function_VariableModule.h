#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Function_VariableModule.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule VariableBindings_Module;
