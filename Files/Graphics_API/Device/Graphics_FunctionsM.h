#pragma once
// Whole-target operations and pixel transfers: the viewport, clearing the current render targets,
// reading a rectangle of a texture or of the screen texture back into memory, writing pixels into
// a texture, and drawing one texture's rectangle into another. Pixel buffers are colour words (red
// in the low byte), rows top to bottom.

#include <cstdint>

struct TextureD3D;

void GR_D3D_SetViewport(int x, int y, int width, int height);
void GR_D3D_GetViewport(int* x, int* y, int* width, int* height);
// flags: 1 colour, 2 depth (and stencil), 4 stencil. A whole clear of a depth-stencil buffer that
// is known to be clear (see below) is left out.
void GR_D3D_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// Whether the current target's depth-stencil buffer still holds what a whole clear left in it
// (depth 1, stencil 0 everywhere): no draw has tested or written depth or stencil since, on any
// target, and the buffer has not been freed or remade. Clearing it again would change nothing.
bool GR_D3D_DepthStencilIsClear();
// A draw is about to run with the depth test or the stencil test on.
void GR_D3D_NoteDepthStencilDraw();
// No depth-stencil buffer is known to be clear any more (GPU objects freed, device reset).
void GR_D3D_ForgetClearDepthStencil();
// The texture's GPU objects are going: its depth-stencil buffer is not known to be clear any more
// (a texture made later, even at the same address, starts unknown).
void GR_D3D_ForgetClearDepthStencilOf(const TextureD3D* texture);
// A new memory-manager block of width × height × 4 bytes that the caller frees; pixels outside the
// texture are 0. Null when the rectangle misses the texture.
uint8_t* GR_D3D_ReadTexturePixels(TextureD3D* texture, int x, int y, int width, int height);
uint8_t* GR_D3D_GetTexturePixels(TextureD3D* texture, int x, int y, int width, int height);
uint8_t* GR_D3D_ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int* width, int* height);
void GR_D3D_WriteTexturePixels(const uint8_t* pixels, TextureD3D* texture, int x, int y, int width, int height);
