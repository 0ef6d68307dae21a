#include "Files/Base/AreaModule.h"
#include "Files/Variable/Variable_Groups.h"

namespace {

const BuiltinVariableTable* const kVariables[] = {
    &Variable_InstanceVariables, &Variable_GlobalVariables,  &Variable_GameVariables,
    &Variable_InputVariables,    &Variable_PhysicsVariables,
};

}  // namespace

const AreaModule Variable_Module = {"Variable", {}, nullptr, Variable_Reset, {}, nullptr, kVariables};
