// The frame's drawing of the current room: application surface, views, draw events in their order,
// the window pass with the post-draw event, the application surface drawn to the window, the GUI
// layer and the cursor.

#include "Files/Room/RoomDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Support/Support_Math.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

// Turns the current room into one finished window frame. DrawRoom sizes the application surface,
// makes it the render target, sends the views or the whole room through DrawTheRoom, then returns
// to the window for the post-draw event, the surface copy, the GUI events and the cursor. The
// steps hand their results on through g_RoomDraw (visible area, current view, port scale),
// g_AppSurface and the surface stack, so their order matters. Room_UpdateViews moves the views,
// and Room_PlaceViews derives the port scale from them and from the surface size. The rest builds
// GUI and camera transforms and installs them as hooks for other modules.
RoomDrawState g_RoomDraw;
RoomDrawServices g_RoomDrawServices;

namespace {

// Bit values, so a clear can combine them: DrawTheRoom asks for colour, for depth with stencil, or
// for both in one call.
constexpr uint32_t kClearColour = 1, kClearDepth = 2, kClearStencil = 4;
constexpr int kCameraCacheSize = 16;
constexpr int32_t kFollowInstanceIds = 99999;

// The view-setup cache: the matrices a plain 2D camera was built with for a rectangle.
struct CameraCacheEntry {
    // A copy of the camera as Camera_SetView built it. The five floats below are the lookup key,
    // and the camera is meaningful only while the stamp is not -1.
    CCamera camera;
    float x = 0, y = 0, width = 0, height = 0, angle = 0;
    int64_t stamp = -1;  // -1 free; else the frame of its last use
};
CameraCacheEntry g_CameraCache[kCameraCacheSize];
// The clock of the camera cache: DrawRoom advances it once per call, and the entry with the lowest
// stamp is the one replaced first.
int64_t g_FrameStamp = 0;

// Decides between two ways of setting a view: camera objects with their scripts in the newer
// model, a plain rectangle with an angle through GR_SetView in the older one.
bool NewerModel() { return GR_D3D_IsNewerModel(); }
int WindowWidth() { return g_D3DDisplay.backBufferWidth; }
int WindowHeight() { return g_D3DDisplay.backBufferHeight; }
bool AppSurfaceExists() { return Surface_Exists(g_Surfaces.applicationSurface); }
// Replaces whatever the top byte holds with full alpha: 0x12345678 becomes 0xFF345678. Room and
// window colours pass through here before a clear.
uint32_t Opaque(uint32_t colour) { return (colour & 0xFFFFFFu) | 0xFF000000u; }

// Batched vertices are flushed first, so that drawing requested before the clear reaches the
// target before it and not on top of the cleared picture. Depth is cleared to 1.0 and stencil to 0
// where those parts are asked for.
void Clear(uint32_t colour, uint32_t parts) {
    VertexBuilder_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, parts);
}
void ClearWindowColour() { Clear(Opaque(g_Window.colour), kClearColour); }

// Records the area that the following events draw in and marks the cull rectangle as outdated,
// since it may still belong to the previous view.
void SetArea(const DrawArea& area) {
    g_RoomDraw.visible = area;
    GR_InvalidateCullRect();
}

DrawArea WindowArea() { return {0.0f, 0.0f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight())}; }

// The area the current view shows, as the front end's view cull rectangle has it.
DrawArea ViewArea() {
    // The rectangle is recomputed here because a caller has just changed the view or camera.
    // Calling this before the new view is set would return the area of the old one.
    GR_UpdateCullRect();
    const IntRectLTRB& cull = g_GRState.viewCull;
    return {static_cast<float>(cull.left), static_cast<float>(cull.top), static_cast<float>(cull.right),
            static_cast<float>(cull.bottom)};
}

// A layer without a shader holds -1. Each call is paired with Shader_ResetIfAny on the same layer,
// so a layer's shader does not run on into the next layer.
void Shader_SetIfAny(int32_t shader) {
    if (shader != -1) Shader_Set(shader);
}
void Shader_ResetIfAny(int32_t shader) {
    if (shader != -1) Shader_Reset();
}

// A forced depth replaces the depth of every layer alike. Without it the layer's own integer depth
// is used.
float LayerDepth(const CLayer* layer) {
    return g_Layers.drawDepthForced ? g_Layers.forcedDrawDepth : static_cast<float>(layer->depth);
}

// The leading run of instance elements of a layer: an element without an instance is skipped, a
// deactivated instance ends the run, a drawable instance whose object has the event performs it.
// `clearFirst` (pre-draw) clears the window once before the first event.
void PerformLayerInstances(CLayer* layer, int32_t kind, int32_t subtype, bool* clearFirst) {
    for (CLayerElement* element = layer->elements.first; element; element = element->next) {
        if (element->kind != LAYER_ELEMENT_INSTANCE) break;
        CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (!instance) continue;
        if (instance->instanceFlags & INSTANCE_DEACTIVATED) break;
        if (!Instance_IsDrawable(instance) || !instance->object || !instance->object->HasEvent(kind, subtype)) continue;
        if (clearFirst && *clearFirst) {
            ClearWindowColour();
            *clearFirst = false;
        }
        Instance_PerformEvent(instance, instance, kind, subtype);
    }
}

