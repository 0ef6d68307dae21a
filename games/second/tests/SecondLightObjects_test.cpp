// test-runs: parts
// The objects that rooms place for lighting: light objects of each kind and their variable
// definitions, the rotating spot light, the renderer's composing rhythm, the zone that follows the
// camera, a light's record across destroy and room end, memory across visits to a lit room, and
// a lit room's frame as it reaches the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Files/Graphics/Surface.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Object/Function_Instance.h"
#include "Platform/MemoryManager.h"
#include "games/second/lights/LightCode.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace secondgame;
using namespace secondgame::lights;

class SecondLightObjects : public SecondGameTest {
protected:
    static ScriptValue R(double value) { return ScriptValue::Real(value); }
    void StartWorld() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        ScriptValue ignored = R(0);
        zsl_Script_lighting_global(nullptr, nullptr, &ignored, 0, nullptr);
        ScriptValue view[] = {R(0), R(0), R(640), R(360)};
        ScriptValue* args[] = {&view[0], &view[1], &view[2], &view[3]};
        zsl_Script_lighting_update_camera(nullptr, nullptr, &ignored, 4, args);
    }
    // A script of the game called with one argument.
    static ScriptValue Run0(ScriptValue* (*script)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**),
                            ScriptValue argument) {
        ScriptValue result = R(0);
        ScriptValue* args[] = {&argument};
        script(nullptr, nullptr, &result, 1, args);
        ScriptValue_Free(&argument);
        return result;
    }
    double FieldN(const ScriptValue& light, int32_t field) {
        Local value = CallBuiltin("ds_list_find_value", {light, R(field)});
        return Num(value);
    }
    double WorldSize() { return Num(Local(CallBuiltin("ds_list_size", {secondgame::Global(VAR_worldLights)}))); }
    double WorldEntry(int i) {
        return Num(Local(CallBuiltin("ds_list_find_value", {secondgame::Global(VAR_worldLights), R(i)})));
    }
    // Live surfaces (kind 0: every id the table ever gave, as ids only grow) or data structures.
    int Live(int kind) {
        int n = 0;
        const int ids = kind == 0 ? g_Surfaces.nextId : 3000;
        for (int i = 0; i < ids; ++i) {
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
};

TEST_F(SecondLightObjects, LightObjectsBuildTheirKinds) {
    DrawNoPixels();
    StartWorld();
    CInstance* plain = Instance_Create(obj::obj_light, 100, 200);
    const ScriptValue& light = Slot(plain, VAR_light);
    const struct {
        int32_t field;
        double value;
    } fields[] = {{LIGHT_X, 100},     {LIGHT_Y, 200},         {LIGHT_COLOR, 4294967295.0},
                  {LIGHT_RANGE, 768}, {LIGHT_INTENSITY, 1.3}, {LIGHT_SHADOW_LENGTH, 512},
                  {LIGHT_TYPE, 0}};
    for (const auto& f : fields) EXPECT_EQ(FieldN(light, f.field), f.value) << f.field;
    EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(plain, BV_sprite_index)), 221);
    ASSERT_EQ(WorldSize(), 1);
    EXPECT_EQ(WorldEntry(0), Num(light));

    // Each child's kind, colour, sprite and angle (area, directional and line lights turn).
    const struct {
        int object;
        double type, colour, sprite, width;
        bool turns;
    } kinds[] = {
        {obj::obj_spot_light, 1, 3925868543.0, 227, 0, false},
        {obj::obj_area_light, 2, 4278386602.0, 225, 256, true},
        {obj::obj_line_light, 4, 4281074431.0, 226, 512, true},
        {obj::obj_directional_light, 3, 4294967295.0, 224, 0, true},
    };
    for (const auto& k : kinds) {
        CInstance* made = Instance_Create(k.object, 10, 20);
        SetBuiltin(made, BV_image_angle, R(15));
        Slot(made, VAR_Light_Direction) = R(40);
        zsl_Object_obj_light_Create_0(made, made);  // as when a placed instance sets its direction first
        const ScriptValue& record = Slot(made, VAR_light);
        EXPECT_EQ(FieldN(record, LIGHT_TYPE), k.type) << k.object;
        EXPECT_EQ(FieldN(record, LIGHT_COLOR), k.colour) << k.object;
        EXPECT_EQ(FieldN(record, LIGHT_WIDTH), k.width) << k.object;
        EXPECT_EQ(FieldN(record, LIGHT_DIRECTION), 40) << k.object;
        EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(made, BV_sprite_index)), k.sprite) << k.object;
        EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(made, BV_image_angle)), k.turns ? 40 : 15) << k.object;
    }
    EXPECT_EQ(FieldN(Slot(Instance_Create(obj::obj_spot_light, 0, 0), VAR_light), LIGHT_ANGLE), 45);

    // A type and a look-up sprite set before the create event win over the object's own.
    CInstance* spot = Instance_Create(obj::obj_light, 0, 0);
    Local text = Text("Spot Light");
    Slot(spot, VAR_Light_Type) = text;
    Slot(spot, VAR_LUT_Intensity) = R(219);
    const double before = WorldSize();
    zsl_Object_obj_light_Create_0(spot, spot);
    EXPECT_EQ(FieldN(Slot(spot, VAR_light), LIGHT_TYPE), 1);
    Local texture = CallBuiltin("sprite_get_texture", {R(219), R(0)});
    EXPECT_EQ(FieldN(Slot(spot, VAR_light), LIGHT_LUT_TEXTURE), Num(texture));
    EXPECT_EQ(WorldSize(), before + 1);
}

