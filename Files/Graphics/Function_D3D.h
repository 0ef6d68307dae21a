#pragma once
// The d3d_ built-ins of the legacy model: 3D mode and its switches, immediate 3D primitives and
// solids, projections and the world transform with its stack. Thin: each reads its arguments and
// calls one operation of the front end, the immediate 3D drawing or the projection module.

#include "Files/Code/Code_Function.h"

// d3d_start … d3d_set_shading, then d3d_set_culling … d3d_transform_vertex; d3d_set_fog stands
// between them (LightsFog_D3DSetFogBuiltins).
extern const BuiltinTable D3D_Builtins;
extern const BuiltinTable D3D_FromCullingBuiltins;

// What the 3D group does once its tables are in: a newer-model game draws in opaque white and
// starts the matrix stack from the identity.
void D3D_GroupRegistered(bool newerModel);