// The draw-kind events in drawing order; `setDepths` is false for pre-draw.
bool PerformDrawEvents(const DrawArea& area, int32_t kind, int32_t subtype, bool setDepths, bool clear) {
    SetArea(area);
    // Stays true until the first event is about to run, which is when the window gets cleared. The
    // return value `clear && !pending` therefore means that a clear was asked for and has been
    // done; with no event to run the caller still owes it.
    bool pending = clear;
    CRoom* room = Room_Current();
    if (!room) return false;
    if (!room->layers.list.first) {
        // A room without layers walks its active instances from the last to the first. The link to
        // the previous instance is read before the event runs, so the walk does not depend on what
        // the event does to this instance's links.
        for (CInstance* instance = room->instances.active.last; instance;) {
            CInstance* previous = instance->previousInRoom;
            if (Instance_IsDrawable(instance) && instance->object && instance->object->HasEvent(kind, subtype)) {
                if (pending) {
                    ClearWindowColour();
                    pending = false;
                }
                Instance_PerformEvent(instance, instance, kind, subtype);
            }
            instance = previous;
        }
        return clear && !pending;
    }
    // The fast path, while no layer has scripts: one object with the event and one instance of it.
    if (!g_Layers.scriptInstance) {
        // With no object listed for the event, or no instance of the listed objects, the layer
        // walk is skipped entirely. Two or more instances fall through to it, because their order
        // then depends on the layers.
        const std::vector<int32_t>& objects = Object_EventList(kind, subtype);
        if (objects.empty()) return false;
        int instances = 0;
        CInstance* only = nullptr;
        for (int32_t index : objects) {
            const CObject* object = Object_Data(index);
            for (const InstanceNode* node = object ? object->instances : nullptr; node; node = node->next) {
                ++instances;
                only = node->instance;
            }
        }
        if (instances == 0) return false;
        if (objects.size() == 1 && instances == 1) {
            CLayer* layer = Layer_FindById(room, only->layerId);
            if (!layer || !layer->visible) return false;
            Shader_SetIfAny(layer->shader);
            Layer_RunScript(layer->id, layer->beginScript, kind, subtype);
            // The begin and end scripts around this block run even when the single instance is
            // deactivated; only the depth change and the event are left out.
            if (!(only->instanceFlags & INSTANCE_DEACTIVATED)) {
                if (setDepths) GR_SetDepth(LayerDepth(layer));
                if (Instance_IsDrawable(only) && only->object && only->object->HasEvent(kind, subtype)) {
                    if (pending) {
                        ClearWindowColour();
                        pending = false;
                    }
                    Instance_PerformEvent(only, only, kind, subtype);
                }
            }
            Layer_RunScript(layer->id, layer->endScript, kind, subtype);
            Shader_ResetIfAny(layer->shader);
            return clear && !pending;
        }
    }
    // Layers go from the end of the list to its start, the same direction as in Room_DrawLayers,
    // so events stack in the order the layers are drawn. An invisible layer runs neither scripts
    // nor events.
    for (CLayer* layer = room->layers.list.last; layer; layer = layer->previous) {
        if (!layer->visible) continue;
        Shader_SetIfAny(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, kind, subtype);
        if (setDepths) GR_SetDepth(LayerDepth(layer));
        PerformLayerInstances(layer, kind, subtype, &pending);
        Layer_RunScript(layer->id, layer->endScript, kind, subtype);
        Shader_ResetIfAny(layer->shader);
    }
    return clear && !pending;
}

// The instance a legacy view follows: an instance id above 99999, else the object's first live
// instance.
CInstance* FollowedInstance(int32_t target) {
    if (target > kFollowInstanceIds) return Instance_FindById(target);
    const CObject* object = Object_Data(target);
    for (const InstanceNode* node = object ? object->instances : nullptr; node; node = node->next) {
        if (!(node->instance->instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED))) return node->instance;
    }
    return nullptr;
}

// Moves one axis of a legacy view just far enough to keep the position `border` away from its
// edges. With view 0, size 640, border 32 and position 700, 732 passes 640, so the view should
// move to 92. A speed of 8 allows only 8 in this step, while a negative speed allows the full 92.
// When two borders fill the view (border 320 here), the position is centred instead, giving 380.
float FollowAxis(float view, float size, float position, int32_t border, int32_t speed, float roomSize) {
    float next = view;
    if (size <= 2.0f * border) {
        next = position - size / 2.0f;
    } else if (position - border < view) {
        next = position - border;
    } else if (position + border > view + size) {
        next = position + border - size;
    }
    // The far limit is applied after the near one, so it wins when the view is larger than the
    // room. The speed limit comes last and measures from the old position, which spreads a long
    // jump over several steps.
    if (next < 0) next = 0;
    if (next + size > roomSize) next = roomSize - size;
    if (speed >= 0) next = std::clamp(next, view - speed, view + speed);
    return next;
}

// Legacy views only; cameras of the newer model do their own following in Update. A negative
// object means that nothing is followed.
void FollowObject(CRoom* room, RoomView& view) {
    if (view.followObject < 0) return;
    CInstance* instance = FollowedInstance(view.followObject);
    // A lookup by instance id returns the instance whatever its flags, so marked and deactivated
    // ones are turned away here; the view then stays where it is.
    if (!instance || (instance->instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED))) return;
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
    // The position is rounded down to whole units first, so fractions of the instance's movement
    // do not reach the view.
    const float x = std::floor(instance->x), y = std::floor(instance->y);
    view.viewX = FollowAxis(view.viewX, view.viewWidth, x, view.borderX, view.speedX, static_cast<float>(room->width));
    view.viewY =
        FollowAxis(view.viewY, view.viewHeight, y, view.borderY, view.speedY, static_cast<float>(room->height));
}

// Makes the surface render target 0, with an entry that scripts cannot pop. A switch that fails
// (no device, a lost texture) may still have pushed a stack entry; that entry is popped again here,
// so the caller resets the target exactly when the switch succeeded.
bool SwitchTarget(int surface) {
    const int depth = g_Surfaces.stackCount;
    if (Surface_SetTargetExt(0, surface)) {
        Surface_HoldTopForRunner();
        return true;
    }
    while (g_Surfaces.stackCount > depth) Surface_ResetTarget();
    return false;
}

// The camera a view shows, or null.
CCamera* ViewCamera(const RoomView& view) { return g_CameraManager.GetCamera(view.cameraId); }

// Sets the view's transform (newer model: its camera with its begin script) and draws the room.
void DrawView(CRoom* room, int index) {
    RoomView& view = room->views[index];
    g_RoomDraw.viewCurrent = index;
    const bool newer = NewerModel();
    // First says whether the view wants a surface that exists, then, after SwitchTarget, whether
    // that surface really is the target. If the switch fails, the view falls back to its port on
    // the current target, and no reset is made at the end.
    bool toSurface = view.surfaceId != -1 && Surface_Exists(view.surfaceId);
    const float portScaleX = g_RoomDraw.portScaleX, portScaleY = g_RoomDraw.portScaleY;
    if (toSurface) {
        VertexBuilder_Flush();
        if (newer) g_CameraManager.SetActiveCamera(view.cameraId);
        toSurface = SwitchTarget(view.surfaceId);
    }
    if (toSurface) {
        // A view with its own surface fills that surface completely, so its port position, port
        // size and the port scale play no part.
        GR_SetViewport(0, 0, Surface_GetWidth(view.surfaceId), Surface_GetHeight(view.surfaceId));
    } else {
        // Ports are given in room settings units and scaled to the target. At a scale of 2, a port
        // at 320 with width 320 becomes 640 with width 640.
        GR_SetViewport(Math_CoordinateTrunc(view.portX * portScaleX), Math_CoordinateTrunc(view.portY * portScaleY),
                       Math_CoordinateTrunc(view.portWidth * portScaleX),
                       Math_CoordinateTrunc(view.portHeight * portScaleY));
    }
    if (newer) {
        // Needed on both paths, since the call further up is made only for a view with a surface.
        // The begin script runs before Apply, so changes it makes to the camera already count for
        // this view.
        g_CameraManager.SetActiveCamera(view.cameraId);
        if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
            camera->RunBeginScript();
            camera->Apply();
        }
    } else {
        GR_SetView(view.viewX, view.viewY, view.viewWidth, view.viewHeight, view.angle);
    }
    DrawTheRoom(ViewArea());
    if (toSurface) Surface_ResetTarget();
    // Puts back the scale this view started with, so a change made while drawing it cannot shift
    // the ports of the views after it.
    g_RoomDraw.portScaleX = portScaleX;
    g_RoomDraw.portScaleY = portScaleY;
    if (newer) {
        // The active camera is looked up again instead of keeping the earlier pointer, because
        // scripts and events have run in between and may have changed it. It is then deselected so
        // that it does not stay active beyond this view.
        if (CCamera* camera = g_CameraManager.GetActiveCamera()) camera->RunEndScript();
        g_CameraManager.SetActiveCamera(-1);
    }
}

