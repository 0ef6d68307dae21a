#pragma once
// external_define, external_define0 … 8, external_call, external_call0 … 8 and external_free: the
// script side of native library calls. The misc group registers them only while external calls
// are allowed.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable External_Builtins;
