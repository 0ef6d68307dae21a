/*
 * Opens and closes the frame's scene, copies the screen texture to the back buffer and swaps with
 * pacing. GR_D3D_Present runs the steps in a fixed order: show the window once, copy, pace and
 * swap, then reread the display's rate for the next frame. All pacing state lives in
 * g_FramePacing. Pacing either waits for a vertical blank or, once sleepFallback is set, leaves
 * the waiting to others and only picks the swap interval; the fallback holds until
 * GR_D3D_ResetPacing.
 */
#include "Files/Graphics_API/Device/Graphics_PresentM.h"

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/Timing.h"
#include "host/gpu/Gpu.h"
#include "host/window/Window.h"

int Timing_VSyncInterval = 0;
int Timing_FrameRate = 60;
bool Timing_SleepBased = false;
FramePacing g_FramePacing;
PresentWindowServices g_PresentWindowServices;

bool GR_D3D_WaitForOutputBlank() { return false; }

namespace {

constexpr float kSleepBeforeBlank = 0.9f;  // sleep until this many refresh periods before the deadline
constexpr float kLongWait = 1.1f;          // a wait longer than this many refresh periods is suspect
constexpr int kLongWaitLimit = 10;
// In microseconds, so one pacing sleep lasts at most one second as requested.
constexpr int64_t kSleepCap = 1000000;

bool DisplayChangePending() {
    return g_PresentWindowServices.displayChangePending && g_PresentWindowServices.displayChangePending();
}

void ClearWaitHistory() {
    FramePacing& p = g_FramePacing;
    // Equal indices mean an empty ring, so the old values in waits need no clearing. The long-wait
    // count has to go to 0 with them, because it describes only the entries inside the ring.
    p.writeIndex = p.oldestIndex = p.longWaits = 0;
}

void FallBackToSleepTiming(const char* message) {
    ReleaseConsole->Output("%s", message);
    g_FramePacing.sleepFallback = true;
    ClearWaitHistory();
}

}  // namespace

void GR_D3D_RecordOutputBlankWait(int64_t wait, float refreshPeriod) {
    FramePacing& p = g_FramePacing;
    const float longWait = kLongWait * refreshPeriod;
    int next = (p.writeIndex + 1) % kVSyncHistory;
    // One slot is always left free so that a full ring differs from an empty one; with 60 slots at
    // most 59 waits are held. Before the oldest wait is dropped it is taken out of the long-wait
    // count. At 60 Hz a wait is long above about 18333 microseconds.
    if (next == p.oldestIndex) {
        if (static_cast<float>(p.waits[p.oldestIndex]) > longWait) --p.longWaits;
        p.oldestIndex = (p.oldestIndex + 1) % kVSyncHistory;
    }
    p.waits[p.writeIndex] = wait;
    if (static_cast<float>(wait) > longWait) ++p.longWaits;
    p.writeIndex = next;
    if (p.longWaits >= kLongWaitLimit)
        FallBackToSleepTiming("Vsync wait times out of bounds - reverting to sleep based timing\n");
}

namespace {

// The display's rate, never above the compositor's. Without a readable mode the last rate stays.
void RefreshRefreshRate() {
    host::gpu::DisplayMode mode;
    // Keeping the last rate when the mode is unreadable or not positive also keeps refreshRate
    // above zero, and the pacer divides by it.
    if (!host::gpu::GetDisplayMode(&mode) || mode.refreshRate <= 0) return;
    FramePacing& p = g_FramePacing;
    p.compositorRefreshRate = static_cast<float>(mode.refreshRate);
    p.refreshRate = static_cast<float>(mode.refreshRate);
    if (p.refreshRate > p.compositorRefreshRate) p.refreshRate = p.compositorRefreshRate;
}

// Without a window the screen texture itself can be the back buffer when their sizes agree: the
// frame is then presented as it was drawn and the copy below has nothing to do.
bool ScreenTextureIsBackBuffer() {
    // The caller has already checked that the screen texture is not null. A multisampled texture
    // is refused; otherwise UseAsBackBuffer is tried only when the texture is not the back buffer
    // yet.
    GR_D3D_PrepareTexture(g_ScreenTexture, false, -1);
    const TextureGPUBlock* block = g_ScreenTexture->gpu;
    if (!block || !block->texture || (block->flags & TextureGPU_Multisampled)) return false;
    return host::gpu::IsBackBuffer(block->texture) || host::gpu::UseAsBackBuffer(block->texture);
}

}  // namespace