// Brings the surface into line with its settings before anything is drawn. The `inUse` read here
// is still last frame's value, which is how a surface being switched on is told from one already
// running; the new value is written at the very end.
void SizeApplicationSurfaceForFrame() {
    if (g_AppSurface.enabled) {
        // A remembered size is used once, when the surface comes into use again, and then zeroed.
        // Without one, or with a size of zero or less, the screen size is taken.
        if (!g_AppSurface.inUse && g_AppSurface.restoreWidth > 0 && g_AppSurface.restoreHeight > 0) {
            g_AppSurface.width = g_AppSurface.restoreWidth;
            g_AppSurface.height = g_AppSurface.restoreHeight;
            g_AppSurface.restoreWidth = g_AppSurface.restoreHeight = 0;
        } else if (!g_AppSurface.inUse || g_AppSurface.width <= 0 || g_AppSurface.height <= 0) {
            GR_GetScreenSize(&g_AppSurface.width, &g_AppSurface.height);
        }
        if (!AppSurfaceExists()) {
            // Never asks for less than 1 by 1. A failed creation leaves the marker for no surface,
            // so `inUse` ends up false and the frame goes directly to the window.
            const int id = Surface_Create(std::max(g_AppSurface.width, 1), std::max(g_AppSurface.height, 1), -1);
            g_Surfaces.applicationSurface = id >= 0 ? id : kNoApplicationSurface;
        }
        if (g_Surfaces.pendingResize) {
            // The request is dropped before the attempt, so a failed resize is not repeated every
            // frame. The recorded width and height follow only a successful one, keeping them
            // equal to the real surface.
            g_Surfaces.pendingResize = false;
            if (Surface_Resize(g_Surfaces.applicationSurface, g_Surfaces.pendingWidth, g_Surfaces.pendingHeight)) {
                g_AppSurface.width = g_Surfaces.pendingWidth;
                g_AppSurface.height = g_Surfaces.pendingHeight;
            }
        }
    } else {
        // With the surface switched off the size still has to be valid: Room_PlaceViews divides it
        // by the extent of the ports, and DrawRoom uses it as the viewport, so it takes the
        // window's size.
        g_AppSurface.width = WindowWidth();
        g_AppSurface.height = WindowHeight();
        if (AppSurfaceExists()) Surface_Free(g_Surfaces.applicationSurface, true);
        g_Surfaces.applicationSurface = kNoApplicationSurface;
    }
    // Without a surface (no device) the room is drawn straight into the window.
    g_AppSurface.inUse = g_AppSurface.enabled && AppSurfaceExists();
}

void DrawCursor() {
    CSprite* sprite = Sprite_Data(g_RoomDraw.cursorSprite);
    if (!sprite) return;
    const float w = static_cast<float>(WindowWidth()), h = static_cast<float>(WindowHeight());
    // The cursor relies on the centred projection that GUI_SetupView set. Shifting by half the
    // window makes window pixels fit it: in a window 800 wide, x = 0 lands at -400, the left edge,
    // and x = 800 at 400. The depth of 16000 lies well inside that projection's range of 1 to
    // 32000.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w / 2, -h / 2, 16000, 1};
    GR_D3D_SetMatrix(Transform_View, view);
    // Where the window's mouse is.
    const int32_t x = Window_GetMouseX(), y = Window_GetMouseY();
    // Drawn whatever the view's cull rectangle says.
    const IntRectLTRB saved = g_GRState.worldCull;
    const bool stale = g_GRState.cullStale;
    // Half of each integer limit keeps the rectangle's width representable: 1073741823 +
    // 1073741824 is 2147483647, the largest int32_t. The stale flag is cleared as well, so that
    // this rectangle is not taken for outdated and recomputed before the sprite is drawn.
    g_GRState.worldCull = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    g_GRState.cullStale = false;
    sprite->Draw(static_cast<float>(g_RoomDraw.cursorFrame), static_cast<float>(x), static_cast<float>(y), 1, 1, 0,
                 0xFFFFFF, 1);
    g_GRState.worldCull = saved;
    g_GRState.cullStale = stale;
}

// Whether the application surface is about to be copied over every pixel of the window with
// nothing drawn or read in the window first: then a clear of the window shows nowhere. The copy
// turns blending, alpha test and fog off and its viewport sets the scissor to the whole window;
// a post-draw event, a layer script, a shader, a colour write mask or a surface left set could
// each let the window's earlier contents count.
bool CopyHidesWindow(bool appSurface, int windowWidth, int windowHeight) {
    if (!appSurface || !g_RoomDraw.drawApplicationSurface || g_Surfaces.stackCount != 0) return false;
    if (g_Layers.scriptInstance || !Object_EventList(EVENT_DRAW, DRAW_EVENT_POST).empty()) return false;
    // 15 has all four channel bits set. With any channel masked, the copy would leave that channel
    // of the window as it was, and the clear would show.
    if (Shader_Current() || StateManager_GetRenderState(RS_ColourWriteEnable) != 15) return false;
    const int32_t surface = g_Surfaces.applicationSurface;
    if (Surface_GetTexture(surface) < 0) return false;
    float x = 0, y = 0, width = static_cast<float>(windowWidth), height = static_cast<float>(windowHeight);
    // A 640x480 surface in a 1280x720 window is fitted to 960x720 at x = 160, leaving bars at both
    // sides, so the clear is needed. A 640x360 surface fills the window and hides it. The
    // comparison below is exact: a rounding difference only costs an extra clear.
    if (g_AppSurface.keepAspect) {
        AppSurface_KeepAspect(static_cast<float>(Surface_GetWidth(surface)),
                              static_cast<float>(Surface_GetHeight(surface)), &x, &y, &width, &height);
    }
    return x == 0 && y == 0 && width == static_cast<float>(windowWidth) && height == static_cast<float>(windowHeight);
}

}  // namespace

