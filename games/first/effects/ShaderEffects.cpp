// Drawing through the game's shaders: a squid drawn through shader 1, a dither that stays selected
// for what is drawn after it, a small pulsing surface shown with and without a shader while the
// arrow keys size the window, and two controllers that draw view 0 blurred in two passes on the GUI
// layer. Also the wave controller that ends a top-down event by taking the player to the nexus.
//
// A blur controller's surfaces can be lost (a device reset frees every surface): each step it makes
// a lost one again and points view 0 at the new one, and when it goes (Destroy, or the end of its
// room) it frees both and gives view 0 back to the screen, so visits do not pile up surfaces.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Compiled/CompiledKit.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/effects/EffectCode.h"

using namespace firstgame;

namespace {

// These events share one pattern: select a shader or a target surface, draw, then put the default
// back, with all lasting state kept in instance slots. A blur controller's Create looks up the
// shader uniforms, makes two surfaces and points view 0 at surf, so the room is drawn off screen.
// Its GUI draw then passes surf through shader 3 into final_surface, and final_surface through
// shader 4 onto the GUI. oBluestuff and oDrawShader split a similar job between them: the first
// fills a surface and the second shows it. The small helpers at the top only wrap the runtime
// calls.
constexpr double kKeyQ = 81, kKeyA = 65, kLeftArrow = 37, kRightArrow = 39;

// The shader stays selected for everything drawn afterwards until ShaderReset, so callers pair the
// two unless the effect is meant to last.
void ShaderSet(CInstance* self, CInstance* other, double shader) {
    Local id = Real(shader), ignored;
    Call(self, other, FN_shader_set, &ignored, {&id});
}
void ShaderReset(CInstance* self, CInstance* other) {
    Local ignored;
    Call(self, other, FN_shader_reset, &ignored);
}

bool SurfaceExists(CInstance* self, CInstance* other, ScriptValue& surface) {
    Local exists;
    Call(self, other, FN_surface_exists, &exists, {&surface});
    return Truth(exists);
}
// Writes the new id straight over whatever the slot held. A caller must know that the old surface
// is gone, or its id is lost while the surface stays in memory.
void SurfaceCreate(CInstance* self, CInstance* other, ScriptValue& into, double width, double height) {
    Local w = Real(width), h = Real(height);
    Call(self, other, FN_surface_create, &into, {&w, &h});
}
// Frees the surface but leaves its id in the slot, which is why other code asks SurfaceExists
// before it uses the id.
void SurfaceFree(CInstance* self, CInstance* other, ScriptValue& surface) {
    Local ignored;
    Call(self, other, FN_surface_free, &ignored, {&surface});
}
// Drawing goes to this surface until the matching SurfaceResetTarget. A missed reset would send
// the rest of the frame into it.
void SurfaceSetTarget(CInstance* self, CInstance* other, ScriptValue& surface) {
    Local ignored;
    Call(self, other, FN_surface_set_target, &ignored, {&surface});
}
void SurfaceResetTarget(CInstance* self, CInstance* other) {
    Local ignored;
    Call(self, other, FN_surface_reset_target, &ignored);
}
void DrawSurface(CInstance* self, CInstance* other, ScriptValue& surface, double x, double y) {
    Local px = Real(x), py = Real(y), ignored;
    Call(self, other, FN_draw_surface, &ignored, {&surface, &px, &py});
}
// From this call on view 0 is drawn into the surface instead of onto the screen, so something else
// must draw the surface to make the room visible.
void ViewSurface(CInstance* self, CInstance* other, ScriptValue& surface) {
    Local view = Real(0), ignored;
    Call(self, other, FN_view_set_surface_id, &ignored, {&view, &surface});
}

// ---- blur controllers ---------------------------------------------------------------------------

void Draw_SetColourWhite(CInstance* self, CInstance* other) {
    // The help text in BlurDrawGui sets no colour of its own and depends on the current draw
    // colour.
    Local white = Real(c_white), ignored;
    Call(self, other, FN_draw_set_colour, &ignored, {&white});
}

// What separates the two controllers: rpg picks the fixed surface size, flips shader_enabled once
// in Create and leaves out the help text.
struct Blur {
    bool rpg;
};
constexpr Blur kBlur = {false}, kBlurRpg = {true};

// The size of the controller's surfaces: view 0's camera now, or the fixed 640 x 480.
void MakeBlurSurface(CInstance* self, CInstance* other, const Blur& blur, GameVariable slot) {
    const double width = blur.rpg ? 640 : CallReal(self, other, FN_camera_get_view_width, {Num(GameCamera(Real(0)))});
    const double height = blur.rpg ? 480 : CallReal(self, other, FN_camera_get_view_height, {Num(GameCamera(Real(0)))});
    SurfaceCreate(self, other, Slot(self, slot), width, height);
}

// A handle belongs to the shader it was looked up in, so the same uniform name is asked for once
// in shader 3 and once in shader 4.
double Uniform(CInstance* self, CInstance* other, double shader, const char* name) {
    Local id = Real(shader), uniform = Text(name), handle;
    Call(self, other, FN_shader_get_uniform, &handle, {&id, &uniform});
    return Num(handle);
}

void BlurCreate(CInstance* self, CInstance* other, const Blur& blur, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Draw_SetColourWhite(self, other);
    frame.SetLine(2);
    Slot(self, VAR_uni_resolution_hoz) = Real(Uniform(self, other, 3, "resolution"));
    Slot(self, VAR_uni_resolution_vert) = Real(Uniform(self, other, 4, "resolution"));
    frame.SetLine(3);
    // Read once here and kept; the draw event sends these stored numbers to both shaders every
    // frame.
    Slot(self, VAR_var_resolution_x) =
        Real(CallReal(self, other, FN_camera_get_view_width, {Num(GameCamera(Real(0)))}));
    Slot(self, VAR_var_resolution_y) =
        Real(CallReal(self, other, FN_camera_get_view_height, {Num(GameCamera(Real(0)))}));
    frame.SetLine(4);
    Slot(self, VAR_uni_blur_amount_hoz) = Real(Uniform(self, other, 3, "blur_amount"));
    Slot(self, VAR_uni_blur_amount_vert) = Real(Uniform(self, other, 4, "blur_amount"));
    frame.SetLine(5);
    Slot(self, VAR_var_blur_amount) = Real(1);
    Slot(self, VAR_shader_enabled) = Real(1);
    frame.SetLine(6);
    // Both surfaces are made before view 0 is pointed at one of them, since the view needs a valid
    // id.
    MakeBlurSurface(self, other, blur, VAR_final_surface);
    MakeBlurSurface(self, other, blur, VAR_surf);
    frame.SetLine(7);
    ViewSurface(self, other, Slot(self, VAR_surf));
    if (blur.rpg) {
        frame.SetLine(8);
        // Turns the 1 set above into 0, so the rpg controller draws its second pass without shader
        // 4. Its space key event is empty, so that key does not turn it back on.
        Slot(self, VAR_shader_enabled) = Real(Truth(Slot(self, VAR_shader_enabled)) ? 0 : 1);
    }
}

// A lost surface is made again; a new view surface is handed to view 0.
void BlurKeepSurfaces(CInstance* self, CInstance* other, const Blur& blur) {
    // No view refers to this surface and the draw event clears it before use, so making it again
    // is enough.
    if (!SurfaceExists(self, other, Slot(self, VAR_final_surface)))
        MakeBlurSurface(self, other, blur, VAR_final_surface);
    // The new surface has a new id while view 0 still holds the old one; without the second call
    // the view would go on drawing to a surface that no longer exists.
    if (!SurfaceExists(self, other, Slot(self, VAR_surf))) {
        MakeBlurSurface(self, other, blur, VAR_surf);
        ViewSurface(self, other, Slot(self, VAR_surf));
    }
}

// Sets a uniform of the shader selected at that moment, so the shader that owns the handle has to
// be set first. For {rx, ry} it passes three arguments: the handle, rx and ry.
void SetUniform(CInstance* self, CInstance* other, GameVariable handle, std::initializer_list<double> values) {
    // Sized in full at the start, because the pointers collected below aim at its elements and
    // growing the vector would move them.
    std::vector<Local> args(values.size() + 1);
    std::vector<ScriptValue*> pointers;
    args[0] = Slot(self, handle);
    pointers.push_back(&args[0]);
    size_t i = 1;
    for (double value : values) {
        args[i] = Real(value);
        pointers.push_back(&args[i++]);
    }
    Local ignored;
    Function_CallByIndex(self, other, &ignored, static_cast<int>(pointers.size()),
                         BuiltinIndex(FN_shader_set_uniform_f), pointers.data());
}

void DrawText(CInstance* self, CInstance* other, double y, const std::string& text) {
    Local raw = Text(text.c_str()), line, x = Real(0), py = Real(y), ignored;
    // Turns each # in the text into a line break before drawing, as the older text functions did
    // by themselves.
    Call(self, other, FN_string_hash_to_newline, &line, {&raw});
    Call(self, other, FN_draw_text, &ignored, {&x, &py, &line});
}

std::string AsString(CInstance* self, CInstance* other, const ScriptValue& value) {
    Local in = value, out;
    Call(self, other, FN_string, &out, {&in});
    // The characters belong to the local value, so they are copied into a std::string before it
    // goes out of scope. A result that is not a string comes back as empty text.
    const char* text = out.IsString() ? ScriptValue_GetCString(&out) : nullptr;
    return text ? std::string(text) : std::string();
}

void BlurDrawGui(CInstance* self, CInstance* other, const Blur& blur, DebugFrameGuard& frame) {
    // Checked here as well as in Step, because a surface can be lost between the two events.
    BlurKeepSurfaces(self, other, blur);
    const double rx = SlotReal(self, VAR_var_resolution_x), ry = SlotReal(self, VAR_var_resolution_y);
    const double amount = SlotReal(self, VAR_var_blur_amount);
    frame.SetLine(1);
    SurfaceSetTarget(self, other, Slot(self, VAR_final_surface));
    Local white = Real(c_white), opaque = Real(1), ignored;
    // Starts from solid white each frame, so nothing of the previous frame shows through where
    // surf is transparent.
    Call(self, other, FN_draw_clear_alpha, &ignored, {&white, &opaque});
    frame.SetLine(2);
    ShaderSet(self, other, 3);
    // After ShaderSet, since uniforms go to the shader in use; the same order holds for shader 4
    // below.
    SetUniform(self, other, VAR_uni_resolution_hoz, {rx, ry});
    SetUniform(self, other, VAR_uni_blur_amount_hoz, {amount});
    frame.SetLine(3);
    // First pass: the room as view 0 drew it goes through shader 3 into final_surface.
    DrawSurface(self, other, Slot(self, VAR_surf), 0, 0);
    frame.SetLine(4);
    ShaderReset(self, other);
    // Must come before final_surface is drawn, because a surface cannot be drawn while it is
    // itself the target. Drawing returns to the GUI layer.
    SurfaceResetTarget(self, other);
    frame.SetLine(5);
    // The switch covers only this second pass; the shader 3 pass above runs whatever its value.
    if (Truth(Slot(self, VAR_shader_enabled))) ShaderSet(self, other, 4);
    frame.SetLine(6);
    SetUniform(self, other, VAR_uni_resolution_vert, {rx, ry});
    SetUniform(self, other, VAR_uni_blur_amount_vert, {amount});
    frame.SetLine(7);
    DrawSurface(self, other, Slot(self, VAR_final_surface), 0, 0);
    // Runs whether or not shader 4 was selected, so the help text is drawn plainly.
    ShaderReset(self, other);
    // Leaves before the text alignment is touched, so for the rpg controller it stays as it was.
    if (blur.rpg) return;
    // The menus leave the alignment centred; the help text runs from the left edge.
    constexpr int kAlignLeft = 0;
    Draw_SetHAlign(kAlignLeft);
    frame.SetLine(8);
    DrawText(self, other, 0, "Real FPS: " + AsString(self, other, GetBuiltin(self, BV_fps_real)));
    DrawText(self, other, 12,
             "Blur amount(Q & A to adjust): " + AsString(self, other, Slot(self, VAR_var_blur_amount)));
    DrawText(self, other, 60, "Spacebar to toggle shader");
    DrawText(self, other, 72, "Escape key to exit");
}

bool KeyHeld(CInstance* self, CInstance* other, double key) {
    return CallReal(self, other, FN_keyboard_check, {key}) > 0.5;
}

}  // namespace

