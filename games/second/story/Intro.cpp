// The intro: the player rises by itself to its height, a trigger above starts the lightning
// timeline (effect and camera values, the lightning layer, the change to the first room), and a
// backdrop follows the camera with its own damped height.
#include "games/second/story/StoryCode.h"

namespace secondgame {

using namespace story;

namespace {

// The instance instance_nearest(0, 0, object) gives; null for noone.
CInstance* NearestToOrigin(CInstance* self, CInstance* other, int32_t object) {
    // The search point is the room's origin, not the calling instance, so the result does not
    // depend on where the caller stands.
    Local x = Real(0), y = Real(0), target = Real(object), found;
    Call(self, other, FN_instance_nearest, &found, {&x, &y, &target});
    // The built-in returns an id, which has to be turned into a pointer before the slots can be
    // written. Callers must test the result for null.
    return Instance_FindById(ScriptValue_ToInt32(found));
}

// layer_get_id("lightning")
ScriptValue LightningLayer(CInstance* self, CInstance* other) {
    // The layer is looked up by name on every call and no id is kept between timeline moments.
    Local name = Text("lightning"), layer;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    return layer;
}

// layer_background_alpha(layer_background_get_id(layer), alpha);
void SetLightningAlpha(CInstance* self, CInstance* other, const ScriptValue& layer, double alpha) {
    // The alpha belongs to the background element on the layer, not to the layer itself, so the
    // first call must fetch the element's id for the second to use.
    Local l = layer, background, a = Real(alpha), ignored;
    Call(self, other, FN_layer_background_get_id, &background, {&l});
    Call(self, other, FN_layer_background_alpha, &ignored, {&background, &a});
}

}  // namespace

// mirvo.walkSpeed = 0;
void zsl_Object_oIntroCutScene_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oIntroCutScene_Create_0");
    frame.SetLine(1);
    // Written on the player, not on this object. The rise itself comes from the step event below,
    // which moves the player's y directly.
    SetSlotOn(obj::mirvo, VAR_walkSpeed, Real(0));
}

// if (mirvo.y > 335) mirvo.y = mirvo.y - 0.2;
void zsl_Object_oIntroCutScene_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oIntroCutScene_Step_0");
    frame.SetLine(1);
    Local y = world::Player(BV_y);
    // Heights grow downwards, so subtracting lifts the player. The test comes before the move, so
    // the last step may pass the limit slightly: 335.1 becomes 334.9 and then stays. At 0.2 a
    // step, a rise of 60 takes about 300 steps.
    if (Greater(y, Real(335))) {
        frame.SetLine(2);
        world::SetPlayer(BV_y, ScriptValue_SubReal(world::Player(BV_y), 0.2));
    }
}

// collisionDone = 0; timeline_index = timeline_introLightning; timeline_running = false;
void zsl_Object_oIntroEnd_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oIntroEnd_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    // The timeline is chosen here but left stopped, so none of its moments run until the step
    // event sees the player touch the trigger.
    SetBuiltin(self, BV_timeline_index, Real(1));
    frame.SetLine(3);
    SetBuiltin(self, BV_timeline_running, ScriptValue::Bool(false));
}

// if (collisionDone == 0 && place_meeting(x, y, mirvo)) timeline_running = true;
void zsl_Object_oIntroEnd_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oIntroEnd_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_collisionDone), Real(0)) && Meets(self, other, obj::mirvo)) {
        frame.SetLine(2);
        // Only the running flag is set, not the position, so repeating this on each step of
        // contact lets the timeline carry on without restarting it.
        SetBuiltin(self, BV_timeline_running, ScriptValue::Bool(true));
    }
}

// var vx = camera_get_view_x(view_camera[0]), vy = camera_get_view_y(view_camera[0]);
// var d = abs(vy - y) (written as two tests); x = vx * 0.95; y = (400 + d / 6) - 50;
// if (y > 520) y = 520; image_xscale = global.view_width / 2048; image_yscale = image_xscale;
void zsl_Object_introBackground_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_introBackground_Step_0");
    frame.SetLine(1);
    Local vx = world::ViewX(self, other);
    frame.SetLine(2);
    Local vy = world::ViewY(self, other);
    frame.SetLine(3);
    // Stays 0 when the view and the backdrop are at the same height, since neither test below then
    // holds.
    Local d = Real(0);
    // This is the height left by the previous step, read before it is overwritten below. Each step
    // therefore feeds on the last one, which damps the movement: with the view at 300 and y at
    // 420, d is 120 and y becomes 370, then about 361.7, settling at 360.
    Local y = GetBuiltin(self, BV_y);
    if (Greater(vy, y)) {
        frame.SetLine(4);
        d = ScriptValue_Sub(vy, y);
    } else if (Less(vy, y)) {
        frame.SetLine(6);
        d = ScriptValue_Sub(y, vy);
    }
    frame.SetLine(8);
    // The backdrop covers 95 percent of the camera's travel: when the view moves 1000, it moves
    // 950 and so slips back 50 on screen, which makes it look distant.
    SetBuiltin(self, BV_x, ScriptValue_MulReal(vx, 0.95));
    frame.SetLine(9);
    // Since d is never negative, the result is at least 350. It reaches the cap of 520 when d is
    // 1020, as 350 + 170 = 520.
    Local sixth = ScriptValue_DivReal(d, 6);
    Local raised = ScriptValue_RealAdd(400, sixth);
    SetBuiltin(self, BV_y, ScriptValue_SubReal(raised, 50));
    frame.SetLine(10);
    if (Greater(GetBuiltin(self, BV_y), Real(520))) {
        frame.SetLine(11);
        SetBuiltin(self, BV_y, Real(520));
    }
    frame.SetLine(12);
    // The scale follows the view width, so a width of 1024 gives 0.5 and one of 640 gives 0.3125.
    SetBuiltin(self, BV_image_xscale, ScriptValue_DivReal(Global(VAR_view_width), 2048));
    frame.SetLine(13);
    // Copies the value just written, so the horizontal scale must be set first. Sharing it keeps
    // the picture's proportions.
    SetBuiltin(self, BV_image_yscale, GetBuiltin(self, BV_image_xscale));
}

