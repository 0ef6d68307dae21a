// test-runs: parts
// The light library in the running game: light records and the world's list, ignored casters,
// extensions, shadow traces and culling, the light update with its caches, shadow-map sizes and
// the uniforms of the composite, its messages, the fall-backs when a surface cannot be made, and a
// composed picture read back from a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Object/Function_Instance.h"
#include "games/second/lights/LightCode.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace secondgame;
using namespace secondgame::lights;

namespace {

using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

// Calls of chosen built-ins, with their arguments flattened to numbers (arrays element by element).
struct Recorded {
    // The built-in's own name without a prefix, as the RECORDER macro spells it; Uniform and the
    // blend-mode checks pick calls out by this text.
    std::string name;
    // The flattened arguments in call order. For the shader_set_uniform calls the first number is
    // the uniform's handle and the rest are the values sent.
    std::vector<double> args;
};
// Replacement routines are plain functions without any context of their own, so they can only
// leave their notes in a global. The list grows in call order until a test or TearDown clears it;
// a test that clears it midway sees only what came later.
std::vector<Recorded> g_calls;
// The routines that were registered before a replacement. The recorders forward through this map
// and TearDown puts its entries back, so an entry has to stay as long as its replacement is
// installed.
std::map<std::string, TRoutine> g_originals;
int g_refuseSurfaces = 0;  // surface_create calls still to refuse
int g_refuseAfter = 0;     // creations to let through before refusing
// Counts every call that reaches RefusingSurfaceCreate, refused ones included. It moves only after
// RefuseSurfaces has installed that routine.
int g_surfacesMade = 0;

// Flattening lets a uniform sent as an array compare equal to one sent as single numbers: a handle
// h with 0.5 and 0.5 becomes {h, 0.5, 0.5} whether the two values came separately or in one array.
void Note(const char* name, int argc, ScriptValue* args) {
    Recorded call{name, {}};
    for (int i = 0; i < argc; ++i) {
        if (args[i].IsArray()) {
            // Only the first row is read. An array without storage or without rows adds nothing,
            // and the tests for both come before rows[0] is touched.
            for (int32_t e = 0; args[i].arr && args[i].arr->rowCount > 0 && e < args[i].arr->rows[0].length; ++e)
                call.args.push_back(ScriptValue_ToReal(args[i].arr->rows[0].items[e]));
        } else if (args[i].IsString()) {
            // A string leaves a 0 in its place, so that the arguments after it keep their
            // positions.
            call.args.push_back(0);
        } else {
            call.args.push_back(ScriptValue_ToReal(args[i]));
        }
    }
    g_calls.push_back(call);
}

// Each recorder notes the call first and then forwards it, so the running game still gets the real
// effect and result. The map is read with the built-in's name, which means the original must have
// been stored before the recorder is installed; otherwise the lookup would create an empty entry
// and call through it.
#define RECORDER(name)                                                                                        \
    void Record_##name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) { \
        Note(#name, argc, args);                                                                              \
        g_originals[#name](result, self, other, argc, args);                                                  \
    }
RECORDER(vertex_position)
RECORDER(shader_set_uniform_i)
RECORDER(shader_set_uniform_f)
RECORDER(shader_set_uniform_f_array)
RECORDER(texture_set_stage)
RECORDER(gpu_set_blendmode)

void RefusingSurfaceCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ++g_surfacesMade;
    // The calls to let through are used up before the refusals. With RefuseSurfaces(1, 1) the
    // first creation passes, the second answers -1 and the third passes again, because both
    // counters are then at zero.
    if (g_refuseAfter > 0) {
        --g_refuseAfter;
    } else if (g_refuseSurfaces > 0) {
        --g_refuseSurfaces;
        // The refusal answers without calling the real routine, so no surface comes into being
        // that a test would have to free.
        result = ScriptValue::Real(-1);
        return;
    }
    g_originals["surface_create"](result, self, other, argc, args);
}

// Gives the routine registered under the name at this moment. It therefore has to be asked before
// Function_Replace; asked afterwards it would give the replacement, which would then forward to
// itself.
TRoutine Original(const char* name) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    BuiltinFunction* record = nullptr;
    TRoutine routine = nullptr;
    int32_t count = 0;
    Function_GetInfo(index, &record, &routine, &count);
    return routine;
}

// Compares the name with each entry of the placeholder list. The tests that need own shadow maps
// ask this about the power-of-two script and skip themselves while it is only a placeholder.
bool StillPlaceholder(const char* name) {
    for (int32_t i = 0; i < CountPlaceholders(); ++i)
        if (std::string(PlaceholderName(i)) == name) return true;
    return false;
}

}  // namespace

// Fixture for running the light scripts directly against a started game. It adds three things to
// its base: recorders and a surface refuser in place of chosen built-ins, readers for light
// records and vertex buffers, and makers for lights and casters. Everything swapped in lives in
// file-wide globals, so TearDown has to undo it for the next test in the same process.
class SecondLights : public SecondGameTest {
protected:
    void TearDown() override {
        // The saved routines go back before the map is cleared and before the base class takes the
        // game down, so no replacement is left registered with its original already forgotten.
        for (const auto& [name, routine] : g_originals) Function_Replace(name.c_str(), routine);
        g_originals.clear();
        g_calls.clear();
        g_refuseSurfaces = g_refuseAfter = g_surfacesMade = 0;
        SecondGameTest::TearDown();
    }

