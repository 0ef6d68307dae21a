// Darkness with lights cut into it. A dark room places one light controller: its surface is cleared
// to black at the room's darkness every step, each registered light's shape is cut out of it
// (subtract) and tinted with the light's colour (add), and the surface is laid over the view at the
// darkness alpha again. Any instance becomes a light by registering its id with the scripts here.
//
// The surface is the size of the view, since lights are drawn view-relative and the surface is
// laid at the view's corner: a room-sized one wastes memory and fails in rooms larger than the GPU's
// texture limit. A surface that cannot be made skips the pass, and the controller frees its surface
// and list whenever it goes, not only at the end of its room.
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Surface.h"
#include "Files/Support/Support_Math.h"
#include "games/first/GameCode.h"
#include "Files/Function/Function_MathValues.h"

using namespace firstgame;

namespace {

constexpr double kSubtract = 3, kAdd = 1, kNormal = 0;

double Number(const ScriptValue& value) { return ScriptValue_ToReal(value); }

double CameraField(CInstance* self, CInstance* other, Builtin getter) {
    Local camera = GameCamera(Global(VAR_camera)), value;
    Call(self, other, getter, &value, {&camera});
    return Number(value);
}

// Surf_Light = surface_create(view width, view height);
void CreateLightSurface(CInstance* self, CInstance* other) {
    Local width = Real(CameraField(self, other, FN_camera_get_view_width));
    Local height = Real(CameraField(self, other, FN_camera_get_view_height));
    Call(self, other, FN_surface_create, &Slot(self, VAR_Surf_Light), {&width, &height});
}

bool SurfaceExists(CInstance* self, CInstance* other) {
    Local exists;
    Call(self, other, FN_surface_exists, &exists, {&Slot(self, VAR_Surf_Light)});
    return Truth(exists);
}

// if (surface_exists(Surf_Light)) surface_free(Surf_Light); Surf_Light = -1;
// if (Light_List != -1) ds_list_destroy(Light_List); Light_List = -1;
void FreeLightResources(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    Local ignored;
    frame.SetLine(1);
    if (SurfaceExists(self, other)) Call(self, other, FN_surface_free, &ignored, {&Slot(self, VAR_Surf_Light)});
    Slot(self, VAR_Surf_Light) = Real(-1);
    frame.SetLine(2);
    if (!Equal(Slot(self, VAR_Light_List), Real(-1))) {
        Call(self, other, FN_ds_list_destroy, &ignored, {&Slot(self, VAR_Light_List)});
    }
    Slot(self, VAR_Light_List) = Real(-1);
}

// A controller whose list is already freed (its room is ending) keeps no lights.
bool HasList(CInstance* controller) { return !Equal(Slot(controller, VAR_Light_List), Real(-1)); }

ScriptValue* Argument(int argc, ScriptValue** args, int n) {
    static ScriptValue undefinedValue;
    return n < argc ? args[n] : &undefinedValue;
}

}  // namespace

// var a = sprite_get_xoffset(s) * xs, b = sprite_get_width(s) * xs - a;
// var c = sprite_get_yoffset(s) * ys, d = sprite_get_height(s) * ys - c;
// return max(a, b, c, d) * flick;   (the first of equal values)
ScriptValue* zsl_Script_fake_light_max_range(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                             ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_fake_light_max_range");
    ScriptValue* sprite = Argument(argc, args, 0);
    const double xs = Number(*Argument(argc, args, 1)), ys = Number(*Argument(argc, args, 2));
    const double flick = Number(*Argument(argc, args, 3));
    frame.SetLine(1);
    Local xoffset, yoffset, width, height;
    Call(self, other, FN_sprite_get_xoffset, &xoffset, {sprite});
    Call(self, other, FN_sprite_get_width, &width, {sprite});
    frame.SetLine(2);
    Call(self, other, FN_sprite_get_yoffset, &yoffset, {sprite});
    Call(self, other, FN_sprite_get_height, &height, {sprite});
    const double a = Number(xoffset) * xs, b = Number(width) * xs - Number(xoffset) * xs;
    const double c = Number(yoffset) * ys, d = Number(height) * ys - Number(yoffset) * ys;
    frame.SetLine(3);
    double largest = a;
    for (double candidate : {b, c, d}) {
        if (candidate > largest) largest = candidate;
    }
    *result = Real(largest * flick);
    return result;
}

// return x > vx - r && x < vx + vw + r && y > vy - r && y < vy + vh + r;   (within the epsilon)
ScriptValue* zsl_Script_fake_light_is_on_view(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_fake_light_is_on_view");
    Local camera = GameCamera(*Argument(argc, args, 0));
    const double range = Number(*Argument(argc, args, 1));
    frame.SetLine(1);
    Local vx, vy, vw, vh;
    Call(self, other, FN_camera_get_view_x, &vx, {&camera});
    Call(self, other, FN_camera_get_view_y, &vy, {&camera});
    Call(self, other, FN_camera_get_view_width, &vw, {&camera});
    Call(self, other, FN_camera_get_view_height, &vh, {&camera});
    frame.SetLine(2);
    const ScriptValue x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y);
    const bool inside = Less(Real(Number(vx) - range), x) && Less(x, Real(Number(vx) + Number(vw) + range)) &&
                        Less(Real(Number(vy) - range), y) && Less(y, Real(Number(vy) + Number(vh) + range));
    *result = Real(inside ? 1 : 0);
    return result;
}

