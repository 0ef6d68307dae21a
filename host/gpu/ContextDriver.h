#pragma once
// Inside host/gpu only: the ways a GL context is had, one function table per back end, each filled
// in its own folder. The device picks the window driver when it is given a window, else the
// headless one; everything else in host/gpu draws through whichever context is current.

#include <string>

namespace host::gpu {

struct ContextDriver {
    const char* name;
    // Creates a GL 3.3 core context and makes it current; on failure says why.
    bool (*create)(void* nativeWindow, bool softwareOnly, std::string* failure);
    void (*destroy)();
    // The window's framebuffer size in pixels (0 x 0 without a window).
    void (*drawableSize)(int* width, int* height);
    void (*setSwapInterval)(int interval);
    void (*swap)();
};

extern const ContextDriver kWindowContextDriver;    // sdl/: the context of an SDL window
extern const ContextDriver kHeadlessContextDriver;  // egl/: Mesa's surfaceless platform, no window

}  // namespace host::gpu
