// test-label: gpu
#include "Files/Graphics/GPUState.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Base/CapturedConsole.h"

namespace {

// Each test starts with the state manager at its defaults, the back end holding the same values
// and the release console captured, so pending flags and messages come from the test's own steps.
class GPUState : public ::testing::Test {
protected:
    // The order matters: the capture goes in first so that messages from the reset land in it, and
    // the flush comes after the reset so that no default is still waiting when the test body
    // starts.
    void SetUp() override {
        saved_ = ReleaseConsole;
        ReleaseConsole = &console_;
        StateManager_Reset();
        VertexBuilder_Flush();  // the back end now holds every value
    }
    // ReleaseConsole points at a member of the fixture, so the old console has to go back before
    // the fixture is destroyed, or the global would dangle.
    void TearDown() override { ReleaseConsole = saved_; }

    size_t Count(const std::string& message) const {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count as well:
        // "aa" is found twice in "aaa".
        for (size_t at = console_.text.find(message); at != std::string::npos; at = console_.text.find(message, at + 1))
            ++n;
        return n;
    }

    CapturedConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(GPUState, AChangeUndoneBeforeTheNextDrawSendsNothing) {
    EXPECT_FALSE(StateManager_HasChanges());
    // Clearing the back end's group flags here lets the later zero check show that the flush sent
    // nothing, rather than reading flags left by the flush in SetUp.
    g_StateManagerD3D.dirty = 0;
    // Blending is 1 by default, so 0 is a real change and the 1 below takes it back.
    StateManager_SetRenderState(RS_BlendEnable, 0);
    EXPECT_TRUE(StateManager_HasChanges());
    StateManager_SetRenderState(RS_BlendEnable, 1);
    EXPECT_FALSE(StateManager_HasChanges());
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateManagerD3D.dirty, 0u);
    EXPECT_EQ(StateManager_GetRenderState(RS_BlendEnable), 1u);

    // A real change reaches the back end once, at the flush.
    StateManager_SetRenderState(RS_BlendEnable, 0);
    EXPECT_TRUE(g_StateManagerD3D.desc.blendOn);  // not yet sent
    VertexBuilder_Flush();
    EXPECT_FALSE(g_StateManagerD3D.desc.blendOn);
    EXPECT_TRUE(g_StateManagerD3D.dirty & D3DGroup_Blend);
    EXPECT_FALSE(StateManager_HasChanges());
}

// Runs sequences of changes and undos against HasChanges, which must compare with what was last
// sent and not merely note that a setter was called.
TEST_F(GPUState, PendingChangesCountEverySlotUntilTheLastIsUndoneOrSent) {
    // Each row: render and sampler settings made one after another, and whether a change is
    // still waiting for the next flush after each.
    struct Step {
        bool sampler;
        // A render state id, or a sampler state id on stage 2 when sampler is true.
        int slot;
        uint32_t value;
        bool pending;
    };
    // The undo steps use the values read here, so they match what the flush in SetUp sent.
    const uint32_t blend = StateManager_GetRenderState(RS_BlendEnable);
    const uint32_t dest = StateManager_GetRenderState(RS_DestBlend);
    const uint32_t mag = StateManager_GetSamplerState(2, SS_MagFilter);
    // Row 0 changes two slots, and undoing one leaves the other waiting. Row 1 changes one slot
    // twice, which must count once, so a single undo clears it. Row 2 mixes a sampler with a
    // render state. Row 3 writes values already held. Each row ends with nothing pending, so the
    // next one starts level.
    const std::vector<std::vector<Step>> rows = {
        {{false, RS_BlendEnable, 0, true},
         {false, RS_DestBlend, 2, true},
         {false, RS_BlendEnable, blend, true},
         {false, RS_DestBlend, dest, false}},
        {{false, RS_DestBlend, 2, true}, {false, RS_DestBlend, 4, true}, {false, RS_DestBlend, dest, false}},
        {{true, SS_MagFilter, 0, true},
         {false, RS_DestBlend, 2, true},
         {false, RS_DestBlend, dest, true},
         {true, SS_MagFilter, mag, false}},
        {{false, RS_DestBlend, dest, false}, {true, SS_MagFilter, mag, false}},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < rows[r].size(); ++i) {
            const Step& step = rows[r][i];
            if (step.sampler) {
                StateManager_SetSamplerState(2, step.slot, step.value);
            } else {
                StateManager_SetRenderState(step.slot, step.value);
            }
            EXPECT_EQ(StateManager_HasChanges(), step.pending) << "row " << r << " step " << i;
        }
    }
    // Two changes sent by one flush leave nothing waiting, and undoing one afterwards is a change.
    StateManager_SetRenderState(RS_DestBlend, 2);
    StateManager_SetSamplerState(2, SS_MagFilter, 0);
    VertexBuilder_Flush();
    EXPECT_FALSE(StateManager_HasChanges());
    // Holds the back end's value for a destination blend of 2. The check below needs only that the
    // next flush moves it.
    const uint32_t sent = g_StateManagerD3D.desc.colourDstBlend;
    // This is the default value again, yet it counts as a change because the back end now holds 2.
    StateManager_SetRenderState(RS_DestBlend, dest);
    EXPECT_TRUE(StateManager_HasChanges());
    VertexBuilder_Flush();
    EXPECT_NE(g_StateManagerD3D.desc.colourDstBlend, sent);
    EXPECT_FALSE(StateManager_HasChanges());
}