// with (id) { Light_Sprite = sprite; Light_Xscale = xs; Light_Yscale = ys; Light_Color = colour;
//     Light_Flick = flick; Light_Range = fake_light_max_range(...); Light_X = x; Light_Y = y;
//     Light_Active = 1; Light_Rotation = 0; }
// with (obj_light_ctrl) if (ds_list_find_index(Light_List, id) == -1) ds_list_add(Light_List, id);
// return 0;
ScriptValue* zsl_Script_fake_light_ini(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_fake_light_ini");
    ScriptValue* id = Argument(argc, args, 0);
    frame.SetLine(1);
    const int32_t target = static_cast<int32_t>(Number(*id));
    WithIterator_Run(self, other, target, [&] {
        frame.SetLine(2);
        Slot(self, VAR_Light_Sprite) = *Argument(argc, args, 1);
        Slot(self, VAR_Light_Xscale) = *Argument(argc, args, 2);
        Slot(self, VAR_Light_Yscale) = *Argument(argc, args, 3);
        Slot(self, VAR_Light_Color) = *Argument(argc, args, 4);
        Slot(self, VAR_Light_Flick) = *Argument(argc, args, 5);
        frame.SetLine(3);
        ScriptValue* rangeArgs[] = {&Slot(self, VAR_Light_Sprite), &Slot(self, VAR_Light_Xscale),
                                    &Slot(self, VAR_Light_Yscale), &Slot(self, VAR_Light_Flick)};
        Local range;
        zsl_Script_fake_light_max_range(self, other, &range, 4, rangeArgs);
        Slot(self, VAR_Light_Range) = range;
        frame.SetLine(4);
        Slot(self, VAR_Light_X) = GetBuiltin(self, BV_x);
        Slot(self, VAR_Light_Y) = GetBuiltin(self, BV_y);
        Slot(self, VAR_Light_Active) = Real(1);
        Slot(self, VAR_Light_Rotation) = Real(0);
    });
    frame.SetLine(5);
    WithIterator_Run(self, other, obj::obj_light_ctrl, [&] {
        if (!HasList(self)) return;
        Local found, ignored;
        Call(self, other, FN_ds_list_find_index, &found, {&Slot(self, VAR_Light_List), id});
        if (Equal(found, Real(-1))) Call(self, other, FN_ds_list_add, &ignored, {&Slot(self, VAR_Light_List), id});
    });
    *result = Real(0);
    return result;
}

// with (obj_light_ctrl) { var i = ds_list_find_index(Light_List, id); if (i != -1) ds_list_delete(Light_List, i); }
// return 0;
ScriptValue* zsl_Script_fake_light_remove(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_fake_light_remove");
    ScriptValue* id = Argument(argc, args, 0);
    frame.SetLine(1);
    WithIterator_Run(self, other, obj::obj_light_ctrl, [&] {
        if (!HasList(self)) return;
        Local found, ignored;
        Call(self, other, FN_ds_list_find_index, &found, {&Slot(self, VAR_Light_List), id});
        if (!Equal(found, Real(-1)))
            Call(self, other, FN_ds_list_delete, &ignored, {&Slot(self, VAR_Light_List), &found});
    });
    *result = Real(0);
    return result;
}

// Surf_Light = surface_create(view width, view height); Light_List = ds_list_create();
// Blackness_Value = 0.98; alarm_set(0, 1); color = c_black;
void zsl_Object_obj_light_ctrl_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Create_0");
    frame.SetLine(1);
    CreateLightSurface(self, other);
    frame.SetLine(2);
    Call(self, other, FN_ds_list_create, &Slot(self, VAR_Light_List));
    frame.SetLine(3);
    Slot(self, VAR_Blackness_Value) = Real(0.98);
    frame.SetLine(4);
    Local alarm = Real(0), steps = Real(1), ignored;
    Call(self, other, FN_alarm_set, &ignored, {&alarm, &steps});
    frame.SetLine(5);
    Slot(self, VAR_color) = Real(c_black);
}

// originalValue = Blackness_Value;
void zsl_Object_obj_light_ctrl_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_originalValue) = Slot(self, VAR_Blackness_Value);
}

