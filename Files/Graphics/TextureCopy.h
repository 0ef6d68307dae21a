#pragma once
// Copying a texture's rectangle onto the current render target by drawing it, under the front
// end's 2D projection.

struct TextureD3D;

// The surface copy: draws the source's rectangle (sx, sy, sw, sh) as one white textured quad at
// (x, y) of the destination, which must be the current render target, under a 2D projection of the
// destination's size. The transforms, the projection kind and the viewport are restored afterwards;
// the render states in force (blending, tests) apply to the quad.
void GR_D3D_CopyTextureRect(TextureD3D* destination, int x, int y, TextureD3D* source, int sx, int sy, int sw, int sh);