// ---- objEasterSquid and ditherShader -------------------------------------------------------------

void zsl_Object_objEasterSquid_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_objEasterSquid_Draw_0");
    frame.SetLine(1);
    ShaderSet(self, other, 1);
    frame.SetLine(2);
    Local ignored;
    // Drawn between the set and the reset, so only this instance passes through shader 1.
    Call(self, other, FN_draw_self, &ignored);
    frame.SetLine(3);
    ShaderReset(self, other);
}

void zsl_Object_ditherShader_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ditherShader_Draw_0");
    frame.SetLine(1);
    // Deliberately without a reset: whatever is drawn next goes through shader 2 until something
    // calls ShaderReset, which the squid's and oDrawShader's draw events also do.
    ShaderSet(self, other, 2);
}
void zsl_Object_ditherShader_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ditherShader_Destroy_0");
    frame.SetLine(1);
    ShaderReset(self, other);
}
// The room-end event. Leaving a room does not run Destroy, so the shader has to be put back here
// as well.
void zsl_Object_ditherShader_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_ditherShader_Other_5");
    frame.SetLine(1);
    ShaderReset(self, other);
}

// ---- oBluestuff and oDrawShader ------------------------------------------------------------------

namespace {
// Reads width, height and scale from the slots, so they must be set first. The starting values
// give 128 x 3 = 384 by 64 x 3 = 192.
void SizeWindow(CInstance* self, CInstance* other) {
    const double scale = SlotReal(self, VAR_scale);
    Local w = Real(SlotReal(self, VAR_width) * scale), h = Real(SlotReal(self, VAR_height) * scale), ignored;
    Call(self, other, FN_window_set_size, &ignored, {&w, &h});
}
}  // namespace