TEST_F(SecondLightObjects, RotatingSpotLightTurnsATenthOfADegreeAStep) {
    DrawNoPixels();
    StartWorld();
    CInstance* spot = Instance_Create(obj::obj_spot_light, 0, 0);
    EXPECT_EQ(FieldN(Slot(spot, VAR_light), LIGHT_DIRECTION), 0);
    zsl_Object_obj_spot_light_Step_0(spot, spot);
    EXPECT_EQ(FieldN(Slot(spot, VAR_light), LIGHT_DIRECTION), 0) << "Rotate is off";
    Slot(spot, VAR_Rotate) = R(1);
    SetBuiltin(spot, BV_image_angle, R(30));
    zsl_Object_obj_spot_light_Create_0(spot, spot);
    EXPECT_EQ(FieldN(Slot(spot, VAR_light), LIGHT_DIRECTION), 30);
    for (int i = 0; i < 1000; ++i) zsl_Object_obj_spot_light_Step_0(spot, spot);
    EXPECT_NEAR(FieldN(Slot(spot, VAR_light), LIGHT_DIRECTION), 130, 1e-6);
}

// With the default delay of 3 the renderer composes in frames 1, 4, 7, ...; a dirty world composes
// in the next frame whatever the count.
TEST_F(SecondLightObjects, RendererComposesEveryThirdFrameOrWhenDirty) {
    DrawNoPixels();
    StartWorld();
    Instance_Create(obj::obj_light, 320, 180);
    CInstance* caster = Instance_Create(obj::obj_shadow_caster, 0, 0);
    Local polygon = MakeArray({4});
    for (int i = 0; i < 4; ++i) {
        Local point = MakeArray({360.0 + (i == 1 || i == 2) * 20, 170.0 + (i >= 2) * 20});
        ScriptValue_SetElement(&polygon, &point, i + 1);
    }
    Slot(caster, VAR_polygon) = static_cast<const ScriptValue&>(polygon);
    Slot(caster, VAR_flags) = ScriptValue::Int64(CASTER_FLAG_STATIC);
    Slot(caster, VAR_cached_polygon_area) = MakeArray({360, 170, 380, 190});
    secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    CInstance* renderer = Instance_Create(obj::obj_light_renderer, 0, 0);
    std::vector<double> ticks;
    for (int frame = 1; frame <= 7; ++frame) {
        ASSERT_FALSE(Step(1)) << Console();
        ticks.push_back(Num(Slot(renderer, VAR_tick)));
    }
    EXPECT_EQ(ticks, (std::vector<double>{0, 1, 2, 0, 1, 2, 0})) << Console();
    ASSERT_FALSE(Step(1));
    ScriptValue on = R(1), ignored = R(0);
    ScriptValue* args[] = {&on};
    zsl_Script_lighting_set_dirty(nullptr, nullptr, &ignored, 1, args);
    EXPECT_EQ(Num(Slot(renderer, VAR_dirty)), 1);
    ASSERT_FALSE(Step(1));
    EXPECT_EQ(Num(Slot(renderer, VAR_tick)), 0);
    EXPECT_EQ(Num(Slot(renderer, VAR_dirty)), 0);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

TEST_F(SecondLightObjects, LightCheckFollowsTheCameraObject) {
    DrawNoPixels();
    StartWorld();
    Instance_Create(obj::objCam, 50, 60);
    CInstance* zone = Instance_Create(obj::lightCheck, 0, 0);
    zsl_Object_lightCheck_Step_0(zone, zone);
    EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(zone, BV_x)), 50);
    EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(zone, BV_y)), 60);
    EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(zone, BV_image_xscale)), 64);
    EXPECT_EQ(ScriptValue_ToReal(GetBuiltin(zone, BV_image_yscale)), 64);
}

