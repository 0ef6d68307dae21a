#pragma once
// The area's module record (Files/Base/AreaModule.h), its constant rows and its reset, declared
// beside their definitions (Function_Constants.cpp, Function_Module.cpp).

#include "Files/Base/AreaModule.h"

extern const AreaModule Function_Module;
extern const ConstantTable Function_Constants;
