// The Extension area's named constants: argument types and calling conventions.
#include "Files/Base/AreaModule.h"
#include "Files/Extension/Extension_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"ty_real", 0},
    {"ty_string", 1},
    {"dll_cdecl", 0, ConstantCondition::NotSteam},
    {"dll_stdcall", 1, ConstantCondition::NotSteam},
};

}  // namespace

extern const ConstantTable Extension_Constants = kRows;
