// The castle's distant scenery drifts a little while the player walks, some pieces with the walk and
// some against it, so that they seem nearer or farther than the ground; the fortress slides between
// two bounds. The interior wall draws a texture into a strip at the room's corner, scrolled at a
// quarter of the camera's movement.
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Surface.h"
#include "Files/IO/IO_Input.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

constexpr int kLeft = 37, kRight = 39, kAnyKey = 1;
constexpr double kWallWidth = 594, kWallHeight = 174, kWallSprite = 209;
constexpr double kFortressLow = 880, kFortressHigh = 930;

// behind: added when the piece is left of the player and the right arrow alone is held;
// ahead: added when it is right of the player and the left arrow alone is held.
void Drift(CInstance* self, DebugFrameGuard& frame, double behind, double ahead) {
    frame.SetLine(1);
    const ScriptValue x = GetBuiltin(self, BV_x), playerX = GetBuiltinOf(obj::velmari, BV_x);
    if (Less(x, playerX)) {
        frame.SetLine(2);
        if (Keyboard_Check(kRight) && !Keyboard_Check(kLeft)) Set(self, BV_x, Get(self, BV_x) + behind);
    } else if (Less(playerX, x)) {
        frame.SetLine(3);
        if (Keyboard_Check(kLeft) && !Keyboard_Check(kRight)) Set(self, BV_x, Get(self, BV_x) + ahead);
    }
}

// move_wrap(1, 0, 1);
void WrapAcross(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    CallReal(self, other, FN_move_wrap, {1, 0, 1});
}

// if (x >= 930) x = 929.9; if (x <= 880) x = 879.9;
void KeepFortressInRange(CInstance* self) {
    if (!Less(GetBuiltin(self, BV_x), Real(kFortressHigh))) Set(self, BV_x, 929.9);
    if (!Less(Real(kFortressLow), GetBuiltin(self, BV_x))) Set(self, BV_x, 879.9);
}

double WallSurface(CInstance* self) { return SlotReal(self, VAR_wallSurf); }

bool WallSurfaceExists(CInstance* self, CInstance* other) {
    return CallReal(self, other, FN_surface_exists, {WallSurface(self)}) > 0.5;
}

void MakeWallSurface(CInstance* self, CInstance* other) {
    Slot(self, VAR_wallSurf) = Real(CallReal(self, other, FN_surface_create, {kWallWidth, kWallHeight}));
}

}  // namespace

#define DRIFTING_PIECE(object, behind, ahead)                              \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");            \
        Drift(self, frame, behind, ahead);                                 \
    }

DRIFTING_PIECE(castleTower, 0.75, -0.75)
DRIFTING_PIECE(castleFortressSmall, 0.75, -0.75)
DRIFTING_PIECE(castleTowerFar, -0.25, 0.25)
DRIFTING_PIECE(castleTowerNear, -0.1, 0.1)

#define WRAPPING_EVENT(object, event)                                       \
    void zsl_Object_##object##_##event(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_" #event);            \
        WrapAcross(self, other, frame);                                     \
    }

WRAPPING_EVENT(castleTower, Other_0)
WRAPPING_EVENT(castleTowerFar, Other_0)
WRAPPING_EVENT(castleFortressSmall, Other_0)
WRAPPING_EVENT(castleTowerNear, Other_1)

void zsl_Object_castleFortress_Step_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_castleFortress_Step_1");
    frame.SetLine(1);
    KeepFortressInRange(self);
}

void zsl_Object_castleFortress_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_castleFortress_Step_0");
    frame.SetLine(1);
    const ScriptValue x = GetBuiltin(self, BV_x), playerX = GetBuiltinOf(obj::velmari, BV_x);
    const double y = Get(self, BV_y);
    if (Less(x, playerX) && Keyboard_Check(kRight) && !Keyboard_Check(kLeft)) {
        frame.SetLine(2);
        CallReal(self, other, FN_move_towards_point, {kFortressLow, y, 0.05});
    } else if (Less(playerX, x) && Keyboard_Check(kLeft) && !Keyboard_Check(kRight)) {
        frame.SetLine(3);
        CallReal(self, other, FN_move_towards_point, {kFortressHigh, y, 0.05});
    }
    frame.SetLine(4);
    KeepFortressInRange(self);
    frame.SetLine(5);
    if (CallReal(self, other, FN_keyboard_check_released, {kAnyKey}) > 0.5) Set(self, BV_speed, 0);
}

void zsl_Object_castleFortress_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_castleFortress_Step_2");
    frame.SetLine(1);
    KeepFortressInRange(self);
}

// wallSurf = surface_create(594, 174);
void zsl_Object_interiorWallDraw_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_interiorWallDraw_Create_0");
    frame.SetLine(1);
    MakeWallSurface(self, other);
}

// cam_x = camera_get_view_x(0);
void zsl_Object_interiorWallDraw_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_interiorWallDraw_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_cam_x) = Real(CameraGet(self, other, FN_camera_get_view_x, GameCamera(Real(0))));
}

// A lost surface is made again and nothing is drawn this frame; otherwise the texture is tiled into
// the surface a quarter of the camera's x along, and the surface is drawn at the room's corner.
void zsl_Object_interiorWallDraw_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_interiorWallDraw_Draw_0");
    frame.SetLine(1);
    if (!WallSurfaceExists(self, other)) {
        MakeWallSurface(self, other);
        return;
    }
    frame.SetLine(2);
    Surface_SetTarget(static_cast<int>(WallSurface(self)));
    frame.SetLine(3);
    CallReal(self, other, FN_draw_sprite_tiled_ext,
             {kWallSprite, 0, SlotReal(self, VAR_cam_x) * 0.25, -65, 1, 1, c_white, 1});
    frame.SetLine(4);
    Surface_ResetTarget();
    frame.SetLine(5);
    CallReal(self, other, FN_draw_surface, {WallSurface(self), 0, 0});
}

// The castle sky's step is empty: it does nothing.
void zsl_Object_castleSky_Step_0(CInstance*, CInstance*) {}