void zsl_Object_oBluestuff_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oBluestuff_Create_0");
    frame.SetLine(1);
    // The partner that shows the surface. It can be created before the surface because it reads
    // the slot only in its own draw event.
    CallReal(self, other, FN_instance_create_depth,
             {Get(self, BV_x), Get(self, BV_y), Get(self, BV_depth), double(obj::oDrawShader)});
    frame.SetLine(2);
    SurfaceCreate(self, other, Slot(self, VAR_surf), 64, 64);
    frame.SetLine(3);
    // Twice the surface's width of 64, since oDrawShader places two copies side by side, at x 0
    // and x 64.
    Slot(self, VAR_width) = Real(128);
    Slot(self, VAR_height) = Real(64);
    Slot(self, VAR_scale) = Real(3);
    frame.SetLine(4);
    SizeWindow(self, other);
}

void zsl_Object_oBluestuff_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oBluestuff_Step_0");
    frame.SetLine(1);
    const double timer = CallReal(self, other, FN_get_timer);
    // The timer counts microseconds, so dividing by 50000 turns the angle by 20 degrees a second.
    // The absolute cosine repeats every 180 degrees, which makes one pulse last nine seconds.
    Set(self, BV_image_alpha, std::abs(CallReal(self, other, FN_dcos, {timer / 50000})));
    frame.SetLine(2);
    // Each check gives 1 only on the step its key goes down, so one press moves the scale by one
    // and both keys together cancel out.
    const double scale = SlotReal(self, VAR_scale) + CallReal(self, other, FN_keyboard_check_pressed, {kRightArrow}) -
                         CallReal(self, other, FN_keyboard_check_pressed, {kLeftArrow});
    Slot(self, VAR_scale) = Real(scale);
    frame.SetLine(3);
    // Keeps the scale from 1 to 10: a right press at 10 gives 11 above and is brought back to 10
    // here.
    Slot(self, VAR_scale) = Real(CallReal(self, other, FN_clamp, {scale, 1, 10}));
    frame.SetLine(4);
    Local height = Real(CallReal(self, other, FN_window_get_height));
    // Resizes only when the window's height differs from the wanted one, so the window is not set
    // again on every step. At scale 4 the wanted height is 256.
    if (!Equal(height, Real(SlotReal(self, VAR_height) * SlotReal(self, VAR_scale)))) SizeWindow(self, other);
}