    // The game at its main menu (no lights, no casters), then a lighting world on a 640 x 360 view
    // at (0, 0) unless asked otherwise.
    void StartWorld(bool world = true) {
        // A failed ASSERT leaves only this helper, not the test that called it. The check for no
        // casters matters because several tests count traced casters exactly and one expects the
        // message about having none.
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Count(obj::obj_shadow_caster), 0);
        if (!world) return;
        Drop(Run(zsl_Script_lighting_global, {}));
        Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(640), R(360)}));
    }
    void Record(std::initializer_list<const char*> names, TRoutine (*pick)(const char*)) {
        for (const char* name : names) {
            // Saving comes before replacing. Recording the same name twice in one test would store
            // the recorder as its own original and the next call would never end, so RecordCalls
            // is meant to run once per test.
            g_originals[name] = Original(name);
            Function_Replace(name, pick(name));
        }
    }
    void RecordCalls() {
        // The lambda captures nothing, which lets it pass as the plain function pointer Record
        // takes. Its last return stands for gpu_set_blendmode without a comparison, so a name
        // added to the list also needs a branch of its own, or its calls would go to the
        // blend-mode recorder.
        Record({"vertex_position", "shader_set_uniform_i", "shader_set_uniform_f", "shader_set_uniform_f_array",
                "texture_set_stage", "gpu_set_blendmode"},
               [](const char* name) -> TRoutine {
                   const std::string n = name;
                   if (n == "vertex_position") return Record_vertex_position;
                   if (n == "shader_set_uniform_i") return Record_shader_set_uniform_i;
                   if (n == "shader_set_uniform_f") return Record_shader_set_uniform_f;
                   if (n == "shader_set_uniform_f_array") return Record_shader_set_uniform_f_array;
                   if (n == "texture_set_stage") return Record_texture_set_stage;
                   return Record_gpu_set_blendmode;
               });
    }
    void RefuseSurfaces(int count, int after = 0) {
        // Only the first call in a test installs the routine; later calls just set new counters.
        // Without this guard the second call would save the refusing routine as the original. The
        // count of creations is not reset here, so it runs on over several calls.
        if (!g_originals.count("surface_create")) {
            g_originals["surface_create"] = Original("surface_create");
            Function_Replace("surface_create", RefusingSurfaceCreate);
        }
        g_refuseSurfaces = count;
        g_refuseAfter = after;
    }
    // How many of each kind of data structure (1 map, 2 list) or surfaces (0) are alive.
    int Live(int kind) {
        // The handles are probed one by one from 0 to 1999, so a result counts only what lies
        // below that limit. The tests use it to compare two moments rather than for a fixed total.
        int n = 0;
        for (int i = 0; i < 2000; ++i) {
            Local answer =
                kind == 0 ? CallBuiltin("surface_exists", {R(i)}) : CallBuiltin("ds_exists", {R(i), R(kind)});
            if (Num(answer) > 0.5) ++n;
        }
        return n;
    }
    // Live vertex buffers and vertex formats.
    static int LiveBuffers() {
        int n = 0;
        for (int i = 0; i < VertexBuffer_SlotCount(); ++i) n += VertexBuffer_Get(i) != nullptr;
        return n;
    }
    static int LiveFormats() {
        int n = 0;
        for (int i = 0; i < 3000; ++i) n += VertexFormat_Find(i) != nullptr;
        return n;
    }
    // The values given to one uniform handle, call after call.
    std::vector<std::vector<double>> Uniform(GameVariable handle) {
        // The handle is compared as a number and then dropped, leaving one inner vector per call.
        // The name is matched by its beginning, which takes in the integer, float and float-array
        // setters together while leaving out texture_set_stage.
        std::vector<std::vector<double>> values;
        for (const Recorded& call : g_calls)
            if (call.name.rfind("shader_set_uniform", 0) == 0 && !call.args.empty() &&
                call.args[0] == Num(secondgame::Global(handle)))
                values.emplace_back(call.args.begin() + 1, call.args.end());
        return values;
    }
    // The positions held by a vertex buffer of the lights' format (two floats and a colour word).
    static std::vector<std::pair<double, double>> Vertices(const ScriptValue& buffer) {
        std::vector<std::pair<double, double>> points;
        const Buffer_Vertex* b = VertexBuffer_Get(ScriptValue_ToInt64(buffer));
        if (!b) return points;
        // A vertex takes 12 bytes: 4 for x, 4 for y and 4 for the colour, so vertex 2 starts at
        // byte 24. The floats are copied out because the data is a run of bytes. A change to the
        // lights' vertex format has to be followed here.
        for (uint32_t i = 0; i < b->vertexCount; ++i) {
            float xy[2];
            std::memcpy(xy, b->data.data() + 12 * i, sizeof xy);
            points.emplace_back(xy[0], xy[1]);
        }
        return points;
    }

    static ScriptValue R(double value) { return ScriptValue::Real(value); }
    // Calls a script with neither a self nor an other instance. The pointers refer into the
    // arguments vector, so it must not change size before the script returns. The argument values
    // are freed here, which is why callers can pass a fresh array in place; the result is handed
    // on and is the caller's to release.
    ScriptValue Run(Script script, std::vector<ScriptValue> arguments) {
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& value : arguments) pointers.push_back(&value);
        ScriptValue result = R(0);
        script(nullptr, nullptr, &result, static_cast<int>(pointers.size()), pointers.data());
        for (ScriptValue& value : arguments) ScriptValue_Free(&value);
        return result;
    }
    double RunN(Script script, std::vector<ScriptValue> arguments) {
        Local result = Run(script, std::move(arguments));
        return Num(result);
    }
    // A point light with shadow length 512 and the colour word 0xFFFFFFFF. The range decides the
    // kind of map: small ranges such as 100 or 200 get a map of their own, while the tests pass
    // 1500 to send a light through the shared, view-sized map.
    ScriptValue Point(double x, double y, double range = 200) {
        return Run(zsl_Script_light_create_point, {R(x), R(y), R(512), R(4294967295.0), R(range), R(1)});
    }
    // A light is a list data structure, and the LIGHT_ constants are positions in it. Reading and
    // writing fields therefore goes through the list built-ins and needs no instance.
    ScriptValue Field(const ScriptValue& light, int32_t field) {
        return CallBuiltin("ds_list_find_value", {light, R(field)});
    }
    double FieldN(const ScriptValue& light, int32_t field) {
        Local value = Field(light, field);
        return Num(value);
    }
    void SetField(const ScriptValue& light, int32_t field, const ScriptValue& value) {
        Drop(CallBuiltin("ds_list_set", {light, R(field), value}));
    }
    double Size(const char* builtin, const ScriptValue& handle) {
        Local value = CallBuiltin(builtin, {handle});
        return Num(value);
    }
    // A caster with the polygon of the given points; a static one gets its box cached at once.
    CInstance* Caster(std::vector<std::pair<double, double>> points, int64_t flags = CASTER_FLAG_STATIC) {
        CInstance* caster = Instance_Create(obj::obj_shadow_caster, 0, 0);
        ScriptValue polygon;
        const ScriptValue count = R(static_cast<double>(points.size()));
        // Element 0 holds the number of points and the points follow from index 1. Box(10, 10, 20,
        // 20) gives 4, [10, 10], [20, 10], [20, 20], [10, 20].
        ScriptValue_SetElement(&polygon, &count, 0);
        // The start values lie outside any coordinate used here, so the first point replaces all
        // four. With no points at all the box would stay inside out.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (size_t i = 0; i < points.size(); ++i) {
            Local point = MakeArray({points[i].first, points[i].second});
            ScriptValue_SetElement(&polygon, &point, static_cast<int32_t>(i + 1));
            left = std::min(left, points[i].first);
            right = std::max(right, points[i].first);
            top = std::min(top, points[i].second);
            bottom = std::max(bottom, points[i].second);
        }
        Slot(caster, VAR_polygon) = std::move(polygon);
        Slot(caster, VAR_flags) = ScriptValue::Int64(flags);
        Slot(caster, VAR_cached_polygon_area) = MakeArray({left, top, right, bottom});
        return caster;
    }
    // The corners run from the top left along the top edge and round, so the first edge of a trace
    // is the box's top and the fourth runs from the bottom left back to the start.
    CInstance* Box(double left, double top, double right, double bottom, int64_t flags = CASTER_FLAG_STATIC) {
        return Caster({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, flags);
    }
    // The result can be the scratch array that a later trace with the same number of points writes
    // over, so anything needed for longer has to be copied out first.
    ScriptValue TraceOf(CInstance* caster, const ScriptValue& light) {
        return Run(zsl_Script_light_trace_polygon, {R(caster->id), light});
    }
    // The index is not checked: it must be below the trace's length, which is six times the number
    // of the polygon's points.
    static std::pair<double, double> At(ScriptValue& trace, int32_t i) {
        ScriptValue& point = trace.arr->rows[0].items[i];
        return {ElementN(point, 0), ElementN(point, 1)};
    }
};

