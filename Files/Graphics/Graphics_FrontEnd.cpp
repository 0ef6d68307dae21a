/*
 * Keeps the 2D and 3D view state of the renderer in one global, g_GRState, and translates it into
 * matrices, viewports, cull rectangles and state-manager writes. GR_D3D_Init brings up the device,
 * resets the state and sets a first view, after which frames run between Start_Frame and
 * End_Frame. Setters that affect later resets record the wish in g_GRState before sending it, so
 * that GR_ResetState can send it again once a display change has lost the device state. Cull
 * rectangles are computed lazily: view and matrix changes only mark them stale, and
 * GR_UpdateCullRect does the work.
 */
#include "Files/Graphics/Graphics_FrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/LightsFog.h"
#include "Files/Graphics/Model3D.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Bitmap.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

GRState g_GRState;

namespace {

constexpr float kPi = 3.1415927f;
// Shared by both projections. It is twice the 16000 at which the 2D eye stands, which puts the z =
// 0 plane in the middle of the depth range.
constexpr float kFarPlane = 32000.0f;

bool HasDevice() { return g_D3DDisplay.hasDevice; }

// A window size of zero or less sets no limit, so the requested value then passes through
// unchanged.
int ClampToWindow(int value, int windowSize) { return windowSize > 0 && value > windowSize ? windowSize : value; }

void ClearAll() { GR_D3D_Clear(0, 1.0f, 0, 7); }

// The stage indexes the array unchecked, so callers must keep it within 0 to kTextureStages - 1.
void SetStageFilter(int stage, bool on) {
    g_GRState.interpolation[stage] = on;
    StateManager_SetSamplerState(stage, SS_MagFilter, on ? 1 : 0);
    StateManager_SetSamplerState(stage, SS_MinFilter, on ? 1 : 0);
}

// The address states run opposite to the flag: 0 is written for repeat on and 1 for repeat off.
// The stage must be in range here too.
void SetStageRepeat(int stage, bool on) {
    g_GRState.repeat[stage] = on;
    StateManager_SetSamplerState(stage, SS_AddressU, on ? 0 : 1);
    StateManager_SetSamplerState(stage, SS_AddressV, on ? 0 : 1);
}

}  // namespace

// ---- start-up, frames, shutdown ----------------------------------------------------------------

bool GR_D3D_Init(void* window, int width, int height, uint32_t flags) {
    GRState& s = g_GRState;
    s.screenWidth = ClampToWindow(width, GR_Window_GetWidth());
    s.screenHeight = ClampToWindow(height, GR_Window_GetHeight());
    // Refusing the depth here returns before any device exists; only the screen size has been
    // stored by then.
    int depth = Display_GetColourDepth();
    if (depth != 16 && depth != 32) {
        g_D3DMessageBox(
            "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
            "properties and run again.");
        return false;
    }
    // The answer is kept for the end of the function; the steps below run whatever it is.
    bool ready = GR_D3D_InitDisplay(window, s.screenWidth, s.screenHeight, flags);
    // The header's keep-aspect flag: the application surface keeps its proportions in the window,
    // and the mouse and GUI mappings follow the picture where it is drawn.
    g_AppSurface.keepAspect = g_D3DDisplay.keepAspect;

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only the world matrix is set here. Null leaves a matrix as it is, and GR_SetView below
    // supplies the other two.
    GR_D3D_SetMatrices(identity, nullptr, nullptr);
    GR_Texture_ClearTable();
    // Clearing the table makes the old white texture id meaningless, so it is forgotten here and
    // registered anew further down.
    s.whiteEntry = -1;
    s.whiteTexture = nullptr;
    // This reset also puts the remembered settings back to their defaults, so it has to come
    // before GR_ResetState, which sends them to the device.
    StateManager_Reset();
    GR_ResetState();
    ClearAll();
    // The first viewport and view cover the whole back buffer, which need not equal the screen
    // size stored above.
    const int backWidth = g_D3DDisplay.backBufferWidth, backHeight = g_D3DDisplay.backBufferHeight;
    GR_SetViewport(0, 0, backWidth, backHeight);
    GR_SetView(0.0f, 0.0f, static_cast<float>(backWidth), static_cast<float>(backHeight), 0.0f);
    GR_D3D_PostInit();

    // The entry was set to -1 above, so this is skipped only if a step in between has already
    // registered one.
    if (s.whiteEntry < 0) {
        const uint32_t white = 0xFFFFFFFFu;
        int id = GR_Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), sizeof white);
        if (GR_Texture_Exists(id)) {
            s.whiteEntry = id;
            s.whiteTexture = GR_Texture_Get(id);
        }
    }
    return ready;
}

