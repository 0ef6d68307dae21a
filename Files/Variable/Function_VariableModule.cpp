#include "Files/Variable/Function_VariableGroups.h"
#include "Files/Variable/Function_VariableModule.h"

namespace {

const BuiltinVariableTable* const kVariables[] = {
    &Variable_InstanceVariables,
    &Variable_GlobalVariables,
    &Variable_GameVariables,
    &Variable_InputVariables,
};

}  // namespace

// The variable area's bindings: a record of their own, since the area's model record stands below
// them and may not name them.
const AreaModule VariableBindings_Module = {"VariableBindings", {}, nullptr, nullptr, {}, nullptr, kVariables};
