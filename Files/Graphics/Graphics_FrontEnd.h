#pragma once
// The graphics front end: starts and shuts down graphics, opens and closes each frame, keeps the
// drawn screen region, the viewport, the view rectangle with its matrices and the two cull
// rectangles, and offers one setter per fixed-function setting, each turned into render and sampler
// states of the GPU state manager. It remembers what must survive a display change and applies it
// again afterwards.

#include <cstdint>

struct TextureD3D;
class TBitmap;

constexpr int kTextureStages = 8;

struct IntRectLTRB {
    int left, top, right, bottom;
};

struct GRState {
    int screenWidth = 640, screenHeight = 480;
    int viewportX = -1, viewportY = -1, viewportWidth = -1, viewportHeight = -1;
    float viewX = -1.0f, viewY = -1.0f, viewWidth = -1.0f, viewHeight = -1.0f, viewAngle = -1.0f;
    IntRectLTRB viewCull = {0, 0, 0, 0};   // the room area the current view shows
    IntRectLTRB worldCull = {0, 0, 0, 0};  // the view cull rectangle through the inverse world matrix
    bool cullStale = true;
    bool mode3D = false;
    bool perspectiveWanted = true;
    bool depthTestWanted = true;
    bool projectionOrtho = true;
    float projectionNear = 1.0f, projectionFar = 32000.0f;
    bool interpolation[kTextureStages] = {true, true, true, true, true, true, true, true};
    bool repeat[kTextureStages] = {};
    int whiteEntry = -1;  // texture id of the 1 × 1 opaque white texture
    TextureD3D* whiteTexture = nullptr;
    int64_t presentTime = 0;  // last present minus the pacer's wait, for the debug overlay
};
extern GRState g_GRState;

// Fills what the back end asks of the drawing above it: the screen size after a display change,
// the release of vertex buffers' GPU buffers and the texture group of a texture (start-up, and
// tests that drive the back end through them).
void GR_InstallBackEndServices();

// ---- start-up, frames, shutdown ----------------------------------------------------------------

// window: the SDL window, or null to run headless. False when the display's colour depth is
// refused; otherwise the back end's answer.
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
bool Start_Frame();
bool End_Frame(bool present);
void GR_Shutdown();
// The graphics step of shutdown before the device goes: every surface, then every texture the
// texture table still holds.
void GR_FreeResources();
// The display reset that follows every mode change, successful or not: frees every surface, lets
// the device apply the display mode and, when it did, clears the render target and sends the
// state again.
void GR_ResetDisplay();
// Re-applies every remembered setting and re-sends the state manager's values.
void GR_ResetState();
// The remembered settings as at start-up (interpolation on, repeat off, perspective and depth test
// wanted, fog off). Part of every state-manager reset.
void GR_ResetRememberedSettings();

// ---- screen, viewport, view, culling -----------------------------------------------------------

int GR_SetScreenSize(int width, int height);
void GR_GetScreenSize(int* width, int* height);
void GR_SetViewport(int x, int y, int width, int height);
void GR_SetView(float x, float y, float width, float height, float angle);
void GR_SetViewCullRect(float x, float y, float width, float height, float angle);
// The view rectangle a camera shows, without building matrices (the camera sets its own).
void GR_SetFrontEndView(float x, float y, float width, float height, float angle);
// A camera's view and projection matrices to the device (the world matrix is kept); nothing
// reaches the device before it starts.
void GR_SetCameraMatrices(const float view[16], const float projection[16]);
void GR_InvalidateCullRect();
void GR_UpdateCullRect();
// The colour word of a pixel of the screen texture; 0 when nothing could be read.
uint32_t GR_GetPixel(int x, int y);
// A new bitmap of a rectangle of the screen texture, clipped to the view; null when empty.
TBitmap* GR_GrabScreenRect(int x, int y, int width, int height);

// ---- settings ----------------------------------------------------------------------------------

void GR_SetAlphaTest(bool on);
void GR_SetAlphaTestRef(int value);
bool GR_GetAlphaTest();
uint32_t GR_GetAlphaTestRef();
void GR_SetBlendMode(int mode);
void GR_SetBlendModeExt(int source, int destination);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetCulling(bool on);
void GR_SetPerspective(bool on);
void GR_SetShading(bool smooth);
void GR_SetZTest(bool on);
void GR_SetZWriteEnable(bool on);
void GR_Flush();
void GR_SetTextureInterpolation(bool on);
void GR_SetTextureInterpolationExt(int stage, bool on);
bool GR_GetTextureInterpolation();
void GR_SetTextureRepeat(bool on);
void GR_SetTextureRepeatExt(int stage, bool on);
bool GR_GetTextureRepeat();
