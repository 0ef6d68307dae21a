#pragma once
// What host/window does so that the GPU device can draw into its window: call
// GpuWindow_PrepareAttributes() after SDL's video subsystem is up and before the window is created,
// create the window with GpuWindow_CreateFlags() among its flags, and hand the SDL_Window* to the
// back end's display start-up as an opaque pointer.

#include <cstdint>

namespace host::gpu {

// SDL's GL attributes: a 3.3 core context, double-buffered, no depth on the window framebuffer (the
// runner draws into off-screen targets and copies the finished frame to the window).
void GpuWindow_PrepareAttributes();
// The window flags the GL context needs (SDL_WINDOW_OPENGL).
uint32_t GpuWindow_CreateFlags();

}  // namespace host::gpu