// A new light's record, by kind, after the world exists and before it does.
TEST_F(SecondLights, RecordsHoldTheirKindsDefaultsAndExtensions) {
    DrawNoPixels();
    StartWorld(false);
    {
        Local early = Point(10, 20);
        EXPECT_TRUE(Field(early, LIGHT_EXTENSIONS).IsUndefined()) << "no world, no default extensions";
    }
    Drop(Run(zsl_Script_lighting_global, {}));
    Local light =
        Run(zsl_Script_light_create, {R(10), R(20), R(300), ScriptValue::Int64(0), R(16744512), R(150), R(1.5)});
    // The record does not keep the order of the arguments. The third one, 300, ends up in field 7,
    // the colour in field 2, 1.5 in field 3 and 150 in field 4. Field 6 comes from no argument: a
    // new light starts with flags 3, which is dirty (1) and shadows (2).
    const double expected[] = {10, 20, 16744512, 1.5, 150, 0, 3, 300};
    for (int32_t field = 0; field < 8; ++field) EXPECT_EQ(FieldN(light, field), expected[field]) << field;
    Local flags = Field(light, LIGHT_FLAGS);
    // FieldN turns everything into a plain number and would hide the kind, so the kind is checked
    // apart: the flags must be a 64-bit integer, not a real.
    EXPECT_EQ(flags.Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_FALSE(Field(light, LIGHT_LUT_TEXTURE).IsUndefined());
    // Both loops rely on the LIGHT_ constants being consecutive. A field inserted between angle
    // and width, or after the ignored casters, is checked by them as well.
    for (int32_t field = LIGHT_ANGLE; field <= LIGHT_WIDTH; ++field) EXPECT_EQ(FieldN(light, field), 0) << field;
    for (int32_t field = LIGHT_IGNORED_CASTERS; field < kLightFieldCount; ++field)
        EXPECT_TRUE(Field(light, field).IsUndefined()) << field;
    Local extensions = Field(light, LIGHT_EXTENSIONS);
    ASSERT_EQ(Size("ds_list_size", extensions), 1);
    Local attenuation = CallBuiltin("ds_list_find_value", {extensions, R(0)});
    EXPECT_EQ(ElementN(attenuation, 0), 26);
    EXPECT_EQ(ElementN(attenuation, 1), 27);

    // Kinds without a look-up texture, and the shape fields of each kind's script.
    for (double type : {3.0, 7.0}) {
        Local other = Run(zsl_Script_light_create,
                          {R(0), R(0), R(1), ScriptValue::Int64(static_cast<int64_t>(type)), R(0), R(1), R(1)});
        EXPECT_TRUE(Field(other, LIGHT_LUT_TEXTURE).IsUndefined()) << type;
        EXPECT_EQ(FieldN(other, LIGHT_TYPE), type);
    }
    // Shape arguments follow x, y, shadow length, colour, range and one more factor. Their order
    // differs by kind: a spot's {30, 90} is angle then direction, while an area's {100, 45} is
    // width then direction. Fields a kind has no argument for must stay 0.
    const struct {
        Script script;
        std::vector<double> shape;  // arguments after the first six
        double type, angle, direction, width;
    } kinds[] = {
        {zsl_Script_light_create_spot, {30, 90}, 1, 30, 90, 0},
        {zsl_Script_light_create_area, {100, 45}, 2, 0, 45, 100},
        {zsl_Script_light_create_directional, {270}, 3, 0, 270, 0},
        {zsl_Script_light_create_line, {64, 10}, 4, 0, 10, 64},
    };
    for (const auto& kind : kinds) {
        std::vector<ScriptValue> arguments = {R(1), R(2), R(3), R(255), R(100), R(1)};
        for (double value : kind.shape) arguments.push_back(R(value));
        Local made = Run(kind.script, arguments);
        EXPECT_EQ(FieldN(made, LIGHT_TYPE), kind.type);
        EXPECT_EQ(FieldN(made, LIGHT_ANGLE), kind.angle) << kind.type;
        EXPECT_EQ(FieldN(made, LIGHT_DIRECTION), kind.direction) << kind.type;
        EXPECT_EQ(FieldN(made, LIGHT_WIDTH), kind.width) << kind.type;
    }
}

// Walks through the two collections a light can belong to or own: the world's list, and the
// light's own map of casters to ignore. The flags are set to 2 before most steps, so that a dirty
// bit set by the step shows up as 3.
TEST_F(SecondLights, WorldListAndIgnoredCasters) {
    DrawNoPixels();
    StartWorld();
    Local light = Point(0, 0), stranger = Point(5, 5);
    ScriptValue& world = secondgame::Global(VAR_worldLights);
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    // Adding does not look for duplicates, so one light added twice takes two entries. Removing
    // takes out one entry per call, and a light that is not in the list leaves the size at 2.
    EXPECT_EQ(Size("ds_list_size", world), 2);
    Drop(Run(zsl_Script_light_remove_from_world, {stranger}));
    EXPECT_EQ(Size("ds_list_size", world), 2);
    Drop(Run(zsl_Script_light_remove_from_world, {light}));
    EXPECT_EQ(Size("ds_list_size", world), 1);

    // Acknowledging on a light that ignores nothing changes nothing, not even the dirty bit.
    SetField(stranger, LIGHT_FLAGS, ScriptValue::Int64(2));
    Drop(Run(zsl_Script_light_acknowledge_shadow_caster, {stranger, R(100001)}));
    EXPECT_EQ(FieldN(stranger, LIGHT_FLAGS), 2);
    EXPECT_TRUE(Field(stranger, LIGHT_IGNORED_CASTERS).IsUndefined());
    // Ignoring with no caster still marks it dirty and makes the empty set.
    Drop(Run(zsl_Script_light_ignore_shadow_caster, {stranger}));
    EXPECT_EQ(FieldN(stranger, LIGHT_FLAGS), 3);
    EXPECT_EQ(Size("ds_map_size", Local(Field(stranger, LIGHT_IGNORED_CASTERS))), 0);

    SetField(light, LIGHT_FLAGS, ScriptValue::Int64(2));
    // One call can name several casters. No caster exists in this test, so the ids serve as mere
    // keys, and naming 100001 again leaves the map at two entries.
    Drop(Run(zsl_Script_light_ignore_shadow_caster, {light, R(100001), R(100002)}));
    Drop(Run(zsl_Script_light_ignore_shadow_caster, {light, R(100001)}));
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 3);
    Local ignored = Field(light, LIGHT_IGNORED_CASTERS);
    EXPECT_EQ(Size("ds_map_size", ignored), 2);
    Drop(Run(zsl_Script_light_acknowledge_shadow_caster, {light, R(100001)}));
    EXPECT_EQ(Size("ds_map_size", ignored), 1);
    SetField(light, LIGHT_FLAGS, ScriptValue::Int64(2));
    Drop(Run(zsl_Script_light_acknowledge_shadow_caster, {light, R(100002)}));
    // Taking out the last id does more than empty the map: the field returns to undefined and the
    // map itself is destroyed. The handle kept in the local from before is what allows asking
    // whether the old map still exists.
    EXPECT_TRUE(Field(light, LIGHT_IGNORED_CASTERS).IsUndefined());
    EXPECT_EQ(Local(CallBuiltin("ds_exists", {ignored, R(1)})).real, 0);
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 3);

    // The static-shadow cache: nothing before the first set, the second set replaces the first.
    EXPECT_TRUE(Run(zsl_Script_light_static_get_array, {light, R(100001)}).IsUndefined());
    Drop(Run(zsl_Script_light_static_set_array, {light, R(100001), MakeArray({1})}));
    Drop(Run(zsl_Script_light_static_set_array, {light, R(100001), MakeArray({2})}));
    Local cached = Run(zsl_Script_light_static_get_array, {light, R(100001)});
    EXPECT_EQ(ElementN(cached, 0), 2);
}