// with (instance_nearest(0, 0, localVars)) { vignetteAlpha = 1; scanlineAlpha = 0.1; scanlineSize = 4;
//     view_width = 1; view_height = 1; }
void Timeline_timeline_introLightning_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_0");
    frame.SetLine(1);
    // Only the single localVars instance nearest the origin is changed; any others keep their
    // values.
    CInstance* zone = NearestToOrigin(self, other, obj::localVars);
    // A with block over noone runs zero times, and this early return does the same.
    if (!zone) return;
    frame.SetLine(2);
    Slot(zone, VAR_vignetteAlpha) = Real(1);
    frame.SetLine(3);
    Slot(zone, VAR_scanlineAlpha) = Real(0.1);
    frame.SetLine(4);
    Slot(zone, VAR_scanlineSize) = Real(4);
    frame.SetLine(5);
    // This is the zone's own variable, not the global of the same name that introBackground
    // divides by 2048.
    Slot(zone, VAR_view_width) = Real(1);
    frame.SetLine(6);
    Slot(zone, VAR_view_height) = Real(1);
}

// with (instance_nearest(0, 0, localCamera)) { viewOffsetHor = 0.6; viewOffsetVer = 0.75; mySpeed = 0.01; }
void Timeline_timeline_introLightning_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_1");
    frame.SetLine(1);
    // Works like moment 0, but on the nearest localCamera, and likewise does nothing when there is
    // none.
    CInstance* zone = NearestToOrigin(self, other, obj::localCamera);
    if (!zone) return;
    frame.SetLine(2);
    Slot(zone, VAR_viewOffsetHor) = Real(0.6);
    frame.SetLine(3);
    Slot(zone, VAR_viewOffsetVer) = Real(0.75);
    frame.SetLine(4);
    Slot(zone, VAR_mySpeed) = Real(0.01);
}

// var l = layer_get_id("lightning"); layer_background_alpha(layer_background_get_id(l), 0.9);
// layer_set_visible(l, true); room_goto(introRoom);
void Timeline_timeline_introLightning_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_2");
    frame.SetLine(1);
    // Kept for the whole function because both the alpha and the visibility calls need the same
    // layer id.
    Local layer = LightningLayer(self, other);
    frame.SetLine(2);
    // Set before the layer is shown, so it first appears at 0.9 and not at its earlier alpha.
    SetLightningAlpha(self, other, layer, 0.9);
    frame.SetLine(3);
    Local visible = ScriptValue::Bool(true), ignored;
    Call(self, other, FN_layer_set_visible, &ignored, {&layer, &visible});
    frame.SetLine(4);
    // GameMaker changes room only once the current event has ended, so the layer calls above still
    // act on the present room.
    RoomGoto(self, other, Real(room::introRoom));
}

// layer_background_alpha(layer_background_get_id(layer_get_id("lightning")), 0.01);
void Timeline_timeline_introLightning_3(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_3");
    frame.SetLine(1);
    Local layer = LightningLayer(self, other);
    // Nearly transparent, but the layer's visible flag is left alone, so a later moment can bring
    // it back through alpha only.
    SetLightningAlpha(self, other, layer, 0.01);
}

// layer_background_alpha(layer_background_get_id(layer_get_id("lightning")), 1);
void Timeline_timeline_introLightning_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_4");
    frame.SetLine(1);
    Local layer = LightningLayer(self, other);
    // Full strength, again through alpha alone; this has no visible effect unless the layer has
    // already been made visible.
    SetLightningAlpha(self, other, layer, 1);
}

// room_goto(introRoom);
void Timeline_timeline_introLightning_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_timeline_introLightning_5");
    frame.SetLine(1);
    // The same room change as in moment 2, without touching the lightning layer.
    RoomGoto(self, other, Real(room::introRoom));
}

}  // namespace secondgame
