// The post-process objects that put each frame on the screen: in their draw-GUI-begin event they
// draw the application surface through the glow shader (3) and the colour-aberration shader (0).
// mainShader also drifts the glitch level and runs the 30-frames-a-second mode; oStatic tiles the
// VHS noise over the screen while the player stands in its zone.
#include <vector>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Object/EventDispatch.h"
#include "games/second/GameCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using namespace calls;

namespace {

constexpr int kAberration = 0, kGlow = 3;

// shader_get_uniform(shader, name)
ScriptValue Uniform(CInstance* self, CInstance* other, int shader, const char* name) {
    Local index = Real(shader), text = Text(name), handle;
    Call(self, other, FN_shader_get_uniform, &handle, {&index, &text});
    return handle;
}

// shader_set_uniform_f(handle, value);
void UniformF(const ScriptValue& handle, double value) {
    const double values[] = {Num(handle), value};
    Shader_SetUniformF(2, values);
}

// draw_surface(surface, 0, 0);
void DrawSurface(CInstance* self, CInstance* other, const ScriptValue& surface) {
    Local id = surface, zero = Real(0), ignored;
    Call(self, other, FN_draw_surface, &ignored, {&id, &zero, &zero});
}

ScriptValue ApplicationSurface(CInstance* self) { return GetBuiltin(self, BV_application_surface); }

// The frame-sized surfaces of the glow objects and who made them. These objects have no clean-up
// event, so one that leaves with its room would keep its surface (up to 1920 x 1080) for good and
// every visit to a room would leak one: the next surface made frees those whose maker is gone or holds another.
struct GlowSurface {
    int32_t maker;
    int32_t surface;
};
std::vector<GlowSurface> g_glowSurfaces;

bool SurfaceExists(CInstance* self, CInstance* other, int32_t surface) {
    Local id = Real(surface), exists;
    Call(self, other, FN_surface_exists, &exists, {&id});
    return Truth(exists);
}

void FreeOrphanedSurfaces(CInstance* self, CInstance* other) {
    std::erase_if(g_glowSurfaces, [&](const GlowSurface& entry) {
        if (!SurfaceExists(self, other, entry.surface)) return true;
        // A room placed again gives its instances the ids they had: the maker is the instance
        // of that id only while its surf is still this surface.
        CInstance* maker = Instance_FindById(entry.maker);
        if (maker && Slot(maker, VAR_surf).IsNumber() && Num(Slot(maker, VAR_surf)) == entry.surface) return false;
        Local id = Real(entry.surface), ignored;
        Call(self, other, FN_surface_free, &ignored, {&id});
        return true;
    });
}

// surf = surface_create(resWidth, resHeight);
void MakeSurface(CInstance* self, CInstance* other) {
    FreeOrphanedSurfaces(self, other);
    Local w = Slot(self, VAR_resWidth), h = Slot(self, VAR_resHeight), surface;
    Call(self, other, FN_surface_create, &surface, {&w, &h});
    Slot(self, VAR_surf) = surface;
    if (Num(surface) >= 0) g_glowSurfaces.push_back({self->id, ScriptValue_ToInt32(surface)});
}

// surface_copy(surf, 0, 0, application_surface);
void CopyFrame(CInstance* self, CInstance* other) {
    Local destination = Slot(self, VAR_surf), zero = Real(0), source = ApplicationSurface(self), ignored;
    Call(self, other, FN_surface_copy, &ignored, {&destination, &zero, &zero, &source});
}

// surface_resize(surf, resWidth, resHeight);
void KeepSurfaceSize(CInstance* self, CInstance* other) {
    Local surface = Slot(self, VAR_surf), w = Slot(self, VAR_resWidth), h = Slot(self, VAR_resHeight), ignored;
    Call(self, other, FN_surface_resize, &ignored, {&surface, &w, &h});
}

// The create event mainShader and endingShader share; endingShader adds the aberration handle.
void GlowCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame, bool aberration) {
    frame.SetLine(1);
    Slot(self, VAR_resWidth) = Global(VAR_resWidth);
    frame.SetLine(2);
    Slot(self, VAR_resHeight) = Global(VAR_resHeight);
    frame.SetLine(3);
    Slot(self, VAR_increment) = Real(0);
    frame.SetLine(4);
    MakeSurface(self, other);
    frame.SetLine(5);
    Slot(self, VAR_bloomIntensity) = Uniform(self, other, kGlow, "intensity");
    frame.SetLine(6);
    Slot(self, VAR_bloomblurSize) = Uniform(self, other, kGlow, "blurSize");
    int32_t line = 7;
    if (aberration) {
        frame.SetLine(line++);
        Slot(self, VAR_dis_u) = Uniform(self, other, kAberration, "u_Distance");
        frame.SetLine(line++);
        Slot(self, VAR_dis) = Real(1);
    }
    frame.SetLine(line++);
    Global(VAR_glitchLevel) = Real(0.03);
    frame.SetLine(line++);
    Slot(self, VAR_levelTarget) = Real(0.04);
    frame.SetLine(line++);
    Alarm(self, other, 0, 1);
    frame.SetLine(line);
    Global(VAR_bloomLevel) = Real(0.25);
}

