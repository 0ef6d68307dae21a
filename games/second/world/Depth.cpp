// Depth sorting against the player, the area that hides the first layout's layers, the area that
// snaps the player to the pixel grid and the stair that carries the player between its edges.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Motion/MotionCommands.h"
#include "games/second/world/WorldCode.h"

namespace secondgame {

using namespace world;

namespace {

// if (y < mirvo.y) depth = mirvo.depth + 1; if (y > mirvo.y) depth = mirvo.depth - 1;
void SortByOrigin(CInstance* self, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    if (Less(GetBuiltin(self, BV_y), Player(BV_y))) {
        frame.SetLine(2);
        Local depth = Player(BV_depth);
        SetBuiltin(self, BV_depth, ScriptValue_AddInt(depth, 1));
    }
    frame.SetLine(3);
    if (Greater(GetBuiltin(self, BV_y), Player(BV_y))) {
        frame.SetLine(4);
        Local depth = Player(BV_depth);
        SetBuiltin(self, BV_depth, ScriptValue_SubInt(depth, 1));
    }
}

}  // namespace

void zsl_Object_depthParent_Step_0(CInstance* self, CInstance* other) {
    SortByOrigin(self, "zsl_Object_depthParent_Step_0");
}

void zsl_Object_relativeDepthParent_Step_0(CInstance* self, CInstance* other) {
    SortByOrigin(self, "zsl_Object_relativeDepthParent_Step_0");
}

// var bottom = y + sprite_height;
// if (bottom > mirvo.y) depth = mirvo.depth - 1; if (bottom < mirvo.y) depth = mirvo.depth + 1;
void zsl_Object_relativeDepthOverlayParent_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_relativeDepthOverlayParent_Step_0");
    frame.SetLine(1);
    Local y = GetBuiltin(self, BV_y), height = GetBuiltin(self, BV_sprite_height);
    Local bottom = ScriptValue_Add(y, height);
    frame.SetLine(2);
    if (Greater(bottom, Player(BV_y))) {
        frame.SetLine(3);
        Local depth = Player(BV_depth);
        SetBuiltin(self, BV_depth, ScriptValue_SubInt(depth, 1));
    }
    frame.SetLine(4);
    if (Less(bottom, Player(BV_y))) {
        frame.SetLine(5);
        Local depth = Player(BV_depth);
        SetBuiltin(self, BV_depth, ScriptValue_AddInt(depth, 1));
    }
}

// drawCheck();
void zsl_Object_relativeDepthOverlayParent_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_relativeDepthOverlayParent_Draw_0");
    frame.SetLine(1);
    Local ignored;
    zsl_Script_drawCheck(self, other, &ignored, 0, nullptr);
}

// var first = layer_get_id("firstLayout"), overlay = layer_get_id("layoutOverlay");
// var shown = !place_meeting(x, y, mirvo);
// layer_set_visible(first, shown); layer_set_visible(overlay, shown);
void zsl_Object_firstLayerVisibility_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_firstLayerVisibility_Step_0");
    frame.SetLine(1);
    Local firstName = Text("firstLayout"), first;
    Call(self, other, FN_layer_get_id, &first, {&firstName});
    frame.SetLine(2);
    Local overlayName = Text("layoutOverlay"), overlay;
    Call(self, other, FN_layer_get_id, &overlay, {&overlayName});
    frame.SetLine(3);
    const bool inside = Meets(self, other, obj::mirvo);
    frame.SetLine(inside ? 4 : 7);
    Local shown = Real(inside ? 0 : 1), ignored;
    Call(self, other, FN_layer_set_visible, &ignored, {&first, &shown});
    frame.SetLine(inside ? 5 : 8);
    Call(self, other, FN_layer_set_visible, &ignored, {&overlay, &shown});
}

// gridSpace = 1;
void zsl_Object_function_grid_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_function_grid_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_gridSpace) = Real(1);
}

// if (place_meeting(x, y, mirvo)) { var grid = gridSpace; with (mirvo) move_snap(grid, grid); }
void zsl_Object_function_grid_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_function_grid_Step_0");
    frame.SetLine(1);
    if (!Meets(self, other, obj::mirvo)) return;
    frame.SetLine(2);
    const float grid = static_cast<float>(ScriptValue_ToReal(Slot(self, VAR_gridSpace)));
    frame.SetLine(3);
    WithIterator_Run(self, other, obj::mirvo, [&] {
        frame.SetLine(4);
        Motion_Snap(self, grid, grid);
    });
}

// event_inherited();
// if (place_meeting(x, y, mirvo)) {
//     if (mirvo.y == y) { mirvo.y += image_yscale * 16 + 1; global.lerpVar = 10; }
//     if (mirvo.y == y + image_yscale * 16) { mirvo.y -= image_yscale * 16 + 1; global.lerpVar = 70; } }
void zsl_Object_function_stair_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_function_stair_Step_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    if (!Meets(self, other, obj::mirvo)) return;
    Local height = ScriptValue_IntMul(16, GetBuiltin(self, BV_image_yscale));
    Local step = ScriptValue_AddInt(height, 1);
    frame.SetLine(3);
    if (Equal(Player(BV_y), GetBuiltin(self, BV_y))) {
        frame.SetLine(4);
        Local playerY = Player(BV_y);
        SetPlayer(BV_y, ScriptValue_Add(playerY, step));
        frame.SetLine(5);
        Global(VAR_lerpVar) = Real(10);
    }
    frame.SetLine(6);
    Local y = GetBuiltin(self, BV_y);
    Local bottom = ScriptValue_Add(y, height);
    if (Equal(Player(BV_y), bottom)) {
        frame.SetLine(7);
        Local playerY = Player(BV_y);
        SetPlayer(BV_y, ScriptValue_Sub(playerY, step));
        frame.SetLine(8);
        Global(VAR_lerpVar) = Real(70);
    }
}

}  // namespace secondgame