// Traces: the six points per edge, the shared scratch array, and how each kind pushes the points.
TEST_F(SecondLights, TracesPushEveryPointAwayFromTheLight) {
    DrawNoPixels();
    StartWorld();
    Local light = Point(0, 0);
    CInstance* triangle = Caster({{10, 0}, {20, 0}, {10, 10}});
    CInstance* box = Box(10, 10, 20, 20);
    CInstance* other = Box(30, 30, 40, 40);
    // Three edges with six points each give 18 entries, and the box's four edges give 24.
    Local triangleTrace = TraceOf(triangle, light);
    EXPECT_EQ(triangleTrace.arr->rows[0].length, 18);
    Local first = TraceOf(box, light);
    ASSERT_EQ(first.arr->rows[0].length, 24);
    // Edge by edge from the first corner: A, A', B, B, B', A'; the last edge closes on the first.
    EXPECT_EQ(At(first, 0), std::make_pair(10.0, 10.0));
    EXPECT_EQ(At(first, 2), std::make_pair(20.0, 10.0));
    EXPECT_EQ(At(first, 18), std::make_pair(10.0, 20.0));
    EXPECT_EQ(At(first, 20), std::make_pair(10.0, 10.0));
    // Entry 1 is the first corner pushed by the first edge, and entry 22 is the same corner pushed
    // by the last edge (18 + 4). They have to agree exactly, or the shadow would have a gap where
    // the outline closes.
    EXPECT_EQ(At(first, 1), At(first, 22));
    // The light's shadow length (512) is shorter than the caster's (32000).
    const auto pushed = At(first, 1);
    // The corner (10, 10) lies on the diagonal from the light at (0, 0), so a push of 512 adds
    // about 362 to each coordinate.
    EXPECT_NEAR(std::hypot(pushed.first - 10, pushed.second - 10), 512, 0.01);
    Local second = TraceOf(other, light);
    EXPECT_EQ(first.arr, second.arr) << "one scratch array per point count";
    EXPECT_EQ(At(first, 0), std::make_pair(30.0, 30.0)) << "the second trace wrote over the first";

    Local down = Run(zsl_Script_light_create_directional, {R(0), R(0), R(100), R(255), R(10), R(1), R(270)});
    Local trace = TraceOf(box, down);
    // Direction 270 points down the screen, where y grows, so each corner moves by the shadow
    // length of 100 and keeps its x: (10, 10) goes to (10, 110). Steps of six visit the start
    // corner of each edge and its pushed partner.
    for (int32_t i = 0; i < 24; i += 6) {
        const auto p = At(trace, i), q = At(trace, i + 1);
        EXPECT_NEAR(q.first, p.first, 1e-4);
        EXPECT_NEAR(q.second, p.second + 100, 1e-4);
    }
    // A span of no width pushes as a point light at its place.
    Local pointTrace = TraceOf(box, light);
    // The points are copied to plain pairs because the area trace of the same box has the same
    // length and may write into the same array. Comparing the two traces directly would then
    // compare an array with itself.
    std::vector<std::pair<double, double>> asPoint;
    for (int32_t i = 0; i < 24; ++i) asPoint.push_back(At(pointTrace, i));
    Local area = Run(zsl_Script_light_create_area, {R(0), R(0), R(512), R(255), R(10), R(1), R(0), R(0)});
    Local areaTrace = TraceOf(box, area);
    for (int32_t i = 0; i < 24; ++i) {
        EXPECT_NEAR(At(areaTrace, i).first, asPoint[i].first, 1e-3) << i;
        EXPECT_NEAR(At(areaTrace, i).second, asPoint[i].second, 1e-3) << i;
    }
    // Fewer than three points cast nothing.
    EXPECT_TRUE(TraceOf(Caster({{1, 1}, {2, 2}}), light).IsUndefined());
}

// Checks the two geometric helpers by themselves: the vertices ProjectShadow writes for a single
// edge, and the answer light_cull gives for a light and a view.
TEST_F(SecondLights, ProjectShadowAndCulling) {
    DrawNoPixels();
    StartWorld();
    RecordCalls();
    Local buffer = CallBuiltin("vertex_create_buffer", {});
    Drop(CallBuiltin("vertex_begin", {buffer, secondgame::Global(VAR_lightVertexFormat)}));
    Drop(Run(zsl_Script_ProjectShadow, {buffer, R(10), R(0), R(0), R(10), R(0), R(0)}));
    Drop(CallBuiltin("vertex_end", {buffer}));
    // Two triangles for the edge from A (10, 0) to B (0, 10) with the light at the origin: A, B,
    // A' and then B, A', B'. Each end is pushed 20000 pixels straight away from the light, so 10
    // becomes 20010. This order differs from that of the polygon traces.
    const std::vector<std::pair<double, double>> expected = {{10, 0}, {0, 10},    {20010, 0},
                                                             {0, 10}, {20010, 0}, {0, 20010}};
    const auto written = Vertices(buffer);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(written[i].first, expected[i].first, 1e-6) << i;
        EXPECT_NEAR(written[i].second, expected[i].second, 1e-6) << i;
    }
    Drop(CallBuiltin("vertex_delete_buffer", {buffer}));

    Local point = Point(0, 0, 100);
    Local directional = Run(zsl_Script_light_create_directional, {R(0), R(0), R(1), R(255), R(100), R(1), R(0)});
    // A view is x, y, width and height. The point light reaches 100 pixels, so a view starting at
    // (500, 500) is out of reach, while one starting at (50, 50) has its corner about 71 pixels
    // away. The directional light is kept in both of its views, although its range is 100 too.
    const struct {
        ScriptValue* light;
        double view[4];
        double culled;
    } cases[] = {
        {&point, {500, 500, 640, 360}, 1},
        {&point, {50, 50, 640, 360}, 0},
        {&directional, {500, 500, 640, 360}, 0},
        {&directional, {-9000, -9000, 10, 10}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunN(zsl_Script_light_cull, {*c.light, MakeArray({c.view[0], c.view[1], c.view[2], c.view[3]})}),
                  c.culled)
            << c.view[0];
}