// --- the frame ------------------------------------------------------------------------------------

void DrawRoom() {
    // Advanced before the room is checked, so the cache clock moves on with every call, room or
    // not.
    ++g_FrameStamp;
    CRoom* room = Room_Current();
    if (!room) return;
    const bool newer = NewerModel();
    const int windowWidth = WindowWidth(), windowHeight = WindowHeight();

    // 1-2. The application surface, then the whole window as the target area.
    SizeApplicationSurfaceForFrame();
    // Taken once, so a change that an event makes to the global during the frame does not alter
    // the decisions further down.
    const bool appSurfaceInUse = g_AppSurface.inUse;
    GR_SetViewport(0, 0, windowWidth, windowHeight);
    if (newer) {
        DefaultCamera_SetView(0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0);
    } else {
        GR_SetView(0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0);
    }
    // Pre-draw events work in window pixels, so the port scale is neutral until Room_PlaceViews
    // computes the real one.
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;

    // 3. Pre-draw; a clear that no event took stays pending until the window pass.
    const bool clearWanted = room->clearDisplayBuffer && appSurfaceInUse;
    const bool saved3DFlag = g_GRState.mode3D;
    if (newer) g_GRState.mode3D = false;
    bool clearPending = clearWanted && !DrawEvent_PerformPreDraw(WindowArea(), EVENT_DRAW, DRAW_EVENT_PRE, clearWanted);
    if (newer) g_GRState.mode3D = saved3DFlag;

    // 4-6. When the switch fails the frame is drawn straight into the window, as without a surface.
    const bool appSurface = appSurfaceInUse && SwitchTarget(g_Surfaces.applicationSurface);
    // The room is about to be drawn into the window itself. A clear still pending would run in the
    // window pass, after that drawing, and wipe it out.
    if (!appSurface) clearPending = false;
    // Must follow both the sizing, since the scale depends on the surface size, and the target
    // switch. It also picks up view changes made by pre-draw events.
    Room_PlaceViews();
    if (!room->layers.list.first) room->SortTiles();

    if (room->viewsEnabled) {
        // 7. Each visible view.
        if (room->clearViewBackground) ClearWindowColour();
        // Views are drawn in index order, so where ports overlap the higher index covers the
        // lower.
        for (int i = 0; i < kRoomViewCount; ++i) {
            if (room->views[i].visible) DrawView(room, i);
        }
        VertexBuilder_Flush();
    } else {
        // 8. The whole room.
        g_RoomDraw.viewCurrent = 0;
        VertexBuilder_Flush();
        // Without views the room is stretched over the whole target whatever its own size: a
        // 320x240 room on a 640x480 surface appears at twice its size.
        GR_SetViewport(0, 0, g_AppSurface.width, g_AppSurface.height);
        const float roomWidth = static_cast<float>(room->width), roomHeight = static_cast<float>(room->height);
        if (newer) {
            DefaultCamera_SetView(0, 0, roomWidth, roomHeight, 0);
        } else {
            GR_SetView(0, 0, roomWidth, roomHeight, 0);
        }
        DrawTheRoom(ViewArea());
    }

    // 9-10. The window pass and the post-draw event.
    if (appSurface) Surface_ResetTarget();
    const bool remembered3D = g_GRState.mode3D;
    // The post-draw event and the surface copy run flat. The flag is remembered so that a game in
    // 3D mode finds it unchanged afterwards, including on the early return below.
    g_GRState.mode3D = false;
    GR_SetViewport(0, 0, windowWidth, windowHeight);
    GR_SetView(0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0);
    const float portScaleX = g_RoomDraw.portScaleX, portScaleY = g_RoomDraw.portScaleY;
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;
    // The clear left over from pre-draw is done now, after the target has returned to the window
    // and before post-draw, so that whatever post-draw paints stays visible.
    if (clearPending && !CopyHidesWindow(appSurface, windowWidth, windowHeight)) ClearWindowColour();
    DrawEvent_PerformAll(WindowArea(), EVENT_DRAW, DRAW_EVENT_POST);

    // 11. A target a script set and never reset spoils the rest of the frame.
    if (g_Surfaces.stackCount != 0) {
        // The surface copy, the GUI events and the cursor are skipped for this frame, since they
        // would end up in the script's target instead of the window.
        Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        g_GRState.mode3D = remembered3D;
        g_RoomDraw.viewCurrent = 0;
        return;
    }

    // 12. The application surface into the window.
    g_RoomDraw.portScaleX = portScaleX;
    g_RoomDraw.portScaleY = portScaleY;
    GR_SetDepth(0);
    if (g_RoomDraw.drawApplicationSurface && appSurface) {
        AppSurface_DrawToWindow(g_Surfaces.applicationSurface, 0, 0, static_cast<float>(windowWidth),
                                static_cast<float>(windowHeight), g_AppSurface.keepAspect, true);
    }
    // The remembered flag is written back and then 3D mode is switched off through the front end,
    // so the GUI layer and the cursor are drawn flat. The matching call after the cursor restores
    // the game's mode.
    g_GRState.mode3D = remembered3D;
    GR_Set3DMode(false);

    // 13. The GUI layer.
    g_RoomDraw.drawingGUI = true;
    g_Surfaces.guiPass = true;
    GUI_SetupView();
    // GUI_SetupView leaves the visible GUI area in g_RoomDraw.visible. It is copied because each
    // event pass writes that field, and the three passes must share the same area.
    const DrawArea gui = g_RoomDraw.visible;
    DrawEvent_PerformAll(gui, EVENT_DRAW, DRAW_EVENT_GUI_BEGIN);
    DrawEvent_PerformAll(gui, EVENT_DRAW, DRAW_EVENT_GUI);
    DrawEvent_PerformAll(gui, EVENT_DRAW, DRAW_EVENT_GUI_END);
    g_RoomDraw.drawingGUI = false;
    g_Surfaces.guiPass = false;
    // An optional hook, called after both GUI flags are cleared but before the cursor, which
    // therefore appears on top of the overlay.
    if (g_RoomDrawServices.debugOverlay) g_RoomDrawServices.debugOverlay();

    // 14-15. The cursor.
    DrawCursor();
    GR_Set3DMode(remembered3D);
    g_RoomDraw.viewCurrent = 0;
}