// if (!surface_exists(surf)) surf = surface_create(resWidth, resHeight);
// global.glitchLevel = lerp(global.glitchLevel, levelTarget, 0.0001); increment = !increment;
// if (global.fps30 == 1) draw_enable_drawevent(increment);
void GlowStep(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Local surface = Slot(self, VAR_surf), exists;
    Call(self, other, FN_surface_exists, &exists, {&surface});
    if (!Truth(exists)) MakeSurface(self, other);
    frame.SetLine(2);
    Global(VAR_glitchLevel) = Lerp(self, other, Global(VAR_glitchLevel), Slot(self, VAR_levelTarget), 0.0001);
    frame.SetLine(3);
    Slot(self, VAR_increment) = Real(Truth(Slot(self, VAR_increment)) ? 0 : 1);
    frame.SetLine(4);
    if (Equal(Global(VAR_fps30), Real(1))) {
        frame.SetLine(5);
        Local on = Real(Truth(Slot(self, VAR_increment)) ? 1 : 0), ignored;
        Call(self, other, FN_draw_enable_drawevent, &ignored, {&on});
    }
}

// shader_set(3); intensity; blurSize; draw_surface(application_surface, 0, 0);
void GlowPass(CInstance* self, CInstance* other, const ScriptValue& intensity, double blur) {
    Shader_Set(kGlow);
    UniformF(Slot(self, VAR_bloomIntensity), Num(intensity));
    UniformF(Slot(self, VAR_bloomblurSize), blur);
    DrawSurface(self, other, ApplicationSurface(self));
}

}  // namespace

void ForgetGlowSurfaces() { g_glowSurfaces.clear(); }

void zsl_Object_mainShader_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mainShader_Create_0");
    GlowCreate(self, other, frame, false);
}

// global.glitchLevel = 0.03; levelTarget = 0.04; alarm[1] = 10000;
void zsl_Object_mainShader_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mainShader_Alarm_0");
    frame.SetLine(1);
    Global(VAR_glitchLevel) = Real(0.03);
    frame.SetLine(2);
    Slot(self, VAR_levelTarget) = Real(0.04);
    frame.SetLine(3);
    Alarm(self, other, 1, 10000);
}

// global.glitchLevel = 0.04; levelTarget = 0.03; alarm[0] = 10000;
void zsl_Object_mainShader_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mainShader_Alarm_1");
    frame.SetLine(1);
    Global(VAR_glitchLevel) = Real(0.04);
    frame.SetLine(2);
    Slot(self, VAR_levelTarget) = Real(0.03);
    frame.SetLine(3);
    Alarm(self, other, 0, 10000);
}

void zsl_Object_mainShader_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mainShader_Step_0");
    GlowStep(self, other, frame);
}

// The glow pass of the frame onto the screen.
void zsl_Object_mainShader_Draw_74(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mainShader_Draw_74");
    frame.SetLine(1);
    GlowPass(self, other, Global(VAR_glitchLevel), -5);
    frame.SetLine(5);
    Shader_Reset();
}

void zsl_Object_endingShader_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endingShader_Create_0");
    GlowCreate(self, other, frame, true);
}

void zsl_Object_endingShader_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endingShader_Step_0");
    GlowStep(self, other, frame);
}

// The glow pass, then the unprocessed frame through the aberration shader over it.
void zsl_Object_endingShader_Draw_74(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_endingShader_Draw_74");
    frame.SetLine(1);
    GlowPass(self, other, Global(VAR_glitchLevel), -5);
    frame.SetLine(5);
    CopyFrame(self, other);
    frame.SetLine(6);
    Shader_Reset();
    frame.SetLine(7);
    Shader_Set(kAberration);
    frame.SetLine(8);
    UniformF(Slot(self, VAR_dis_u), Num(Slot(self, VAR_dis)));
    frame.SetLine(9);
    DrawSurface(self, other, Slot(self, VAR_surf));
    frame.SetLine(10);
    KeepSurfaceSize(self, other);
    frame.SetLine(11);
    Shader_Reset();
}

// dis_u = shader_get_uniform(0, "u_Distance"); dis = 1;
void zsl_Object_aberrationShader_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_aberrationShader_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_dis_u) = Uniform(self, other, kAberration, "u_Distance");
    frame.SetLine(2);
    Slot(self, VAR_dis) = Real(1);
}

// shader_set(0); shader_set_uniform_f(dis_u, dis); draw_surface(application_surface, 0, 0); shader_reset();
void zsl_Object_aberrationShader_Draw_74(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_aberrationShader_Draw_74");
    frame.SetLine(1);
    Shader_Set(kAberration);
    frame.SetLine(2);
    UniformF(Slot(self, VAR_dis_u), Num(Slot(self, VAR_dis)));
    frame.SetLine(3);
    DrawSurface(self, other, ApplicationSurface(self));
    frame.SetLine(4);
    Shader_Reset();
}