bool Start_Frame() {
    if (!HasDevice()) return false;
    GR_D3D_BeginScene();
    return true;
}

bool End_Frame(bool present) {
    if (!HasDevice()) return false;
    GR_D3D_EndScene();
    if (present) {
        int64_t start = Timing_Time();
        GR_D3D_Present();
        // The pacer's wait happens inside the present, so it is taken off to leave the cost of the
        // present itself: 5000 units elapsed with 4000 of them waited gives 1000.
        g_GRState.presentTime = Timing_Time() - start - g_FramePacing.lastWaitTime;
    } else {
        // A frame that is not presented still waits for the vertical blank, so skipping the
        // present does not let the loop run unpaced.
        GR_D3D_WaitForVSync();
        g_GRState.presentTime = 0;
    }
    return true;
}

void GR_InstallBackEndServices() {
    g_D3DDisplayServices.setScreenSize = GR_SetScreenSize;
    g_D3DDisplayServices.releaseVertexBuffersGPU = VertexBuffer_ReleaseGPU;
    // The name is written only when a group is found; otherwise the caller's variable keeps its
    // value and the result is false.
    g_TextureGroupOf = [](int textureId, const char** name) {
        const TextureGroup* group = TextureGroup_FindByTexture(textureId);
        if (group) *name = group->name;
        return group != nullptr;
    };
}

// Everything that holds GPU objects is released before GR_D3D_Shutdown takes the device away.
// Resetting whiteEntry to -1 keeps a second call from freeing the same id twice.
void GR_Shutdown() {
    GRState& s = g_GRState;
    if (s.whiteEntry >= 0) GR_Texture_Free(s.whiteEntry);
    s.whiteEntry = -1;
    s.whiteTexture = nullptr;
    Surface_FreeAll();
    VertexBuffer_ReleaseGPU();
    Model3D_ReleaseAllGPUBuffers();
    GR_D3D_Shutdown();
}

void GR_FreeResources() {
    Surface_FreeAll();
    // The script's vertex buffers hold device buffers, so they go while the device is still there.
    VertexBuffer_FreeAll();
    GR_Texture_Shutdown();
}

void GR_ResetDisplay() {
    // Surfaces go before the device check, so they are lost even when there is no device or the
    // reset fails.
    Surface_FreeAll();
    if (!HasDevice() || !GR_D3D_ResetDisplay()) return;
    GR_D3D_ResetPacing();
    ClearAll();
    // With the newer model, sending the state manager's values again is enough. Otherwise the
    // fixed-function settings are rebuilt from the remembered ones, which ends in the same flush.
    if (GR_D3D_IsNewerModel()) {
        StateManager_Flush();
    } else {
        GR_ResetState();
    }
}

void GR_ResetState() {
    if (!HasDevice()) return;
    GRState& s = g_GRState;
    // Must precede the GR_D3D_SetTexture call below, which unbinds the texture of this stage.
    g_RenderTargets.baseTextureStage = 0;
    GR_D3D_ResetRenderStates();
    StateManager_SetRenderState(RS_BlendEnable, 1);
    // The depth test needs both 3D mode and the wish, so a wish made in 2D takes effect at the
    // first reset after 3D mode is on.
    StateManager_SetRenderState(RS_ZTestEnable, s.mode3D && s.depthTestWanted ? 1 : 0);
    const FogSettings fog = g_FogSettings;
    GR_SetFog(fog.on, fog.colour, static_cast<int32_t>(fog.start), static_cast<int32_t>(fog.end));
    GR_D3D_SetTexture(g_RenderTargets.baseTextureStage, nullptr);
    // The display's default is used here, not the remembered array, and it overwrites that array
    // for all eight stages.
    GR_SetTextureInterpolation(g_D3DDisplay.interpolateDefault);
    VertexBuilder_Flush();
    // Stage 0's value goes to every stage. If only stage 3 had repeat on, it is off everywhere
    // after this call.
    GR_SetTextureRepeat(s.repeat[0]);
    StateManager_Flush();
}

