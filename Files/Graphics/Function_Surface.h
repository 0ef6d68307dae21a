#pragma once
// The surface and texture built-ins of the "Graphic.." group: creating, freeing, sizing and
// targeting surfaces, reading and saving their pixels, copying between them, and the texture
// queries and sampler settings (Function_SurfaceTexture.cpp).

#include "Files/Code/Code_Function.h"

// surface_create … surface_get_depth_disable; the surface drawing names follow in the group, then
// surface_save … surface_copy_part.
extern const BuiltinTable Surface_Builtins;
extern const BuiltinTable Surface_PixelBuiltins;
// texture_exists … texture_get_uvs.
extern const BuiltinTable SurfaceTexture_Builtins;

#define GRAPHICS_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

GRAPHICS_BUILTIN(F_SurfaceCreate);
GRAPHICS_BUILTIN(F_SurfaceCreateExt);
GRAPHICS_BUILTIN(F_SurfaceCreateSpecial);
GRAPHICS_BUILTIN(F_SurfaceResize);
GRAPHICS_BUILTIN(F_SurfaceFree);
GRAPHICS_BUILTIN(F_SurfaceExists);
GRAPHICS_BUILTIN(F_SurfaceGetWidth);
GRAPHICS_BUILTIN(F_SurfaceGetHeight);
GRAPHICS_BUILTIN(F_SurfaceGetTexture);
GRAPHICS_BUILTIN(F_SurfaceGetTarget);
GRAPHICS_BUILTIN(F_SurfaceSetTarget);
GRAPHICS_BUILTIN(F_SurfaceGetTargetExt);
GRAPHICS_BUILTIN(F_SurfaceSetTargetExt);
GRAPHICS_BUILTIN(F_SurfaceResetTarget);
GRAPHICS_BUILTIN(F_SurfaceDepthDisable);
GRAPHICS_BUILTIN(F_SurfaceGetDepthDisable);
GRAPHICS_BUILTIN(F_SurfaceSave);
GRAPHICS_BUILTIN(F_SurfaceSavePart);
GRAPHICS_BUILTIN(F_SurfaceGetPixel);
GRAPHICS_BUILTIN(F_SurfaceGetPixelExt);
GRAPHICS_BUILTIN(F_SurfaceCopy);
GRAPHICS_BUILTIN(F_SurfaceCopyPart);

GRAPHICS_BUILTIN(F_TextureExists);
GRAPHICS_BUILTIN(F_TextureSetInterpolation);
GRAPHICS_BUILTIN(F_TextureSetInterpolationExt);
GRAPHICS_BUILTIN(F_TextureSetBlending);
GRAPHICS_BUILTIN(F_TextureSetRepeat);
GRAPHICS_BUILTIN(F_TextureSetRepeatExt);
GRAPHICS_BUILTIN(F_TextureGetWidth);
GRAPHICS_BUILTIN(F_TextureGetHeight);
GRAPHICS_BUILTIN(F_TexturePreload);
GRAPHICS_BUILTIN(F_TextureSetPriority);
GRAPHICS_BUILTIN(F_TextureGlobalScale);
GRAPHICS_BUILTIN(F_TextureGetUVs);

#undef GRAPHICS_BUILTIN
