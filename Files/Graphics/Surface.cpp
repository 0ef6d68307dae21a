/*
 * Keeps the table of surfaces by id and the stack of render targets that surfaces are drawn
 * through. Setting slot 0 pushes an entry with the viewport, view and slots as they were, and
 * resetting pops it and puts them back; the other slots push nothing and are undone by the same
 * pop. Queued vertices are flushed before a target changes or a texture is freed or read, because
 * they belong to the state they were queued under. The view work goes through
 * g_SurfaceRoomServices, and the application surface's size is mirrored in g_AppSurface.
 */
#include "Files/Graphics/Surface.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Bitmap.h"
#include "Platform/MemoryManager.h"

SurfaceState g_Surfaces;

namespace {

bool HasDevice() { return g_D3DDisplay.hasDevice; }

void DefaultSetupCameraView(float x, float y, float width, float height, float angle, CCamera* camera) {
    if (!camera) return;
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->SetViewAngle(angle);
    camera->Rebuild();
    camera->Apply();
}

// The default camera is made active before the setup, and the setup goes through the service
// table, so a replaced setupCameraView takes effect here too.
void DefaultSetupDefaultCameraView(float x, float y, float width, float height, float angle) {
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    if (!camera) {
        // No default camera yet (nothing loaded): the front end's own view does the job.
        GR_SetView(x, y, width, height, angle);
        return;
    }
    g_CameraManager.SetActiveCamera(camera->GetID());
    g_SurfaceRoomServices.setupCameraView(x, y, width, height, angle, camera);
}

void DefaultRestoreGUIProjection() {
    const int width = g_D3DDisplay.backBufferWidth, height = g_D3DDisplay.backBufferHeight;
    GR_SetViewport(0, 0, width, height);
    GR_SetView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

// A negative id makes a new record; any other id must already have one, whose texture is filled in
// again. A texture that record still holds has to be released first, as Surface_Resize does.
// Returns the id, or -1 on failure.
int CreateTexture(int width, int height, int id, bool special, int format) {
    if (id < 0) {
        // Ids in use are skipped: with nextId 5 and ids 5 and 6 taken, the surface gets 7 and
        // nextId becomes 8.
        id = g_Surfaces.nextId;
        while (g_Surfaces.map.count(id)) ++id;
        g_Surfaces.map[id] = Surface{id, -1, 0, 0};
        g_Surfaces.nextId = id + 1;
    } else if (!g_Surfaces.map.count(id)) {
        return -1;
    }
    // A side the device cannot hold makes no texture: the render target would fail at its first use.
    // The device's texture is made now, so that one the device has no memory for is refused here.
    const int largest = GR_D3D_GetMaxTextureSize();
    int texture = width < 1 || height < 1 || width > largest || height > largest
                      ? -1
                      : GR_Texture_CreateRenderTarget(width, height, true, special, format);
    if (texture >= 0 && !GR_D3D_CreateDeviceTexture(GR_Texture_Get(texture))) {
        GR_Texture_Free(texture);
        texture = -1;
    }
    const bool application = id == g_Surfaces.applicationSurface;
    if (texture < 0) {
        // Size queries for the application surface read g_AppSurface, so it falls back to 1x1 and
        // not to the size of a texture that is gone.
        if (application) g_AppSurface.width = g_AppSurface.height = 1;
        // The record goes even when the id existed before the call, so a failed resize leaves no
        // surface under that id.
        g_Surfaces.map.erase(id);
        return -1;
    }
    Surface& s = g_Surfaces.map[id];
    s.texture = texture;
    s.width = width;
    s.height = height;
    if (application) {
        g_AppSurface.width = width;
        g_AppSurface.height = height;
    }
    return id;
}

bool AnySlotHolds(const int32_t (&slots)[kSurfaceTargetSlots], int id) {
    for (int32_t slot : slots) {
        if (slot == id) return true;
    }
    return false;
}

// Records the state before a target change. It must run before the slots are altered, since
// Surface_ResetTarget compares the saved slots with the current ones to decide whether the device
// has anything to undo.
void SaveState(SurfaceStackEntry& e) {
    const GRState& gr = g_GRState;
    e.viewport[0] = gr.viewportX;
    e.viewport[1] = gr.viewportY;
    e.viewport[2] = gr.viewportWidth;
    e.viewport[3] = gr.viewportHeight;
    e.hasCameraMatrices = false;
    // On the newer model the active camera holds the view, so its values and matrices are saved;
    // with no active camera, or on the older model, the front end's own view values are taken.
    const CCamera* camera = GR_D3D_IsNewerModel() ? g_CameraManager.GetActiveCamera() : nullptr;
    if (camera) {
        e.view[0] = camera->GetViewX();
        e.view[1] = camera->GetViewY();
        e.view[2] = camera->GetViewWidth();
        e.view[3] = camera->GetViewHeight();
        e.view[4] = camera->GetViewAngle();
        camera->GetViewMat(e.viewMatrix);
        camera->GetProjMat(e.projectionMatrix);
        e.hasCameraMatrices = true;
    } else {
        e.view[0] = gr.viewX;
        e.view[1] = gr.viewY;
        e.view[2] = gr.viewWidth;
        e.view[3] = gr.viewHeight;
        e.view[4] = gr.viewAngle;
    }
    e.projectionIs2D = g_Projection.projectionIs2D;
    std::memcpy(e.slots, g_Surfaces.slots, sizeof e.slots);
    e.runnerHeld = false;
}

void RestoreView(const SurfaceStackEntry& e) {
    GR_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    if (GR_D3D_IsNewerModel()) {
        CCamera* camera = g_CameraManager.GetActiveCamera();
        // Without an active camera only the viewport is restored.
        if (!camera) return;
        g_SurfaceRoomServices.setupCameraView(e.view[0], e.view[1], e.view[2], e.view[3], e.view[4], camera);
        // The saved matrices go in after the view setup, which rebuilds the camera from the five
        // view values by default and would otherwise replace matrices that those values do not
        // describe. The further Apply puts them into force.
        if (e.hasCameraMatrices) {
            camera->SetViewMat(e.viewMatrix);
            camera->SetProjMat(e.projectionMatrix);
            camera->Apply();
        }
        return;
    }
    GR_SetView(e.view[0], e.view[1], e.view[2], e.view[3], e.view[4]);
}

// After the texture table freed every texture: only the records are left to forget.
}  // namespace

// Call this only once the surface textures are freed, as the indices are lost with the records.
// The slots, the stack and nextId are left as they are, so the ids just forgotten are not handed
// out again by the count.
void Surface_ForgetAllRecords() {
    g_Surfaces.map.clear();
    g_Surfaces.applicationSurface = kNoApplicationSurface;
    Surface_FreeDrawingCopy();
}

// Defaults that need no room. Calls in this code go through the table and not to the functions
// directly, so an entry can be replaced.
SurfaceRoomServices g_SurfaceRoomServices = {DefaultSetupCameraView, DefaultSetupDefaultCameraView,
                                             DefaultRestoreGUIProjection};

void Surface_InstallServices() {}

// ---- records -----------------------------------------------------------------------------------

int Surface_Create(int width, int height, int id) { return CreateTexture(width, height, id, false, 0); }

int Surface_CreateSpecial(int width, int height, int id, int format) {
    return CreateTexture(width, height, id, true, format);
}

// The pointer refers to the record inside the map and must not be used after that id is erased.
Surface* Surface_Find(int id) {
    auto it = g_Surfaces.map.find(id);
    return it == g_Surfaces.map.end() ? nullptr : &it->second;
}

bool Surface_Exists(int id) { return Surface_Find(id) != nullptr; }

// The application surface is answered from g_AppSurface without looking for a record; an unknown
// id gives -1.
int Surface_GetWidth(int id) {
    if (id == g_Surfaces.applicationSurface) return g_AppSurface.width;
    const Surface* s = Surface_Find(id);
    return s ? s->width : -1;
}

int Surface_GetHeight(int id) {
    if (id == g_Surfaces.applicationSurface) return g_AppSurface.height;
    const Surface* s = Surface_Find(id);
    return s ? s->height : -1;
}

int Surface_GetTexture(int id) {
    const Surface* s = Surface_Find(id);
    return s ? s->texture : -1;
}

namespace {

// Pops the target when the surface is bound to a slot, then frees its texture.
Surface* Unbind(int id) {
    Surface* s = Surface_Find(id);
    if (!s) return nullptr;
    // The target is popped before the texture is freed, so that the texture is not freed while
    // still bound through the current slots.
    if (AnySlotHolds(g_Surfaces.slots, id)) Surface_ResetTarget();
    GR_Texture_Free(s->texture);
    return s;
}

}  // namespace

void Surface_Free(int id, bool force) {
    // Without force, a request to free the application surface is silently ignored.
    if (id == g_Surfaces.applicationSurface && !force) return;
    VertexBuilder_Flush();
    Unbind(id);
    g_Surfaces.map.erase(id);
}

void Surface_FreeAll() {
    VertexBuilder_Flush();
    for (auto& [id, surface] : g_Surfaces.map) {
        // One pop however many slots hold it; a slot bound without a push has nothing to pop.
        if (AnySlotHolds(g_Surfaces.slots, id) && g_Surfaces.stackCount > 0) Surface_ResetTarget();
        GR_Texture_Free(surface.texture);
    }
    // The records are cleared after the loop, since erasing them one by one inside it would
    // disturb the iteration.
    Surface_ForgetAllRecords();
}

// Frees the texture but keeps the record, so the id stays reserved and Surface_Create can fill it
// again. Until then the surface has size 0x0, or 1x1 in g_AppSurface for the application surface.
bool Surface_ReleaseTexture(int id) {
    VertexBuilder_Flush();
    Surface* s = Unbind(id);
    if (!s) return false;
    s->texture = -1;
    s->width = s->height = 0;
    if (id == g_Surfaces.applicationSurface) g_AppSurface.width = g_AppSurface.height = 1;
    return true;
}

bool Surface_Resize(int id, int width, int height) {
    // Checked before anything is released: a saved stack entry may still name this surface, and a
    // later reset would return to it.
    if (Surface_IsOnStack(id)) {
        Error_Fatal(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from "
            "the surface stack.");
        return false;
    }
    Surface_ReleaseTexture(id);
    return Surface_Create(width, height, id) >= 0;
}

TBitmap* Surface_GetPixels(int id, int x, int y, int width, int height) {
    if (!HasDevice() || width < 1 || height < 1) return nullptr;
    const Surface* s = Surface_Find(id);
    TextureD3D* texture = s ? GR_Texture_Get(s->texture) : nullptr;
    if (!texture) return nullptr;
    // Drawing still queued for this surface has to reach the texture before it is read.
    VertexBuilder_Flush();
    // This only reports the overlap; the read goes on, and the bitmap keeps the requested size.
    if (x < 0 || y < 0 || x + width > texture->width || y + height > texture->height) {
        ReleaseConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
    }
    // The read-back leaves what lies outside the texture 0, and gives nothing when all of it does.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    uint8_t* pixels = GR_D3D_ReadTexturePixels(texture, x, y, width, height);
    // With nothing read back, a zeroed buffer stands in, so the caller still gets a bitmap. Either
    // buffer is freed below once the bitmap is made.
    if (!pixels) {
        pixels = static_cast<uint8_t*>(Mem_Alloc(bytes));
        std::memset(pixels, 0, bytes);
    }
    TBitmap* bitmap = TBitmap_FromPixels(width, height, pixels);
    Mem_Free(pixels);
    return bitmap;
}

// ---- the target stack --------------------------------------------------------------------------

bool Surface_SetTargetExt(int slot, int id) {
    SurfaceState& st = g_Surfaces;
    if (slot < 0 || slot >= kSurfaceTargetSlots) return false;
    // Choosing the surface already in the slot needs neither a device nor a flush, as no target
    // changes.
    if (id != st.slots[slot]) {
        if (!HasDevice()) return false;
        VertexBuilder_Flush();
    }
    const Surface* s = Surface_Find(id);
    if (!s) {
        Error_Fatal("Trying to set a surface target that does not exist.");
        return false;
    }
    TextureD3D* texture = GR_Texture_Get(s->texture);
    if (!texture) return false;
    if (st.stackCount >= kSurfaceStackSize) {
        Error_Fatal("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // These slots push no entry, so slot 0 should be set first. From all slots at -1, setting slot
    // 0 to 5 saves the -1 values, then setting slot 1 to 6 gives 5, 6; one reset brings back -1 in
    // both.
    if (slot != 0) {
        if (id == st.slots[slot]) return true;
        st.slots[slot] = id;
        return GR_D3D_SetRenderTarget(slot, texture);
    }

    SaveState(st.stack[st.stackCount]);
    ++st.stackCount;
    // The same target again: the entry is pushed, nothing else changes.
    if (id == st.slots[0]) return true;
    if (!GR_D3D_PushRenderTarget()) {
        // The entry stays pushed with slot 0 unchanged, so its reset leaves the back end alone.
        Error_Fatal("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!GR_D3D_SetRenderTarget(0, texture)) return false;
    // The view matches the surface's size, so one unit is one pixel and (0, 0) is its top-left
    // corner.
    GR_SetViewport(0, 0, s->width, s->height);
    const float w = static_cast<float>(s->width), h = static_cast<float>(s->height);
    if (GR_D3D_IsNewerModel()) {
        g_SurfaceRoomServices.setupDefaultCameraView(0.0f, 0.0f, w, h, 0.0f);
    } else {
        GR_SetView(0.0f, 0.0f, w, h, 0.0f);
    }
    // Recorded only after the device accepted the target, so the slots do not name a surface that
    // was refused.
    st.slots[0] = id;
    GR_InvalidateCullRect();
    return true;
}

namespace {

constexpr const char* kPopWithoutSet =
    "Unbalanced surface stack. you are trying to pop a surface that has not been set.";

}  // namespace

// Marks the newest entry as the runner's, so that Surface_ResetScriptTarget refuses to pop it.
// With an empty stack it does nothing.
void Surface_HoldTopForRunner() {
    if (g_Surfaces.stackCount > 0) g_Surfaces.stack[g_Surfaces.stackCount - 1].runnerHeld = true;
}

// The script may pop only what it pushed. If the runner holds one entry and the script sets one
// surface, the first script reset pops that surface and a second one meets the held entry and
// fails.
bool Surface_ResetScriptTarget() {
    const SurfaceState& st = g_Surfaces;
    // Popping the runner's entry would leave the runner's own pop, after the events, with nothing
    // to pop: the error would name no event. It is the script's pop that has no set.
    if (st.stackCount > 0 && st.stack[st.stackCount - 1].runnerHeld) {
        Error_Fatal("%s", kPopWithoutSet);
        return false;
    }
    return Surface_ResetTarget();
}

bool Surface_ResetTarget() {
    SurfaceState& st = g_Surfaces;
    if (st.stackCount == 0) {
        Error_Fatal("%s", kPopWithoutSet);
        return false;
    }
    // This refers to the stack's own storage and is still read after the count goes down. A push
    // from the services called below would overwrite it.
    const SurfaceStackEntry& e = st.stack[st.stackCount - 1];
    // Setting the target that was already current pushes an entry with equal slots, and its reset
    // then skips the device pop, matching the push that was skipped.
    const bool changed = std::memcmp(e.slots, st.slots, sizeof e.slots) != 0;
    if (changed) {
        if (!HasDevice()) return false;
        VertexBuilder_Flush();
        // A failed device pop returns before the count drops, so the entry stays on the stack.
        if (!GR_D3D_PopRenderTarget()) return false;
    }
    --st.stackCount;
    std::memcpy(st.slots, e.slots, sizeof st.slots);
    g_Projection.projectionIs2D = e.projectionIs2D;
    // Leaving the last target during the GUI pass returns to the GUI projection and not to the
    // saved view, even when the slots did not change.
    if (st.guiPass && st.stackCount == 0) {
        g_SurfaceRoomServices.restoreGUIProjection();
    } else if (changed) {
        RestoreView(e);
    }
    if (changed) GR_InvalidateCullRect();
    return true;
}

int Surface_GetTarget() { return g_Surfaces.slots[0]; }

int Surface_GetTargetExt(int slot) {
    // An invalid slot gives -1, the same value as a slot that holds the back buffer.
    if (slot < 0 || slot >= kSurfaceTargetSlots) return -1;
    return g_Surfaces.slots[slot];
}

bool Surface_IsOnStack(int id) {
    const SurfaceState& st = g_Surfaces;
    if (id == -1) return false;  // -1 in a slot is the back buffer, not a surface
    if (AnySlotHolds(st.slots, id)) return true;
    // Surfaces covered by a later set are found in the saved slots. After setting 3 and then 5,
    // the current slot 0 holds 5 while the second entry holds 3, so both count as in use.
    for (int i = 0; i < st.stackCount; ++i) {
        if (AnySlotHolds(st.stack[i].slots, id)) return true;
    }
    return false;
}
