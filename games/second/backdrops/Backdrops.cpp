// Scenery that draws itself into a surface of its own: a tiled backdrop that moves with a share of
// the camera and is shown at a quarter of its size while in view, the same tiled without
// sampling or view test (with an optional shader pass), and an overlay that copies a corner of the
// frame and shows it tinted red.
#include "games/second/ambience/AmbienceCode.h"
#include "games/second/player/PlayerCalls.h"

#include <vector>

#include "Files/Compiled/CompiledKit.h"

namespace secondgame {

using ambience::BuiltinN;
using lights::Code;
using lights::Drop;
using lights::Num;

namespace {

constexpr double kWhite = 16777215;

// The surfaces the backdrops made and who made them. The backdrops have no clean-up event, so one
// that leaves with its room would keep its surface for good, and every visit to the level would
// leak a surface a backdrop: the next surface made frees those whose maker is gone or holds another.
struct BackdropSurface {
    int32_t maker;
    int32_t surface;
};
std::vector<BackdropSurface> g_backdropSurfaces;

void FreeOrphanedSurfaces(Code& code) {
    std::erase_if(g_backdropSurfaces, [&](const BackdropSurface& entry) {
        if (!Truth(Local(code(FN_surface_exists, entry.surface)))) return true;
        // A room placed again gives its instances the ids they had: the maker is the instance of
        // that id only while its surface is still this one.
        CInstance* maker = Instance_FindById(entry.maker);
        if (maker && Slot(maker, VAR_backSurf).IsNumber() && Num(Slot(maker, VAR_backSurf)) == entry.surface)
            return false;
        Drop(code(FN_surface_free, entry.surface));
        return true;
    });
}

// surface = surface_create(16 * image_xscale, 16 * image_yscale);
void MakeSurface(CInstance* self, CInstance* other, GameVariable slot) {
    Code code(self, other);
    FreeOrphanedSurfaces(code);
    Slot(self, slot) =
        code(FN_surface_create, 16 * BuiltinN(self, BV_image_xscale), 16 * BuiltinN(self, BV_image_yscale));
    if (Slot(self, slot).IsNumber() && Num(Slot(self, slot)) >= 0)
        g_backdropSurfaces.push_back({self->id, static_cast<int32_t>(Num(Slot(self, slot)))});
}

// if (!surface_exists(surface)) surface = surface_create(...);
void KeepSurface(CInstance* self, CInstance* other, GameVariable slot) {
    Code code(self, other);
    Local exists = code(FN_surface_exists, Slot(self, slot));
    if (!Truth(exists)) MakeSurface(self, other, slot);
}

// cam_x = camera_get_view_x(camera); cam_y = camera_get_view_y(camera);
void ReadCamera(CInstance* self, CInstance* other, DebugFrameGuard& frame, const ScriptValue& camera) {
    Code code(self, other);
    frame.SetLine(1);
    Slot(self, VAR_cam_x) = code(FN_camera_get_view_x, camera);
    frame.SetLine(2);
    Slot(self, VAR_cam_y) = code(FN_camera_get_view_y, camera);
}

// draw_surface_ext(surface, x, y, scale, scale, 0, colour, 1);
void ShowSurface(Code& code, GameVariable slot, double scale, double colour) {
    CInstance* self = code.self();
    Drop(code(FN_draw_surface_ext, Slot(self, slot), GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), scale, scale, 0,
              colour, 1));
}

}  // namespace

void zsl_Object_backDraw_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDraw_Create_0");
    ReadCamera(self, other, frame, Real(0));
    frame.SetLine(3);
    MakeSurface(self, other, VAR_backSurf);
    frame.SetLine(4);
    Slot(self, VAR_spriteId) = Real(58);
    Slot(self, VAR_horizontalParallax) = Real(0.25);
    Slot(self, VAR_verticalParallax) = Real(0.25);
    Slot(self, VAR_horizontalOffset) = Real(0);
    Slot(self, VAR_verticalOffset) = Real(0);
    Slot(self, VAR_scale) = Real(1);
    Slot(self, VAR_alpha) = Real(1);
    frame.SetLine(11);
    // Four surface pixels to the room pixel: the box the view test uses grows with it.
    SetBuiltin(self, BV_image_xscale, Real(BuiltinN(self, BV_image_xscale) * 4));
    SetBuiltin(self, BV_image_yscale, Real(BuiltinN(self, BV_image_yscale) * 4));
}

void zsl_Object_backDraw_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDraw_Step_0");
    Local camera = calls::ViewCamera(self);
    ReadCamera(self, other, frame, camera);
    frame.SetLine(3);
    KeepSurface(self, other, VAR_backSurf);
}

