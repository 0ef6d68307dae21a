// The game's cameras: three shared cameras made once at game start, the objects that bind them to
// view 0 (or view 1 for the inventory) in the rooms that hold them, a zone that tells whether the
// player stands in it, and two scripted cameras that zoom view 0 out while the player is in a zone.
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// view_camera[view] = camera;
void BindView(CInstance* self, int32_t view, const ScriptValue& camera) {
    // The view number is the array index of the write, so binding the inventory camera to view 1
    // leaves view 0 as it was.
    Variable_SetValue(self, g_builtinVariableEntries[BV_view_camera].slot, view, &camera);
}

// view_camera[0], read afresh.
ScriptValue ViewZeroCamera(CInstance* self) {
    // The camera is looked up at each use and not kept, so the scripted cameras act on whichever
    // camera is bound to view 0 at that moment, even after another object has rebound it.
    ScriptValue camera;
    Variable_GetValue(self, g_builtinVariableEntries[BV_view_camera].slot, 0, &camera);
    return camera;
}

// A target of -1 leaves the camera following nothing, and a speed of -1 on both axes lets a
// followed view catch up at once instead of by a limited number of pixels a step.
ScriptValue CreateView(CInstance* self, CInstance* other, double x, double y, double width, double height,
                       double target, double borderX, double borderY) {
    Local vx = Real(x), vy = Real(y), w = Real(width), h = Real(height), angle = Real(0), object = Real(target),
          speedX = Real(-1), speedY = Real(-1), bx = Real(borderX), by = Real(borderY), camera;
    Call(self, other, FN_camera_create_view, &camera, {&vx, &vy, &w, &h, &angle, &object, &speedX, &speedY, &bx, &by});
    return camera;
}

void SetTarget(CInstance* self, CInstance* other, const ScriptValue& camera, double object) {
    Local id = camera, target = Real(object), ignored;
    Call(self, other, FN_camera_set_view_target, &ignored, {&id, &target});
}

void SetBorder(CInstance* self, CInstance* other, const ScriptValue& camera, double x, double y) {
    Local id = camera, bx = Real(x), by = Real(y), ignored;
    Call(self, other, FN_camera_set_view_border, &ignored, {&id, &bx, &by});
}

// Works for a getter whose only argument is the camera, such as the view width and height ones
// used here.
double CameraNumber(CInstance* self, CInstance* other, Builtin function, const ScriptValue& camera) {
    Local id = camera, value;
    Call(self, other, function, &value, {&id});
    return ScriptValue_ToReal(value);
}

// The set-up both scripted cameras share; (x, y) is where their own extra camera looks.
void ScriptedCameraCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame, double x, double y) {
    Local ignored, view = Real(0), on = Real(1);
    frame.SetLine(1);
    SetBuiltin(self, BV_view_enabled, Real(1));
    frame.SetLine(2);
    Call(self, other, FN_view_set_visible, &ignored, {&view, &on});
    frame.SetLine(3);
    // The port is 16:9, the same shape as the 320 x 180 view made below: 2048 / 320 and 1152 / 180
    // are both 6.4.
    Local wport = Real(2048), hport = Real(1152);
    Call(self, other, FN_view_set_wport, &ignored, {&view, &wport});
    frame.SetLine(4);
    Call(self, other, FN_view_set_hport, &ignored, {&view, &hport});
    frame.SetLine(5);
    SetTarget(self, other, ViewZeroCamera(self), obj::velmari);
    frame.SetLine(6);
    {
        // View 0's camera now follows by at most 20 pixels a step on each axis, so a change of
        // target shows as a pan and not as a cut.
        Local camera = ViewZeroCamera(self), speed = Real(20);
        Call(self, other, FN_camera_set_view_speed, &ignored, {&camera, &speed, &speed});
    }
    frame.SetLine(7);
    SetBorder(self, other, ViewZeroCamera(self), 150, 80);
    frame.SetLine(8);
    Slot(self, VAR_camera) = CreateView(self, other, x, y, 320, 180, -1, 32, 32);
    frame.SetLine(9);
    SetTarget(self, other, Slot(self, VAR_camera), obj::velmari);
    frame.SetLine(10);
    Slot(self, VAR_zoom_level) = Real(1);
    frame.SetLine(11);
    // The size is measured once, before the Step event starts to resize this same camera; measured
    // again later, each zoom would build on the last. A camera must be bound to view 0 by now, and
    // one bound only at Room Start comes too late to be measured here.
    Slot(self, VAR_default_zoom_width) =
        Real(CameraNumber(self, other, FN_camera_get_view_width, ViewZeroCamera(self)));
    frame.SetLine(12);
    Slot(self, VAR_default_zoom_height) =
        Real(CameraNumber(self, other, FN_camera_get_view_height, ViewZeroCamera(self)));
}