// The draw-begin event, which comes before the ordinary draw events, so the surface is filled by
// the time oDrawShader shows it.
void zsl_Object_oBluestuff_Draw_72(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oBluestuff_Draw_72");
    frame.SetLine(1);
    if (!SurfaceExists(self, other, Slot(self, VAR_surf))) SurfaceCreate(self, other, Slot(self, VAR_surf), 64, 64);
    frame.SetLine(2);
    SurfaceSetTarget(self, other, Slot(self, VAR_surf));
    // Passes the instance's own alpha, so the pulse worked out in Step ends up inside the surface
    // and both copies share it.
    CallReal(self, other, FN_draw_sprite_ext,
             {565, 0, 0, 0, 2, 2, 0, Get(self, BV_image_blend), Get(self, BV_image_alpha)});
    SurfaceResetTarget(self, other);
}

void zsl_Object_oBluestuff_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oBluestuff_Destroy_0");
    frame.SetLine(1);
    // A surface is not released along with the instance that made it, so it is freed by hand.
    SurfaceFree(self, other, Slot(self, VAR_surf));
}

void zsl_Object_oDrawShader_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oDrawShader_Draw_0");
    frame.SetLine(1);
    Local surface = GetSlotOf(obj::oBluestuff, VAR_surf);
    // Covers a surface that was lost or already freed by its owner; the sprite below is then
    // skipped too.
    if (!SurfaceExists(self, other, surface)) return;
    frame.SetLine(2);
    ShaderSet(self, other, 2);
    // The left copy goes through shader 2, and the one at x 64 is drawn after the reset for
    // comparison.
    DrawSurface(self, other, surface, 0, 0);
    ShaderReset(self, other);
    frame.SetLine(3);
    DrawSurface(self, other, surface, 64, 0);
    frame.SetLine(4);
    // Drawn last and halfway along, so it lies over both copies.
    CallReal(self, other, FN_draw_sprite, {566, 0, 32, 0});
}

