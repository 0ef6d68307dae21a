#pragma once
// The "Buffers.." group: the buffer built-ins in their registration order.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Buffer_Builtins;
