// The GL context (SDL window or headless EGL), the device's lifetime, and the display and window
// queries that the back end's display code makes.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "host/gpu/GLInternal.h"
#include "host/gpu/GpuWindow.h"

namespace host::gpu {

DeviceState& Device() {
    static DeviceState state;
    return state;
}

void NoteGLErrors() {
    DeviceState& d = Device();
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (d.firstError == GL_NO_ERROR) d.firstError = e;
    }
}

uint32_t TakeError() {
    DeviceState& d = Device();
    if (!d.ready) return 0;
    NoteGLErrors();
    GLenum e = d.firstError;
    d.firstError = GL_NO_ERROR;
    if (e == GL_CONTEXT_LOST) return kResultDeviceRemoved;
    return e;
}

void GpuWindow_PrepareAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

uint32_t GpuWindow_CreateFlags() { return SDL_WINDOW_OPENGL; }

namespace {

bool CreateHeadlessContext(std::string* failure) {
    DeviceState& d = Device();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *failure = "EGL has no platform displays";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *failure = "no surfaceless EGL display";
        return false;
    }
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
        *failure = "no GL 3.3 core context on EGL";
        return false;
    }
    d.eglDisplay = display;
    d.eglContext = context;
    return true;
}

bool CreateWindowContext(void* sdlWindow, std::string* failure) {
    DeviceState& d = Device();
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    GpuWindow_PrepareAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *failure = SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        *failure = SDL_GetError();
        SDL_GL_DeleteContext(context);
        return false;
    }
    d.window = sdlWindow;
    d.sdlContext = context;
    return true;
}

bool IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software"}) {
        if (renderer.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

bool CreateContext(void* sdlWindow, bool softwareOnly, std::string* failure) {
    if (softwareOnly) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    bool made = sdlWindow ? CreateWindowContext(sdlWindow, failure) : CreateHeadlessContext(failure);
    if (!made) return false;
    DeviceState& d = Device();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    d.info.renderer = renderer ? renderer : "";
    d.info.version = version ? version : "";
    d.info.software = IsSoftwareRenderer(d.info.renderer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.info.maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &d.info.maxSamples);
    return true;
}

void DestroyContext() {
    DeviceState& d = Device();
    if (d.sdlContext) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(d.window), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d.sdlContext));
    }
    if (d.eglContext) {
        eglMakeCurrent(d.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d.eglDisplay, d.eglContext);
        eglTerminate(d.eglDisplay);
    }
    d.sdlContext = nullptr;
    d.eglContext = nullptr;
    d.eglDisplay = nullptr;
    d.window = nullptr;
}

void WindowDrawableSize(int* width, int* height) {
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Device().window), width, height);
}

void SwapWindow(int syncInterval) {
    DeviceState& d = Device();
    if (syncInterval != d.swapInterval) {
        SDL_GL_SetSwapInterval(syncInterval);
        d.swapInterval = syncInterval;
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(d.window));
}

bool CreateDevice(void* sdlWindow, bool softwareOnly) {
    DeviceState& d = Device();
    if (d.ready) DestroyDevice();
    std::string failure;
    if (!CreateContext(sdlWindow, softwareOnly, &failure)) return false;
    d.ready = true;
    d.firstError = GL_NO_ERROR;
    d.swapInterval = -1;
    CreatePipelineObjects();
    return true;
}

void DestroyDevice() {
    DeviceState& d = Device();
    if (!d.ready) return;
    ReleasePipelineObjects();
    DestroyContext();
    d = DeviceState{};
}

bool HasDevice() { return Device().ready; }
bool HasWindow() { return Device().window != nullptr; }
void* Window() { return Device().window; }
const DeviceInfo& Info() { return Device().info; }

// ---- display and window ----------------------------------------------------------------------

namespace {

SDL_Window* SdlWindow() { return static_cast<SDL_Window*>(Device().window); }

int DisplayIndex() {
    int index = SdlWindow() ? SDL_GetWindowDisplayIndex(SdlWindow()) : 0;
    return index < 0 ? 0 : index;
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool GetDisplayMode(DisplayMode* mode) {
    if (!VideoUp()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(DisplayIndex(), &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    mode->bitsPerPixel = SDL_BYTESPERPIXEL(m.format) * 8;
    mode->refreshRate = m.refresh_rate;
    return true;
}

bool GetDisplayBounds(int* width, int* height) {
    if (!VideoUp()) return false;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(DisplayIndex(), &r) != 0) return false;
    *width = r.x + r.w;
    *height = r.y + r.h;
    return true;
}

bool HasDisplayMode(int width, int height, int refreshRate, int bitsPerPixel) {
    if (!VideoUp()) return false;
    int display = DisplayIndex();
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        if (width > 0 && m.w != width) continue;
        if (height > 0 && m.h != height) continue;
        if (refreshRate > 0 && m.refresh_rate != refreshRate) continue;
        if (bitsPerPixel > 0 && static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8 != bitsPerPixel) continue;
        return true;
    }
    return false;
}

bool SetWindowFullscreen(bool on) {
    if (!SdlWindow()) return false;
    return SDL_SetWindowFullscreen(SdlWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool IsWindowFullscreen() {
    return SdlWindow() && (SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetWindowBordered(bool bordered) {
    if (SdlWindow()) SDL_SetWindowBordered(SdlWindow(), bordered ? SDL_TRUE : SDL_FALSE);
}

void SetWindowClientSize(int width, int height) {
    if (SdlWindow()) SDL_SetWindowSize(SdlWindow(), width, height);
}

void CentreWindow() {
    if (SdlWindow()) {
        int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex());
        SDL_SetWindowPosition(SdlWindow(), centred, centred);
    }
}

bool GetWindowPosition(int* x, int* y) {
    if (!SdlWindow()) return false;
    SDL_GetWindowPosition(SdlWindow(), x, y);
    return true;
}

void SetWindowPosition(int x, int y) {
    if (SdlWindow()) SDL_SetWindowPosition(SdlWindow(), x, y);
}

bool WindowHasFocus() { return SdlWindow() && SDL_GetKeyboardFocus() == SdlWindow(); }

void GetGlobalMouse(int* x, int* y) {
    *x = 0;
    *y = 0;
    if (VideoUp()) SDL_GetGlobalMouseState(x, y);
}

void WarpGlobalMouse(int x, int y) {
    if (VideoUp()) SDL_WarpMouseGlobal(x, y);
}

}  // namespace host::gpu
