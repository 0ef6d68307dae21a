// The gpu_ built-ins over the GPU state manager: blend modes, write masks, sampler ranges, argument
// count messages and the whole state through a ds_map.

#include "Files/Graphics/Function_GPUState.h"

#include <gtest/gtest.h>

#include "Files/Code/ArgumentFetch.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/SurfaceTesting.h"

namespace {

// Built-ins are called by their script names here, and their effect is checked mostly in the state
// manager's own slots, so a setter and getter that are wrong in the same way cannot hide each
// other.
class GPUStateBuiltins : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Function_RegisterGroup("3D..", true);
    }
    // Builds the one-argument form that some setters take in place of separate values.
    static ScriptValue Array(std::initializer_list<double> values) {
        ScriptValue v;
        ScriptValue_MakeRealArray(&v, values);
        return v;
    }
    // Copies row 0 of a returned array and then clears the value, so the caller must not use that
    // array afterwards. Anything but a filled array gives an empty vector, which fails the
    // comparison instead of reading through null.
    std::vector<double> Row(ScriptValue value) {
        std::vector<double> out;
        if (value.IsArray() && value.arr && value.arr->rowCount > 0) {
            for (int i = 0; i < value.arr->rows[0].length; ++i) out.push_back(value.arr->rows[0].items[i].real);
        }
        ScriptValue_Clear(&value);
        return out;
    }
};

TEST_F(GPUStateBuiltins, BlendModesRoundTripAndSeparateAlphaHasNoMode) {
    struct Case {
        double mode;
        uint32_t src, dest;
        double back;
    };
    // Mode 7 is no mode of its own: it sets the same pair as mode 0 (5, 6) and so reads back as 0.
    // Checking the source colour factor against the destination alpha factor covers both halves of
    // the state with two reads.
    for (const Case& c : {Case{0, 5, 6, 0}, Case{1, 5, 2, 1}, Case{2, 5, 4, 2}, Case{3, 1, 4, 3}, Case{7, 5, 6, 0}}) {
        Call("gpu_set_blendmode", {N(c.mode)});
        EXPECT_EQ(StateManager_GetRenderState(RS_SrcBlend), c.src) << c.mode;
        EXPECT_EQ(StateManager_GetRenderState(RS_DestBlendAlpha), c.dest) << c.mode;
        EXPECT_EQ(StateManager_GetRenderState(RS_SepAlphaEnable), 0u);
        EXPECT_EQ(Number("gpu_get_blendmode"), c.back) << c.mode;
    }
    // The colour pair 5, 2 alone would read back as mode 1; the differing alpha pair 2, 2 is what
    // makes the getter answer -1.
    Call("gpu_set_blendmode_ext_sepalpha", {N(5), N(2), N(2), N(2)});
    EXPECT_EQ(StateManager_GetRenderState(RS_SepAlphaEnable), 1u);
    EXPECT_EQ(Number("gpu_get_blendmode"), -1);
    EXPECT_EQ(Row(Call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{5, 2, 2, 2}));

    Call("gpu_set_blendmode_ext", {Array({5, 6, 1})});  // three values: the first two are used
    EXPECT_EQ(Row(Call("gpu_get_blendmode_ext")), (std::vector<double>{5, 6}));
    // Mode 0 again shows that the plain two-factor setter also ends the separate alpha set above.
    EXPECT_EQ(Number("gpu_get_blendmode"), 0);
    ClearReports();
    // One value is too few, so the call reports and the earlier pair 5, 6 stays, still read as
    // mode 0.
    Call("gpu_set_blendmode_ext", {Array({5})});
    EXPECT_TRUE(Reported("gpu_set_blendmode_ext() - invalid array (must be 2 values)"));
    EXPECT_EQ(Number("gpu_get_blendmode"), 0);
}

