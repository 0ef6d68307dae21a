#include "Files/Base/AreaModule.h"
#include "Files/Variable/Variable_Groups.h"
#include "Files/Variable/Variable_Module.h"

namespace {

// The rows of its bindings stand in their own record (Function_VariableModule.cpp).
const BuiltinVariableTable* const kVariables[] = {&Variable_PhysicsVariables};

}  // namespace

const AreaModule Variable_Module = {"Variable", {}, nullptr, Variable_Reset, {}, nullptr, kVariables};