// While in view: the sprite tiled at four times its scale from the parallax offset into the cleared
// surface, and the surface shown at a quarter of its size.
void zsl_Object_backDraw_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDraw_Draw_0");
    frame.SetLine(1);
    if (!calls::MeetingHere(self, other, Real(obj::camCheck))) return;
    Code code(self, other);
    frame.SetLine(2);
    Drop(code(FN_surface_set_target, Slot(self, VAR_backSurf)));
    frame.SetLine(3);
    Drop(code(FN_draw_clear_alpha, kWhite, 0));
    frame.SetLine(4);
    const double ox =
        Num(Slot(self, VAR_cam_x)) * Num(Slot(self, VAR_horizontalParallax)) + Num(Slot(self, VAR_horizontalOffset));
    const double oy =
        Num(Slot(self, VAR_cam_y)) * Num(Slot(self, VAR_verticalParallax)) + Num(Slot(self, VAR_verticalOffset));
    const double scale = Num(Slot(self, VAR_scale)) * 4;
    Drop(code(FN_draw_sprite_tiled_ext, Slot(self, VAR_spriteId), 0, ox, oy, scale, scale,
              GetBuiltin(self, BV_image_blend), Slot(self, VAR_alpha)));
    frame.SetLine(5);
    Drop(code(FN_surface_reset_target));
    frame.SetLine(6);
    ShowSurface(code, VAR_backSurf, 0.25, kWhite);
}

void zsl_Object_backDrawRaw_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDrawRaw_Create_0");
    ReadCamera(self, other, frame, Real(0));
    frame.SetLine(3);
    MakeSurface(self, other, VAR_backSurf);
    frame.SetLine(4);
    Slot(self, VAR_spriteId) = Real(58);
    Slot(self, VAR_horizontalParallax) = Real(0.25);
    Slot(self, VAR_verticalParallax) = Real(0.25);
    Slot(self, VAR_scale) = Real(1);
    Slot(self, VAR_shader) = Real(1);
    Slot(self, VAR_shaderEnable) = Real(0);
    frame.SetLine(10);
    Code code(self, other);
    Slot(self, VAR_upos) = code(FN_shader_get_uniform, Slot(self, VAR_shader), "pos");
}

// Camera 0 by its id, as the create event reads it.
void zsl_Object_backDrawRaw_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDrawRaw_Step_0");
    ReadCamera(self, other, frame, Real(0));
    frame.SetLine(3);
    KeepSurface(self, other, VAR_backSurf);
}

// Every frame, over what the surface already holds; through the shader when it is switched on.
void zsl_Object_backDrawRaw_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backDrawRaw_Draw_0");
    Code code(self, other);
    frame.SetLine(1);
    Drop(code(FN_surface_set_target, Slot(self, VAR_backSurf)));
    frame.SetLine(2);
    const double ox = Num(Slot(self, VAR_cam_x)) * Num(Slot(self, VAR_horizontalParallax));
    const double oy = Num(Slot(self, VAR_cam_y)) * Num(Slot(self, VAR_verticalParallax));
    Drop(code(FN_draw_sprite_tiled_ext, Slot(self, VAR_spriteId), 0, ox, oy, Slot(self, VAR_scale),
              Slot(self, VAR_scale), kWhite, 1));
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_shaderEnable), Real(1))) {
        frame.SetLine(4);
        Drop(code(FN_shader_set, Slot(self, VAR_shader)));
        frame.SetLine(5);
        Local playerX = GetBuiltinOf(obj::mirvo, BV_x), playerY = GetBuiltinOf(obj::mirvo, BV_y);
        Local width = GetBuiltin(self, BV_room_width), height = GetBuiltin(self, BV_room_height);
        Drop(
            code(FN_shader_set_uniform_f, Slot(self, VAR_upos), Num(playerX) / Num(width), Num(playerY) / Num(height)));
    }
    frame.SetLine(6);
    Drop(code(FN_surface_reset_target));
    frame.SetLine(7);
    ShowSurface(code, VAR_backSurf, 1, kWhite);
    frame.SetLine(8);
    Drop(code(FN_shader_reset));
}

void zsl_Object_overLayDraw_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_overLayDraw_Create_0");
    frame.SetLine(1);
    MakeSurface(self, other, VAR_surf);
}

void zsl_Object_overLayDraw_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_overLayDraw_Step_0");
    frame.SetLine(1);
    KeepSurface(self, other, VAR_surf);
}

// The 36 x 32 pixels of the frame at (x, y) into the surface at (x, y), then the surface in red.
void zsl_Object_overLayDraw_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_overLayDraw_Draw_0");
    Code code(self, other);
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y);
    Drop(
        code(FN_surface_copy_part, Slot(self, VAR_surf), x, y, GetBuiltin(self, BV_application_surface), x, y, 36, 32));
    frame.SetLine(2);
    ShowSurface(code, VAR_surf, 1, 255);
}

void ForgetBackdropSurfaces() { g_backdropSurfaces.clear(); }

}  // namespace secondgame
