#pragma once
// The built-in variables' table as the code below the variable area reads it (a new instance of the
// object model gets an accessor property for each). The variable area (Files/Variable/
// Variable_BuiltIn.h) fills the table and defines these.

#include <cstdint>

#include "Files/Base/AreaModule.h"

struct BuiltinVariable {
    char* name;  // owned copy
    BuiltinGetter getter;
    BuiltinSetter setter;  // null: read-only
    uint8_t canSet;
};

int32_t Variable_BuiltinCount();
const BuiltinVariable& Variable_BuiltinEntry(int32_t id);