// bloomIntensity = shader_get_uniform(3, "intensity"); bloomblurSize = shader_get_uniform(3, "blurSize");
void zsl_Object_bloomShader_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_bloomShader_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_bloomIntensity) = Uniform(self, other, kGlow, "intensity");
    frame.SetLine(2);
    Slot(self, VAR_bloomblurSize) = Uniform(self, other, kGlow, "blurSize");
}

// The glow pass of the application surface drawn back into it; nothing reaches the screen here.
void zsl_Object_bloomShader_Draw_74(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_bloomShader_Draw_74");
    frame.SetLine(1);
    Shader_Set(kGlow);
    frame.SetLine(2);
    UniformF(Slot(self, VAR_bloomIntensity), 0.25);
    frame.SetLine(3);
    UniformF(Slot(self, VAR_bloomblurSize), 0.001953125);
    frame.SetLine(4);
    Surface_SetTarget(ScriptValue_ToInt32(ApplicationSurface(self)));
    frame.SetLine(5);
    DrawSurface(self, other, ApplicationSurface(self));
    frame.SetLine(6);
    Surface_ResetTarget();
    frame.SetLine(7);
    Shader_Reset();
}

// Two glow passes of the same unprocessed frame: strength bloomLevel with a fine blur, then
// glitchLevel with the wide one over it.
void zsl_Object_bridgeShader_Draw_74(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_bridgeShader_Draw_74");
    frame.SetLine(1);
    GlowPass(self, other, Global(VAR_bloomLevel), 0.001953125);
    frame.SetLine(5);
    CopyFrame(self, other);
    frame.SetLine(6);
    Shader_Reset();
    frame.SetLine(7);
    Shader_Set(kGlow);
    frame.SetLine(8);
    UniformF(Slot(self, VAR_bloomIntensity), Num(Global(VAR_glitchLevel)));
    frame.SetLine(9);
    UniformF(Slot(self, VAR_bloomblurSize), -5);
    frame.SetLine(10);
    DrawSurface(self, other, Slot(self, VAR_surf));
    frame.SetLine(11);
    KeepSurfaceSize(self, other);
    frame.SetLine(12);
    Shader_Reset();
}

// vhsFrame = 0; vhsAlpha = 0.025; myCollision = 1;
void zsl_Object_oStatic_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oStatic_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_vhsFrame) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_vhsAlpha) = Real(0.025);
    frame.SetLine(3);
    Slot(self, VAR_myCollision) = Real(1);
}

// var cx = x + 16 * image_xscale * 2, cy = y + 16 * image_yscale * 2;
// with (mirvo) { var d = distance_to_point(cx, cy); if (d <= 100) oStatic.vhsAlpha = 100 - d; }
// myCollision = place_meeting(x, y, mirvo); if (vhsFrame == 14) vhsFrame = 0; vhsFrame += 0.25;
void zsl_Object_oStatic_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oStatic_Step_0");
    frame.SetLine(1);
    Local cx = ScriptValue_Add(GetBuiltin(self, BV_x), ScriptValue_MulInt(GetBuiltin(self, BV_image_xscale), 32));
    Local cy = ScriptValue_Add(GetBuiltin(self, BV_y), ScriptValue_MulInt(GetBuiltin(self, BV_image_yscale), 32));
    frame.SetLine(2);
    WithIterator_Run(self, other, obj::mirvo, [&] {
        frame.SetLine(3);
        Local d;
        Call(self, other, FN_distance_to_point, &d, {&cx, &cy});
        frame.SetLine(4);
        if (!Greater(d, Real(100))) {
            frame.SetLine(5);
            SetSlotOn(obj::oStatic, VAR_vhsAlpha, ScriptValue_IntSub(100, d));
        }
    });
    frame.SetLine(7);
    Slot(self, VAR_myCollision) = Real(MeetingHere(self, other, Real(obj::mirvo)) ? 1 : 0);
    frame.SetLine(8);
    if (Equal(Slot(self, VAR_vhsFrame), Real(14))) Slot(self, VAR_vhsFrame) = Real(0);
    frame.SetLine(9);
    Slot(self, VAR_vhsFrame) += 0.25;
}

// if (myCollision == 1) draw_sprite_tiled_ext(43, vhsFrame, 0, 0, global.scanlineSize,
//     global.scanlineSize, grey, vhsAlpha);
void zsl_Object_oStatic_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oStatic_Draw_64");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_myCollision), Real(1))) return;
    frame.SetLine(2);
    Local sprite = Real(43), image = Slot(self, VAR_vhsFrame), zero = Real(0), scale = Global(VAR_scanlineSize),
          grey = Real(8421504), alpha = Slot(self, VAR_vhsAlpha), ignored;
    Call(self, other, FN_draw_sprite_tiled_ext, &ignored,
         {&sprite, &image, &zero, &zero, &scale, &scale, &grey, &alpha});
}

// draw_self();
void zsl_Object_oStatic_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oStatic_Draw_0");
    frame.SetLine(1);
    Draw_Self(self);
}

}  // namespace secondgame
