#pragma once
// The d3d_ built-ins of the legacy model: 3D mode and its switches, immediate 3D primitives and
// solids, projections and the world transform with its stack. Thin: each reads its arguments and
// calls one operation of the front end, the immediate 3D drawing or the projection module.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable D3D_Builtins;

// What the 3D group does once its tables are in: a newer-model game draws in opaque white and
// starts the matrix stack from the identity.
void D3D_GroupRegistered(bool newerModel);