// Draws the room once through the view already set, so it runs once per visible view, and the draw
// events run again for each. The caller must have set viewport and transform; `area` is what that
// view shows.
void DrawTheRoom(const DrawArea& area) {
    CRoom* room = Room_Current();
    if (!room) return;
    SetArea(area);
    uint32_t parts = 0;
    // The colour clear depends on the room's setting, depth and stencil on the 3D mode or the
    // newer model. If no part is chosen the target keeps what it holds, such as the previous
    // view's drawing.
    if (room->showColour) parts |= kClearColour;
    // A depth-stencil buffer that nothing has tested or written since its last clear is left as
    // it is: clearing it again is work for the GPU that no draw reads.
    if ((g_GRState.mode3D || NewerModel()) && !GR_D3D_DepthStencilIsClear()) parts |= kClearDepth | kClearStencil;
    if (parts) Clear(Opaque(room->colour), parts);
    DrawEvent_PerformAll(area, EVENT_DRAW, DRAW_EVENT_BEGIN);
    if (room->layers.list.first) {
        Room_DrawLayers(area);
    } else {
        GR_SetDepth(12000);
        const float width = area.right - area.left, height = area.bottom - area.top;
        // Two passes over the same background list: the first draws the backgrounds and then the
        // room's contents, the second only the foregrounds, and leaves at the `break`. Depth falls
        // along the way, from 12000 through the contents to -12000, and then to -13000 for the end
        // event.
        for (bool foreground : {false, true}) {
            if (foreground) GR_SetDepth(-12000);
            for (const CRoomBackground& b : room->backgrounds) {
                const CBackground* background =
                    b.visible && b.foreground == foreground ? Background_Data(b.index) : nullptr;
                if (!background) continue;
                background->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, area.left, area.top, width,
                                      height, b.blend, b.alpha);
            }
            if (foreground) break;
            // The particle hooks may be absent, which counts as no particle systems.
            const bool particles = g_ParticleDraw.systemCount && g_ParticleDraw.systemCount() > 0;
            const bool instances = room->instances.active.first != nullptr;
            // Without tiles, the two simpler routines are enough for instances with or without
            // particles. The depth-sorted one takes the rest: rooms with tiles, and rooms without
            // active instances, where only particles or nothing may be left to draw.
            if (room->tiles.empty() && instances && particles) {
                Room_DrawInstancesAndParticles(area, room);
            } else if (room->tiles.empty() && instances) {
                Room_DrawInstances(room);
            } else {
                Room_DrawDepthSorted(area, room);
            }
        }
        GR_SetDepth(-13000);
    }
    DrawEvent_PerformAll(area, EVENT_DRAW, DRAW_EVENT_END);
}

void Room_DrawLayers(const DrawArea& area) {
    CRoom* room = Room_Current();
    if (!room) return;
    for (CLayer* layer = room->layers.list.last; layer; layer = layer->previous) {
        if (!layer->visible) continue;
        // The depth is set before the begin script, so anything that script draws already lies at
        // the layer's depth.
        GR_SetDepth(LayerDepth(layer));
        Shader_SetIfAny(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, EVENT_DRAW, DRAW_EVENT_DRAW);
        for (CLayerElement* element = layer->elements.first; element; element = element->next) {
            // Only an instance element can ask to stop. That ends the remaining elements of this
            // layer, not the layer itself: its end script still runs and its shader is still
            // reset.
            bool stop = false;
            switch (element->kind) {
                case LAYER_ELEMENT_BACKGROUND: Layer_DrawBackgroundElement(area, room, layer, element); break;
                case LAYER_ELEMENT_INSTANCE: stop = Layer_DrawInstanceElement(area, layer, element); break;
                case LAYER_ELEMENT_OLD_TILEMAP: Layer_DrawOldTilemapElement(area, layer, element); break;
                case LAYER_ELEMENT_TILEMAP:
                    Layer_DrawTilemapElement(area, layer, static_cast<CLayerTilemapElement*>(element), 0, 0, 0);
                    break;
                case LAYER_ELEMENT_TILE: Layer_DrawTileElement(area, layer, element); break;
                case LAYER_ELEMENT_SPRITE: {
                    auto* s = static_cast<CLayerSpriteElement*>(element);
                    if (CSprite* sprite = Sprite_Data(s->spriteIndex)) {
                        // Element positions are relative to the layer, so a layer at x = 100 draws
                        // an element with x = 20 at 120. Moving the layer moves its sprites
                        // without touching them.
                        sprite->Draw(s->imageIndex, s->x + layer->x, s->y + layer->y, s->xscale, s->yscale, s->angle,
                                     static_cast<uint32_t>(s->blend), s->alpha);
                    }
                    break;
                }
                case LAYER_ELEMENT_PARTICLES:
                    if (g_ParticleDraw.drawSystem) {
                        g_ParticleDraw.drawSystem(static_cast<CLayerParticleElement*>(element)->systemIndex);
                    }
                    break;
                default: break;
            }
            if (stop) break;
        }
        Layer_RunScript(layer->id, layer->endScript, EVENT_DRAW, DRAW_EVENT_DRAW);
        Shader_ResetIfAny(layer->shader);
    }
    VertexBuilder_Flush();
}

// For events other than pre-draw: layer depths are applied, and the window is never cleared on the
// way.
void DrawEvent_PerformAll(const DrawArea& area, int32_t kind, int32_t subtype) {
    PerformDrawEvents(area, kind, subtype, true, false);
}

// Clears the window just before the first event if asked to, and returns whether that happened.
// Layer depths are left alone, unlike in DrawEvent_PerformAll.
bool DrawEvent_PerformPreDraw(const DrawArea& area, int32_t kind, int32_t subtype, bool clear) {
    return PerformDrawEvents(area, kind, subtype, false, clear);
}

// Runs a layer's script as if it belonged to the given event, with the layer id standing in the
// event's object field. Depending on the service flag, self is the global object or one instance
// shared by the layer scripts, which carries the layer's id while the script runs.
void Layer_RunScript(int32_t layerId, int32_t script, int32_t kind, int32_t subtype) {
    if (script == -1) return;
    // Saved and put back at the end, because layer scripts run in the middle of other event
    // handling, and the code around them must find its own event unchanged.
    const EventState saved = g_CurrentEvent;
    Event_SetCurrent(kind, layerId, subtype);
    CInstance* self = nullptr;
    const bool global = g_CameraServices.globalObjectRunsScripts;
    if (global) {
        self = Routine_Self(g_GlobalObject);
    } else {
        Layer_EnsureScriptInstance();
        self = g_Layers.scriptInstance;
        self->layerId = layerId;
        self->instanceFlags |= INSTANCE_ON_LAYER;
    }
    ScriptValue result;
    Script_Run(script, self, self, 0, &result, nullptr);
    ScriptValue_Free(&result);
    // The script may have caused the shared instance to be replaced or dropped. The comparison
    // with the current global makes sure that the old pointer is written through only while it is
    // still the one in use.
    if (!global && self == g_Layers.scriptInstance) {
        self->layerId = -1;
        self->instanceFlags &= ~INSTANCE_ON_LAYER;
    }
    Event_SetCurrent(saved.type, saved.object, saved.subtype);
}

