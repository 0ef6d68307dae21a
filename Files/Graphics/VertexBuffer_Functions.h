#pragma once
// The vertex buffer built-ins of the "Buffers.." group, in registration order, and the release-mode
// bodies that replace the writers, vertex_submit and vertex_freeze while checks are off.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable VertexBuffer_Builtins;
extern const BuiltinTable VertexBuffer_UncheckedBuiltins;