// Follows one light through a first update, a clean one and one with a changed caster, and then
// checks where shadow points land in each kind of map. Later steps depend on the caches filled by
// earlier ones, so their order cannot be changed freely.
TEST_F(SecondLights, UpdateCachesStaticCastersAndQueuesChangedOnes) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    RecordCalls();
    // Without shadows: nothing built, yet the dirty bit goes and the rebuild counts.
    Local dark = Point(100, 100);
    SetField(dark, LIGHT_FLAGS, ScriptValue::Int64(1));
    EXPECT_TRUE(Run(zsl_Script_light_update, {dark}).IsUndefined());
    EXPECT_EQ(FieldN(dark, LIGHT_FLAGS), 0);
    EXPECT_TRUE(Field(dark, LIGHT_VERTEX_BUFFER).IsUndefined());
    EXPECT_EQ(Num(secondgame::Global(VAR_worldRebuiltLights)), 1);

    Local light = Point(100, 100);
    Box(120, 90, 140, 110);
    Box(60, 90, 80, 110);
    Box(5000, 5000, 5010, 5010);  // out of range
    Drop(Run(zsl_Script_light_update, {light}));
    // The boxes beside the light start 20 pixels from it and are traced. The third is thousands of
    // pixels away and goes into the light's range-culled map instead. Two boxes with 24 points
    // each make the 48 vertices below.
    EXPECT_EQ(Num(secondgame::Global(VAR_worldActiveShadowCasters)), 2);
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 2);
    EXPECT_EQ(Size("ds_map_size", Local(Field(light, LIGHT_RANGE_CULLED))), 1);
    const auto firstVertices = Vertices(Local(Field(light, LIGHT_VERTEX_BUFFER)));
    EXPECT_EQ(firstVertices.size(), 48u);
    // Clean, same camera, static casters: no trace, the cached shadows drawn again.
    g_calls.clear();
    Drop(Run(zsl_Script_light_update, {light}));
    // The counter adds up from one update to the next, so staying at 2 shows that neither box was
    // traced again.
    EXPECT_EQ(Num(secondgame::Global(VAR_worldActiveShadowCasters)), 2);
    EXPECT_EQ(Vertices(Local(Field(light, LIGHT_VERTEX_BUFFER))), firstVertices);

    // A changed static caster reached by three lights: queued once, traced three times.
    CInstance* changed = Box(100, 140, 120, 160, CASTER_FLAG_STATIC | CASTER_FLAG_CHANGED);
    Local second = Point(110, 200), third = Point(90, 220);
    for (ScriptValue* each : {&second, &third}) Drop(Run(zsl_Script_light_update, {*each}));
    // The two new lights were updated once already, which put the three boxes in their reach into
    // their caches. With the counter back at zero, the next round counts only the changed box,
    // once for each of the three lights.
    secondgame::Global(VAR_worldActiveShadowCasters) = R(0);
    for (ScriptValue* each : {&light, &second, &third}) Drop(Run(zsl_Script_light_update, {*each}));
    EXPECT_EQ(Num(secondgame::Global(VAR_worldActiveShadowCasters)), 3);
    ScriptValue& dirty = secondgame::Global(VAR_worldDirtyShadowCasters);
    ASSERT_EQ(Size("ds_list_size", dirty), 1);
    EXPECT_EQ(Num(Local(CallBuiltin("ds_list_find_value", {dirty, R(0)}))), changed->id);
    // The changed bit is cleared only after the lights have been updated. Clearing it during the
    // first light's update would leave the others drawing their cached, outdated shadow.
    Drop(Run(zsl_Script_lighting_post_composite, {}));
    EXPECT_EQ(ScriptValue_ToInt64(Slot(changed, VAR_flags)), CASTER_FLAG_STATIC);
    EXPECT_EQ(Size("ds_list_size", dirty), 0);

    // With its own 512-pixel map, a point at the light's place lands in the map's middle; on the
    // shared map the camera's corner is the origin.
    Local own = Point(300, 300, 100);
    Local surface = CallBuiltin("surface_create", {R(512), R(512)});
    SetField(own, LIGHT_SHADOW_MAP, surface);
    SetField(own, LIGHT_FLAGS, ScriptValue::Int64(LIGHT_FLAG_DIRTY | LIGHT_FLAG_SHADOWS | LIGHT_FLAG_UNIQUE_MAP));
    // The first point is the light's own place: 300 - 300 + 256 = 256 on both axes of the
    // 512-pixel map. After the camera moves to (300, 300), the same point becomes 300 - 300 = 0 on
    // the shared map.
    Caster({{300, 300}, {330, 290}, {330, 310}});
    g_calls.clear();
    Drop(Run(zsl_Script_light_update, {own}));
    const auto mapped = Vertices(Local(Field(own, LIGHT_VERTEX_BUFFER)));
    EXPECT_NE(std::find(mapped.begin(), mapped.end(), std::make_pair(256.0, 256.0)), mapped.end());
    Drop(Run(zsl_Script_lighting_update_camera, {R(300), R(300), R(640), R(360)}));
    // The record still holds its surface here, but the own-map flag is gone. The flag, not the
    // stored surface, decides which origin the vertices are measured from.
    SetField(own, LIGHT_FLAGS, ScriptValue::Int64(LIGHT_FLAG_DIRTY | LIGHT_FLAG_SHADOWS));
    g_calls.clear();
    Drop(Run(zsl_Script_light_update, {own}));
    const auto shared = Vertices(Local(Field(own, LIGHT_VERTEX_BUFFER)));
    EXPECT_NE(std::find(shared.begin(), shared.end(), std::make_pair(0.0, 0.0)), shared.end());
}

