#pragma once
// The surface drawing built-ins: a surface drawn into the current target in the nine ways sprites
// are. A missing surface is reported once per call (not fatal) and nothing is drawn.

#include "Files/Code/Code_Function.h"

// draw_surface … draw_surface_tiled_ext.
extern const BuiltinTable DrawSurface_Builtins;

#define SURFACE_DRAW_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SURFACE_DRAW_BUILTIN(F_DrawSurface);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceExt);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceStretched);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceStretchedExt);
SURFACE_DRAW_BUILTIN(F_DrawSurfacePart);
SURFACE_DRAW_BUILTIN(F_DrawSurfacePartExt);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceGeneral);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceTiled);
SURFACE_DRAW_BUILTIN(F_DrawSurfaceTiledExt);

#undef SURFACE_DRAW_BUILTIN
