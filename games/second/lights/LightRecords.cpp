// Light records: the five kinds, the world's list of lights, destroying a light with everything it
// owns, its cache of static casters' shadows and the casters it ignores.
#include "Files/Compiled/CompiledKit.h"
#include "games/second/lights/LightCode.h"

namespace secondgame {

using namespace lights;

namespace {

// The intensity look-up sprite of each kind; -1 for none.
double LookUpSprite(const ScriptValue& type) {
    // Equal has to match by number here, since CreateKind hands the kind on as a 64-bit integer
    // while these are reals. A kind with no line of its own, such as directional, falls through to
    // -1, and light_create then stores an empty texture.
    if (Equal(type, Real(LIGHT_TYPE_POINT))) return 217;
    if (Equal(type, Real(LIGHT_TYPE_SPOT))) return 218;
    if (Equal(type, Real(LIGHT_TYPE_AREA))) return 219;
    if (Equal(type, Real(LIGHT_TYPE_LINE))) return 220;
    return -1;
}

// light_create(x, y, shadow_length, type, colour, range, intensity) with the kind given as a 64-bit
// integer, then the kind's shape fields.
ScriptValue* CreateKind(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args,
                        LightType type, std::initializer_list<std::pair<int32_t, int>> shape) {
    Code code(self, other);
    // The creators of the single kinds take no type argument, so their arguments 0 to 2 keep their
    // places and 3 to 5 move up by one: the caller's argument 3 is the colour, which light_create
    // reads as argument 4.
    Local light = code.Run(zsl_Script_light_create, Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2),
                           ScriptValue::Int64(type), Arg(argc, args, 3), Arg(argc, args, 4), Arg(argc, args, 5));
    // Each pair is a field and the position of its value in the caller's arguments, from 6 on.
    // light_create has already put 0 in the shape fields, so one that a kind leaves out stays 0.
    for (const auto& [field, argument] : shape) code.Set(light, field, Arg(argc, args, argument));
    *result = light;
    return result;
}

}  // namespace

// Builds the light as a ds_list whose positions are the LIGHT_ field indices. Everything is
// appended, so the order of the additions below is the layout of the record: if the indices
// change, this order has to change with them, or later fields are read from the wrong place. The
// light lives until light_destroy, called directly or by FreeWorld for the lights in the world
// list.
ScriptValue* zsl_Script_light_create(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create");
    Code code(self, other);
    frame.SetLine(1);
    Local light = code(FN_ds_list_create);
    frame.SetLine(2);
    // The argument order differs from the index order.
    const int fromArgument[] = {0, 1, 4, 6, 5, 3};
    // Field n takes argument fromArgument[n], so the list starts with x, y, colour, intensity,
    // range, type; field 3, for one, takes argument 6, the intensity. The table has six entries,
    // so the loop relies on LIGHT_X being 0 and LIGHT_TYPE being 5.
    for (int32_t field = LIGHT_X; field <= LIGHT_TYPE; ++field)
        Drop(code(FN_ds_list_add, light, Arg(argc, args, fromArgument[field])));
    // A new light starts out dirty, so its creator need not mark it. The flags are a 64-bit
    // integer, the same form that MarkDirty writes back.
    Drop(code(FN_ds_list_add, light, ScriptValue::Int64(LIGHT_FLAG_DIRTY | LIGHT_FLAG_SHADOWS)));
    Drop(code(FN_ds_list_add, light, Arg(argc, args, 2)));
    frame.SetLine(3);
    const double sprite = LookUpSprite(Arg(argc, args, 3));
    frame.SetLine(4);
    // The texture is appended even when there is no sprite, as an empty value, because leaving it
    // out would shift the fields that follow.
    Local texture = sprite >= 0 ? code(FN_sprite_get_texture, sprite, 0) : ScriptValue();
    Drop(code(FN_ds_list_add, light, texture));
    frame.SetLine(5);
    for (int32_t field = LIGHT_ANGLE; field <= LIGHT_WIDTH; ++field) Drop(code(FN_ds_list_add, light, 0));
    frame.SetLine(6);
    // These fields hold things made later, such as the extension list. They start empty and not at
    // 0 because the other methods test them with Defined, and 0 is a valid handle.
    for (int32_t field = LIGHT_EXTENSIONS; field < kLightFieldCount; ++field)
        Drop(code(FN_ds_list_add, light, ScriptValue()));
    frame.SetLine(7);
    // Runs last because light_add_extension reads and writes LIGHT_EXTENSIONS, which must already
    // have its place in the list.
    if (Defined(Global(VAR_lightDefaultExtensions))) {
        const int32_t n = static_cast<int32_t>(code.N(FN_array_length_1d, Global(VAR_lightDefaultExtensions)));
        for (int32_t i = 0; i < n; ++i) {
            Local extension = Element(Global(VAR_lightDefaultExtensions), i);
            Drop(code.Run(zsl_Script_light_add_extension, light, extension));
        }
    }
    *result = light;
    return result;
}