// What the composite sends to the light shader, light by light.
TEST_F(SecondLights, CompositeSendsEachLightsUniforms) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    // Far out of the light's reach, this box casts nothing into the result. It is there because
    // the pass stops with a message when the world has no caster at all.
    Box(2000, 2000, 2010, 2010);
    Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(1000), R(500)}));
    Local area = Run(zsl_Script_light_create_area, {R(500), R(250), R(512), R(16744512), R(300), R(1), R(100), R(0)});
    Drop(
        Run(zsl_Script_light_add_extension, {area, Local(Element(secondgame::Global(VAR_lightDefaultExtensions), 0))}));
    Drop(Run(zsl_Script_light_add_to_world, {area}));
    RecordCalls();
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1) << Console();

    const auto position = Uniform(VAR_u_LightPosition);
    ASSERT_EQ(position.size(), 1u);
    EXPECT_EQ(position[0], (std::vector<double>{0.5, 0.5}));
    const auto colour = Uniform(VAR_u_LightColor);
    ASSERT_EQ(colour.size(), 1u);
    // The colour 16744512 is 0xFF8040 with red in the lowest byte: 0x40 is 64, 0x80 is 128 and
    // 0xFF is 255. The highest byte is zero, hence the last value 0.
    const std::vector<double> rgba = {64 / 255.0, 128 / 255.0, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[0][i], rgba[i], 1e-9);
    const auto one = Uniform(VAR_u_LineEmitterPoint1), two = Uniform(VAR_u_LineEmitterPoint2);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    // The emitter is 100 wide and stands across direction 0, so its ends are 50 pixels below and
    // above y = 250. In a view 500 high these are 300 / 500 = 0.6 and 200 / 500 = 0.4.
    EXPECT_NEAR(one[0][0], 0.5, 1e-9);
    EXPECT_NEAR(one[0][1], 0.6, 1e-9);
    EXPECT_NEAR(two[0][0], 0.5, 1e-9);
    EXPECT_NEAR(two[0][1], 0.4, 1e-9);
    // Attenuation: off, then on by each of the light's two extensions, then off after the drawing.
    const auto switches = Uniform(VAR_u_AttenuationEnabled);
    EXPECT_EQ(switches, (std::vector<std::vector<double>>{{0}, {1}, {1}, {0}, {0}}));
    ASSERT_EQ(Uniform(VAR_u_AttenuationAlpha).size(), 2u);
    EXPECT_NEAR(Uniform(VAR_u_AttenuationAlpha)[0][0], 0.2, 1e-9);
    // Blend modes: add for the light, normal after it.
    std::vector<double> modes;
    for (const Recorded& call : g_calls)
        if (call.name == "gpu_set_blendmode") modes.push_back(call.args[0]);
    EXPECT_EQ(modes, (std::vector<double>{1, 0}));
}

// Own maps by range (the limit is 2048 pixels) and the uniforms of a light drawn through one.
TEST_F(SecondLights, OwnShadowMapsFollowTheRange) {
    DrawNoPixels();
    if (StillPlaceholder("zsl_Script_get_next_pot")) GTEST_SKIP() << "get_next_pot is not written yet";
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(2000, 2000, 2010, 2010);
    // The side is the next power of two that holds twice the range: 100 needs 200 and gets 256,
    // 500 needs 1000 and gets 1024. A range of 1024.5 needs 2049, just over the limit, and uses
    // the shared map, as does a range of 0.
    const struct {
        double range, side;  // side 0: the shared map
    } cases[] = {{100, 256}, {200, 512}, {500, 1024}, {1000, 2048}, {1024.5, 0}, {0, 0}};
    for (const auto& c : cases) {
        Local list = CallBuiltin("ds_list_create", {});
        Local light = Point(320, 180, c.range);
        Drop(CallBuiltin("ds_list_add", {list, light}));
        EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {list}), 1) << c.range << Console();
        Local map = Field(light, LIGHT_SHADOW_MAP);
        if (c.side == 0) {
            EXPECT_TRUE(map.IsUndefined()) << c.range;
            EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 2) << c.range;
        } else {
            EXPECT_EQ(Size("surface_get_width", map), c.side) << c.range;
            EXPECT_EQ(Size("surface_get_height", map), c.side) << c.range;
        }
        Drop(Run(zsl_Script_light_destroy, {light}));
        Drop(CallBuiltin("ds_list_destroy", {list}));
    }
    // The ranges without an own map must be sent to the shared one by choice, not after a failed
    // attempt to create a surface of an impossible size.
    EXPECT_EQ(ConsoleCount("Can't create a surface"), 0) << Console();

    Local spot = Run(zsl_Script_light_create_spot, {R(320), R(180), R(512), R(255), R(200), R(1), R(45), R(0)});
    Drop(Run(zsl_Script_light_add_to_world, {spot}));
    RecordCalls();
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    EXPECT_EQ(Uniform(VAR_u_LightPosition), (std::vector<std::vector<double>>{{0.5, 0.5}}));
    // The position alone cannot tell the maps apart, since the spot is in the middle of the view
    // as well as of its own map. The texel size can: range 200 gives a 512-pixel map, whereas the
    // shared one would give 1 / 640 and 1 / 360.
    EXPECT_EQ(Uniform(VAR_u_TexelSize), (std::vector<std::vector<double>>{{1 / 512.0, 1 / 512.0}}));
}

// The messages of the passes that stop early, and the fall-backs when a surface cannot be made.
TEST_F(SecondLights, CompositeMessagesAndRefusedSurfaces) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    ScriptValue& world = secondgame::Global(VAR_worldLights);
    const char kNoLights[] = "composite_shadow_map(lights): ignoring action, there are no lights";
    const char kNoCasters[] = "composite_shadow_map(lights): ignoring action, there are no shadow casters";
    const char kNoWorldMap[] = "composite_shadow_map(lights): failed to create global shadow map";
    const char kNoSharedMap[] = "composite_shadow_map(lights): failed to create light shadow map";
    // The world has neither lights nor casters at this point, yet only the message about lights
    // comes: that check is made first.
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 0);
    EXPECT_EQ(ConsoleCount(kNoLights), 1) << Console();
    Local light = Point(320, 180, 1500);  // too large for an own map
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 0);
    EXPECT_EQ(ConsoleCount(kNoCasters), 1) << Console();
    Box(400, 170, 420, 190);
    // The world map is the first surface a pass asks for, so a single refusal hits it. The pass
    // answers 0, and the next one asks for the map again.
    RefuseSurfaces(1);
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 0);
    EXPECT_EQ(ConsoleCount(kNoWorldMap), 1) << Console();
    RefuseSurfaces(1, 1);  // the world map is made now, the shared one refused
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 0);
    EXPECT_EQ(ConsoleCount(kNoSharedMap), 1) << Console();
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 1) << Console();

    // A freed own map: the message, nothing drawn, the dirty bit as it was.
    Local surface = CallBuiltin("surface_create", {R(64), R(64)});
    Drop(CallBuiltin("surface_free", {surface}));
    SetField(light, LIGHT_FLAGS, ScriptValue::Int64(3));
    Drop(Run(zsl_Script_light_draw_shadow_map, {light, surface, R(1)}));
    EXPECT_EQ(ConsoleCount("light_draw(light): shadow map doesn't exist"), 1);
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 3);

    // Every light culled: the pass ends well and draws nothing.
    Drop(Run(zsl_Script_lighting_update_camera, {R(9000), R(9000), R(640), R(360)}));
    // A culled light keeps its dirty bit, so it will still be rebuilt once it is back in view. The
    // light reaches from x = 320 to 1820 at most, far short of the view at 9000.
    SetField(light, LIGHT_FLAGS, ScriptValue::Int64(3));
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {world}), 1);
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 3) << "not updated";

    // Each message came once, from its own case.
    for (const char* message : {kNoLights, kNoCasters, kNoWorldMap, kNoSharedMap})
        EXPECT_EQ(ConsoleCount(message), 1) << message;
}