// Changes memory only; the device sees these values when GR_ResetState next runs.
void GR_ResetRememberedSettings() {
    GRState& s = g_GRState;
    std::fill(std::begin(s.interpolation), std::end(s.interpolation), true);
    std::fill(std::begin(s.repeat), std::end(s.repeat), false);
    s.perspectiveWanted = true;
    s.depthTestWanted = true;
    g_FogSettings = FogSettings{false, 0, 0.0f, 1.0f};
}

// ---- screen, viewport, view, culling -----------------------------------------------------------

int GR_SetScreenSize(int width, int height) {
    GRState& s = g_GRState;
    width = ClampToWindow(width, GR_Window_GetWidth());
    height = ClampToWindow(height, GR_Window_GetHeight());
    // Compared after clamping, so asking twice for a width beyond the window counts as no change.
    // That case returns the window height, while a real change returns 0.
    if (width == s.screenWidth && height == s.screenHeight) return GR_Window_GetHeight();
    s.screenWidth = width;
    s.screenHeight = height;
    if (HasDevice()) {
        VertexBuilder_Flush();
        GR_SetViewport(0, 0, width, height);
    }
    GR_SetView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    return 0;
}

void GR_GetScreenSize(int* width, int* height) {
    *width = g_GRState.screenWidth;
    *height = g_GRState.screenHeight;
}

void GR_SetViewport(int x, int y, int width, int height) {
    if (!HasDevice()) return;
    // Vertices already queued belong to the old viewport and must be drawn before it moves.
    VertexBuilder_Flush();
    GRState& s = g_GRState;
    s.viewportX = x;
    s.viewportY = y;
    s.viewportWidth = width;
    s.viewportHeight = height;
    GR_D3D_SetViewport(x, y, width, height);
}

void GR_SetFrontEndView(float x, float y, float width, float height, float angle) {
    GRState& s = g_GRState;
    s.viewX = x;
    s.viewY = y;
    s.viewWidth = width;
    s.viewHeight = height;
    s.viewAngle = angle;
    GR_SetViewCullRect(x, y, width, height, angle);
}

void GR_SetView(float x, float y, float width, float height, float angle) {
    GRState& s = g_GRState;
    GR_SetFrontEndView(x, y, width, height, angle);
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    // Degrees to radians, negated so that the up vector turns against the view angle: 0 gives (0,
    // 1), 90 gives (-1, 0).
    const float a = -angle * kPi / 180.0f;
    const Vector3 up = {std::sin(a), std::cos(a), 0.0f};
    const Vector3 target = {cx, cy, 0.0f};
    float view[16], projection[16];
    if (s.mode3D && s.perspectiveWanted) {
        // The eye stands one view width in front of z = 0, and the frustum is 1 wide at distance
        // 1, so that plane shows exactly the view. For 640 × 480 the ratio is 0.75, and at
        // distance 640 it spans 640 by 480.
        Matrix_BuildLookAt(view, Vector3{cx, cy, -width}, target, up);
        Matrix_BuildPerspective(projection, 1.0f, height / width, 1.0f, kFarPlane);
        s.projectionOrtho = false;
    } else {
        // From -16000, with near 1 and far 32000, depths from -15999 to 16000 are visible.
        Matrix_BuildLookAt(view, Vector3{cx, cy, -16000.0f}, target, up);
        // In 2D the height is negative so that room y grows downward.
        Matrix_BuildOrtho(projection, width, s.mode3D ? height : -height, 1.0f, kFarPlane);
        s.projectionOrtho = true;
    }
    s.projectionNear = 1.0f;
    s.projectionFar = kFarPlane;
    GR_D3D_SetMatrices(nullptr, view, projection);
    GR_InvalidateCullRect();
}