ScriptValue* zsl_Script_light_create_point(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_point");
    frame.SetLine(1);
    // A point light has no shape arguments, so its shape fields keep the 0 from light_create.
    return CreateKind(self, other, result, argc, args, LIGHT_TYPE_POINT, {});
}

ScriptValue* zsl_Script_light_create_spot(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_spot");
    frame.SetLine(1);
    // After the six common arguments come the angle (6) and the direction (7).
    return CreateKind(self, other, result, argc, args, LIGHT_TYPE_SPOT, {{LIGHT_ANGLE, 6}, {LIGHT_DIRECTION, 7}});
}

ScriptValue* zsl_Script_light_create_area(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_area");
    frame.SetLine(1);
    // The width is argument 6 and the direction 7, while a directional light takes its direction
    // from 6.
    return CreateKind(self, other, result, argc, args, LIGHT_TYPE_AREA, {{LIGHT_DIRECTION, 7}, {LIGHT_WIDTH, 6}});
}

ScriptValue* zsl_Script_light_create_directional(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                 ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_directional");
    frame.SetLine(1);
    return CreateKind(self, other, result, argc, args, LIGHT_TYPE_DIRECTIONAL, {{LIGHT_DIRECTION, 6}});
}

ScriptValue* zsl_Script_light_create_line(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_create_line");
    frame.SetLine(1);
    return CreateKind(self, other, result, argc, args, LIGHT_TYPE_LINE, {{LIGHT_DIRECTION, 7}, {LIGHT_WIDTH, 6}});
}