void GR_WaitMicroseconds(int64_t microseconds) { Timing_Sleep(microseconds); }

void GR_D3D_ResetPacing() {
    g_FramePacing.sleepFallback = false;
    ClearWaitHistory();
}

void GR_D3D_BeginScene() {
    FramePacing& p = g_FramePacing;
    // Opening an open scene does nothing, so the target is not bound again in the middle of a
    // frame.
    if (p.sceneOpen || !g_D3DDisplay.hasDevice) return;
    // Textures are unbound before the screen texture becomes the target, so that it is not bound
    // for sampling and for drawing at once.
    GR_D3D_UnbindAllTextures();
    GR_D3D_SetRenderTarget(0, g_ScreenTexture);
    p.sceneOpen = 1;
}

void GR_D3D_EndScene() {
    FramePacing& p = g_FramePacing;
    if (!p.sceneOpen) return;
    if (g_D3DDisplay.hasDevice) {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    // The scene closes even when the device has gone; otherwise the next GR_D3D_BeginScene would
    // return early.
    p.sceneOpen = 0;
}

bool GR_D3D_Present() {
    GR_D3D_ShowWindowIfPending();
    GR_D3D_BlitScreenToBackBuffer();
    GR_D3D_PresentSwapChain();
    RefreshRefreshRate();
    return true;
}

void GR_D3D_ShowWindowIfPending() {
    FramePacing& p = g_FramePacing;
    if (p.windowShown) return;
    // Set before the checks below, so this runs once even if there is no window or no services are
    // installed.
    p.windowShown = true;
    if (!g_D3DDisplay.window) return;
    const PresentWindowServices& window = g_PresentWindowServices;
    if (window.bringToFront) window.bringToFront();
    if (!window.pumpMessages) return;
    // Let the window system map the window before the first frame lands in it. A quit seen here
    // is put back for the main loop.
    int rounds = (g_D3DDisplay.flags & DisplayFlag_NoBorder) ? 1 : 10;
    for (int i = 0; i < rounds; ++i) {
        if (window.pumpMessages()) {
            HostWindow_PostQuit();
            break;
        }
    }
}

void GR_D3D_BlitScreenToBackBuffer() {
    if (!g_D3DDisplay.hasDevice || !g_ScreenTexture) return;
    if (ScreenTextureIsBackBuffer()) {
        GR_D3D_SetViewport(0, 0, g_D3DDisplay.backBufferWidth, g_D3DDisplay.backBufferHeight);
        return;
    }
    // The target, matrices and render states are saved here and put back in the end. The viewport
    // is not: it is left covering the back buffer.
    GR_D3D_PushRenderTarget();
    for (int slot = 0; slot < kColourTargetSlots; ++slot) GR_D3D_SetRenderTarget(slot, nullptr);

    float saved[3][16];
    GR_D3D_GetMatrix(Transform_World, saved[0]);
    GR_D3D_GetMatrix(Transform_View, saved[1]);
    GR_D3D_GetMatrix(Transform_Projection, saved[2]);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_D3D_SetMatrices(identity, identity, identity);

    // The copy replaces the back buffer whatever the game's blend, write mask, alpha test, culling
    // and depth settings are; they come back with the saved descriptions.
    GR_D3D_SaveRenderStates();
    // These calls go straight to the back end and bypass the state manager, whose own record of
    // the current states therefore does not change.
    GR_D3D_SetRenderState(RS_BlendEnable, 0);
    GR_D3D_SetRenderState(RS_ColourWriteEnable, 15);
    GR_D3D_SetRenderState(RS_AlphaTestEnable, 0);
    GR_D3D_SetRenderState(RS_CullMode, 0);
    GR_D3D_SetRenderState(RS_ZTestEnable, 0);
    int width = 0, height = 0;
    host::gpu::GetBackBufferSize(&width, &height);
    GR_D3D_SetViewport(0, 0, width, height);

    struct Vertex {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    static_assert(sizeof(Vertex) == 24);
    auto* v = static_cast<Vertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleStrip, g_ScreenTexture, 24, 4));
    // With identity matrices the positions are clip coordinates, and the strip covers the whole
    // target. v is 1 at y = -1 and 0 at y = 1, which puts the texture's first row at the top.
    v[0] = {0, 1, 0xFFFFFFFFu, -1, -1, 0};
    v[1] = {0, 0, 0xFFFFFFFFu, -1, 1, 0};
    v[2] = {1, 1, 0xFFFFFFFFu, 1, -1, 0};
    v[3] = {1, 0, 0xFFFFFFFFu, 1, 1, 0};
    // The quad must be drawn before the matrices and states are restored, or it would be drawn
    // with the game's settings.
    VertexBuilder_Flush();

    GR_D3D_SetMatrices(saved[0], saved[1], saved[2]);
    GR_D3D_RestoreRenderStates();
    GR_D3D_SetViewport(0, 0, g_D3DDisplay.backBufferWidth, g_D3DDisplay.backBufferHeight);
    GR_D3D_PopRenderTarget();
}