// A destroyed light leaves the world with its record; one that leaves with its room gives its
// record back too, once.
TEST_F(SecondLightObjects, LightsGiveTheirRecordsBackOnce) {
    DrawNoPixels();
    StartWorld();
    CInstance* doomed = Instance_Create(obj::obj_light, 0, 0);
    const double record = Num(Slot(doomed, VAR_light));
    Instance_Destroy(doomed);
    EXPECT_EQ(WorldSize(), 0);
    EXPECT_EQ(Num(Local(CallBuiltin("ds_exists", {R(record), R(2)}))), 0);
    EXPECT_TRUE(Slot(doomed, VAR_light).IsUndefined());
    zsl_Object_obj_light_CleanUp_0(doomed, doomed);  // the clean-up after a destroy frees nothing twice
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();

    CInstance* leaving = Instance_Create(obj::obj_light, 0, 0);
    const double second = Num(Slot(leaving, VAR_light));
    zsl_Object_obj_light_CleanUp_0(leaving, leaving);
    EXPECT_EQ(WorldSize(), 0);
    EXPECT_EQ(Num(Local(CallBuiltin("ds_exists", {R(second), R(2)}))), 0);
}

// Entering and leaving a lit room again and again keeps the live surfaces, lists and maps level.
TEST_F(SecondLightObjects, VisitsToALitRoomKeepMemoryLevel) {
    DrawNoPixels();
    for (int32_t i = 0; i < CountPlaceholders(); ++i)
        if (std::string(PlaceholderName(i)) == "zsl_Object_mirvo_Create_0")
            GTEST_SKIP() << "the player's create, which makes it a shadow caster, is not written yet";
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    auto visit = [&] {
        GotoRoom(room::introRoom);
        ASSERT_FALSE(Step(4)) << Console();
        ASSERT_EQ(Room(), room::introRoom);
        ASSERT_GT(WorldSize(), 0);
        GotoRoom(room::room_mainMenu);
        ASSERT_FALSE(Step(2)) << Console();
    };
    visit();
    const int surfaces = Live(0), lists = Live(2), maps = Live(1), buffers = LiveBuffers(), formats = LiveFormats();
    for (int i = 0; i < 9; ++i) visit();
    EXPECT_EQ(Live(0), surfaces);
    EXPECT_EQ(Live(2), lists);
    EXPECT_EQ(Live(1), maps);
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_EQ(LiveFormats(), formats);
}

// The same with a room whose lighting objects are placed by the test: each restart of the room
// cleans its instances up without destroying them, and the next world replaces the last.
TEST_F(SecondLightObjects, RestartsOfALitRoomKeepMemoryLevel) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    auto visit = [&] {
        GotoRoom(room::room_mainMenu);
        ASSERT_FALSE(Step(1)) << Console();
        Instance_Create(obj::obj_lighting_init, 0, 0);
        ScriptValue ignored = R(0);
        ScriptValue view[] = {R(0), R(0), R(640), R(360)};
        ScriptValue* args[] = {&view[0], &view[1], &view[2], &view[3]};
        zsl_Script_lighting_update_camera(nullptr, nullptr, &ignored, 4, args);
        secondgame::Global(VAR_shadowCastersCullByCollisionMask) = R(0);
        for (double x : {100.0, 320.0, 500.0}) Instance_Create(obj::obj_light, x, 180);
        CInstance* caster = Instance_Create(obj::obj_shadow_caster, 0, 0);
        Local polygon = MakeArray({3});
        const double points[3][2] = {{300, 150}, {340, 150}, {320, 200}};
        for (int i = 0; i < 3; ++i) {
            Local point = MakeArray({points[i][0], points[i][1]});
            ScriptValue_SetElement(&polygon, &point, i + 1);
        }
        Slot(caster, VAR_polygon) = static_cast<const ScriptValue&>(polygon);
        Slot(caster, VAR_flags) = ScriptValue::Int64(CASTER_FLAG_STATIC);
        Slot(caster, VAR_cached_polygon_area) = MakeArray({300, 150, 340, 200});
        Instance_Create(obj::obj_light_renderer, 0, 0);
        ASSERT_FALSE(Step(4)) << Console();
        ASSERT_EQ(WorldSize(), 3);
        ASSERT_TRUE(Defined(secondgame::Global(VAR_worldShadowMap)));
    };
    visit();
    const int surfaces = Live(0), lists = Live(2), maps = Live(1), buffers = LiveBuffers(), formats = LiveFormats();
    for (int i = 0; i < 9; ++i) visit();
    EXPECT_EQ(Live(0), surfaces);
    EXPECT_EQ(Live(2), lists);
    EXPECT_EQ(Live(1), maps);
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_EQ(LiveFormats(), formats);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

