#pragma once
// What the window side does so that the GPU device can draw into its window: call
// GpuWindow_PrepareAttributes() after the video subsystem is up and before the window is created,
// create the window with GpuWindow_CreateFlags() among its flags, and hand the window's native
// handle to the back end's display start-up as an opaque pointer.

#include <cstdint>

namespace host::gpu {

// The GL attributes of the window: a 3.3 core context, double-buffered, no depth on the window
// framebuffer (the runner draws into off-screen targets and copies the finished frame to the window).
void GpuWindow_PrepareAttributes();
// The window flags the GL context needs.
uint32_t GpuWindow_CreateFlags();

// A shown window on the X display named by DISPLAY, ready for CreateDevice, for tests that must
// draw through a real window (Xvfb in CI). Null when there is no display or no such window can be
// made. The offscreen video driver is no stand-in: its framebuffer on Mesa does not cull.
void* GpuWindow_OpenOnDisplay(int width, int height);
void GpuWindow_CloseOnDisplay(void* window);

}  // namespace host::gpu