TEST_F(GPUStateBuiltins, WriteMasksFiltersAndRanges) {
    Call("gpu_set_colourwriteenable",
         {ScriptValue::Bool(true), ScriptValue::Bool(false), ScriptValue::Bool(true), ScriptValue::Bool(false)});
    // The first argument is bit 0 and the fourth is bit 3: on, off, on, off gives 1 + 4 = 5, and
    // the array 0, 1, 0, 1 below gives 2 + 8 = 10.
    EXPECT_EQ(StateManager_GetRenderState(RS_ColourWriteEnable), 5u);
    EXPECT_EQ(Row(Call("gpu_get_colourwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    Call("gpu_set_colorwriteenable", {Array({0, 1, 0, 1})});
    EXPECT_EQ(StateManager_GetRenderState(RS_ColourWriteEnable), 10u);

    // Without a stage argument the setter reaches every sampler stage and both address axes.
    Call("gpu_set_texrepeat", {ScriptValue::Bool(true)});
    for (int stage = 0; stage < kSamplerStagesCount; ++stage) {
        EXPECT_EQ(StateManager_GetSamplerState(stage, SS_AddressU), 0u) << stage;
        EXPECT_EQ(StateManager_GetSamplerState(stage, SS_AddressV), 0u) << stage;
    }
    EXPECT_EQ(Number("gpu_get_texrepeat"), 1);

    // Filtering goes off on the stages first, so the 1 read later from stage 7 can only come from
    // the call that names it.
    Call("gpu_set_tex_filter", {ScriptValue::Bool(false)});
    ClearReports();
    Call("gpu_set_texfilter_ext", {N(8), ScriptValue::Bool(true)});  // no stage 8: nothing, silently
    EXPECT_EQ(g_LastError, "");
    // Still 0: the write to stage 8 was dropped, not clamped to the last stage.
    EXPECT_EQ(Number("gpu_get_texfilter_ext", {N(7)}), 0);
    Call("gpu_set_texfilter_ext", {N(7), ScriptValue::Bool(true)});
    EXPECT_EQ(Number("gpu_get_texfilter_ext", {N(7)}), 1);
    EXPECT_EQ(Number("gpu_get_texfilter"), 0);

    Call("gpu_set_tex_max_aniso", {N(4)});
    // Two bad values through two setters make four messages. The _ext form reports under the plain
    // name, and does so even though stage 99 does not exist.
    for (double bad : {17.0, 0.0}) {
        Call("gpu_set_tex_max_aniso", {N(bad)});
        Call("gpu_set_tex_max_aniso_ext", {N(99), N(bad)});
    }
    EXPECT_EQ(Count("gpu_set_tex_max_aniso() - value must be between 1 and 16\n"), 4);
    // The refused values 17 and 0 left the earlier 4 in place.
    EXPECT_EQ(StateManager_GetSamplerState(3, SS_MaxAniso), 4u);
    EXPECT_EQ(g_LastError, "");

    // A fractional negative bias must survive storage in an integer slot. It also differs from -1,
    // the answer below for a stage that does not exist.
    Call("gpu_set_tex_mip_bias_ext", {N(2), N(-1.5)});
    EXPECT_EQ(Number("gpu_get_tex_mip_bias_ext", {N(2)}), -1.5);
    EXPECT_EQ(Number("gpu_get_tex_mip_bias_ext", {N(9)}), -1);
}

// Each wrong argument count reports its own row's text, form-feed byte (0x0C) included.
TEST_F(GPUStateBuiltins, WrongArgumentCountsReportTheirOwnText) {
    struct Case {
        const char* name;
        int argc;
        const char* message;
    };
    // Some texts name another spelling than the one called, so compare them as they stand. The
    // literals are split after \x0C because a hex escape swallows every hex digit that follows,
    // and the "a" of "alse" is one.
    const Case cases[] = {
        {"gpu_set_blendenable", 2,
         "gpu_set_blendenable() - wrong number of parameters (takes a single true\x0C"
         "alse parameter)"},
        {"gpu_set_zwriteenable", 0,
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\x0C"
         "alse parameter)"},
        {"gpu_set_alphatestref", 0,
         "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
        {"gpu_set_blendmode_ext", 3, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_colorwriteenable", 2, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_tex_mip_filter_ext", 1,
         "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
        {"gpu_get_colourwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_max_mip_ext", 0, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_get_tex_mip_bias", 1, "gpu_get_texmipbias() - shouldn't take any parameters"},
        {"gpu_set_state", 0, "gpu_set_state() - wrong number of arguments - should take ds_map"},
    };
    // Starts from 0 because the arguments passed below are 1: if a call with a wrong count were
    // still carried out, the last check would see the slot change.
    StateManager_SetRenderState(RS_BlendEnable, 0);
    for (const Case& c : cases) {
        ClearReports();
        std::vector<ScriptValue> args(static_cast<size_t>(c.argc), N(1));
        Call(c.name, args);
        EXPECT_TRUE(Reported(c.message)) << c.name << ": " << g_LastError;
    }
    EXPECT_EQ(StateManager_GetRenderState(RS_BlendEnable), 0u);
}

TEST_F(GPUStateBuiltins, TheWholeStateRoundTripsThroughAMap) {
    const int map = static_cast<int>(Number("gpu_get_state"));
    ASSERT_GE(map, 0);
    ASSERT_NE(DsMap_Find(map), nullptr);
    // Pins the number of keys, so a state added to or dropped from the map shows up here.
    EXPECT_EQ(DsMap_Find(map)->Size(), 98);

    // The raw words are kept, so float states are later compared bit for bit, without rounding.
    uint32_t render[kRenderStateCount], sampler[kSamplerStagesCount][kSamplerStatesPerStage];
    for (int i = 0; i < kRenderStateCount; ++i) render[i] = StateManager_GetRenderState(i);
    for (int s = 0; s < kSamplerStagesCount; ++s) {
        for (int k = 0; k < kSamplerStatesPerStage; ++k) sampler[s][k] = StateManager_GetSamplerState(s, k);
    }
    // Change every state the map names, then set the map back.
    Call("gpu_set_blendmode_ext_sepalpha", {N(1), N(2), N(4), N(5)});
    Call("gpu_set_colourwriteenable", {N(0), N(0), N(0), N(1)});
    Call("gpu_set_zfunc", {N(7)});
    Call("gpu_set_alphatestref", {N(99)});
    // Fog start is written straight to its slot; float states are stored there as their bit
    // pattern.
    StateManager_SetRenderState(RS_FogStart, StateManager_FloatBits(12.5f));
    Call("gpu_set_tex_mip_bias", {N(2.25)});
    Call("gpu_set_texrepeat_ext", {N(5), ScriptValue::Bool(false)});
    Call("gpu_set_tex_max_aniso_ext", {N(6), N(9)});
    {
        // The map is edited under the lock, and the inner scope releases it before gpu_set_state
        // runs. Neither added key names a real stage (12 is past the last, x is no number), so
        // both must be skipped without an error or a stray write.
        DsMutexHold hold;
        DsMap_Find(map)->AddKeyValue("magfilter12", 1, nullptr);
        DsMap_Find(map)->AddKeyValue("maxmipx", 3, nullptr);
    }
    ClearReports();
    Call("gpu_set_state", {N(map)});
    EXPECT_EQ(g_LastError, "");
    for (int i = 0; i < kRenderStateCount; ++i) EXPECT_EQ(StateManager_GetRenderState(i), render[i]) << "slot " << i;
    for (int s = 0; s < kSamplerStagesCount; ++s) {
        for (int k = 0; k < kSamplerStatesPerStage; ++k) {
            EXPECT_EQ(StateManager_GetSamplerState(s, k), sampler[s][k]) << "stage " << s << " state " << k;
        }
    }
    Call("gpu_set_state", {N(map + 1000)});
    EXPECT_TRUE(Reported("gpu_set_state() - ds_map index is invalid"));
    DsMap_Destroy(map);
}

}  // namespace