// The dock building's lamp in the frame on screen, after the shadow pass and the glow pass that
// puts the frame there: the floor beside the lamp shows at full strength, the floor in a block's
// shadow and, once the lamp's range is cut short, beyond its reach are dark.
TEST_F(SecondLightObjects, TheDockBuildingsLampShowsOnScreen) {
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    GotoRoom(room::room_dockBuilding);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), room::room_dockBuilding);
    ASSERT_EQ(Count(obj::obj_light), 1);
    CInstance* lamp = Instance_FindById(ScriptValue_ToInt32(CallBuiltin("instance_find", {R(obj::obj_light), R(0)})));
    ASSERT_NE(lamp, nullptr);
    const double lampX = ScriptValue_ToReal(GetBuiltin(lamp, BV_x)), lampY = ScriptValue_ToReal(GetBuiltin(lamp, BV_y));
    const Local camera = CallBuiltin("view_get_camera", {R(0)});
    auto view = [&](const char* field) { return Num(Local(CallBuiltin(field, {camera}))); };
    // The world rectangles to look at, around the lamp: beside it, behind the block down and to its
    // right (as seen from the lamp), and further out to the lower left with nothing in between.
    struct Area {
        double dx, dy;
        const char* what;
    };
    const Area beside{8, 6, "beside the lamp"}, shadowed{96, 44, "in the shadow of a block"},
        beyond{-130, 32, "beyond the shortened range"};
    // Settles the camera, which eases toward the player and out to the room's view size, until the
    // view holds every area.
    auto settle = [&] {
        for (int frame = 0; frame < 400; ++frame) {
            ASSERT_FALSE(Step(1)) << Console();
            const double x = view("camera_get_view_x"), y = view("camera_get_view_y");
            const double w = view("camera_get_view_width"), h = view("camera_get_view_height");
            if (x < lampX - 150 && x + w > lampX + 110 && y < lampY - 60 && y + h > lampY + 50) return;
        }
        FAIL() << "the view never held the lamp's surroundings";
    };
    // The brightest green of the 12 x 12 world pixels at the area (the floor is plain green) in the
    // presented frame.
    auto green = [&](const Area& area) {
        int width = g_D3DDisplay.backBufferWidth, height = g_D3DDisplay.backBufferHeight;
        uint8_t* pixels = GR_D3D_ReadScreenPixels(width, height, 0, 0, &width, &height);
        EXPECT_NE(pixels, nullptr);
        if (!pixels) return -1;
        const double x = view("camera_get_view_x"), y = view("camera_get_view_y");
        const double sx = width / view("camera_get_view_width"), sy = height / view("camera_get_view_height");
        int brightest = 0;
        for (double wy = lampY + area.dy - 6; wy < lampY + area.dy + 6; wy += 0.5) {
            for (double wx = lampX + area.dx - 6; wx < lampX + area.dx + 6; wx += 0.5) {
                const int px = static_cast<int>((wx - x) * sx), py = static_cast<int>((wy - y) * sy);
                if (px >= 0 && py >= 0 && px < width && py < height)
                    brightest = std::max<int>(brightest, pixels[(static_cast<size_t>(py) * width + px) * 4 + 1]);
            }
        }
        Mem_Free(pixels);
        return brightest;
    };
    settle();
    // A lit green cell is 192; the ambient shadow leaves 15 % of it where no light falls.
    EXPECT_GT(green(beside), 150) << beside.what;
    EXPECT_LT(green(shadowed), 70) << shadowed.what;
    EXPECT_GT(green(beyond), 150) << "in reach of the lamp's full range";

    ScriptValue& light = Slot(lamp, VAR_light);
    Drop(CallBuiltin("ds_list_set", {light, R(LIGHT_RANGE), R(100)}));
    Local flags = CallBuiltin("ds_list_find_value", {light, R(LIGHT_FLAGS)});
    Drop(CallBuiltin("ds_list_set", {light, R(LIGHT_FLAGS), ScriptValue::Int64(Bits(flags) | LIGHT_FLAG_DIRTY)}));
    Drop(Run0(zsl_Script_lighting_set_dirty, R(1)));
    settle();
    EXPECT_GT(green(beside), 150) << beside.what;
    EXPECT_LT(green(beyond), 70) << beyond.what;
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}