// Moves the views for this step, then publishes their new positions. The newer model leaves the
// movement to each visible view's camera; the older one follows an object directly. Invisible
// views stay where they were.
void Room_UpdateViews() {
    CRoom* room = Room_Current();
    if (!room) return;
    for (int i = 0; room->viewsEnabled && i < kRoomViewCount; ++i) {
        RoomView& view = room->views[i];
        if (!view.visible) continue;
        if (NewerModel()) {
            if (CCamera* camera = ViewCamera(view)) {
                // The view index is visible to whatever runs inside the camera's update, such as
                // its script, and returns to 0 afterwards.
                g_RoomDraw.viewCurrent = i;
                camera->Update();
                g_RoomDraw.viewCurrent = 0;
            }
        } else {
            FollowObject(room, view);
        }
    }
    Room_PlaceViews();
}

// Publishes the visible views and computes how far their ports stretch to fill the target. Two
// 320x240 ports side by side span 640x240, so a 1280x480 surface gives a scale of 2 on both axes.
// It runs in the update and again while drawing, when the surface size is settled.
void Room_PlaceViews() {
    CRoom* room = Room_Current();
    if (!room) return;
    if (!room->viewsEnabled) {
        for (int i = 0; i < kRoomViewCount; ++i) View_ClearPort(i);
        return;
    }
    // An inverted box that the first visible port replaces on all sides. If no view is visible it
    // stays inverted, and the size test below fails, which also avoids a division by zero.
    float left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->views[i];
        // Cleared for every view first, so one that has been hidden leaves no old port behind.
        View_ClearPort(i);
        if (!view.visible) continue;
        View_SetPort(i, view.portX, view.portY, view.portWidth, view.portHeight, view.viewX, view.viewY, view.viewWidth,
                     view.viewHeight, view.angle, view.surfaceId, view.cameraId);
        left = std::min(left, static_cast<float>(view.portX));
        top = std::min(top, static_cast<float>(view.portY));
        right = std::max(right, static_cast<float>(view.portX + view.portWidth));
        bottom = std::max(bottom, static_cast<float>(view.portY + view.portHeight));
    }
    // With no visible view the scale stays as it was (nothing is drawn through a port).
    if (right > left && bottom > top) {
        g_RoomDraw.portScaleX = g_AppSurface.width / (right - left);
        g_RoomDraw.portScaleY = g_AppSurface.height / (bottom - top);
    }
    g_AppSurface.scaleX = g_RoomDraw.portScaleX;
    g_AppSurface.scaleY = g_RoomDraw.portScaleY;
}

// Derives the screen size from the room: the room's own size, or with views the farthest right and
// bottom edge of the visible ports, at least 8 by 8. A port at x = 320 with width 320 gives 640.
// Both sides are capped at the window's size.
void Room_SizeApplicationSurface() {
    CRoom* room = Room_Current();
    if (!room) return;
    int width = 8, height = 8;
    if (room->viewsEnabled) {
        for (const RoomView& view : room->views) {
            if (!view.visible) continue;
            width = std::max(width, view.portX + view.portWidth);
            height = std::max(height, view.portY + view.portHeight);
        }
    } else {
        width = room->width;
        height = room->height;
    }
    width = std::min(width, GR_Window_GetWidth());
    height = std::min(height, GR_Window_GetHeight());
    int screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(&screenWidth, &screenHeight);
    // Nothing changes when the size already fits, so no resize of the surface is requested either.
    if (width == screenWidth && height == screenHeight) return;
    GR_SetScreenSize(width, height);
    // The next frame resizes the application surface to the new screen size.
    g_Surfaces.pendingWidth = width;
    g_Surfaces.pendingHeight = height;
    g_Surfaces.pendingResize = true;
}

// Shrinks the given rectangle to the surface's proportions and centres it, changing the values in
// place. A 640x360 surface in 800x600 needs a height of 450, so y grows by 75 and the height
// becomes 450. If any size is zero or less, the rectangle is left as it is, which also avoids
// dividing by zero.
void AppSurface_KeepAspect(float surfaceWidth, float surfaceHeight, float* x, float* y, float* width, float* height) {
    if (surfaceWidth <= 0 || surfaceHeight <= 0 || *width <= 0 || *height <= 0) return;
    const float aspect = surfaceWidth / surfaceHeight;
    const float heightForWidth = *width / aspect;
    if (*height > heightForWidth) {
        *y += (*height - heightForWidth) / 2;
        *height = heightForWidth;
    } else {
        const float widthForHeight = *height * aspect;
        *x += (*width - widthForHeight) / 2;
        *width = widthForHeight;
    }
}

void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates) {
    VertexBuilder_Flush();
    // A surface without a texture is skipped before the states are pushed, so every push below is
    // matched by its pop.
    if (Surface_GetTexture(surface) < 0) return;
    if (resetStates) {
        // The surface is copied plainly, but the game's own states (blending above all) must hold
        // again for the GUI events and every later frame: they are saved here and restored below.
        StateManager_PushState();
        for (int state : {RS_CullMode, RS_ZTestEnable, RS_Lighting, RS_FogEnable, RS_BlendEnable, RS_AlphaTestEnable,
                          RS_StencilEnable}) {
            StateManager_SetRenderState(state, 0);
        }
    }
    if (keepAspect) {
        AppSurface_KeepAspect(static_cast<float>(Surface_GetWidth(surface)),
                              static_cast<float>(Surface_GetHeight(surface)), &x, &y, &width, &height);
    }
    Surface_DrawStretched(surface, x, y, width, height, 0xFFFFFF, 1.0f);
    // The copy must leave the batch while the plain states are still in force. Popping first would
    // draw it with the game's blending and tests.
    VertexBuilder_Flush();
    if (resetStates) {
        StateManager_PopState();
        StateManager_Flush();
    }
}