void GR_SetViewCullRect(float x, float y, float width, float height, float angle) {
    IntRectLTRB& r = g_GRState.viewCull;
    // Near-zero angles skip the trigonometry. The casts truncate toward zero, so the 0.999 margins
    // widen the rectangle to take in partly covered pixels: a left edge of 10.5 becomes 9.
    if (std::fabs(angle) < 0.001f) {
        r = {static_cast<int>(x - 0.999f), static_cast<int>(y - 0.999f), static_cast<int>(x + width + 0.999f),
             static_cast<int>(y + height + 0.999f)};
    } else {
        const float a = angle * kPi / 180.0f;
        // Size of the upright box around the rotated view, kept on the same centre. A 200 × 100
        // view at 45° needs about 212 × 212, giving left -6, top -56, right 206 and bottom 156.
        const float w = std::fabs(std::cos(a)) * width + std::fabs(std::sin(a)) * height;
        const float h = std::fabs(std::sin(a)) * width + std::fabs(std::cos(a)) * height;
        r = {static_cast<int>(x + (width - w) / 2.0f), static_cast<int>(y + (height - h) / 2.0f),
             static_cast<int>(x + (width + w) / 2.0f), static_cast<int>(y + (height + h) / 2.0f)};
    }
    g_GRState.cullStale = true;
}

void GR_InvalidateCullRect() { g_GRState.cullStale = true; }

// The view rectangle is not derived from these matrices; a camera passes it separately through
// GR_SetFrontEndView.
void GR_SetCameraMatrices(const float view[16], const float projection[16]) {
    GR_D3D_SetMatrices(nullptr, view, projection);
    GR_InvalidateCullRect();
}

// Takes the four view corners back through the world matrix, so that shapes can be compared in
// their own coordinates. Nothing is computed unless something marked the rectangle stale, so
// whoever changes the world matrix must call GR_InvalidateCullRect.
void GR_UpdateCullRect() {
    GRState& s = g_GRState;
    if (!s.cullStale) return;
    float inverse[16];
    GR_D3D_GetMatrix(Transform_World, inverse);
    Matrix_Invert(inverse);  // a singular world matrix is used as it is
    const IntRectLTRB& v = s.viewCull;
    const float corners[4][2] = {{float(v.left), float(v.top)},
                                 {float(v.right), float(v.top)},
                                 {float(v.right), float(v.bottom)},
                                 {float(v.left), float(v.bottom)}};
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i][0], cy = corners[i][1];
        // Points are row vectors at z = 0: the translation sits in elements 12 and 13, and the
        // third row drops out.
        const int x = static_cast<int>(cx * inverse[0] + cy * inverse[4] + inverse[12]);
        const int y = static_cast<int>(cx * inverse[1] + cy * inverse[5] + inverse[13]);
        // The first corner seeds the box and the others widen it, which keeps left ≤ right and top
        // ≤ bottom even when the matrix rotates or mirrors.
        if (i == 0) {
            s.worldCull = {x, y, x, y};
        } else {
            s.worldCull.left = std::min(s.worldCull.left, x);
            s.worldCull.top = std::min(s.worldCull.top, y);
            s.worldCull.right = std::max(s.worldCull.right, x);
            s.worldCull.bottom = std::max(s.worldCull.bottom, y);
        }
    }
    s.cullStale = false;
}

uint32_t GR_GetPixel(int x, int y) {
    int width = 1, height = 1;
    uint8_t* pixels = GR_D3D_ReadScreenPixels(g_GRState.screenWidth, g_GRState.screenHeight, x, y, &width, &height);
    if (!pixels) return 0;
    uint32_t colour;
    // Copied bytewise because the block is a byte pointer. The block belongs to the caller and is
    // freed here.
    std::memcpy(&colour, pixels, sizeof colour);
    Mem_Free(pixels);
    return colour;
}