// A light whose own map cannot be made falls back to the shared map without the own-map flag, so
// its shadows are placed from the view's corner.
TEST_F(SecondLights, RefusedOwnMapFallsBackToTheSharedMap) {
    DrawNoPixels();
    if (StillPlaceholder("zsl_Script_get_next_pot")) GTEST_SKIP() << "get_next_pot is not written yet";
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(330, 170, 340, 190);
    Local light = Point(320, 180, 100);
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);  // world map made
    // The first pass made the world map and the light's own map. Freeing only the own map makes it
    // the one surface the next pass has to create, so the single refusal set below falls on it and
    // not on the world map.
    Drop(CallBuiltin("surface_free", {Local(Field(light, LIGHT_SHADOW_MAP))}));
    RecordCalls();
    RefuseSurfaces(1);
    SetField(light, LIGHT_FLAGS, ScriptValue::Int64(3));
    EXPECT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1) << Console();
    EXPECT_EQ(FieldN(light, LIGHT_FLAGS), 2);
    const auto vertices = Vertices(Local(Field(light, LIGHT_VERTEX_BUFFER)));
    ASSERT_FALSE(vertices.empty());
    // Had the vertices been placed for an own map of 256 pixels, this corner would be at 330 - 320
    // + 128 = 138 and 170 - 180 + 128 = 118.
    EXPECT_EQ(vertices[0], std::make_pair(330.0, 170.0)) << "relative to the view's corner at (0, 0)";
    EXPECT_EQ(Uniform(VAR_u_LightPosition), (std::vector<std::vector<double>>{{0.5, 0.5}}));
    EXPECT_EQ(Uniform(VAR_u_TexelSize), (std::vector<std::vector<double>>{{1 / 640.0, 1 / 360.0}}));
}

// In the running game the camera rectangle is the active camera's, and drawing into a surface makes
// the default camera show that surface: every light of one pass, not only the first, must still
// build its shadows from the view the room is drawn with.
TEST_F(SecondLights, EveryLightOfAPassBuildsFromTheViewsCamera) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    // StartWorld has set a fixed camera rectangle. Clearing it makes the light code ask the active
    // camera, which is the path under test.
    secondgame::Global(VAR_worldCustomCamera) = ScriptValue();
    Local view = CallBuiltin("camera_create_view", {R(300), R(200), R(640), R(360)});
    g_CameraManager.SetActiveCamera(static_cast<int>(Num(view)));
    Box(600, 380, 620, 400);
    // Ranges beyond the own-map limit: both are drawn through the shared, view-sized map.
    Local first = Point(500, 380, 1500), second = Point(700, 380, 1500);
    for (ScriptValue* light : {&first, &second}) Drop(Run(zsl_Script_light_add_to_world, {*light}));
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1) << Console();
    // The view's corner (300, 200) is subtracted: (600, 380) becomes (300, 180) for the light on
    // the left, and (620, 380) becomes (320, 180) for the one on the right. A light that took its
    // rectangle from a camera at (0, 0) would leave the corners where they are in the room.
    const struct {
        const char* what;
        ScriptValue* light;
        std::pair<double, double> corner;  // the box's corner nearest the light, in the map's pixels
    } cases[] = {{"the first light", &first, {300, 180}}, {"the second light", &second, {320, 180}}};
    for (const auto& c : cases) {
        Local camera = Field(*c.light, LIGHT_VIEW_CULLED_CAMERA);
        ASSERT_TRUE(camera.IsArray()) << c.what;
        EXPECT_EQ(
            (std::vector<double>{ElementN(camera, 0), ElementN(camera, 1), ElementN(camera, 2), ElementN(camera, 3)}),
            (std::vector<double>{300, 200, 640, 360}))
            << c.what;
        const auto vertices = Vertices(Local(Field(*c.light, LIGHT_VERTEX_BUFFER)));
        EXPECT_NE(std::find(vertices.begin(), vertices.end(), c.corner), vertices.end()) << c.what;
    }
    // Whatever the pass drew into, the camera rectangle afterwards is the view's again.
    Local after = Run(zsl_Script_lighting_get_active_camera, {});
    EXPECT_EQ(ElementN(after, 0), 300);
    EXPECT_EQ(ElementN(after, 1), 200);
}

// Follows the two view-sized surfaces, the world map and the shared light map, through a steady
// view and a resized one. The light's range of 1500 is what makes the pass need the shared map.
TEST_F(SecondLights, ViewSizedMapsFollowTheView) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(2000, 2000, 2010, 2010);
    Local light = Point(100, 100, 1500);
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(1280), R(720)}));
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    const double world = Num(secondgame::Global(VAR_worldShadowMap));
    const int surfacesBefore = Live(0);
    EXPECT_EQ(Size("surface_get_width", secondgame::Global(VAR_worldShadowMap)), 1280);
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    EXPECT_EQ(Num(secondgame::Global(VAR_worldShadowMap)), world) << "kept while the view keeps its size";
    Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(1920), R(1080)}));
    // With nothing to refuse, this installs the routine purely as a counter. It starts after the
    // first maps exist, so the 2 below are the world map and the shared map made for the new size.
    RefuseSurfaces(0);
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    EXPECT_EQ(g_surfacesMade, 2);
    for (GameVariable map : {VAR_worldShadowMap, VAR_lightShadowMap}) {
        EXPECT_EQ(Size("surface_get_width", secondgame::Global(map)), 1920);
        EXPECT_EQ(Size("surface_get_height", secondgame::Global(map)), 1080);
    }
    EXPECT_EQ(Live(0), surfacesBefore) << "the old maps were freed";
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    EXPECT_EQ(g_surfacesMade, 2) << "made once";
}