void GR_D3D_PresentSwapChain() {
    FramePacing& p = g_FramePacing;
    // Reset ahead of the early returns, so a frame that is not paced reports a wait of 0.
    p.lastWaitTime = 0;
    if (DisplayChangePending()) return;
    int syncInterval;
    if (Timing_SleepBased || p.sleepFallback) {
        syncInterval = g_D3DDisplay.vsync ? 1 : 0;
    } else {
        int64_t start = Timing_Time();
        bool waited = !GR_D3D_WaitForVSync();
        p.lastWaitTime = Timing_Time() - start;
        // Any nonzero interval becomes 1: a Timing_VSyncInterval of 2 still swaps with 1, while 0
        // makes the pacer return at once and swaps with 0.
        syncInterval = waited || Timing_VSyncInterval != 0 ? 1 : 0;
    }
    if (!g_D3DDisplay.hasDevice) return;
    host::gpu::Present(syncInterval);
    uint32_t result = host::gpu::TakeError();
    if (result == kResultDeviceRemoved) {
        GR_D3D_RecoverDevice();
    } else {
        GR_D3D_CheckResult(result, "GR_D3D_SwapChain->Present", __FILE__, __LINE__);
    }
}

bool GR_D3D_WaitForVSync() {
    FramePacing& p = g_FramePacing;
    const int64_t previous = p.lastPacingTime;
    const int64_t now = Timing_Time();
    // On the first call the elapsed time counts as 0. The earlier value stays in previous, so that
    // the error update below is skipped when there is no interval to measure.
    if (p.lastPacingTime == -1) p.lastPacingTime = now;
    const float refreshPeriod = 1000000.0f / p.refreshRate;
    const int64_t framePeriod = static_cast<int64_t>(1000000.0 / (Timing_FrameRate > 0 ? Timing_FrameRate : 60));

    bool result;
    if (DisplayChangePending()) {
        result = false;
    } else if (Timing_VSyncInterval <= 0) {
        result = true;
    } else if (now - p.lastPacingTime - p.timingError >= framePeriod) {
        result = true;  // already late: no wait
    } else {
        const int64_t elapsed = now - p.lastPacingTime;
        // Aims to wake 0.9 refresh periods before the deadline and leaves the rest to the blank
        // wait. At 60 frames per second and 60 Hz, with 1000 microseconds elapsed and no error,
        // this is 16666 - 15000 - 1000, about 666. A positive error means earlier frames ran
        // short, so it lengthens the sleep.
        float sleep = static_cast<float>(framePeriod) - kSleepBeforeBlank * refreshPeriod -
                      static_cast<float>(elapsed) + static_cast<float>(p.timingError);
        int64_t sleepMicroseconds = static_cast<int64_t>(sleep);
        if (sleepMicroseconds < 0) sleepMicroseconds = 0;
        if (sleepMicroseconds > kSleepCap) sleepMicroseconds = kSleepCap;
        GR_WaitMicroseconds(sleepMicroseconds);
        const int64_t start = Timing_Time();
        if (!GR_D3D_WaitForOutputBlank()) {
            FallBackToSleepTiming(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
        } else {
            GR_D3D_RecordOutputBlankWait(Timing_Time() - start, refreshPeriod);
        }
        result = false;
    }

    const int64_t end = Timing_Time();
    p.lastPacingTime = end;
    if (previous != -1) {
        // Carries the difference into the next frame: a 17000 microsecond interval against a
        // period of 16666 adds -334, which shortens the next sleep. The limit of one refresh
        // period stops a single long stall from rushing many later frames.
        p.timingError += framePeriod - (end - previous);
        const int64_t bound = static_cast<int64_t>(refreshPeriod);
        if (p.timingError >= bound) p.timingError = bound;
        if (p.timingError <= -bound) p.timingError = -bound;
    }
    return result;
}
