/*
 * Creates, resizes, rebuilds and tears down the device and its back buffer, keeping what it knows
 * in g_D3DDisplay. Start-up makes the device first, because the swap chain, default textures and
 * shaders depend on it. Later size changes come either as a recorded request that
 * GR_D3D_ApplyDisplayMode carries out, or from the window itself through GR_D3D_FollowWindow; both
 * then renew the screen texture, report the new screen size and clear. Recovery releases what
 * lives on the device before destroying it, then repeats the creation steps from the recorded
 * window, size and flags.
 */
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "host/gpu/Gpu.h"

D3DDisplayState g_D3DDisplay;
D3DDisplayServices g_D3DDisplayServices;

namespace {

void ConsoleMessage(const char* text) { ReleaseConsole->Output("%s\n", text); }

constexpr int kFeatureLevel11_0 = 0xb000;

// With no colour target and no depth buffer named, drawing goes to the window's back buffer.
void UnbindRenderTargets() {
    host::gpu::Texture* none[host::gpu::kMaxColourTargets] = {};
    host::gpu::SetRenderTargets(none, nullptr);
}

void PrintOccluded() {
    ReleaseConsole->Output("Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
}

// Full screen on this platform is a borderless window the size of the desktop; it is "occluded"
// when the window system refuses it.
void ApplyFullscreenWanted() {
    D3DDisplayState& d = g_D3DDisplay;
    // Without a window nothing can be full screen, but fullscreenWanted is left as it was.
    if (!d.window) {
        d.fullscreenActive = false;
        return;
    }
    if (d.fullscreenWanted) {
        if (host::gpu::SetWindowFullscreen(true)) {
            d.fullscreenActive = true;
        } else {
            // Only fullscreenActive is lowered. The wish stays set, so the next swap chain
            // creation or resize tries again.
            PrintOccluded();
            d.fullscreenActive = false;
        }
    } else {
        host::gpu::SetWindowFullscreen(false);
        d.fullscreenActive = false;
    }
}

// Falls back on the last recorded display size, which is 640 × 480 until a swap chain has been
// made on a real display.
void ScreenSize(int* width, int* height) {
    if (!host::gpu::GetDisplayBounds(width, height)) {
        *width = g_D3DDisplay.displayWidth;
        *height = g_D3DDisplay.displayHeight;
    }
}

void ComputeMultisampleMask() {
    D3DDisplayState& d = g_D3DDisplay;
    d.multisampleMask = 0;
    int maxSamples = host::gpu::HasDevice() ? host::gpu::Info().maxSamples : 0;
    // Each sample count is a power of two and so serves as its own bit: a device with at most 8
    // samples gives 2 | 4 | 8 = 14. Without a device the mask is 0.
    for (int n = 2; n <= 16; n *= 2) {
        if (n <= maxSamples) d.multisampleMask |= static_cast<uint32_t>(n);
    }
}

}  // namespace

void (*g_D3DMessageBox)(const char* text) = ConsoleMessage;

void GR_D3D_ShowMessage(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off, and the result is still terminated.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_D3DMessageBox(text);
}

void GR_D3D_CheckResult(uint32_t result, const char* call, const char* file, int line) {
    D3DDisplayState& d = g_D3DDisplay;
    // Zero means success. Once a loss has been noted, later failures are ignored until
    // GR_D3D_CreateDevice clears the flag, so one lost device doesn't cause a run of messages.
    if (result == 0 || d.deviceLost) return;
    const char* tail = file ? file : "";
    const char* slash = std::strrchr(tail, '/');
    const char* backslash = std::strrchr(tail, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    // The separator is kept: "a/b.cpp" is shown as "/b.cpp".
    if (cut) tail = cut;
    char text[1024];
    int length = snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                          result, call ? call : "", line, tail);
    if (result == kResultDeviceRemoved) {
        d.deviceLost = true;
        // A GL context reports no further reason than its loss.
        uint32_t reason = kResultDeviceRemoved;
        // snprintf returns the length the full text would have had. A value of 1024 or more means
        // the text was cut, and the remaining size computed below would wrap round to a huge
        // number.
        if (length > 0 && length < static_cast<int>(sizeof text)) {
            snprintf(text + length, sizeof text - length, "\nDevice lost - reason: 0x%x\n", reason);
        }
        // A lost device is reported on the console only; other failures go on to the message box.
        if (reason == kResultDeviceRemoved) {
            ReleaseConsole->Output("%s", text);
            return;
        }
    }
    g_D3DMessageBox(text);
}

void GR_D3D_CreateDevice() {
    D3DDisplayState& d = g_D3DDisplay;
    // Cleared before the attempts, because GR_D3D_CheckResult stays silent while it is set and
    // would hide a failure to create this device.
    d.deviceLost = false;
    bool software = false;
    // The hardware device is tried first and the software one only if that fails. When both fail,
    // hasDevice stays false and the rest of the set-up skips its device work.
    bool made = host::gpu::CreateDevice(d.window, false);
    if (!made) {
        software = true;
        made = host::gpu::CreateDevice(d.window, true);
    }
    GR_D3D_CheckResult(made ? 0 : kResultFail, "", __FILE__, __LINE__);
    d.hasDevice = made;
    if (!made) return;
    const host::gpu::DeviceInfo& info = host::gpu::Info();
    d.featureLevel = kFeatureLevel11_0;
    g_StateManagerD3D.featureLevel = d.featureLevel;
    d.adapterDescription = info.renderer;
    if (software || info.software) {
        DebugConsole->Output("DirectX11: Using warp device\n");
    } else {
        DebugConsole->Output("DirectX11: Using hardware device\n");
    }
    DebugConsole->Output("GL renderer: %s (OpenGL %s)\n", info.renderer.c_str(), info.version.c_str());
}

void GR_D3D_CreateSwapChain(void* window, int width, int height, uint32_t flags) {
    D3DDisplayState& d = g_D3DDisplay;
    // Recorded even without a device, since the size getters and a later GR_D3D_RecoverDevice read
    // these fields.
    d.window = window;
    d.flags = flags;
    d.backBufferWidth = width;
    d.backBufferHeight = height;
    if (!d.hasDevice) return;
    // An existing swap chain is resized in place and the full-screen state is applied in both
    // directions. A new one only needs the switch to full screen, and it also records the
    // desktop's size.
    if (d.hasSwapChain) {
        ReleaseConsole->Output("Resizing swap chain...\n");
        d.resizing = true;
        UnbindRenderTargets();
        host::gpu::ResizeBackBuffer(width, height);
        ApplyFullscreenWanted();
        d.resizing = false;
    } else {
        UnbindRenderTargets();
        host::gpu::Flush();
        int dw = 0, dh = 0;
        if (host::gpu::GetDisplayBounds(&dw, &dh)) {
            d.displayWidth = dw;
            d.displayHeight = dh;
        }
        host::gpu::ResizeBackBuffer(width, height);
        if (d.fullscreenWanted) ApplyFullscreenWanted();
        d.hasSwapChain = true;
    }
    int bw = 0, bh = 0;
    // The actual size is asked back, so the viewport and scissor match the buffer even if it
    // differs from the size requested.
    host::gpu::GetBackBufferSize(&bw, &bh);
    host::gpu::SetViewport(0, 0, bw, bh);
    host::gpu::SetScissor(0, 0, bw, bh);
    // The back buffer is bound (with the window's depth-stencil buffer, when it has one): opaque
    // black, and a depth buffer that 3D drawing straight into the window can test against.
    UnbindRenderTargets();
    host::gpu::ClearRequest black;
    black.colour = true;
    black.rgba[3] = 1.0f;
    black.depth = black.stencil = true;
    host::gpu::Clear(black);
    // −1 means that no size is requested. Callers that still need to know about a request must
    // note it before calling this function.
    d.requestedWidth = -1;
    d.requestedHeight = -1;
}

// Returns true even when no device could be made; hasDevice or displayReady tells whether drawing
// is possible.
bool GR_D3D_InitDisplay(void* window, int width, int height, uint32_t flags) {
    D3DDisplayState& d = g_D3DDisplay;
    d.window = window;
    int bufferWidth = width, bufferHeight = height;
    if (flags & DisplayFlag_StartFullscreen) {
        // The windowed size is put aside for the first return from full screen. Asking for 640 ×
        // 480 on a 1920 × 1080 desktop makes a 1920 × 1080 buffer and keeps 640 × 480 here.
        d.preFullscreenWidth = width;
        d.preFullscreenHeight = height;
        d.fullscreenWanted = d.fullscreenActive = d.fullscreenWindow = true;
        ScreenSize(&bufferWidth, &bufferHeight);
    } else {
        d.fullscreenWanted = d.fullscreenActive = d.fullscreenWindow = false;
    }
    d.windowWidth = bufferWidth;
    d.windowHeight = bufferHeight;
    d.savedWindowedWidth = width;
    d.savedWindowedHeight = height;
    d.multisampleCount = 0;
    d.vsync = (flags & DisplayFlag_VSync) != 0;

    GR_D3D_CreateDevice();
    // No back buffer larger than the device's largest texture side, as for a size asked for later.
    GR_D3D_SetMaxTextureSize();
    if (d.hasDevice) {
        // Each side is limited on its own: with a limit of 16384, 20000 × 1000 becomes 16384 ×
        // 1000. The window size follows, so both stay equal.
        bufferWidth = std::min(bufferWidth, GR_D3D_GetMaxTextureSize());
        bufferHeight = std::min(bufferHeight, GR_D3D_GetMaxTextureSize());
        d.windowWidth = bufferWidth;
        d.windowHeight = bufferHeight;
    }
    GR_D3D_CreateSwapChain(window, bufferWidth, bufferHeight, flags);
    GR_D3D_ResetRenderTargets();
    if (d.hasDevice) {
        GR_D3D_CreateDefaultTextures();
        GR_D3D_UnbindAllTextures();  // every stage starts with the white texture
    }
    GR_D3D_CreateBuiltinShaders();
    if (d.hasDevice) ShaderD3D_RecreateAll();
    // A new device knows nothing of the state set before, so each group has to be sent again.
    GR_D3D_MarkStateGroupsDirty(kD3DAllGroups);
    d.displayReady = d.hasDevice;

    d.interpolateDefault = (flags & DisplayFlag_Interpolate) != 0;
    d.keepAspect = (flags & DisplayFlag_KeepAspect) != 0;
    // Has to come after the device is made, as the mask is built from its sample limit.
    ComputeMultisampleMask();
    return true;
}

bool GR_D3D_ResetDisplay() {
    GR_D3D_ApplyDisplayMode();
    return true;
}

void GR_D3D_ApplyDisplayMode() {
    D3DDisplayState& d = g_D3DDisplay;
    // The new mode may time its vertical blank properly again.
    GR_D3D_ResetPacing();
    bool restoreStyle = false;
    // The first change back to a window after full screen. The size put aside becomes the request
    // unless a newer one is pending, and is then forgotten, so this happens once per stay.
    if (!d.fullscreenWanted && d.preFullscreenWidth != -1) {
        if (d.requestedWidth == -1) {
            d.requestedWidth = d.preFullscreenWidth;
            d.requestedHeight = d.preFullscreenHeight;
        }
        d.preFullscreenWidth = d.preFullscreenHeight = -1;
        restoreStyle = true;
    }
    // Kept in a local because GR_D3D_CreateSwapChain can reset the requested size, while the code
    // after that call still has to know whether there was one.
    bool requested = d.requestedWidth != -1;
    int targetWidth = requested ? d.requestedWidth : d.backBufferWidth;
    int targetHeight = requested ? d.requestedHeight : d.backBufferHeight;
    // The flag is only raised here, so one that is already set stays set; it is lowered after the
    // change.
    if (targetWidth == d.backBufferWidth && targetHeight == d.backBufferHeight) d.sameSize = true;

    if (d.fullscreenWanted) {
        d.fullscreenWindow = true;
        int sw = 0, sh = 0;
        ScreenSize(&sw, &sh);
        // In full screen the buffer takes the desktop's size whatever was requested.
        d.backBufferWidth = d.windowWidth = sw;
        d.backBufferHeight = d.windowHeight = sh;
        if (!d.sameSize) {
            ReleaseConsole->Output("Resizing fullscreen window...\n");
            host::gpu::CentreWindow();
        }
        GR_D3D_CreateSwapChain(d.window, d.backBufferWidth, d.backBufferHeight, d.flags);
        if (requested) {
            // The request isn't lost: it becomes the size for the next return to a window.
            d.savedWindowedWidth = targetWidth;
            d.savedWindowedHeight = targetHeight;
        }
    } else {
        // The border comes back only on leaving full screen, and not when the game asked for a
        // borderless window.
        if (restoreStyle) host::gpu::SetWindowBordered((d.flags & DisplayFlag_NoBorder) == 0);
        d.fullscreenWindow = false;
        if (!requested && !d.sameSize) {
            d.windowWidth = d.savedWindowedWidth;
            d.windowHeight = d.savedWindowedHeight;
        }
        if (requested) {
            d.backBufferWidth = d.savedWindowedWidth = targetWidth;
            d.backBufferHeight = d.savedWindowedHeight = targetHeight;
        } else {
            targetWidth = d.savedWindowedWidth;
            targetHeight = d.savedWindowedHeight;
        }
        if (!d.sameSize) {
            d.backBufferWidth = d.windowWidth = targetWidth;
            d.backBufferHeight = d.windowHeight = targetHeight;
        }
        GR_D3D_CreateSwapChain(d.window, d.backBufferWidth, d.backBufferHeight, d.flags);
        if (!d.sameSize) {
            ReleaseConsole->Output("Resizing window...\n");
            host::gpu::SetWindowClientSize(d.backBufferWidth, d.backBufferHeight);
            host::gpu::CentreWindow();
        }
    }
    // From here on the back buffer has its final size, which the screen texture and the front end
    // have to match.
    d.sameSize = false;
    if (d.hasDevice) GR_D3D_RecreateScreenTexture();
    if (g_D3DDisplayServices.setScreenSize) g_D3DDisplayServices.setScreenSize(d.backBufferWidth, d.backBufferHeight);
    GR_D3D_Clear(0, 1.0f, 0, 7);
    d.requestedWidth = d.requestedHeight = -1;
}

// Resizes only the window and leaves the request pending, so GR_D3D_ApplyDisplayMode can still fit
// the back buffer to it. Does nothing in full screen, without a request or when the window has no
// position.
void GR_D3D_ApplyWindowSize() {
    D3DDisplayState& d = g_D3DDisplay;
    int x = 0, y = 0;
    if (d.fullscreenWanted || d.requestedWidth == -1 || !host::gpu::GetWindowPosition(&x, &y)) return;
    host::gpu::SetWindowClientSize(d.requestedWidth, d.requestedHeight);
    // The position read before the resize is put back, so the window keeps its place.
    host::gpu::SetWindowPosition(x, y);
    if (g_D3DDisplayServices.setScreenSize) g_D3DDisplayServices.setScreenSize(d.requestedWidth, d.requestedHeight);
}

void GR_D3D_FollowWindow(int width, int height, bool fullscreen) {
    D3DDisplayState& d = g_D3DDisplay;
    // A size without area is dropped before any state changes, as no back buffer could be made
    // from it.
    if (width < 1 || height < 1) return;
    d.fullscreenWanted = d.fullscreenWindow = fullscreen;
    if (!fullscreen) d.fullscreenActive = false;
    d.windowWidth = width;
    d.windowHeight = height;
    // A full-screen size is not saved, or the return to a window would take the desktop's size.
    if (!fullscreen) {
        d.savedWindowedWidth = width;
        d.savedWindowedHeight = height;
    }
    // The full-screen flags and window size are already up to date here; with an unchanged size
    // the buffer and its contents can stay.
    if (width == d.backBufferWidth && height == d.backBufferHeight) return;
    d.backBufferWidth = width;
    d.backBufferHeight = height;
    // The window's real size replaces any request still waiting.
    d.requestedWidth = d.requestedHeight = -1;
    if (d.hasSwapChain) {
        UnbindRenderTargets();
        host::gpu::ResizeBackBuffer(width, height);
        int bw = 0, bh = 0;
        host::gpu::GetBackBufferSize(&bw, &bh);
        host::gpu::SetViewport(0, 0, bw, bh);
        host::gpu::SetScissor(0, 0, bw, bh);
    }
    if (d.hasDevice) GR_D3D_RecreateScreenTexture();
    if (g_D3DDisplayServices.setScreenSize) g_D3DDisplayServices.setScreenSize(width, height);
    GR_D3D_Clear(0, 1.0f, 0, 7);
}

// Everything made on the device is released while it still exists, and only then is it destroyed.
void GR_D3D_RecoverDevice() {
    D3DDisplayState& d = g_D3DDisplay;
    GR_D3D_ResetRenderTargets();
    GR_D3D_FreeDefaultTextures();
    GR_D3D_FreeAllGPUObjects();
    VertexBuilder_ReleaseAll();
    ShaderD3D_ReleaseAll();
    if (g_D3DDisplayServices.releaseVertexBuffersGPU) g_D3DDisplayServices.releaseVertexBuffersGPU();
    g_StateManagerD3D.ReleaseAll();
    host::gpu::DestroyDevice();
    d.hasDevice = false;
    // Must be lowered before GR_D3D_CreateSwapChain, which would otherwise take the resizing path
    // for a chain that no longer exists.
    d.hasSwapChain = false;
    d.displayReady = false;

    GR_D3D_CreateDevice();
    GR_D3D_CreateSwapChain(d.window, d.backBufferWidth, d.backBufferHeight, d.flags);
    if (d.hasDevice) {
        GR_D3D_CreateDefaultTextures();
        GR_D3D_UnbindAllTextures();  // every stage starts with the white texture
    }
    GR_D3D_CreateBuiltinShaders();
    if (d.hasDevice) ShaderD3D_RecreateAll();
    GR_D3D_MarkStateGroupsDirty(kD3DAllGroups);
    d.displayReady = d.hasDevice;
}

// GR_D3D_ReleaseAll frees the default textures a second time, so that call has to bear being
// repeated. Lowering hasSwapChain makes the next start-up create a new chain.
void GR_D3D_Shutdown() {
    D3DDisplayState& d = g_D3DDisplay;
    GR_D3D_FreeDefaultTextures();
    g_StateManagerD3D.ReleaseStates();
    d.hasSwapChain = false;
    if (d.hasDevice) {
        UnbindRenderTargets();
        host::gpu::Flush();
        GR_D3D_ReleaseAll();
    }
}

// Follows the same release order as GR_D3D_RecoverDevice but creates nothing afterwards. It
// doesn't touch hasSwapChain, which GR_D3D_Shutdown lowers beforehand.
void GR_D3D_ReleaseAll() {
    D3DDisplayState& d = g_D3DDisplay;
    GR_D3D_ResetRenderTargets();
    GR_D3D_FreeDefaultTextures();
    GR_D3D_FreeAllGPUObjects();
    VertexBuilder_ReleaseAll();
    ShaderD3D_ReleaseAll();
    if (g_D3DDisplayServices.releaseVertexBuffersGPU) g_D3DDisplayServices.releaseVertexBuffersGPU();
    g_StateManagerD3D.ReleaseAll();
    host::gpu::DestroyDevice();
    d.hasDevice = false;
    d.displayReady = false;
}

void GR_D3D_SetMultisample(int samples) {
    D3DDisplayState& d = g_D3DDisplay;
    // The count is tested against the mask's bits. With a mask of 14, a request for 4 is kept,
    // while 16 matches no bit and turns multisampling off.
    d.multisampleCount = samples != 0 && (static_cast<uint32_t>(samples) & d.multisampleMask) ? samples : 0;
}

// Only records the wish; nothing is sent to the device here.
void GR_D3D_SetVSync(bool on) { g_D3DDisplay.vsync = on; }
bool GR_D3D_ShadersSupported() { return true; }
void GR_D3D_FinishInit() {}
void GR_D3D_PrepareForDialog() {}
void GR_D3D_RestartHook() {}
void GR_D3D_PostInit() {}

int GR_Window_GetWidth() { return g_D3DDisplay.windowWidth; }
int GR_Window_GetHeight() { return g_D3DDisplay.windowHeight; }
// The size recorded when a swap chain was first made, not a live query, so a later change of the
// desktop doesn't show here.
int Display_GetWidth() { return g_D3DDisplay.displayWidth; }
int Display_GetHeight() { return g_D3DDisplay.displayHeight; }

// X11 reports 24 bits for its usual visual; its pixels take 32 bits, which is what is reported.
// Without a display (headless) the depth is 32 as well.
int Display_GetColourDepth() {
    host::gpu::DisplayMode mode;
    if (!host::gpu::GetDisplayMode(&mode)) return 32;
    return mode.bitsPerPixel;
}

int Display_GetFrequency() {
    host::gpu::DisplayMode mode;
    // −1 stands for an unknown rate, both without a display mode and when the mode reports zero or
    // less.
    if (!host::gpu::GetDisplayMode(&mode) || mode.refreshRate <= 0) return -1;
    return mode.refreshRate;
}

// The position is global, not relative to the game window.
int Display_GetMouseX() {
    int x = 0, y = 0;
    host::gpu::GetGlobalMouse(&x, &y);
    return x;
}

int Display_GetMouseY() {
    int x = 0, y = 0;
    host::gpu::GetGlobalMouse(&x, &y);
    return y;
}

bool Display_SetMousePosition(int x, int y) {
    // Without focus the pointer is left alone and the caller gets false.
    if (!host::gpu::WindowHasFocus()) return false;
    host::gpu::WarpGlobalMouse(x, y);
    return true;
}

// The desktop's mode is never changed: full screen scales the game into the desktop instead. A
// change succeeds when the display offers such a mode.
bool Display_ChangeSettings(int width, int height, int frequency, int bits) {
    return host::gpu::HasDisplayMode(width, height, frequency, bits);
}

bool Display_TestSettings(int width, int height, int frequency, int bits) {
    return host::gpu::HasDisplayMode(width, height, frequency, bits);
}

// These three pass zero for whatever the caller didn't specify: a frequency of 60 is looked up as
// (0, 0, 60, 0).
bool Display_SetSize(int width, int height) { return Display_ChangeSettings(width, height, 0, 0); }
bool Display_SetColourDepth(int bits) { return Display_ChangeSettings(0, 0, 0, bits); }
bool Display_SetFrequency(int hz) { return Display_ChangeSettings(0, 0, hz, 0); }
