#pragma once
// An instance's `layer` variable, which the layers of the current room answer.

#include "Files/Base/AreaModule.h"

extern const BuiltinVariableTable Room_InstanceLayerVariables;