// ---- the blur controllers ------------------------------------------------------------------------

void zsl_Object_obj_controller_gaussian_blur_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_Create_0");
    BlurCreate(self, other, kBlur, frame);
}
void zsl_Object_obj_controller_gaussian_blur_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_Step_0");
    // Step comes before drawing, so a replaced surface is already attached to view 0 when the room
    // is drawn.
    BlurKeepSurfaces(self, other, kBlur);
    frame.SetLine(1);
    // Changes by 0.01 on every step the key is held, so 100 steps move the amount by about 1.
    // Holding both keys leaves it where it was.
    if (KeyHeld(self, other, kKeyQ)) Slot(self, VAR_var_blur_amount) = Real(SlotReal(self, VAR_var_blur_amount) + 0.01);
    frame.SetLine(2);
    if (KeyHeld(self, other, kKeyA)) Slot(self, VAR_var_blur_amount) = Real(SlotReal(self, VAR_var_blur_amount) - 0.01);
}
void zsl_Object_obj_controller_gaussian_blur_Draw_64(CInstance* self, CInstance* other) {
    // The GUI draw event comes after the views are drawn, so surf already holds this frame's room.
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_Draw_64");
    BlurDrawGui(self, other, kBlur, frame);
}
void zsl_Object_obj_controller_gaussian_blur_KeyPress_27(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_KeyPress_27");
    frame.SetLine(1);
    Local ignored;
    // Ends the whole game, not just the blur effect.
    Call(self, other, FN_game_end, &ignored);
}
void zsl_Object_obj_controller_gaussian_blur_KeyRelease_32(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_KeyRelease_32");
    frame.SetLine(1);
    // Acts on release, so one press flips the switch once however long the key is held.
    Slot(self, VAR_shader_enabled) = Real(Truth(Slot(self, VAR_shader_enabled)) ? 0 : 1);
}

void zsl_Object_obj_controller_gaussian_blur_rpg_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_rpg_Create_0");
    BlurCreate(self, other, kBlurRpg, frame);
}
void zsl_Object_obj_controller_gaussian_blur_rpg_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_rpg_Step_0");
    // Only keeps the surfaces alive; no key is read here, so the blur amount stays at the 1 set in
    // Create.
    BlurKeepSurfaces(self, other, kBlurRpg);
}
void zsl_Object_obj_controller_gaussian_blur_rpg_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_gaussian_blur_rpg_Draw_64");
    BlurDrawGui(self, other, kBlurRpg, frame);
}
void zsl_Object_obj_controller_gaussian_blur_rpg_KeyPress_27(CInstance*, CInstance*) {}
void zsl_Object_obj_controller_gaussian_blur_rpg_KeyRelease_32(CInstance*, CInstance*) {}

// ---- the wave controller -------------------------------------------------------------------------

void zsl_Object_obj_controller_wave_rpgEvent_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_wave_rpgEvent_Create_0");
    frame.SetLine(1);
    // Alarm 0 fires after 360 steps, which is six seconds at 60 steps a second.
    AlarmSet(self, other, 0, 360);
}
// The top-down player, when there is one, arrives at (128, 96) of the nexus.
void zsl_Object_obj_controller_wave_rpgEvent_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_controller_wave_rpgEvent_Alarm_0");
    frame.SetLine(1);
    // The room changes only after the running event has finished, so the lines below still run and
    // can place the player before the move.
    CallReal(self, other, FN_room_goto, {kRoomRpgNexus});
    frame.SetLine(2);
    // With no top-down player the room change still goes ahead; only the placement is skipped.
    if (!ZSL_instance_exists(self, other, obj::rpgVelmari)) return;
    SetBuiltinOn(obj::rpgVelmari, BV_x, Real(128));
    SetBuiltinOn(obj::rpgVelmari, BV_y, Real(96));
}
void zsl_Object_obj_controller_wave_rpgEvent_Step_0(CInstance*, CInstance*) {}
void zsl_Object_obj_controller_wave_rpgEvent_Draw_64(CInstance*, CInstance*) {}
void zsl_Object_obj_controller_wave_rpgEvent_KeyPress_27(CInstance*, CInstance*) {}
void zsl_Object_obj_controller_wave_rpgEvent_KeyRelease_16(CInstance*, CInstance*) {}
void zsl_Object_obj_controller_wave_rpgEvent_KeyRelease_32(CInstance*, CInstance*) {}
