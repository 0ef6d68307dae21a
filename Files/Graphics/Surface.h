#pragma once
// Surfaces: off-screen render targets that scripts create, draw into and draw with. Each surface is
// a texture-table entry whose device texture is a render target, held under a small integer id in
// the surface map. Drawing is redirected into a surface by pushing it onto the surface-target
// stack, which saves what the redirection changes (viewport, view, camera matrices, the 2D flag and
// the four render-target slots) and restores it when popped. One surface is the application
// surface, into which room drawing draws each frame; its size is g_AppSurface's.

#include <cstdint>
#include <unordered_map>

class CCamera;
class TBitmap;
struct TextureD3D;

constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEADu);
constexpr int kSurfaceStackSize = 17;
constexpr int kSurfaceTargetSlots = 4;

struct Surface {
    int32_t id = -1;
    int32_t texture = -1;  // texture-table id; -1 after the texture was released
    int32_t width = 0;
    int32_t height = 0;
};

struct SurfaceStackEntry {
    int32_t viewport[4];   // x, y, width, height
    float view[5];         // x, y, width, height, angle
    float viewMatrix[16];  // the active camera's (newer model with an active camera)
    float projectionMatrix[16];
    bool hasCameraMatrices;
    bool projectionIs2D;
    int32_t slots[kSurfaceTargetSlots];
    bool runnerHeld;  // pushed by the runner's own drawing (the application surface, a view's surface)
};

struct SurfaceState {
    std::unordered_map<int32_t, Surface> map;
    int32_t nextId = 0;
    int32_t applicationSurface = kNoApplicationSurface;
    // A surface_resize of the application surface, applied by room drawing at its next frame.
    int32_t pendingWidth = 0, pendingHeight = 0;
    bool pendingResize = false;
    int32_t slots[kSurfaceTargetSlots] = {-1, -1, -1, -1};
    SurfaceStackEntry stack[kSurfaceStackSize] = {};
    int stackCount = 0;
    bool guiPass = false;  // set by room drawing while the GUI-layer events run
};
extern SurfaceState g_Surfaces;

// What the surface stack needs from room drawing (the rooms subsystem installs its own). The
// defaults work on the camera manager and the front end directly.
struct SurfaceRoomServices {
    // Makes the camera show the rectangle and applies it (front-end view and cull rectangle too).
    void (*setupCameraView)(float x, float y, float width, float height, float angle, CCamera* camera);
    // The same on the default camera, which becomes the active camera.
    void (*setupDefaultCameraView)(float x, float y, float width, float height, float angle);
    // Viewport and 2D projection of the back buffer, for the GUI pass.
    void (*restoreGUIProjection)();
};
extern SurfaceRoomServices g_SurfaceRoomServices;

// Installs the surface hooks of the front end (free all surfaces, compiled code's target setter),
// the texture table (shutdown) and the sprites (surface and screen grabs).
void Surface_InstallServices();

// ---- records -----------------------------------------------------------------------------------

// id < 0: a new id (ids only increase); id >= 0: that id's record gets a new texture. -1 on failure.
int Surface_Create(int width, int height, int id);
int Surface_CreateSpecial(int width, int height, int id, int format);
bool Surface_Exists(int id);
Surface* Surface_Find(int id);
int Surface_GetWidth(int id);
int Surface_GetHeight(int id);
int Surface_GetTexture(int id);
void Surface_Free(int id, bool force);
void Surface_FreeAll();
// Forgets every surface record without freeing textures: the texture table's shutdown has freed
// them all.
void Surface_ForgetAllRecords();
bool Surface_ReleaseTexture(int id);
bool Surface_Resize(int id, int width, int height);
// A new 32-bit bitmap of the rectangle (pixels outside the surface are 0), or null.
TBitmap* Surface_GetPixels(int id, int x, int y, int width, int height);

// ---- the target stack --------------------------------------------------------------------------

bool Surface_SetTargetExt(int slot, int id);
bool Surface_ResetTarget();
// Marks the top entry as the runner's own: a script's pop never takes it.
void Surface_HoldTopForRunner();
// A script's pop (surface_reset_target): one with no entry of its own to pop is the fatal
// unbalanced-stack error, raised in the event that popped; the runner's entries stay.
bool Surface_ResetScriptTarget();
int Surface_GetTarget();
int Surface_GetTargetExt(int slot);
bool Surface_IsOnStack(int id);

// ---- drawing (SurfaceDraw.cpp); angles in degrees ----------------------------------------------

bool Surface_Draw(int id, float x, float y);
bool Surface_DrawExt(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool Surface_DrawStretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Reports "Trying to use non-existing surface." for a missing surface.
bool Surface_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
bool Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                       float top, float width, float height, uint32_t colour, float alpha);
// Copies the source surface's rectangle to (x, y) of the destination surface, replacing its pixels.
void Surface_Copy(int destination, int x, int y, int source, int sx, int sy, int sw, int sh);

// The texture to draw a surface's texture with: the texture itself, or, when it is a current render
// target (a surface drawn into itself), a copy made first so that no texture is read while written.
int Surface_TextureForDrawing(int textureId);
// Frees the copy kept for drawing a surface into itself.
void Surface_FreeDrawingCopy();
