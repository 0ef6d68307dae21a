#pragma once
// A window for tests that draw through a real window on X11 (Xvfb in CI). Null when there is no
// display or no window with a GL context can be made, so the test can skip itself. (SDL's
// off-screen driver is no stand-in: its framebuffer on Mesa does not cull.)

namespace host::gpu {

void* GpuTest_OpenWindow(int width, int height);
void GpuTest_CloseWindow(void* window);
// The SDL video driver the window runs on ("x11", "offscreen", …).
const char* GpuTest_VideoDriver();

}  // namespace host::gpu
