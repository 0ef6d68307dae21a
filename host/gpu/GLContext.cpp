// The device's lifetime and its GL context, had through the window driver when there is a window
// and through the headless driver when there is none (ContextDriver.h).

#include <cstdlib>

#include "host/gpu/ContextDriver.h"
#include "host/gpu/DriverModules.h"
#include "host/gpu/GLInternal.h"

namespace host::gpu {

// The one shared state, built on first use. It exists before any device does, so callers test
// ready rather than a null pointer.
DeviceState& Device() {
    static DeviceState state;
    return state;
}

// Kept outside DeviceState, so the reset in DestroyDevice does not clear the count.
int g_undrawnPixelReads = 0;

void NoteGLErrors() {
    DeviceState& d = Device();
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (d.firstError == GL_NO_ERROR) d.firstError = e;
    }
}

// Returns the earliest error since the last call and forgets it. After GL_INVALID_ENUM and then
// GL_INVALID_OPERATION, the caller gets the first and the second is dropped. Without a device it
// returns 0 before touching GL, which needs a current context.
uint32_t TakeError() {
    DeviceState& d = Device();
    if (!d.ready) return 0;
    NoteGLErrors();
    GLenum e = d.firstError;
    d.firstError = GL_NO_ERROR;
    if (e == GL_CONTEXT_LOST) return kResultDeviceRemoved;
    return e;
}

namespace {

bool IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software"}) {
        if (renderer.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

bool CreateContext(void* nativeWindow, bool softwareOnly, std::string* failure) {
    // Mesa reads this variable while it sets up its driver, so it has to be in the environment
    // before create runs.
    if (softwareOnly) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const ContextDriver* driver = nativeWindow ? &kWindowContextDriver : &kHeadlessContextDriver;
    if (!driver->create(nativeWindow, softwareOnly, failure)) return false;
    KeepLoadedModulesResident();
    DeviceState& d = Device();
    d.context = driver;
    d.window = nativeWindow;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null, and a std::string must not be built from null.
    d.info.renderer = renderer ? renderer : "";
    d.info.version = version ? version : "";
    d.info.software = IsSoftwareRenderer(d.info.renderer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.info.maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &d.info.maxSamples);
    return true;
}

void DestroyContext() {
    DeviceState& d = Device();
    if (d.context) d.context->destroy();
    d.context = nullptr;
    d.window = nullptr;
}

void WindowDrawableSize(int* width, int* height) { Device().context->drawableSize(width, height); }

void SwapWindow(int syncInterval) {
    DeviceState& d = Device();
    // CreateDevice sets swapInterval to -1, a value Present does not pass, so the first swap on a
    // new device sets the interval; later swaps do so only on a change.
    if (syncInterval != d.swapInterval) {
        d.context->setSwapInterval(syncInterval);
        d.swapInterval = syncInterval;
    }
    d.context->swap();
}

bool CreateDevice(void* nativeWindow, bool softwareOnly) {
    DeviceState& d = Device();
    if (d.ready) DestroyDevice();
    std::string failure;
    if (!CreateContext(nativeWindow, softwareOnly, &failure)) return false;
    // Must be set before CreatePipelineObjects, whose state setters make no GL calls while ready
    // is false.
    d.ready = true;
    d.firstError = GL_NO_ERROR;
    d.swapInterval = -1;
    CreatePipelineObjects();
    return true;
}

void DestroyDevice() {
    DeviceState& d = Device();
    if (!d.ready) return;
    // GL objects are deleted while their context is still current; only then does the context go,
    // and the state returns to its defaults.
    ReleasePipelineObjects();
    DestroyContext();
    d = DeviceState{};
}

bool HasDevice() { return Device().ready; }
bool HasWindow() { return Device().window != nullptr; }
void* Window() { return Device().window; }
const DeviceInfo& Info() { return Device().info; }

}  // namespace host::gpu
