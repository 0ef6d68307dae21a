#pragma once
// The vertex_format_ built-ins.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable VertexFormat_Builtins;