// Fills the GUI layer's view matrix and the transform back from window pixels, and returns scale
// and offset separately. Normally the GUI size is stretched over the display rectangle: 320x180 on
// 1280x720 gives a scale of 4 and offsets of -640 and -360, so GUI x = 0 lands on the left edge of
// the centred projection and x = 320 on the right.
void GUI_ComputeTransform(float matrix[16], float inverse[16], float* xscale, float* yscale, float* xoffset,
                          float* yoffset) {
    const float windowWidth = static_cast<float>(WindowWidth()), windowHeight = static_cast<float>(WindowHeight());
    const bool surface = AppSurfaceExists();
    float guiWidth = static_cast<float>(g_RoomDraw.guiWidth), guiHeight = static_cast<float>(g_RoomDraw.guiHeight);
    // A negative size means none was set: the GUI then takes the application surface's size if
    // there is one, else the window's.
    if (guiWidth < 0) guiWidth = surface ? static_cast<float>(g_AppSurface.width) : windowWidth;
    if (guiHeight < 0) guiHeight = surface ? static_cast<float>(g_AppSurface.height) : windowHeight;
    int left = 0, top = 0, right = 0, bottom = 0;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    float displayWidth = static_cast<float>(right - left), displayHeight = static_cast<float>(bottom - top);
    // Before the window reports its size the surface is taken to fill the window.
    if (displayWidth <= 0 || displayHeight <= 0) displayWidth = windowWidth, displayHeight = windowHeight;
    // In this mode the scale is the one set in g_RoomDraw instead of a fitted one. The GUI origin
    // starts at the window's top left corner and is moved by the offsets, where set.
    if (g_RoomDraw.guiMaximised) {
        *xoffset = -std::floor(windowWidth * 0.5f);
        *yoffset = -std::floor(windowHeight * 0.5f);
        if (g_RoomDraw.guiXOffset != kGUIOffsetUnset) *xoffset += static_cast<float>(g_RoomDraw.guiXOffset);
        if (g_RoomDraw.guiYOffset != kGUIOffsetUnset) *yoffset += static_cast<float>(g_RoomDraw.guiYOffset);
        *xscale = g_RoomDraw.guiXScale;
        *yscale = g_RoomDraw.guiYScale;
    } else {
        *xscale = guiWidth > 0 ? displayWidth / guiWidth : 1.0f;
        *yscale = guiHeight > 0 ? displayHeight / guiHeight : 1.0f;
        *xoffset = -std::floor(displayWidth * 0.5f);
        *yoffset = -std::floor(displayHeight * 0.5f);
    }
    // A scale of zero would make the divisions in the inverse, and in Render_ComputeVisibleBounds,
    // fail.
    if (*xscale == 0) *xscale = 1;
    if (*yscale == 0) *yscale = 1;
    const float m[16] = {*xscale, 0, 0, 0, 0, *yscale, 0, 0, 0, 0, 1, 0, *xoffset, *yoffset, 16000, 1};
    std::memcpy(matrix, m, sizeof m);
    // Starts from window pixels counted from the top left corner, hence the extra half window in
    // the translation. With a width of 1280, a scale of 4 and an offset of -640, window x = 640
    // gives (640 - 640 + 640) / 4 = 160, the middle of a GUI 320 wide.
    const float inv[16] = {1 / *xscale,
                           0,
                           0,
                           0,
                           0,
                           1 / *yscale,
                           0,
                           0,
                           0,
                           0,
                           1,
                           0,
                           -(windowWidth * 0.5f + *xoffset) / *xscale,
                           -(windowHeight * 0.5f + *yoffset) / *yscale,
                           -1,
                           1};
    std::memcpy(inverse, inv, sizeof inv);
}

void Render_ComputeVisibleBounds() {
    float matrix[16], inverse[16], xscale = 1, yscale = 1, xoffset = 0, yoffset = 0;
    GUI_ComputeTransform(matrix, inverse, &xscale, &yscale, &xoffset, &yoffset);
    GR_D3D_SetMatrix(Transform_View, matrix);
    const float w = static_cast<float>(WindowWidth()), h = static_cast<float>(WindowHeight());
    // Solves the view transform for the window's edges at minus and plus half its size. With a
    // width of 1280, a scale of 4 and an offset of -640 this gives 0 and 320. Rounding goes
    // outwards, so partly visible units count as visible.
    SetArea({std::floor((-w / 2 - xoffset) / xscale), std::floor((-h / 2 - yoffset) / yscale),
             std::ceil((w / 2 - xoffset) / xscale), std::ceil((h / 2 - yoffset) / yscale)});
}

// Sets viewport, projection and view for the GUI layer, and through the last call also the visible
// area. DrawRoom reads that area straight afterwards, and the surface code gets this function as
// its way back to the GUI projection.
void GUI_SetupView() {
    const int w = WindowWidth(), h = WindowHeight();
    GR_SetViewport(0, 0, w, h);
    // The display's vertical sign: y grows downwards on screen.
    float projection[16];
    camera_math::Ortho(projection, static_cast<float>(w), -static_cast<float>(h), 1.0f, 32000.0f);
    GR_D3D_SetMatrix(Transform_Projection, projection);
    Render_ComputeVisibleBounds();
}

// --- cameras --------------------------------------------------------------------------------------

void Camera_StoreDefaultId() { g_DefaultCameraId = g_CameraManager.CreateCamera()->GetID(); }

