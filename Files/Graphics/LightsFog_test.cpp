/*
 * Exercises the light and fog built-ins mostly as a script would, calling the routines with real
 * numbers and then checking three places: the array a getter returns, the back end's g_D3DLighting
 * block, and the render states. Refused calls are checked through the text left in g_LastError.
 * The fixture resets the shared global state before each test, and a test that receives an array
 * frees it after reading.
 */
#include "Files/Graphics/LightsFog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/LightsFog_Functions.h"
#include "Files/Graphics_API/Device/LightsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"

namespace {

using ::testing::HasSubstr;

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Calls a routine directly, past the built-in tables, so their argument counts are not applied and
// wrong counts can be tried. There is room for 8 arguments; the longest call here uses 6. An array
// in the returned value is the caller's to free.
ScriptValue Call(Routine routine, std::initializer_list<double> arguments) {
    ScriptValue args[8];
    int argc = 0;
    for (double a : arguments) args[argc++] = ScriptValue::Real(a);
    ScriptValue result;
    routine(result, nullptr, nullptr, argc, args);
    return result;
}

// Copies the first row out, so the numbers outlive the script array. Anything but an array with a
// row gives an empty vector, which then fails the comparison.
std::vector<double> Numbers(ScriptValue& array) {
    std::vector<double> out;
    if (!array.IsArray() || array.arr->rowCount < 1) return out;
    const ArrayRow& row = array.arr->rows[0];
    for (int i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
    return out;
}

// g_FogSettings is not reset here, so a test has to set fog before it reads that record.
class LightsAndFog : public ::testing::Test {
protected:
    void SetUp() override {
        g_Headless = true;
        g_LastError.clear();
        Light_Reset();
        StateManager_Reset();
        // Cleared last, so that a dirty bit found later comes from the test's own calls and not
        // from the resets above.
        g_StateManagerD3D.dirty = 0;
    }
};

TEST_F(LightsAndFog, DirectionalLightStoresTheNegatedUnitDirection) {
    Call(F_D3DLightDefineDirection, {0, 0, 0, 10, 0x00FF00});
    ScriptValue got = Call(F_DrawLightGet, {0});
    // The length 10 is divided out and the sign turned: (0, 0, 10) reads back as (0, 0, -1). The
    // negated zeros are -0.0, which compares equal to 0. The colour 0x00FF00 returns with alpha
    // 255 as 0xFF00FF00, or 4278255360.
    EXPECT_EQ(Numbers(got), (std::vector<double>{0, 0, 0, 0, -1, 1, 4278255360.0}));
    ScriptValue_Free(&got);

    // The back end keeps the unit direction itself, with alpha forced on, and its constants are dirty.
    const D3DLight& light = g_D3DLighting.lights[0];
    EXPECT_EQ(light.kind, 0);
    EXPECT_FLOAT_EQ(light.posdir[2], 1.0f);
    EXPECT_FLOAT_EQ(light.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(light.colour[3], 1.0f);
    EXPECT_NE(g_StateManagerD3D.dirty & D3DGroup_LightingConstants, 0u);

    Call(F_D3DLightEnable, {0, 1});
    got = Call(F_DrawLightGet, {0});
    EXPECT_EQ(Numbers(got)[0], 1.0);
    ScriptValue_Free(&got);
    EXPECT_TRUE(g_D3DLighting.lights[0].enabled);
}

TEST_F(LightsAndFog, APointLightReplacesADirectionalOneOnItsIndex) {
    Call(F_D3DLightDefineDirection, {5, 1, 2, 3, 0});
    Call(F_D3DLightDefinePoint, {5, 10, 20, 30, 400, 0x123456});
    ScriptValue got = Call(F_DrawLightGet, {5});
    EXPECT_EQ(Numbers(got), (std::vector<double>{0, 1, 10, 20, 30, 400, 0xFF123456u}));
    ScriptValue_Free(&got);
    // The getter shows just the slot of the current kind, so the cleared direction has to be
    // checked in the table.
    for (float d : g_Lights.directions[5]) EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(g_D3DLighting.lights[5].kind, 1);
    EXPECT_EQ(g_D3DLighting.lights[5].range, 400.0f);
}

TEST_F(LightsAndFog, EveryColourByteComesBackFromDrawLightGet) {
    EXPECT_EQ(Light_DefinePoint(3, 0, 0, 0, 1, 255), true);
    ScriptValue got = Call(F_DrawLightGet, {3});
    // 0xFF0000FF: the given 255 in the lowest byte and alpha on top.
    EXPECT_EQ(Numbers(got).back(), 4278190335.0);
    ScriptValue_Free(&got);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // Each of the three channels runs through all 256 values in a different order. Byte 1, for
        // example, gives 0x5BFE01. A channel that came back from the float slot just under its
        // whole number would be truncated to one less and fail here.
        uint32_t colour = byte | (255 - byte) << 8 | (byte ^ 0x5A) << 16;
        Light_DefineDirection(1, 1, 0, 0, colour);
        ASSERT_EQ(Light_ColourWord(1), 0xFF000000u | colour) << byte;
    }
}

// Covers the first index past the end, a negative one, and one too large for a signed 32-bit
// number.
TEST_F(LightsAndFog, LightIndicesOutsideZeroToSevenAreRefused) {
    struct {
        Routine routine;
        std::initializer_list<double> args;
    } calls[] = {{F_D3DLightDefineDirection, {8, 0, 0, 1, 0}},
                 {F_D3DLightDefinePoint, {-1, 0, 0, 0, 1, 0}},
                 {F_D3DLightEnable, {4294967295.0, 1}}};
    for (const auto& c : calls) {
        g_LastError.clear();
        Call(c.routine, c.args);
        EXPECT_THAT(g_LastError, HasSubstr("Light index out of range - must be between 0 and 7 (inclusive)"));
    }
    g_LastError.clear();
    ScriptValue got = Call(F_DrawLightGet, {8});
    EXPECT_THAT(g_LastError, HasSubstr("draw_light_get() - light index out of range"));
    // The refused call never wrote to its result, so the value Call created is still undefined.
    EXPECT_TRUE(got.IsUndefined());
    // Index 1 is valid, so it is the second argument that makes this call fail.
    got = Call(F_DrawLightGet, {1, 2});
    EXPECT_THAT(g_LastError, HasSubstr("draw_light_get() - wrong number of arguments - should take light index"));
    EXPECT_TRUE(got.IsUndefined());
}

TEST_F(LightsAndFog, AmbientAndLightingSwitch) {
    EXPECT_EQ(Call(F_DrawLightGetAmbient, {}).real, 4294967295.0);
    Call(F_D3DLightDefineAmbient, {0x204080});
    // Unlike a light's colour, the ambient word is kept as given, with no alpha added; the back
    // end's own copy has alpha 1.
    EXPECT_EQ(Call(F_DrawLightGetAmbient, {}).real, static_cast<double>(0x204080));
    // The lowest byte, 0x80, lands in channel 0 and 0x20 in channel 2.
    EXPECT_FLOAT_EQ(g_D3DLighting.ambient[0], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(g_D3DLighting.ambient[2], 0x20 / 255.0f);
    EXPECT_EQ(g_D3DLighting.ambient[3], 1.0f);

    EXPECT_EQ(Call(F_DrawGetLighting, {}).real, 0.0);
    Call(F_D3DSetLighting, {1});
    EXPECT_EQ(Call(F_DrawGetLighting, {}).real, 1.0);
    EXPECT_EQ(StateManager_GetRenderState(RS_Lighting), 1u);
}

TEST_F(LightsAndFog, LegacyFogTakesStartAndEndAsSixteenBitNumbers) {
    Call(F_D3DSetFog, {1, 0x0000FF, 70000, 100000});
    EXPECT_EQ(StateManager_GetRenderState(RS_FogEnable), 1u);
    EXPECT_EQ(StateManager_GetRenderState(RS_FogMode), 3u);
    EXPECT_EQ(StateManager_GetRenderState(RS_FogColour), 0xFF0000FFu);
    // 70000 - 65536 = 4464, and 100000 - 131072 = -31072: the wrap can even turn a far end
    // negative.
    EXPECT_EQ(StateManager_BitsFloat(StateManager_GetRenderState(RS_FogStart)), 4464.0f);
    EXPECT_EQ(StateManager_BitsFloat(StateManager_GetRenderState(RS_FogEnd)), -31072.0f);
    EXPECT_EQ(g_FogSettings.start, 4464.0f);

    Call(F_D3DSetFog, {0, 0x00FF00, 1, 2});  // off: only the switch changes
    EXPECT_EQ(StateManager_GetRenderState(RS_FogEnable), 0u);
    EXPECT_EQ(StateManager_GetRenderState(RS_FogColour), 0xFF0000FFu);
    EXPECT_FALSE(g_FogSettings.on);
}

TEST_F(LightsAndFog, GpuFogKeepsColourAndRangeWhenSwitchedOff) {
    EXPECT_EQ(Call(F_GPUSetFog, {1, 0x112233, 10.5, 20.25}).real, -1.0);
    Call(F_GPUSetFog, {0, 0x445566, 30, 40});
    ScriptValue got = Call(F_GPUGetFog, {});
    // The second call's colour and range are dropped because its enable is 0. The values 10.5 and
    // 20.25 are exact in a float, so they can be compared without a tolerance.
    EXPECT_EQ(Numbers(got), (std::vector<double>{0, 0xFF112233u, 10.5, 20.25}));
    ScriptValue_Free(&got);
    EXPECT_NE(StateManager_GetRenderState(RS_FogMode), 3u);  // gpu_set_fog leaves the fog mode alone
}

TEST_F(LightsAndFog, GpuFogTakesOneArrayOfExactlyFourValues) {
    ScriptValue four = TestArray({1, 0x0000FF, 5, 6});
    ScriptValue result;
    // Called directly, since Call builds its arguments from plain numbers and can't pass an array.
    F_GPUSetFog(result, nullptr, nullptr, 1, &four);
    ScriptValue got = Call(F_GPUGetFog, {});
    EXPECT_EQ(Numbers(got), (std::vector<double>{1, 0xFF0000FFu, 5, 6}));
    ScriptValue_Free(&got);
    ScriptValue_Free(&four);
    EXPECT_EQ(g_LastError, "");

    // Its enable is 0 where fog is now on, so even a partly applied call would show in the fog
    // state checked below.
    ScriptValue five = TestArray({0, 0x00FF00, 10, 20, 5});
    ScriptValue notArray = ScriptValue::Real(1);
    for (ScriptValue* bad : {&five, &notArray}) {
        g_LastError.clear();
        F_GPUSetFog(result, nullptr, nullptr, 1, bad);
        EXPECT_THAT(g_LastError, HasSubstr("gpu_set_fog() - invalid array (must be 4 values)"));
    }
    ScriptValue_Free(&five);
    EXPECT_EQ(StateManager_GetRenderState(RS_FogEnable), 1u);  // unchanged by the refused calls

    g_LastError.clear();
    // Three values fit neither accepted form, and again the enable of 0 would switch fog off if it
    // were applied.
    Call(F_GPUSetFog, {0, 0, 1});
    EXPECT_THAT(g_LastError,
                HasSubstr("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"));
    EXPECT_EQ(StateManager_GetRenderState(RS_FogEnable), 1u);
}

}  // namespace