TEST_F(GPUState, StackRefusesThe33rdPushAndPopRestoresThe32nd) {
    // Pushes 1 to 32 save the references 1 to 32. The 33rd finds the stack full, warns and saves
    // nothing, so the pop brings back 32 although 33 was the current value.
    for (uint32_t i = 1; i <= 33; ++i) {
        StateManager_SetRenderState(RS_AlphaTestRef, i);
        StateManager_PushState();
    }
    EXPECT_EQ(Count("GPU state stack has run out of space\n"), 1u);
    EXPECT_EQ(g_StateManager.stackDepth, kGPUStateStackSize);
    StateManager_PopState();
    EXPECT_EQ(StateManager_GetRenderState(RS_AlphaTestRef), 32u);
    EXPECT_EQ(g_StateManager.stackDepth, kGPUStateStackSize - 1);
}

TEST_F(GPUState, PopOnAnEmptyStackWarnsAndRestoresEntryZero) {
    // Entry zero receives 4 through the push, and the first pop leaves it there. The second pop
    // finds depth 0 and warns, but still loads entry zero, so 9 gives way to 4.
    StateManager_SetSamplerState(7, SS_MaxAniso, 4);
    StateManager_PushState();
    StateManager_PopState();
    StateManager_SetSamplerState(7, SS_MaxAniso, 9);
    StateManager_PopState();
    EXPECT_EQ(Count("Attempting to drop below bottom of GPU state stack\n"), 1u);
    EXPECT_EQ(g_StateManager.stackDepth, 0);
    EXPECT_EQ(StateManager_GetSamplerState(7, SS_MaxAniso), 4u);
    EXPECT_TRUE(StateManager_HasChanges());  // 9 was never sent, 4 differs from what was: changed
}

TEST_F(GPUState, DefaultsAndOutOfRangeGetters) {
    struct Case {
        int id;
        uint32_t value;
    } render[] = {{RS_FillMode, 3},
                  {RS_SrcBlend, 5},
                  {RS_DestBlend, 6},
                  {RS_ZFunc, 4},
                  {RS_BlendEnable, 1},
                  {RS_ColourWriteEnable, 15},
                  {RS_StencilFunc, 8},
                  {RS_StencilReadMask, 0xFFFFFFFFu},
                  {RS_FogEnd, StateManager_FloatBits(1.0f)},
                  {RS_SrcBlendAlpha, 5},
                  {RS_DestBlendAlpha, 6}};
    for (const Case& c : render) EXPECT_EQ(StateManager_GetRenderState(c.id), c.value) << "render state " << c.id;
    // Float settings are kept as their bit patterns in a uint32_t, so the expected value goes
    // through the same conversion.
    EXPECT_EQ(StateManager_GetSamplerState(3, SS_MaxMip), StateManager_FloatBits(16.0f));
    EXPECT_EQ(StateManager_GetSamplerState(3, SS_MaxAniso), 16u);
    EXPECT_EQ(StateManager_GetSamplerState(3, SS_MipEnable), 2u);
    // Ids beyond the tables must read as 0: render state 36, sampler stage 8, and sampler state 10
    // on stage 0.
    EXPECT_EQ(StateManager_GetRenderState(36), 0u);
    EXPECT_EQ(StateManager_GetSamplerState(8, 0), 0u);
    EXPECT_EQ(StateManager_GetAppliedSamplerState(0, 10), 0u);
}

TEST_F(GPUState, ForcedFlushResendsRenderStatesAndStageZeroOnly) {
    // Writing 99 straight into the back end leaves the manager unaware of any difference, so only
    // a flush that resends regardless of pending changes can put the values right. Stage 1 must
    // keep its 99.
    g_StateManagerD3D.desc.colourSrcBlend = 99;
    g_StateManagerD3D.desc.samplers[0].maxAnisotropy = 99;
    g_StateManagerD3D.desc.samplers[1].maxAnisotropy = 99;
    StateManager_Flush();
    EXPECT_EQ(g_StateManagerD3D.desc.colourSrcBlend, 5u);
    EXPECT_EQ(g_StateManagerD3D.desc.samplers[0].maxAnisotropy, 16u);
    EXPECT_EQ(g_StateManagerD3D.desc.samplers[1].maxAnisotropy, 99u);
}

}  // namespace