// The light pass.
void zsl_Object_obj_light_ctrl_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Step_0");
    frame.SetLine(1);
    if (!SurfaceExists(self, other)) {
        CreateLightSurface(self, other);
        if (!SurfaceExists(self, other)) return;  // no surface can be made: no darkness this step
    }
    frame.SetLine(2);
    Local ignored;
    Surface_SetTarget(static_cast<int>(Number(Slot(self, VAR_Surf_Light))));
    frame.SetLine(3);
    Local black = Real(c_black);
    Call(self, other, FN_draw_clear_alpha, &ignored, {&black, &Slot(self, VAR_Blackness_Value)});
    frame.SetLine(4);
    Local size;
    Call(self, other, FN_ds_list_size, &size, {&Slot(self, VAR_Light_List)});
    const int count = static_cast<int>(Number(size));
    CInstance* controller = self;
    for (int i = 0; i < count; ++i) {
        frame.SetLine(5);
        Local index = Real(i), id;
        Call(self, other, FN_ds_list_find_value, &id, {&Slot(controller, VAR_Light_List), &index});
        WithIterator_Run(self, other, static_cast<int32_t>(Number(id)), [&] {
            frame.SetLine(6);
            if (!Equal(Slot(self, VAR_Light_Active), Real(1))) return;
            frame.SetLine(7);
            ScriptValue* viewArgs[] = {&Global(VAR_camera), &Slot(self, VAR_Light_Range)};
            Local onView;
            zsl_Script_fake_light_is_on_view(self, other, &onView, 2, viewArgs);
            if (!Less(Real(0.5), onView)) return;
            frame.SetLine(8);
            const float tx =
                static_cast<float>(Number(Slot(self, VAR_Light_X)) - CameraField(self, other, FN_camera_get_view_x));
            const float ty =
                static_cast<float>(Number(Slot(self, VAR_Light_Y)) - CameraField(self, other, FN_camera_get_view_y));
            frame.SetLine(9);
            ScriptValue one = Real(1);
            ScriptValue* choices[] = {&one, &one, &one, &one, &one, &one, &Slot(self, VAR_Light_Flick)};
            Local flick;
            Math_Choose(&flick, 7, choices);
            const float xs = static_cast<float>(Number(Slot(self, VAR_Light_Xscale)) * Number(flick));
            const float ys = static_cast<float>(Number(Slot(self, VAR_Light_Yscale)) * Number(flick));
            const int sprite = static_cast<int>(Number(Slot(self, VAR_Light_Sprite)));
            const float angle = static_cast<float>(Number(Slot(self, VAR_Light_Rotation)));
            const uint32_t colour =
                static_cast<uint32_t>(static_cast<int64_t>(Number(Slot(self, VAR_Light_Color)))) & 0xFFFFFFu;
            Local mode, drawn;
            frame.SetLine(10);
            mode = Real(kSubtract);
            Call(self, other, FN_gpu_set_blendmode, &drawn, {&mode});
            Draw_SpriteExt(self, sprite, 0, tx, ty, xs, ys, angle, static_cast<uint32_t>(c_black), 1.0f);
            frame.SetLine(11);
            mode = Real(kAdd);
            Call(self, other, FN_gpu_set_blendmode, &drawn, {&mode});
            Draw_SpriteExt(self, sprite, 0, tx, ty, xs, ys, angle, colour, 0.5f);
        });
    }
    frame.SetLine(12);
    Local normal = Real(kNormal);
    Call(self, other, FN_gpu_set_blendmode, &ignored, {&normal});
    frame.SetLine(13);
    Surface_ResetTarget();
}

// if (surface_exists(Surf_Light)) draw_surface_ext(Surf_Light, vx, vy, 1, 1, 0, c_white, Blackness_Value);
// else Surf_Light = surface_create(vw, vh);
// The darkness belongs to the game's view: the inventory's view 1, which shows the same room while
// view 0 is off, draws none of it, so that it does not lie over the inventory's panel and buttons.
void zsl_Object_obj_light_ctrl_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Draw_0");
    if (Number(GetBuiltin(self, BV_view_current)) != 0) return;
    frame.SetLine(1);
    Local vx = Real(CameraField(self, other, FN_camera_get_view_x));
    Local vy = Real(CameraField(self, other, FN_camera_get_view_y));
    frame.SetLine(2);
    if (SurfaceExists(self, other)) {
        Local one = Real(1), zero = Real(0), white = Real(c_white), ignored;
        Call(self, other, FN_draw_surface_ext, &ignored,
             {&Slot(self, VAR_Surf_Light), &vx, &vy, &one, &one, &zero, &white, &Slot(self, VAR_Blackness_Value)});
        return;
    }
    frame.SetLine(3);
    CreateLightSurface(self, other);
}

// Room End, Destroy and Clean Up: the surface and the list go with the controller.
void zsl_Object_obj_light_ctrl_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Other_5");
    FreeLightResources(self, other, frame);
}
void zsl_Object_obj_light_ctrl_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_Destroy_0");
    FreeLightResources(self, other, frame);
}
void zsl_Object_obj_light_ctrl_CleanUp_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_ctrl_CleanUp_0");
    FreeLightResources(self, other, frame);
}
