// The headless GL context: EGL on Mesa's surfaceless platform, drawing only into off-screen targets.

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "host/gpu/ContextDriver.h"

namespace host::gpu {

namespace {

// Both are set only once the context is current, so a context here means that the display is
// initialised too.
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

// Takes neither the window nor the flag. On failure the text is set and the globals stay as they
// were.
bool Create(void*, bool, std::string* failure) {
    // The function belongs to an EGL extension, so it is looked up at run time and may be absent.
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
    // EGL starts out bound to OpenGL ES; without this call the context request below would not be
    // for desktop GL.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No surface is ever drawn to, so the context is made without a config.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
        *failure = "no GL 3.3 core context on EGL";
        return false;
    }
    g_display = display;
    g_context = context;
    return true;
}

// The context is unbound first, because EGL puts off destroying one that is still current.
// Resetting the handles makes a second call do nothing.
void Destroy() {
    if (g_context != EGL_NO_CONTEXT) {
        eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(g_display, g_context);
        eglTerminate(g_display);
    }
    g_context = EGL_NO_CONTEXT;
    g_display = EGL_NO_DISPLAY;
}

// Without a window there is no framebuffer of its own to size or present.
void NoDrawable(int* width, int* height) { *width = *height = 0; }
void NoSwapInterval(int) {}
void NoSwap() {}

}  // namespace

const ContextDriver kHeadlessContextDriver = {
    .name = "egl-surfaceless",
    .create = Create,
    .destroy = Destroy,
    .drawableSize = NoDrawable,
    .setSwapInterval = NoSwapInterval,
    .swap = NoSwap,
};

}  // namespace host::gpu
