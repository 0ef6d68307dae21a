// The lighting world: its globals, the camera rectangle lighting works in, the casters' per-composite
// bookkeeping, and the light extensions with the one the library ships (distance attenuation).
#include "Files/Compiled/CompiledKit.h"
#include "Files/Object/Function_Instance.h"
#include "games/second/lights/LightCode.h"

namespace secondgame {

using namespace lights;

namespace lights {

// Element i is the i-th value of the list. The array comes into being with the first store, so an
// empty list gives back a value that is not an array.
ScriptValue MakeArray(std::initializer_list<double> values) {
    ScriptValue array;
    int32_t i = 0;
    for (double value : values) {
        const ScriptValue element = Real(value);
        ScriptValue_SetElement(&array, &element, i++);
    }
    return array;
}

// Takes a non-const reference, so callers must pass a named value and not a temporary.
ScriptValue Element(ScriptValue& array, int32_t i) {
    ScriptValue value;
    ScriptValue_GetElement(&value, &array, i);
    return value;
}

double ElementN(ScriptValue& array, int32_t i) {
    Local value = Element(array, i);
    return Num(value);
}

}  // namespace lights

namespace {

// The list handle of the world that lighting_global made last and lighting_free has not freed; -1
// when there is none. A later lighting_global frees that world first.
double g_liveWorldLights = -1;

// Releases what lighting_global allocated, together with the lights in the world list and the two
// shadow surfaces. It does not check that a world exists; that is up to the caller. The globals
// keep their old handles afterwards, and lighting_global overwrites them.
void FreeWorld(Code& code) {
    Local ignored = code(FN_vertex_format_delete, Global(VAR_lightVertexFormat));
    // The size stays the same during the loop, because light_destroy does not take the light out
    // of this list; stepping i by one therefore reaches every entry. The list itself has to
    // outlive the loop.
    for (int32_t i = 0; i < code.N(FN_ds_list_size, Global(VAR_worldLights)); ++i) {
        Local light = code(FN_ds_list_find_value, Global(VAR_worldLights), i);
        Local r = code.Run(zsl_Script_light_destroy, light);
    }
    ignored = code(FN_ds_list_destroy, Global(VAR_worldLights));
    ignored = code(FN_ds_map_destroy, Global(VAR_lightVertexArrayMap));
    for (GameVariable map : {VAR_worldShadowMap, VAR_lightShadowMap}) {
        // The globals start empty and a surface can be lost at run time, so both tests are needed
        // before the free.
        if (Defined(Global(map)) && code.N(FN_surface_exists, Global(map)) > 0.5)
            ignored = code(FN_surface_free, Global(map));
    }
    ignored = code(FN_ds_list_destroy, Global(VAR_worldDirtyShadowCasters));
    ignored = code(FN_ds_list_destroy, Global(VAR_worldCulledShadowCastersRTree));
    // Tells the next lighting_global that there is nothing left to free, so a world that
    // lighting_free has released is not released again.
    g_liveWorldLights = -1;
}

}  // namespace

ScriptValue* zsl_Script_lighting_global(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_global");
    Code code(self, other);
    // Every visit to a lit room makes a new world; the one of the last visit is still alive (leaving
    // a room does not destroy its lighting controller), so it goes first.
    frame.SetLine(1);
    // On the first call the handle is -1 and the test stops there, before the global is read.
    // Later the global must still hold the recorded handle and the list must still exist; if the
    // list was replaced or destroyed in the meantime, nothing is freed.
    if (g_liveWorldLights >= 0 && Defined(Global(VAR_worldLights)) &&
        Num(Global(VAR_worldLights)) == g_liveWorldLights &&
        code.N(FN_ds_exists, Global(VAR_worldLights), kDsTypeList) > 0.5)
        FreeWorld(code);
    frame.SetLine(2);
    // These settings are written on every call, so a value changed during one visit is back at its
    // default on the next.
    Global(VAR_ambientShadowIntensity) = Real(0.85);
    Global(VAR_shadowCastersCullByCollisionMask) = Real(1);
    Global(VAR_lightMaxUniqueShadowMapSize) = Real(2048);
    Global(VAR_lightUpdateFrameDelay) = Real(3);
    Global(VAR_debugShadowCasters) = Real(0);
    frame.SetLine(7);
    {
        // The two numbers are script indices: 26 lands in slot 0 (apply) and 27 in slot 1 (reset),
        // and light_enumerate_extensions calls them by index. They have to follow the scripts if
        // the numbering changes.
        Local extension = code.Run(zsl_Script_light_create_extension, 26, 27);
        ScriptValue defaults;
        // The global is an array of records, here with one entry. light_create adds each entry to
        // every new light, so lights made before this point do not get it.
        ScriptValue_SetElement(&defaults, &extension, 0);
        Global(VAR_lightDefaultExtensions) = std::move(defaults);
    }
    frame.SetLine(8);
    Local ignored = code.Run(zsl_Script_ext_light_attenuation_init);
    frame.SetLine(9);
    Global(VAR_worldRebuiltLights) = Real(0);
    Global(VAR_worldActiveShadowCasters) = Real(0);
    frame.SetLine(10);
    // The order of these calls is the vertex layout: a 2D position, then a colour. Code that fills
    // a buffer in this format has to write them in the same order.
    ignored = code(FN_vertex_format_begin);
    ignored = code(FN_vertex_format_add_position);
    ignored = code(FN_vertex_format_add_color);
    Global(VAR_lightVertexFormat) = code(FN_vertex_format_end);
    frame.SetLine(11);
    // No surface is made here. Emptying the globals also drops the ids that FreeWorld has just
    // freed.
    Global(VAR_worldShadowMap) = ScriptValue();
    Global(VAR_lightShadowMap) = ScriptValue();
    frame.SetLine(12);
    Global(VAR_worldLights) = code(FN_ds_list_create);
    Global(VAR_worldDirtyShadowCasters) = code(FN_ds_list_create);
    Global(VAR_worldCulledShadowCastersRTree) = code(FN_ds_list_create);
    // Recorded once the list exists, so that the next call can recognise this world as its own and
    // free it.
    g_liveWorldLights = Num(Global(VAR_worldLights));
    frame.SetLine(13);
    // With no custom rectangle set, lighting_get_active_camera goes back to the active view camera
    // until lighting_update_camera is called.
    Global(VAR_worldCustomCamera) = ScriptValue();
    Global(VAR_lightVertexArrayMap) = code(FN_ds_map_create);
    Global(VAR_tmp_ColorArray) = code(FN_array_create, 4);
    frame.SetLine(14);
    // Handles belong to one shader, so u_TexelSize is looked up twice, once in the light shader
    // and once in the shadow shader. u_LutIntensity is a texture sampler and needs its own look-up
    // function.
    Global(VAR_u_AmbientShadow) = code(FN_shader_get_uniform, kShadowShader, "u_AmbientShadow");
    Global(VAR_u_LutIntensity) = code(FN_shader_get_sampler_index, kLightShader, "u_LutIntensity");
    Global(VAR_u_TexelSize) = code(FN_shader_get_uniform, kLightShader, "u_TexelSize");
    Global(VAR_u_TexelSize_ShadowMap) = code(FN_shader_get_uniform, kShadowShader, "u_TexelSize");
    // The names here are looked up in the light shader alone. A new uniform of that shader takes
    // one more row, while one of the shadow shader needs a line of its own above.
    const std::pair<GameVariable, const char*> uniforms[] = {
        {VAR_u_LightPosition, "u_LightPosition"},
        {VAR_u_LightColor, "u_LightColor"},
        {VAR_u_LightRange, "u_LightRange"},
        {VAR_u_LightIntensity, "u_LightIntensity"},
        {VAR_u_LightAngle, "u_LightAngle"},
        {VAR_u_LightDirection, "u_LightDirection"},
        {VAR_u_LightWidth, "u_LightWidth"},
        {VAR_u_LightType, "u_LightType"},
        {VAR_u_LineEmitterPoint1, "u_LineEmitterPoint1"},
        {VAR_u_LineEmitterPoint2, "u_LineEmitterPoint2"},
    };
    for (const auto& [slot, name] : uniforms) Global(slot) = code(FN_shader_get_uniform, kLightShader, name);
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_lighting_free(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_free");
    Code code(self, other);
    frame.SetLine(1);
    // Must be called while a world exists, because FreeWorld uses the global handles without
    // testing them. A later lighting_global then finds -1 and skips its own free.
    FreeWorld(code);
    *result = Real(0);
    return result;
}

// with (obj_light_renderer) dirty = value;
ScriptValue* zsl_Script_lighting_set_dirty(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_set_dirty");
    const ScriptValue value = Arg(argc, args, 0);
    frame.SetLine(1);
    // Inside the loop self is the renderer being visited, which is why the lambda captures by
    // reference and the argument was read beforehand.
    WithIterator_Run(self, other, obj::obj_light_renderer, [&] { Slot(self, VAR_dirty) = value; });
    *result = Real(0);
    return result;
}

// Gives [x, y, width, height], with a size and not a right and bottom edge. The custom rectangle
// wins when there is one; otherwise a new array is built from the active view camera on each call.
ScriptValue* zsl_Script_lighting_get_active_camera(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_get_active_camera");
    frame.SetLine(1);
    if (Defined(Global(VAR_worldCustomCamera))) {
        *result = Global(VAR_worldCustomCamera);
        return result;
    }
    frame.SetLine(2);
    Code code(self, other);
    Local camera = code(FN_camera_get_active);
    *result = MakeArray({code.N(FN_camera_get_view_x, camera), code.N(FN_camera_get_view_y, camera),
                         code.N(FN_camera_get_view_width, camera), code.N(FN_camera_get_view_height, camera)});
    return result;
}

// Takes x, y, width and height. After the first call lighting_get_active_camera returns this
// rectangle instead of the view's, until lighting_global clears it.
ScriptValue* zsl_Script_lighting_update_camera(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_update_camera");
    Code code(self, other);
    frame.SetLine(1);
    // The array is made once and then reused, which the writing in place below depends on.
    if (!Defined(Global(VAR_worldCustomCamera))) Global(VAR_worldCustomCamera) = code(FN_array_create, 4);
    frame.SetLine(2);
    // Written in place: whoever holds the rectangle sees the new one.
    for (int32_t i = 0; i < 4; ++i) {
        const ScriptValue value = Arg(argc, args, i);
        ScriptValue_SetElement(&Global(VAR_worldCustomCamera), &value, i);
    }
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_shadow_casters_exist(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                             ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_shadow_casters_exist");
    // Counts instances, including those whose polygon is not made yet and which
    // lighting_pre_composite passes over.
    frame.SetLine(1);
    *result = Real(Instance_Number(obj::obj_shadow_caster) > 0 ? 1 : 0);
    return result;
}

namespace {

// 1 when the caster's box misses the camera rectangle.
double OutsideCamera(Code& code, ScriptValue& box, ScriptValue& camera) {
    // The box already holds corners but the camera holds a size, so the far corner is worked out
    // here: a camera of [100, 50, 320, 180] spans (100, 50) to (420, 230). A box of [430, 60, 450,
    // 80] misses it and gives 1.
    const double cx = ElementN(camera, 0), cy = ElementN(camera, 1);
    const double overlap = code.N(FN_rectangle_in_rectangle, ElementN(box, 0), ElementN(box, 1), ElementN(box, 2),
                                  ElementN(box, 3), cx, cy, cx + ElementN(camera, 2), cy + ElementN(camera, 3));
    // rectangle_in_rectangle gives 0 for no contact, 1 for fully inside and 2 for a partial
    // overlap, so a caster that is partly in view counts as inside.
    return overlap > 0.5 ? 0 : 1;
}

}  // namespace

// Prepares the casters for one composite: it zeroes the world's counters, refreshes the casters'
// cached boxes and notes for each whether it lies outside the camera.
ScriptValue* zsl_Script_lighting_pre_composite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_pre_composite");
    Code outer(self, other);
    frame.SetLine(1);
    Global(VAR_worldRebuiltLights) = Real(0);
    Global(VAR_worldActiveShadowCasters) = Real(0);
    frame.SetLine(2);
    // Fetched once before the loop, so that all casters are tested against the same rectangle.
    Local camera = outer.Run(zsl_Script_lighting_get_active_camera);
    frame.SetLine(3);
    WithIterator_Run(self, other, obj::obj_shadow_caster, [&] {
        // A second Code is needed because self is now the caster, while outer was built for the
        // caller.
        Code code(self, other);
        // A caster whose polygon is not made yet has no box and casts nothing.
        if (!Slot(self, VAR_polygon).IsArray()) return;
        const int64_t flags = Bits(Slot(self, VAR_flags));
        const bool changed = (flags & CASTER_FLAG_CHANGED) != 0, isStatic = (flags & CASTER_FLAG_STATIC) != 0;
        // A static caster that has a box and has not changed keeps that box. One that is changed,
        // not static or still without a box has it worked out again from its polygon, so moving
        // casters pay for this on each composite.
        if (!changed && isStatic && Defined(Slot(self, VAR_cached_polygon_area))) {
            if (Defined(Slot(self, VAR_last_camera)) &&
                code.N(FN_array_equals, Slot(self, VAR_last_camera), camera) > 0.5)
                return;
        } else {
            Slot(self, VAR_cached_polygon_area) = code.Run(zsl_Script_polygon_get_area, Slot(self, VAR_polygon));
        }
        // Uses the box stored just above or kept from before, so this has to come after the
        // refresh.
        Slot(self, VAR_outside_active_camera) = Real(OutsideCamera(code, Slot(self, VAR_cached_polygon_area), camera));
        Slot(self, VAR_last_camera) = camera;
    });
    *result = Real(0);
    return result;
}

// Ends the composite: clears two flag bits on the casters gathered in the dirty list, then empties
// the list for the next round.
ScriptValue* zsl_Script_lighting_post_composite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_post_composite");
    Code code(self, other);
    frame.SetLine(1);
    const ScriptValue list = Global(VAR_worldDirtyShadowCasters);
    // The count can be read once, because the loop changes the casters and not the list.
    const int32_t n = static_cast<int32_t>(code.N(FN_ds_list_size, list));
    frame.SetLine(2);
    for (int32_t i = 0; i < n; ++i) {
        Local id = code(FN_ds_list_find_value, list, i);
        // In two's complement -7 has every bit set except those worth 2 and 4, so the mask clears
        // these two and keeps the rest: flags of 13 become 9, and flags of 7 become 1.
        WithIterator_Run(self, other, ScriptValue_ToInt32(id),
                         [&] { Slot(self, VAR_flags) = ScriptValue::Int64(Bits(Slot(self, VAR_flags)) & -7); });
    }
    frame.SetLine(3);
    // Clearing keeps the list and its handle, which stay in use until FreeWorld destroys them. It
    // has to follow the loop, which still reads the entries.
    Local ignored = code(FN_ds_list_clear, list);
    *result = Real(0);
    return result;
}

// The extension record: [apply script, reset script].
ScriptValue* zsl_Script_light_create_extension(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_extension");
    frame.SetLine(1);
    // The position in the record is the slot number that light_enumerate_extensions takes: 0 for
    // apply, 1 for reset.
    ScriptValue extension;
    for (int32_t i = 0; i < 2; ++i) {
        const ScriptValue value = Arg(argc, args, i);
        ScriptValue_SetElement(&extension, &value, i);
    }
    *result = std::move(extension);
    return result;
}

// Appends without looking for duplicates, so an extension added twice has its scripts run twice
// for the light.
ScriptValue* zsl_Script_light_add_extension(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                            ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_add_extension");
    Code code(self, other);
    const ScriptValue light = Arg(argc, args, 0), extension = Arg(argc, args, 1);
    frame.SetLine(1);
    Local list = code.Get(light, LIGHT_EXTENSIONS);
    // The list is made for the first extension and its handle stored in the light, which owns it
    // from then on; light_destroy frees it.
    if (!Defined(list)) {
        list = code(FN_ds_list_create);
        code.Set(light, LIGHT_EXTENSIONS, list);
    }
    frame.SetLine(2);
    Local ignored = code(FN_ds_list_add, list, extension);
    *result = Real(0);
    return result;
}

// Runs one script of each of the light's extensions, in the order they were added. Slot 0 picks
// the apply scripts and slot 1 the reset scripts; other values lie outside the two-element record.
// A light without a list has nothing to run.
ScriptValue* zsl_Script_light_enumerate_extensions(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_enumerate_extensions");
    Code code(self, other);
    ScriptValue light = Arg(argc, args, 0);
    const int32_t slot = ScriptValue_ToInt32(Arg(argc, args, 1));
    *result = Real(0);
    frame.SetLine(1);
    Local list = code.Get(light, LIGHT_EXTENSIONS);
    if (!Defined(list)) return result;
    frame.SetLine(2);
    const int32_t n = static_cast<int32_t>(code.N(FN_ds_list_size, list));
    for (int32_t i = 0; i < n; ++i) {
        frame.SetLine(3);
        Local extension = code(FN_ds_list_find_value, list, i);
        // For the default record [26, 27], slot 1 gives script 27.
        const int32_t script = static_cast<int32_t>(ElementN(extension, slot));
        // The light is the one argument a script receives, and what the script returns is dropped.
        ScriptValue* scriptArgs[] = {&light};
        Local ignored = Real(0);
        Script_CallByIndex(self, other, &ignored, 1, script, scriptArgs);
    }
    return result;
}

// Must run before the apply and reset scripts, which use the uniform handles found here.
// lighting_global calls it, so alpha and beta go back to these values with each new world.
ScriptValue* zsl_Script_ext_light_attenuation_init(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_ext_light_attenuation_init");
    Code code(self, other);
    frame.SetLine(1);
    Global(VAR_EXT_attenuation_alpha) = Real(0.2);
    Global(VAR_EXT_attenuation_beta) = Real(0.4);
    frame.SetLine(3);
    Global(VAR_u_AttenuationEnabled) = code(FN_shader_get_uniform, kLightShader, "u_AttenuationEnabled");
    Global(VAR_u_AttenuationAlpha) = code(FN_shader_get_uniform, kLightShader, "u_AttenuationAlpha");
    Global(VAR_u_AttenuationBeta) = code(FN_shader_get_uniform, kLightShader, "u_AttenuationBeta");
    *result = Real(0);
    return result;
}

// Uniforms go to the shader that is set at the time, so the light shader must be active. Alpha and
// beta are read from the globals on each call, and a change to them shows from the next apply on.
ScriptValue* zsl_Script_ext_light_attenuation_apply(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                    ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_ext_light_attenuation_apply");
    Code code(self, other);
    frame.SetLine(1);
    Local ignored = code(FN_shader_set_uniform_i, Global(VAR_u_AttenuationEnabled), 1);
    ignored = code(FN_shader_set_uniform_f, Global(VAR_u_AttenuationAlpha), Global(VAR_EXT_attenuation_alpha));
    ignored = code(FN_shader_set_uniform_f, Global(VAR_u_AttenuationBeta), Global(VAR_EXT_attenuation_beta));
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_ext_light_attenuation_reset(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                    ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_ext_light_attenuation_reset");
    Code code(self, other);
    frame.SetLine(1);
    // Switching the effect off is enough: alpha and beta keep their values in the shader, and
    // apply sends them again. Without this call the setting would carry over to lights that lack
    // the extension.
    Local ignored = code(FN_shader_set_uniform_i, Global(VAR_u_AttenuationEnabled), 0);
    *result = Real(0);
    return result;
}

}  // namespace secondgame