TBitmap* GR_GrabScreenRect(int x, int y, int width, int height) {
    const GRState& s = g_GRState;
    // A negative origin moves to 0 without shortening the size: x = -5 with width 10 reads columns
    // 0 to 9.
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The limit is the view's size, not its position. With a 64-wide view, x = 69 leaves -5 and
    // the result is null.
    width = std::min(width, s.viewCull.right - s.viewCull.left - x);
    height = std::min(height, s.viewCull.bottom - s.viewCull.top - y);
    if (width < 1 || height < 1) return nullptr;
    int readWidth = width, readHeight = height;
    uint8_t* pixels = GR_D3D_ReadScreenPixels(s.screenWidth, s.screenHeight, x, y, &readWidth, &readHeight);
    if (!pixels) return nullptr;
    TBitmap* bitmap = TBitmap_FromPixels(width, height, pixels);
    Mem_Free(pixels);
    return bitmap;
}

// ---- settings ----------------------------------------------------------------------------------

void GR_SetAlphaTest(bool on) {
    if (HasDevice()) StateManager_SetRenderState(RS_AlphaTestEnable, on ? 1 : 0);
}

void GR_SetAlphaTestRef(int value) { StateManager_SetRenderState(RS_AlphaTestRef, static_cast<uint32_t>(value)); }
bool GR_GetAlphaTest() { return StateManager_GetRenderState(RS_AlphaTestEnable) != 0; }
uint32_t GR_GetAlphaTestRef() { return StateManager_GetRenderState(RS_AlphaTestRef); }

void GR_SetBlendMode(int mode) {
    // These defaults serve mode 0 and every mode the switch does not know.
    uint32_t source = 5, destination = 6;
    switch (mode) {
        case 1: source = 5, destination = 2; break;  // add
        case 2: source = 5, destination = 4; break;  // max
        case 3: source = 1, destination = 4; break;  // subtract
        default: break;                              // normal
    }
    GR_SetBlendModeExt(static_cast<int>(source), static_cast<int>(destination));
}

// The same two factors go to the colour and the alpha channels.
void GR_SetBlendModeExt(int source, int destination) {
    StateManager_SetRenderState(RS_SrcBlend, static_cast<uint32_t>(source));
    StateManager_SetRenderState(RS_DestBlend, static_cast<uint32_t>(destination));
    StateManager_SetRenderState(RS_SrcBlendAlpha, static_cast<uint32_t>(source));
    StateManager_SetRenderState(RS_DestBlendAlpha, static_cast<uint32_t>(destination));
}

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    StateManager_SetRenderState(RS_ColourWriteEnable,
                                (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_SetCulling(bool on) { StateManager_SetRenderState(RS_CullMode, on ? 2 : 0); }
// Takes effect at the next GR_SetView, and only in 3D mode; the current matrices stay.
void GR_SetPerspective(bool on) { g_GRState.perspectiveWanted = on; }
void GR_SetShading(bool smooth) { StateManager_SetRenderState(RS_Shading, smooth ? 2 : 1); }

// The wish is stored apart from the render state because outside 3D mode the state stays 0
// whatever was asked.
void GR_SetZTest(bool on) {
    g_GRState.depthTestWanted = on;
    StateManager_SetRenderState(RS_ZTestEnable, g_GRState.mode3D && on ? 1 : 0);
}

void GR_SetZWriteEnable(bool on) { StateManager_SetRenderState(RS_ZWriteEnable, on ? 1 : 0); }
void GR_Flush() { VertexBuilder_Flush(); }

void GR_SetTextureInterpolation(bool on) {
    for (int stage = 0; stage < kTextureStages; ++stage) SetStageFilter(stage, on);
}

// A stage out of range is ignored, since SetStageFilter would index past the array.
void GR_SetTextureInterpolationExt(int stage, bool on) {
    if (stage >= 0 && stage < kTextureStages) SetStageFilter(stage, on);
}

// Reports stage 0 alone, so a change made to another stage through the Ext setter does not show.
bool GR_GetTextureInterpolation() { return g_GRState.interpolation[0]; }

void GR_SetTextureRepeat(bool on) {
    for (int stage = 0; stage < kTextureStages; ++stage) SetStageRepeat(stage, on);
}

void GR_SetTextureRepeatExt(int stage, bool on) {
    if (stage >= 0 && stage < kTextureStages) SetStageRepeat(stage, on);
}

bool GR_GetTextureRepeat() { return g_GRState.repeat[0]; }