// The zone's myCollision, 0 when there is no zone.
bool PlayerInZone(CInstance* self) {
    // The existence test comes first so that the slot is never read from a missing zone; a room
    // without one counts as the player being outside.
    Local collision = Real(0);
    if (ZSL_instance_exists(self, nullptr, obj::cameraCollision))
        collision = GetSlotOf(obj::cameraCollision, VAR_myCollision);
    return Equal(collision, Real(1));
}

// View 0's camera closes a fifth of the gap to the zoomed default size.
void ResizeTowardZoom(CInstance* self, CInstance* other, DebugFrameGuard& frame, int32_t line) {
    // Two line numbers are used up, line and line + 1, so a caller's own numbering has to leave
    // room for both.
    frame.SetLine(line);
    const double w = CameraNumber(self, other, FN_camera_get_view_width, ViewZeroCamera(self));
    const double h = CameraNumber(self, other, FN_camera_get_view_height, ViewZeroCamera(self));
    const double zoom = ScriptValue_ToReal(Slot(self, VAR_zoom_level));
    // With a default width of 256 and a zoom of 3 the goal is 768: the first step gives 256 + 0.2
    // * 512 = 358.4, the next 440.32. Height takes the same zoom and fraction, so the view keeps
    // its shape. The same sum eases the view back in when the zoom drops to 1.
    Local a = Real(w), b = Real(zoom * ScriptValue_ToReal(Slot(self, VAR_default_zoom_width))), t = Real(0.2), width;
    Call(self, other, FN_lerp, &width, {&a, &b, &t});
    Local c = Real(h), d = Real(zoom * ScriptValue_ToReal(Slot(self, VAR_default_zoom_height))), height;
    Call(self, other, FN_lerp, &height, {&c, &d, &t});
    frame.SetLine(line + 1);
    Local camera = ViewZeroCamera(self), ignored;
    Call(self, other, FN_camera_set_view_size, &ignored, {&camera, &width, &height});
}

}  // namespace

// global.cam = camera_create_view(0, 0, 256, 192, 0, velmari, -1, -1, 122, 89);
// global.scrollCam = camera_create_view(0, 0, 256, 192, 0, velmari, -1, -1, 122, -1);
// global.invCam = camera_create_view(x == 42, y == 42, 1280, 720, 0, -1, -1, -1, 0, 0);
// The inventory camera has the window's size (the game's own was 1024 x 768): drawn one to one, no
// pixel row of the list's small letters is dropped and the layout is not stretched.
void zsl_Object_cameraCreate_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cameraCreate_Other_2");
    frame.SetLine(1);
    // These globals must be filled before any binding object runs, since those only copy them into
    // a view. The borders leave the player a small free area in the middle before the view
    // scrolls: 256 - 2 * 122 = 12 pixels across and 192 - 2 * 89 = 14 down.
    Global(VAR_cam) = CreateView(self, other, 0, 0, 256, 192, obj::velmari, 122, 89);
    frame.SetLine(2);
    Global(VAR_scrollCam) = CreateView(self, other, 0, 0, 256, 192, obj::velmari, 122, -1);
    frame.SetLine(3);
    const double x = Equal(GetBuiltin(self, BV_x), Real(42)) ? 1 : 0;
    const double y = Equal(GetBuiltin(self, BV_y), Real(42)) ? 1 : 0;
    Global(VAR_invCam) = CreateView(self, other, x, y, 1280, 720, -1, 0, 0);
}

// view_camera[0] = global.cam;
void zsl_Object_normalCamera_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_normalCamera_Create_0");
    frame.SetLine(1);
    BindView(self, 0, Global(VAR_cam));
}

// Room Start repeats the binding because a persistent instance carried into a new room does not
// run Create again.
void zsl_Object_normalCamera_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_normalCamera_Other_4");
    frame.SetLine(1);
    BindView(self, 0, Global(VAR_cam));
}

// view_camera[0] = global.scrollCam;
void zsl_Object_scrollCamera_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_scrollCamera_Other_4");
    frame.SetLine(1);
    BindView(self, 0, Global(VAR_scrollCam));
}

// view_camera[1] = global.invCam;
void zsl_Object_invCam_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_invCam_Create_0");
    frame.SetLine(1);
    BindView(self, 1, Global(VAR_invCam));
}

// camera_set_view_border(global.cam, 122, 89);
void zsl_Object_borderController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_borderController_Step_0");
    frame.SetLine(1);
    // Set again every step, which undoes a border that another object gave this camera. The forest
    // camera also writes view 0's border each step, so if both act on the same camera, the one
    // that runs later decides.
    SetBorder(self, other, Global(VAR_cam), 122, 89);
}

