// Shadow maps: the two view-sized surfaces of the world, each light's own square map, drawing a
// light's geometry into a map, composing every visible light into the world map through the light
// shader, and drawing that map over the scene through the shadow shader.
#include "games/second/lights/LightCode.h"

namespace secondgame {

using namespace lights;

namespace {

// The surface is missing or not width x height.
bool Stale(Code& code, const ScriptValue& surface, double width, double height) {
    if (!Defined(surface) || code.N(FN_surface_exists, surface) < 0.5) return true;
    return code.N(FN_surface_get_width, surface) != width || code.N(FN_surface_get_height, surface) != height;
}

void FreeIfExists(Code& code, const ScriptValue& surface) {
    if (Defined(surface) && code.N(FN_surface_exists, surface) > 0.5) Drop(code(FN_surface_free, surface));
}

// The side of a point or spot light's own map.
double OwnMapSide(Code& code, double range) {
    Local pot = code.Run(zsl_Script_get_next_pot, code.N(FN_ceil, range));
    return 2 * Num(pot);
}

}  // namespace

ScriptValue* zsl_Script_shadow_map_ensure_exists(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                 ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_shadow_map_ensure_exists");
    Code code(self, other);
    frame.SetLine(1);
    const GameVariable slot = Num(Arg(argc, args, 0)) == 0 ? VAR_lightShadowMap : VAR_worldShadowMap;
    frame.SetLine(2);
    // A view of fractional size (the zones ease it) needs its partial last column and row: a map
    // of the whole pixels alone would leave a strip at the right and bottom unshaded, and never
    // matching the view's size it would be made again on every pass.
    Local camera = code.Run(zsl_Script_lighting_get_active_camera);
    const double width = code.N(FN_ceil, ElementN(camera, 2)), height = code.N(FN_ceil, ElementN(camera, 3));
    frame.SetLine(3);
    if (Stale(code, Global(slot), width, height)) {
        frame.SetLine(4);
        FreeIfExists(code, Global(slot));
        Global(slot) = code(FN_surface_create, width, height);
    }
    frame.SetLine(5);
    *result = code(FN_surface_exists, Global(slot));
    return result;
}

ScriptValue* zsl_Script_light_maintain_shadow_map(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                  ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_maintain_shadow_map");
    Code code(self, other);
    const ScriptValue& light = Arg(argc, args, 0);
    frame.SetLine(1);
    Local surface = code.Get(light, LIGHT_SHADOW_MAP);
    frame.SetLine(2);
    Local flags = code.Get(light, LIGHT_FLAGS);
    if (Bits(flags) & LIGHT_FLAG_UNIQUE_MAP) {
        const double side = OwnMapSide(code, code.GetN(light, LIGHT_RANGE));
        if (Stale(code, surface, side, side)) {
            FreeIfExists(code, surface);
            surface = code(FN_surface_create, side, side);
            code.Set(light, LIGHT_SHADOW_MAP, surface);
        }
        *result = code(FN_surface_exists, surface);
        return result;
    }
    frame.SetLine(3);
    if (Defined(surface)) {
        FreeIfExists(code, surface);
        code.Set(light, LIGHT_SHADOW_MAP, ScriptValue());
    }
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_light_draw_shadow_map(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_draw_shadow_map");
    Code code(self, other);
    const ScriptValue &light = Arg(argc, args, 0), &surface = Arg(argc, args, 1);
    *result = Real(0);
    frame.SetLine(1);
    if (code.N(FN_surface_exists, surface) < 0.5) {
        Drop(code(FN_show_debug_message, "light_draw(light): shadow map doesn't exist"));
        return result;
    }
    frame.SetLine(2);
    Local flagsValue = code.Get(light, LIGHT_FLAGS);
    const int64_t flags = Bits(flagsValue);
    frame.SetLine(3);
    // An own map keeps what an earlier pass drew while nothing about the light's shadows changed.
    if ((flags & LIGHT_FLAG_UNIQUE_MAP) && !(flags & (LIGHT_FLAG_DIRTY | LIGHT_FLAG_SHADOWS))) return result;
    frame.SetLine(4);
    Local buffer =
        Truth(Arg(argc, args, 2)) ? code.Run(zsl_Script_light_update, light) : code.Get(light, LIGHT_VERTEX_BUFFER);
    frame.SetLine(5);
    Drop(code(FN_surface_set_target, surface));
    Drop(code(FN_draw_clear_alpha, 0, 0));
    if (Defined(buffer)) Drop(code(FN_vertex_submit, buffer, pr_trianglelist, -1));
    Drop(code(FN_surface_reset_target));
    return result;
}

ScriptValue* zsl_Script_composite_shadow_map(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                             ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_composite_shadow_map");
    Code code(self, other);
    const ScriptValue& lights = Arg(argc, args, 0);
    *result = Real(0);
    frame.SetLine(1);
    const int32_t n = static_cast<int32_t>(code.N(FN_ds_list_size, lights));
    frame.SetLine(2);
    Drop(code.Run(zsl_Script_lighting_pre_composite));
    frame.SetLine(3);
    if (n == 0) {
        Drop(code(FN_show_debug_message, "composite_shadow_map(lights): ignoring action, there are no lights"));
        return result;
    }
    frame.SetLine(4);
    if (!Truth(Local(code.Run(zsl_Script_shadow_casters_exist)))) {
        Drop(code(FN_show_debug_message, "composite_shadow_map(lights): ignoring action, there are no shadow casters"));
        return result;
    }
    frame.SetLine(5);
    if (!Truth(Local(code.Run(zsl_Script_shadow_map_ensure_exists, 1)))) {
        Drop(code(FN_show_debug_message, "composite_shadow_map(lights): failed to create global shadow map"));
        return result;
    }
    frame.SetLine(6);
    // The world map is the target only while each light is added to it: a light's shadows are
    // built with no target set, from the camera the room is drawn with (a surface target makes
    // the default camera show that surface instead).
    bool sharedPending = true, clearPending = true;
    Local camera = code.Run(zsl_Script_lighting_get_active_camera);
    const double cx = ElementN(camera, 0), cy = ElementN(camera, 1);
    for (int32_t i = 0; i < n; ++i) {
        frame.SetLine(7);
        Local light = code(FN_ds_list_find_value, lights, i);
        if (Truth(Local(code.Run(zsl_Script_light_cull, light, camera)))) continue;
        const double kind = code.GetN(light, LIGHT_TYPE), range = code.GetN(light, LIGHT_RANGE);
        Local map;
        double px = 0, py = 0, tx = 0, ty = 0;
        if (kind != LIGHT_TYPE_DIRECTIONAL && kind != LIGHT_TYPE_AREA && kind != LIGHT_TYPE_LINE) {
            const double side = OwnMapSide(code, range);
            // A side below 2 (range 0) would ask for a surface of no pixels: such a light shares.
            const bool own = side >= 2 && side <= Num(Global(VAR_lightMaxUniqueShadowMapSize));
            Local flags = code.Get(light, LIGHT_FLAGS);
            code.Set(
                light, LIGHT_FLAGS,
                ScriptValue::Int64(own ? Bits(flags) | LIGHT_FLAG_UNIQUE_MAP : Bits(flags) & ~LIGHT_FLAG_UNIQUE_MAP));
            const bool made = Truth(Local(code.Run(zsl_Script_light_maintain_shadow_map, light)));
            if (made && own) {
                map = code.Get(light, LIGHT_SHADOW_MAP);
                px = py = 0.5;
                tx = 1 / code.N(FN_surface_get_width, map);
                ty = 1 / code.N(FN_surface_get_height, map);
            } else if (own) {
                // The own map could not be made: the light is drawn through the shared map, so its
                // geometry and placement must not take it for an own map.
                Local now = code.Get(light, LIGHT_FLAGS);
                code.Set(light, LIGHT_FLAGS, ScriptValue::Int64(Bits(now) & ~LIGHT_FLAG_UNIQUE_MAP));
            }
        }
        if (!Defined(map)) {
            if (sharedPending) {
                if (!Truth(Local(code.Run(zsl_Script_shadow_map_ensure_exists, 0)))) {
                    frame.SetLine(9);
                    Drop(
                        code(FN_show_debug_message, "composite_shadow_map(lights): failed to create light shadow map"));
                    return result;
                }
                sharedPending = false;
            }
            map = static_cast<const ScriptValue&>(Global(VAR_lightShadowMap));
            // In the map's own texels, which the shader scales back by the map's size.
            const double mw = code.N(FN_surface_get_width, map), mh = code.N(FN_surface_get_height, map);
            px = (code.GetN(light, LIGHT_X) - cx) / mw;
            py = (code.GetN(light, LIGHT_Y) - cy) / mh;
            tx = 1 / mw;
            ty = 1 / mh;
        }
        Local colour = code.Get(light, LIGHT_COLOR), intensity = code.Get(light, LIGHT_INTENSITY);
        const double type = code.GetN(light, LIGHT_TYPE);
        Local angle = code.Get(light, LIGHT_ANGLE), direction = code.Get(light, LIGHT_DIRECTION);
        const double width = code.GetN(light, LIGHT_WIDTH);
        Local texture = code.Get(light, LIGHT_LUT_TEXTURE);
        Drop(code.Run(zsl_Script_light_draw_shadow_map, light, map, 1));
        const int64_t word = Bits(colour);
        ScriptValue& colours = Global(VAR_tmp_ColorArray);
        for (int32_t b = 0; b < 4; ++b) {
            const ScriptValue part = Real(static_cast<double>((word >> (8 * b)) & 0xFF) / 255);
            ScriptValue_SetElement(&colours, &part, b);
        }
        Drop(code(FN_surface_set_target, Global(VAR_worldShadowMap)));
        if (clearPending) {
            Drop(code(FN_draw_clear_alpha, 0, 0));
            clearPending = false;
        }
        Drop(code(FN_gpu_set_blendmode, bm_add));
        Drop(code(FN_shader_set, kLightShader));
        if (Defined(texture)) Drop(code(FN_texture_set_stage, Global(VAR_u_LutIntensity), texture));
        Local texel = MakeArray({1 / code.N(FN_surface_get_width, map), 1 / code.N(FN_surface_get_height, map)});
        Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_TexelSize), texel));
        Local position = MakeArray({px, py});
        Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_LightPosition), position));
        Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_LightColor), colours));
        Drop(code(FN_shader_set_uniform_f, Global(VAR_u_LightRange), range));
        Drop(code(FN_shader_set_uniform_f, Global(VAR_u_LightIntensity), intensity));
        Drop(code(FN_shader_set_uniform_f, Global(VAR_u_LightAngle), angle));
        Drop(code(FN_shader_set_uniform_f, Global(VAR_u_LightDirection), direction));
        Drop(code(FN_shader_set_uniform_f, Global(VAR_u_LightWidth), width));
        Drop(code(FN_shader_set_uniform_i, Global(VAR_u_AttenuationEnabled), 0));
        if (type == LIGHT_TYPE_AREA || type == LIGHT_TYPE_LINE) {
            const double a = (Num(direction) + 90) * 3.14159265358979 / 180;
            const double ex = code.N(FN_cos, a) * (width * 0.5) * tx, ey = -code.N(FN_sin, a) * (width * 0.5) * ty;
            Local first = MakeArray({px - ex, py - ey}), second = MakeArray({px + ex, py + ey});
            Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_LineEmitterPoint1), first));
            Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_LineEmitterPoint2), second));
        }
        Drop(code(FN_shader_set_uniform_i, Global(VAR_u_LightType), type));
        Drop(code.Run(zsl_Script_light_enumerate_extensions, light, 0));
        double dx = 0, dy = 0;
        if (Bits(Local(code.Get(light, LIGHT_FLAGS))) & LIGHT_FLAG_UNIQUE_MAP) {
            const double w = code.N(FN_surface_get_width, Local(code.Get(light, LIGHT_SHADOW_MAP)));
            dx = (code.GetN(light, LIGHT_X) - w * 0.5) - cx;
            dy = (code.GetN(light, LIGHT_Y) - w * 0.5) - cy;
        }
        Drop(code(FN_draw_surface, map, dx, dy));
        Drop(code.Run(zsl_Script_light_enumerate_extensions, light, 1));
        Drop(code(FN_shader_reset));
        Drop(code(FN_gpu_set_blendmode, bm_normal));
        Drop(code(FN_surface_reset_target));
    }
    frame.SetLine(8);
    Drop(code.Run(zsl_Script_lighting_post_composite));
    *result = Real(1);
    return result;
}

