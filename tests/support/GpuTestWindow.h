#pragma once
// A window for tests that draw through a real window on X11 (Xvfb in CI). Null when there is no
// display or no window with a GL context can be made, so the test can skip itself.

void* GpuTestWindow_Open(int width, int height);
void GpuTestWindow_Close(void* window);