// myCollision = 0;
// draw_rectangle_colour(bbox_left, bbox_top, bbox_right, bbox_bottom, 255, 255, 255, 255, false);
// draw_self();
void zsl_Object_cameraCollision_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cameraCollision_Create_0");
    frame.SetLine(1);
    // Gives the scripted cameras a value to read even if they step before the zone's first Step.
    Slot(self, VAR_myCollision) = Real(0);
    frame.SetLine(2);
    Local left = GetBuiltin(self, BV_bbox_left), top = GetBuiltin(self, BV_bbox_top),
          right = GetBuiltin(self, BV_bbox_right), bottom = GetBuiltin(self, BV_bbox_bottom), red = Real(255),
          outline = Real(0), ignored;
    Call(self, other, FN_draw_rectangle_colour, &ignored,
         {&left, &top, &right, &bottom, &red, &red, &red, &red, &outline});
    frame.SetLine(3);
    Draw_Self(self);
}

// myCollision = place_meeting(x, y, velmari);
void zsl_Object_cameraCollision_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_cameraCollision_Step_0");
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), player = Real(obj::velmari), meeting;
    Call(self, other, FN_place_meeting, &meeting, {&x, &y, &player});
    // Stored as exactly 1 or 0, because PlayerInZone compares with 1 and does not test for truth.
    Slot(self, VAR_myCollision) = Real(Truth(meeting) ? 1 : 0);
}

// Having a Draw event, even an empty one, replaces the default drawing, so the zone stays
// invisible while its collision mask still works.
void zsl_Object_cameraCollision_Draw_0(CInstance*, CInstance*) {}

void zsl_Object_towerCamera_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_towerCamera_Create_0");
    ScriptedCameraCreate(self, other, frame, 0, 0);
}

void zsl_Object_forestEntranceCamera_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_forestEntranceCamera_Create_0");
    ScriptedCameraCreate(self, other, frame, 100, 400);
}

// In the zone the zoom climbs by quarters and, past 2.25, jumps to 3, and the camera frames the
// marker; out of it the zoom drops to 1 and the camera follows the player again.
void zsl_Object_towerCamera_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_towerCamera_Step_0");
    frame.SetLine(1);
    if (!PlayerInZone(self)) {
        frame.SetLine(2);
        if (Less(Real(1), Slot(self, VAR_zoom_level))) Slot(self, VAR_zoom_level) = Real(1);
        frame.SetLine(3);
        SetTarget(self, other, ViewZeroCamera(self), obj::velmari);
    } else {
        frame.SetLine(4);
        // From 1, five steps in the zone reach 2.25; the sixth makes 2.5, which the next test
        // turns into 3 within the same step. Quarters are exact in floating point, so these
        // comparisons do not drift.
        if (Less(Slot(self, VAR_zoom_level), Real(3))) Slot(self, VAR_zoom_level) += 0.25;
        frame.SetLine(5);
        if (Less(Real(2.25), Slot(self, VAR_zoom_level))) Slot(self, VAR_zoom_level) = Real(3);
        frame.SetLine(6);
        SetTarget(self, other, ViewZeroCamera(self), obj::cameraTarget);
    }
    // Runs in both branches, so the picture changes gradually although the zoom level itself
    // jumps.
    ResizeTowardZoom(self, other, frame, 7);
}

void zsl_Object_forestEntranceCamera_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_forestEntranceCamera_Step_0");
    frame.SetLine(1);
    if (!PlayerInZone(self)) {
        frame.SetLine(2);
        if (Less(Real(1), Slot(self, VAR_zoom_level))) Slot(self, VAR_zoom_level) = Real(1);
        frame.SetLine(3);
        SetTarget(self, other, ViewZeroCamera(self), obj::velmari);
        SetBorder(self, other, ViewZeroCamera(self), 150, 80);
    } else {
        frame.SetLine(4);
        // From 1, the third step in the zone reaches 1.75, and there it stays.
        if (Less(Slot(self, VAR_zoom_level), Real(1.75))) Slot(self, VAR_zoom_level) += 0.25;
        frame.SetLine(5);
        if (Less(Real(1.5), Slot(self, VAR_zoom_level))) Slot(self, VAR_zoom_level) = Real(1.75);
        frame.SetLine(6);
        SetTarget(self, other, ViewZeroCamera(self), obj::cameraTarget);
        // The border stays with the camera, which is why the other branch has to put 150 back.
        // With a default width of 320, the free area is 320 - 300 = 20 pixels outside the zone
        // and, once zoomed, 560 - 500 = 60 inside.
        SetBorder(self, other, ViewZeroCamera(self), 250, 80);
    }
    frame.SetLine(7);
    // The marker takes the player's x on every step, in the zone or not, so it is already level
    // with the player on entry. Its y is left alone: in the zone the view follows the player
    // sideways but keeps the marker's height.
    SetBuiltinOn(obj::cameraTarget, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    ResizeTowardZoom(self, other, frame, 8);
}