ScriptValue* zsl_Script_light_add_to_world(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_add_to_world");
    Code code(self, other);
    frame.SetLine(1);
    // ds_list_add does not look for duplicates, so a light must be added once: FreeWorld destroys
    // the light of every entry.
    Drop(code(FN_ds_list_add, Global(VAR_worldLights), Arg(argc, args, 0)));
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_light_remove_from_world(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_remove_from_world");
    Code code(self, other);
    frame.SetLine(1);
    const double i = code.N(FN_ds_list_find_index, Global(VAR_worldLights), Arg(argc, args, 0));
    frame.SetLine(2);
    // The index is -1 for a light that is not in the world, so removing it again does nothing. The
    // entry goes but the light stays alive, and the caller still has to destroy it.
    if (i != -1) Drop(code(FN_ds_list_delete, Global(VAR_worldLights), i));
    *result = Real(0);
    return result;
}

// Frees what the light owns, then its own list. The world list is left alone, so a light destroyed
// singly must also go through light_remove_from_world. FreeWorld depends on this, as it walks the
// world list by index while it destroys the lights.
ScriptValue* zsl_Script_light_destroy(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_destroy");
    Code code(self, other);
    const ScriptValue light = Arg(argc, args, 0);
    frame.SetLine(1);
    if (Local buffer = code.Get(light, LIGHT_VERTEX_BUFFER); Defined(buffer))
        Drop(code(FN_vertex_delete_buffer, buffer));
    frame.SetLine(2);
    // A surface can be lost while its id is still stored, so the id is checked before the free.
    if (Local map = code.Get(light, LIGHT_SHADOW_MAP); Defined(map) && code.N(FN_surface_exists, map) > 0.5)
        Drop(code(FN_surface_free, map));
    frame.SetLine(3);
    for (int32_t field : {LIGHT_STATIC_SHADOWS, LIGHT_RANGE_CULLED, LIGHT_VIEW_CULLED})
        if (Local map = code.Get(light, field); Defined(map)) Drop(code(FN_ds_map_destroy, map));
    frame.SetLine(6);
    // The extension records are arrays and not data structures, so nothing inside the list needs
    // destroying first.
    if (Local list = code.Get(light, LIGHT_EXTENSIONS); Defined(list)) Drop(code(FN_ds_list_destroy, list));
    frame.SetLine(7);
    if (Local map = code.Get(light, LIGHT_IGNORED_CASTERS); Defined(map)) Drop(code(FN_ds_map_destroy, map));
    frame.SetLine(8);
    // This comes last because the steps above read their handles out of this list.
    Drop(code(FN_ds_list_destroy, light));
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_light_static_get_array(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_static_get_array");
    Code code(self, other);
    frame.SetLine(1);
    Local map = code.Get(Arg(argc, args, 0), LIGHT_STATIC_SHADOWS);
    frame.SetLine(2);
    *result = Defined(map) ? code(FN_ds_map_find_value, map, Arg(argc, args, 1)) : ScriptValue();
    return result;
}

ScriptValue* zsl_Script_light_static_set_array(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_static_set_array");
    Code code(self, other);
    const ScriptValue light = Arg(argc, args, 0);
    frame.SetLine(1);
    Local map = code.Get(light, LIGHT_STATIC_SHADOWS);
    // The cache is made on the first store, and its handle goes into the light so that
    // light_destroy can find it.
    if (!Defined(map)) {
        map = code(FN_ds_map_create);
        code.Set(light, LIGHT_STATIC_SHADOWS, map);
    }
    frame.SetLine(2);
    // ds_map_set replaces the value of a key that is already there, so a stored array can be
    // renewed.
    Drop(code(FN_ds_map_set, map, Arg(argc, args, 1), Arg(argc, args, 2)));
    *result = Real(0);
    return result;
}

namespace {

// Reads the flags back first, so that setting the dirty bit keeps the others, such as
// LIGHT_FLAG_SHADOWS.
void MarkDirty(Code& code, const ScriptValue& light) {
    Local flags = code.Get(light, LIGHT_FLAGS);
    code.Set(light, LIGHT_FLAGS, ScriptValue::Int64(Bits(flags) | LIGHT_FLAG_DIRTY));
}

}  // namespace

// Takes the light and then the casters, as many as are given. The map serves as a set: the casters
// are its keys, and the 0 stored with each carries no meaning.
ScriptValue* zsl_Script_light_ignore_shadow_caster(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_ignore_shadow_caster");
    Code code(self, other);
    frame.SetLine(1);
    // args[0] is dereferenced below, so an empty argument list has to leave here.
    if (argc < 1) {
        Error_Fatal("referencing argument index out of range %d", 0);
        return result;
    }
    const ScriptValue& light = *args[0];
    Local map = code.Get(light, LIGHT_IGNORED_CASTERS);
    if (!Defined(map)) {
        map = code(FN_ds_map_create);
        code.Set(light, LIGHT_IGNORED_CASTERS, map);
    }
    frame.SetLine(2);
    // ds_map_add leaves an existing key as it is, so ignoring a caster twice still takes one
    // acknowledgement to undo.
    for (int i = 1; i < argc; ++i) Drop(code(FN_ds_map_add, map, *args[i], 0));
    frame.SetLine(3);
    MarkDirty(code, light);
    *result = Real(0);
    return result;
}

ScriptValue* zsl_Script_light_acknowledge_shadow_caster(CInstance* self, CInstance* other, ScriptValue* result,
                                                        int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_acknowledge_shadow_caster");
    Code code(self, other);
    *result = Real(0);
    frame.SetLine(1);
    if (argc < 1) {
        Error_Fatal("referencing argument index out of range %d", 0);
        return result;
    }
    const ScriptValue& light = *args[0];
    Local map = code.Get(light, LIGHT_IGNORED_CASTERS);
    // Without a map nothing is ignored, so there is nothing to undo and the light is not marked
    // dirty.
    if (!Defined(map)) return result;
    frame.SetLine(2);
    for (int i = 1; i < argc; ++i) Drop(code(FN_ds_map_delete, map, *args[i]));
    frame.SetLine(3);
    // Once the last key is gone the light returns to its first state. The field must be emptied
    // along with the destroy, or the next Defined test, here or in light_destroy, would take the
    // dead handle for a live map.
    if (code.N(FN_ds_map_size, map) == 0) {
        Drop(code(FN_ds_map_destroy, map));
        code.Set(light, LIGHT_IGNORED_CASTERS, ScriptValue());
    }
    frame.SetLine(4);
    MarkDirty(code, light);
    return result;
}

}  // namespace secondgame