ScriptValue* zsl_Script_draw_shadow_map(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_draw_shadow_map");
    Code code(self, other);
    frame.SetLine(1);
    const ScriptValue map = Global(VAR_worldShadowMap);
    frame.SetLine(2);
    Drop(code(FN_gpu_set_blendmode, bm_subtract));
    Drop(code(FN_shader_set, kShadowShader));
    frame.SetLine(4);
    Drop(code(FN_shader_set_uniform_f, Global(VAR_u_AmbientShadow), Global(VAR_ambientShadowIntensity)));
    frame.SetLine(5);
    Local texel = MakeArray({1 / code.N(FN_surface_get_width, map), 1 / code.N(FN_surface_get_height, map)});
    Drop(code(FN_shader_set_uniform_f_array, Global(VAR_u_TexelSize_ShadowMap), texel));
    frame.SetLine(6);
    // Over the whole view: the map is made again only when lights are composed, every few frames,
    // while the zones ease the view's size every frame; drawn at its own size it would leave the
    // view's right and bottom edges unshaded until the next pass.
    Local camera = code.Run(zsl_Script_lighting_get_active_camera);
    const double xscale = ElementN(camera, 2) / code.N(FN_surface_get_width, map);
    const double yscale = ElementN(camera, 3) / code.N(FN_surface_get_height, map);
    Drop(code(FN_draw_surface_ext, map, Arg(argc, args, 0), Arg(argc, args, 1), xscale, yscale, 0, 16777215, 1));
    frame.SetLine(7);
    Drop(code(FN_shader_reset));
    Drop(code(FN_gpu_set_blendmode, bm_normal));
    *result = Real(0);
    return result;
}

}  // namespace secondgame