// Points a camera at a rectangle and applies it at once. A 2D camera goes through the cache, so an
// unchanged view is copied instead of rebuilt; other cameras get their matrices built here each
// time. A null camera is ignored.
void Camera_SetView(float x, float y, float width, float height, float angle, CCamera* camera) {
    if (!camera) return;
    if (camera->Is2D()) {
        for (CameraCacheEntry& entry : g_CameraCache) {
            const float epsilon = 0.00001f;
            // The tolerance matters only for small values. From 128 upwards neighbouring floats
            // lie farther apart than 0.00001, so there the numbers must be equal.
            if (entry.stamp < 0 || std::fabs(entry.x - x) > epsilon || std::fabs(entry.y - y) > epsilon ||
                std::fabs(entry.width - width) > epsilon || std::fabs(entry.height - height) > epsilon ||
                std::fabs(entry.angle - angle) > epsilon) {
                continue;
            }
            entry.stamp = g_FrameStamp;
            camera->CopyFrom(entry.camera);
            // The copied matrices already belong to this rectangle, so the camera is not left
            // marked for a rebuild.
            camera->dirty = 0;
            camera->Apply();
            return;
        }
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(width);
        camera->SetViewHeight(height);
        camera->SetViewAngle(angle);
        camera->Build2D(x + width / 2, y + height / 2);
        camera->Apply();
        // Takes the first free slot, or else the one unused for longest: among stamps 7, 5 and 9
        // the entry with 5 is replaced. A free slot ends the search at once.
        CameraCacheEntry* slot = &g_CameraCache[0];
        for (CameraCacheEntry& entry : g_CameraCache) {
            if (entry.stamp < 0) {
                slot = &entry;
                break;
            }
            if (entry.stamp < slot->stamp) slot = &entry;
        }
        slot->camera.CopyFrom(*camera);
        slot->x = x;
        slot->y = y;
        slot->width = width;
        slot->height = height;
        slot->angle = angle;
        slot->stamp = g_FrameStamp;
        return;
    }
    const float radians = angle * 3.1415927f / 180.0f;
    // The eye sits in front of the rectangle's centre and looks straight at it. The projection is
    // orthographic, so the distance of one width does not change the size of what is seen. The up
    // vector turns with the angle: (0, 1, 0) at 0 degrees, (1, 0, 0) at 90.
    const float eye[3] = {x + width / 2, y + height / 2, -width}, at[3] = {x + width / 2, y + height / 2, 0};
    const float up[3] = {std::sin(radians), std::cos(radians), 0};
    float view[16], projection[16];
    camera_math::LookAt(view, eye, at, up);
    camera_math::Ortho(projection, width, height, 1.0f, 32000.0f);
    camera->SetViewMat(view);
    camera->SetProjMat(projection);
    camera->Apply();
    // The matrices alone do not carry the plain rectangle, so it is handed to the front end
    // separately.
    GR_SetFrontEndView(x, y, width, height, angle);
}

// Sets the whole-window or whole-room view in the newer model. The default camera also becomes the
// active one, so later queries for the active camera find it and not one left from a view.
void DefaultCamera_SetView(float x, float y, float width, float height, float angle) {
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    if (!camera) {
        // Nothing loaded yet: the front end's own view does the job.
        GR_SetView(x, y, width, height, angle);
        return;
    }
    Camera_SetView(x, y, width, height, angle, camera);
    g_CameraManager.SetActiveCamera(camera->GetID());
}

// The surface code reaches the view functions through these pointers, so they must be installed
// before it restores a view.
void RoomDraw_InstallServices() {
    g_SurfaceRoomServices.setupCameraView = Camera_SetView;
    g_SurfaceRoomServices.setupDefaultCameraView = DefaultCamera_SetView;
    g_SurfaceRoomServices.restoreGUIProjection = GUI_SetupView;
}

namespace {

// What the window mapping, the motion built-ins and the cameras read of the current room.
bool MappingRoom(RoomMappingInfo* out) {
    // Without a current room it returns false and leaves `out` untouched.
    CRoom* room = Room_Current();
    if (!room) return false;
    out->width = room->width;
    out->height = room->height;
    // Bounded by the room's view count and by 8, so that neither side's array is overrun if the
    // counts differ.
    for (int i = 0; i < kRoomViewCount && i < 8; ++i) {
        out->viewVisible[i] = room->views[i].visible;
        out->viewSurface[i] = room->views[i].surfaceId;
    }
    return true;
}

// The size set for the GUI layer; -1 where unset, which the virtual keys take as the window's.
void GuiSize(int* width, int* height) {
    *width = g_RoomDraw.guiWidth;
    *height = g_RoomDraw.guiHeight;
}

// The transform from window positions to GUI positions: the inverse of the GUI layer's.
void WindowToGui(float matrix[16]) {
    // Only the inverse is wanted, so the caller's matrix is passed in its place and the forward
    // one is discarded.
    float forward[16], xscale, yscale, xoffset, yoffset;
    GUI_ComputeTransform(forward, matrix, &xscale, &yscale, &xoffset, &yoffset);
}

// A camera follows an instance (an id of 100000 and more) or the first live instance of an object,
// with its box brought up to date.
bool FollowTargetPosition(int target, float* x, float* y) {
    // The outputs are written only when a live target was found; on false the caller's values stay
    // as they were. An id that leads to an instance no longer live counts as not found.
    CInstance* found = nullptr;
    if (target >= 100000) {
        found = Instance_FindById(target);
        if (found && !found->IsLive()) found = nullptr;
    } else {
        InstanceIterator it;
        for (it.Init(target, nullptr, nullptr); CInstance* candidate = it.Current(); it.Next()) {
            if (candidate->IsLive()) {
                found = candidate;
                break;
            }
        }
    }
    if (!found) return false;
    if (found->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(found, true);
    *x = found->x;
    *y = found->y;
    return true;
}

// Camera scripts run as a plain instance of no object.
CInstance* CreateCameraScriptInstance() {
    // Owned by the camera code, which gives it back through DestroyCameraScriptInstance.
    auto* instance = new CInstance(0, 0, -1, -1, false);
    instance->objectIndex = -1;
    instance->object = nullptr;
    return instance;
}
void DestroyCameraScriptInstance(CInstance* instance) { delete instance; }

// The script gets no arguments and its result is dropped, but the value must still be freed, since
// it may hold memory of its own.
void RunCameraScript(int script, CInstance* self, CInstance* other) {
    ScriptValue result;
    Script_Run(script, self, other, 0, &result, nullptr);
    ScriptValue_Free(&result);
}

// This pair exposes just the object field of the current event, so the camera code can read and
// set it while type and subtype stay as they are.
int CurrentEventObject() { return g_CurrentEvent.object; }
void SetCurrentEventObject(int objectIndex) { g_CurrentEvent.object = objectIndex; }

}  // namespace

// Connects the window mapping, the virtual keys, the input and the cameras to the room through
// function pointers, so that those modules need not know the room's types.
void RoomDraw_InstallRoomQueries() {
    g_MappingRoomHook = MappingRoom;
    g_VirtualKeyGuiSizeHook = GuiSize;
    g_InputServices.windowToGui = WindowToGui;
    CameraServices& cameras = g_CameraServices;
    cameras.followTargetPosition = FollowTargetPosition;
    cameras.createScriptInstance = CreateCameraScriptInstance;
    cameras.destroyScriptInstance = DestroyCameraScriptInstance;
    cameras.runScript = RunCameraScript;
    cameras.getEventObject = CurrentEventObject;
    cameras.setEventObject = SetCurrentEventObject;
}

// Returns the drawing state to its defaults and frees the cache by stamp alone. The cached cameras
// stay in memory but can no longer match, and the frame counter simply runs on.
void RoomDraw_Reset() {
    g_RoomDraw = RoomDrawState{};
    for (CameraCacheEntry& entry : g_CameraCache) entry.stamp = -1;
}
