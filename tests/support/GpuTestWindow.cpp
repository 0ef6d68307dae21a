/*
 * Forwards to the GPU host layer; the pointer from opening goes back for closing.
 */
#include "tests/support/GpuTestWindow.h"

#include "host/gpu/GpuWindow.h"

void* GpuTestWindow_Open(int width, int height) { return host::gpu::GpuWindow_OpenOnDisplay(width, height); }

void GpuTestWindow_Close(void* window) { host::gpu::GpuWindow_CloseOnDisplay(window); }