// A view of fractional size, as the zones ease it, and one that grew since the last pass: the map
// covers the whole view, partial edge pixels included, and is not made again while the size holds.
TEST_F(SecondLights, ShadowCoversAViewOfFractionalSize) {
    // Pixels are read back in this test, so drawing is left on, unlike in the tests that begin
    // with DrawNoPixels.
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(2000, 2000, 2010, 2010);
    Local light = Point(-400, -400, 10);  // far away: the whole view is in darkness
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(100.4), R(60.6)}));
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1) << Console();
    // The size is rounded up: 100.4 gives 101 and 60.6 gives 61. Rounding to the nearest would
    // give 100 columns and leave the partial one at the edge uncovered.
    EXPECT_EQ(Size("surface_get_width", secondgame::Global(VAR_worldShadowMap)), 101);
    EXPECT_EQ(Size("surface_get_height", secondgame::Global(VAR_worldShadowMap)), 61);
    const int made = g_surfacesMade;
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    EXPECT_EQ(g_surfacesMade, made) << "kept while the view keeps its size";
    struct Case {
        double width, height;
        const char* what;
    } cases[] = {{100.4, 60.6, "as composed"}, {119.5, 69.5, "grown since the last pass"}};
    // The pass is not run again for the second size, so the map made for 100.4 by 60.6 has to
    // cover a view of 119.5 by 69.5 when it is drawn.
    for (const Case& c : cases) {
        Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(c.width), R(c.height)}));
        Local picture = CallBuiltin("surface_create", {R(140), R(80)});
        Drop(CallBuiltin("surface_set_target", {picture}));
        Drop(CallBuiltin("draw_clear_alpha", {R(0xFFFFFF), R(1)}));
        Drop(Run(zsl_Script_draw_shadow_map, {R(0), R(0)}));
        Drop(CallBuiltin("surface_reset_target", {}));
        auto red = [&](double x, double y) {
            const auto pixel =
                static_cast<uint32_t>(Num(Local(CallBuiltin("surface_getpixel_ext", {picture, R(x), R(y)}))));
            return static_cast<int>(pixel & 0xFF);
        };
        // The casts drop the fraction, so 119.5 gives column 118, the last one wholly inside the
        // view. Nine further, column 127 is outside the view but still inside the 140-pixel
        // picture, and must keep its white.
        const int lastX = static_cast<int>(c.width) - 1, lastY = static_cast<int>(c.height) - 1;
        EXPECT_NEAR(red(lastX, 10), 38, 2) << c.what << ": the view's last column";
        EXPECT_NEAR(red(10, lastY), 38, 2) << c.what << ": the view's last row";
        EXPECT_NEAR(red(lastX, lastY), 38, 2) << c.what << ": the view's corner";
        EXPECT_EQ(red(lastX + 9, 10), 255) << c.what << ": beyond the view";
        Drop(CallBuiltin("surface_free", {picture}));
    }
}

// Making the world again frees the one before: surfaces, the format, lists and maps stay level.
TEST_F(SecondLights, RemakingTheWorldFreesTheOldOne) {
    DrawNoPixels();
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(330, 170, 340, 190);
    // One visit makes a world, a camera and a light, and composes once. It never destroys the
    // light itself, so level counts afterwards show that remaking the world releases the lights in
    // its list too. The ASSERT inside ends only the visit.
    auto visit = [&] {
        Drop(Run(zsl_Script_lighting_global, {}));
        Drop(Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(640), R(360)}));
        Local light = Point(320, 180, 1500);
        Drop(Run(zsl_Script_light_add_to_world, {light}));
        ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1);
    };
    // One visit comes before counting, so that the figures already include a world with its maps
    // made. Nine more visits then turn a leak of even one item per visit into a clear difference.
    visit();
    auto live = [&](GameVariable handle, const char* exists, double type) {
        // A negative type marks a built-in that takes the handle alone, such as surface_exists;
        // otherwise the type goes along as the second argument.
        Local answer = type < 0 ? CallBuiltin(exists, {secondgame::Global(handle)})
                                : CallBuiltin(exists, {secondgame::Global(handle), R(type)});
        return Num(answer);
    };
    const int surfaces = Live(0), lists = Live(2), maps = Live(1), buffers = LiveBuffers(), formats = LiveFormats();
    for (int i = 0; i < 9; ++i) visit();
    EXPECT_EQ(Live(0), surfaces);
    EXPECT_EQ(Live(2), lists);
    EXPECT_EQ(Live(1), maps);
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_EQ(LiveFormats(), formats);
    EXPECT_EQ(live(VAR_worldLights, "ds_exists", 2), 1);
    Drop(Run(zsl_Script_lighting_free, {}));
    EXPECT_EQ(live(VAR_worldLights, "ds_exists", 2), 0);
    EXPECT_EQ(live(VAR_worldShadowMap, "surface_exists", -1), 0);
}

// One point light and one box over a white picture: dark in the box's shadow and beyond the
// range, bright beside the light, and the drawing state back to normal afterwards.
TEST_F(SecondLights, ComposedPictureDarkensShadowAndDistance) {
    StartWorld();
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    Box(360, 170, 380, 190);
    Local light = Point(320, 180, 200);
    Drop(Run(zsl_Script_light_add_to_world, {light}));
    ASSERT_EQ(RunN(zsl_Script_composite_shadow_map, {secondgame::Global(VAR_worldLights)}), 1) << Console();
    Local picture = CallBuiltin("surface_create", {R(640), R(360)});
    Drop(CallBuiltin("surface_set_target", {picture}));
    Drop(CallBuiltin("draw_clear_alpha", {R(0xFFFFFF), R(1)}));
    // Recording starts after the pass, so the uniform and blend-mode lists below hold only what
    // draw_shadow_map sends.
    RecordCalls();
    Drop(Run(zsl_Script_draw_shadow_map, {R(0), R(0)}));
    Drop(CallBuiltin("surface_reset_target", {}));
    // Splits the pixel into red, green and blue from the lowest byte up and leaves out the highest
    // byte. All three are checked, because the light must darken and brighten without tinting.
    auto channels = [&](double x, double y) {
        const uint32_t pixel =
            static_cast<uint32_t>(Num(Local(CallBuiltin("surface_getpixel_ext", {picture, R(x), R(y)}))));
        return std::vector<int>{static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                                static_cast<int>((pixel >> 16) & 0xFF)};
    };
    // Full darkness takes away 0.85 of the white: 255 x 0.15 is about 38. The first point is 130
    // pixels from the light, within its range of 200, so only the box at x = 360 to 380 can darken
    // it. The second is about 313 pixels away, out of range and clear of the box.
    for (int channel : channels(450, 180)) EXPECT_NEAR(channel, 38, 2) << "in the shadow";
    for (int channel : channels(600, 40)) EXPECT_NEAR(channel, 38, 2) << "beyond the range";
    for (int channel : channels(316, 180)) EXPECT_GT(channel, 240) << "beside the light";
    for (int channel : channels(250, 180)) EXPECT_GT(channel, 38 + 10) << "lit, on the far side from the box";
    EXPECT_EQ(Uniform(VAR_u_AmbientShadow), (std::vector<std::vector<double>>{{0.85}}));
    std::vector<double> modes;
    for (const Recorded& call : g_calls)
        if (call.name == "gpu_set_blendmode") modes.push_back(call.args[0]);
    // Mode 3 is set while the map is laid over the picture, and mode 0 must follow so that later
    // drawing is not affected.
    EXPECT_EQ(modes, (std::vector<double>{3, 0}));
    EXPECT_EQ(Num(Local(CallBuiltin("shader_current", {}))), -1);
}
