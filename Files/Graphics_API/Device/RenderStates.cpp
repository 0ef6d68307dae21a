/*
 * Tracks render and sampler states so that only differences are sent to the back end. Each slot
 * has a current value, the value last applied and a changed flag; setters touch only the current
 * value and the flag, and StateManager_ApplyChanges sends the flagged slots. changedCount must
 * equal the number of set flags, because applying returns at once when it is 0. The state stack
 * saves and restores current values only, so a pop also needs an apply before the back end sees
 * it.
 */
#include "Files/Graphics_API/Device/RenderStates.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Device/StateManagerM.h"

StateManager g_StateManager;

// Copies the bits without converting the number, so that float states fit the shared uint32_t
// arrays: 1.0f becomes 0x3F800000.
uint32_t StateManager_FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float StateManager_BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

namespace {

void DefaultRenderStates(uint32_t* render) {
    // States that are not listed below default to 0.
    std::memset(render, 0, sizeof(uint32_t) * kRenderStateCount);
    render[RS_FillMode] = 3;
    render[RS_Shading] = 2;
    render[RS_ZWriteEnable] = 1;
    render[RS_SrcBlend] = 5;
    render[RS_DestBlend] = 6;
    render[RS_ZFunc] = 4;
    render[RS_AlphaTestFunc] = 5;
    render[RS_BlendEnable] = 1;
    render[RS_FogMode] = 1;
    render[RS_FogStart] = StateManager_FloatBits(0.0f);
    render[RS_FogEnd] = StateManager_FloatBits(1.0f);
    render[23] = 3;
    render[RS_ColourWriteEnable] = 15;
    render[RS_StencilFail] = 1;
    render[RS_StencilDepthFail] = 1;
    render[RS_StencilPass] = 1;
    render[RS_StencilFunc] = 8;
    render[RS_StencilReadMask] = 0xFFFFFFFFu;
    render[RS_StencilWriteMask] = 0xFFFFFFFFu;
    render[RS_SrcBlendAlpha] = 5;
    render[RS_DestBlendAlpha] = 6;
}

void DefaultSamplerStates(uint32_t* sampler) {
    for (int stage = 0; stage < kSamplerStagesCount; ++stage) {
        // Sampler states sit in one flat array, stage after stage, so a slot is stage *
        // kSamplerStatesPerStage + state.
        uint32_t* s = sampler + stage * kSamplerStatesPerStage;
        s[SS_MagFilter] = 1;
        s[SS_MinFilter] = 1;
        s[SS_AddressU] = 0;
        s[SS_AddressV] = 0;
        s[SS_MipFilter] = 1;
        s[SS_MinMip] = StateManager_FloatBits(0.0f);
        s[SS_MaxMip] = StateManager_FloatBits(16.0f);
        s[SS_MipBias] = StateManager_FloatBits(0.0f);
        s[SS_MaxAniso] = 16;
        s[SS_MipEnable] = 2;
    }
}

// Needed after flags are written in bulk, since only SetSlot keeps the count up to date by itself.
void RecountChanges() {
    StateManager& m = g_StateManager;
    m.changedCount = 0;
    for (bool changed : m.renderChanged) m.changedCount += changed;
    for (bool changed : m.samplerChanged) m.changedCount += changed;
    m.anyChange = m.changedCount > 0;
}

// A change made and undone between two flushes clears its flag again, so it costs nothing. Blend
// switches come a few hundred times a frame, so the flags are counted rather than scanned.
void SetSlot(uint32_t* current, const uint32_t* applied, bool* changed, int i, uint32_t value) {
    if (current[i] == value) return;
    // The comparison is with the applied value, not the previous one. If 5 is applied, setting 2
    // raises the flag and the count; setting 5 again lowers both.
    const bool now = value != applied[i];
    if (now != changed[i]) {
        changed[i] = now;
        StateManager& m = g_StateManager;
        m.changedCount += now ? 1 : -1;
        m.anyChange = m.changedCount > 0;
    }
    current[i] = value;
}

// Going through SetSlot flags only the slots that differ from what was last applied, so restoring
// an identical state sends nothing.
void Restore(const GPUStateEntry& entry) {
    StateManager& m = g_StateManager;
    for (int id = 0; id < kRenderStateCount; ++id) {
        SetSlot(m.renderCurrent, m.renderApplied, m.renderChanged, id, entry.render[id]);
    }
    for (int i = 0; i < kSamplerStateCount; ++i) {
        SetSlot(m.samplerCurrent, m.samplerApplied, m.samplerChanged, i, entry.sampler[i]);
    }
}

}  // namespace

void StateManager_ResetStates() {
    StateManager& m = g_StateManager;
    DefaultRenderStates(m.renderCurrent);
    DefaultRenderStates(m.renderApplied);
    DefaultSamplerStates(m.samplerCurrent);
    DefaultSamplerStates(m.samplerApplied);
    // Current and applied already hold the same defaults, yet every flag is raised so that the
    // next apply sends the full set whatever the back end holds.
    for (bool& changed : m.renderChanged) changed = true;
    for (bool& changed : m.samplerChanged) changed = true;
    RecountChanges();
    m.stackDepth = 0;
}

void StateManager_SetRenderState(int id, uint32_t value) {
    // Ids out of range are ignored here, and the getters return 0 for them, which looks the same
    // as a state whose value is 0.
    if (id < 0 || id >= kRenderStateCount) return;
    StateManager& m = g_StateManager;
    SetSlot(m.renderCurrent, m.renderApplied, m.renderChanged, id, value);
}

void StateManager_SetSamplerState(int stage, int state, uint32_t value) {
    if (stage < 0 || stage >= kSamplerStagesCount || state < 0 || state >= kSamplerStatesPerStage) return;
    StateManager& m = g_StateManager;
    SetSlot(m.samplerCurrent, m.samplerApplied, m.samplerChanged, stage * kSamplerStatesPerStage + state, value);
}

uint32_t StateManager_GetRenderState(int id) {
    if (id < 0 || id >= kRenderStateCount) return 0;
    return g_StateManager.renderCurrent[id];
}

uint32_t StateManager_GetSamplerState(int stage, int state) {
    if (stage < 0 || stage >= kSamplerStagesCount || state < 0 || state >= kSamplerStatesPerStage) return 0;
    return g_StateManager.samplerCurrent[stage * kSamplerStatesPerStage + state];
}

// Gives the value last sent, which differs from StateManager_GetSamplerState while a change is
// still waiting.
uint32_t StateManager_GetAppliedSamplerState(int stage, int state) {
    if (stage < 0 || stage >= kSamplerStagesCount || state < 0 || state >= kSamplerStatesPerStage) return 0;
    return g_StateManager.samplerApplied[stage * kSamplerStatesPerStage + state];
}

bool StateManager_HasChanges() { return g_StateManager.anyChange; }

void StateManager_ApplyChanges() {
    StateManager& m = g_StateManager;
    if (m.changedCount == 0) return;
    for (int id = 0; id < kRenderStateCount; ++id) {
        if (!m.renderChanged[id]) continue;
        GR_D3D_SetRenderState(id, m.renderCurrent[id]);
        // Recording the sent value along with clearing the flag keeps later comparisons in SetSlot
        // correct.
        m.renderApplied[id] = m.renderCurrent[id];
        m.renderChanged[id] = false;
    }
    for (int i = 0; i < kSamplerStateCount; ++i) {
        if (!m.samplerChanged[i]) continue;
        // Division and remainder turn the flat index back into its stage and state.
        GR_D3D_SetSamplerState(i / kSamplerStatesPerStage, i % kSamplerStatesPerStage, m.samplerCurrent[i]);
        m.samplerApplied[i] = m.samplerCurrent[i];
        m.samplerChanged[i] = false;
    }
    m.changedCount = 0;
    m.anyChange = false;
}

// Re-sends every render state and the samplers of stage 0, so that the back end's descriptions
// match the manager again; the other stages follow when they next change.
void StateManager_Flush() {
    StateManager& m = g_StateManager;
    // Flags are raised even where current equals applied, because the back end may have been
    // changed directly. Changes already waiting on other stages are sent in the same pass.
    for (bool& changed : m.renderChanged) changed = true;
    for (int state = 0; state < kSamplerStatesPerStage; ++state) m.samplerChanged[state] = true;
    RecountChanges();
    StateManager_ApplyChanges();
}

void StateManager_PushState() {
    StateManager& m = g_StateManager;
    // A full stack logs a message and leaves the stored entries and the depth as they were.
    if (m.stackDepth >= kGPUStateStackSize) {
        ReleaseConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    GPUStateEntry& entry = m.stack[m.stackDepth];
    std::memcpy(entry.render, m.renderCurrent, sizeof entry.render);
    std::memcpy(entry.sampler, m.samplerCurrent, sizeof entry.sampler);
    ++m.stackDepth;
}

void StateManager_PopState() {
    StateManager& m = g_StateManager;
    if (m.stackDepth <= 0) {
        ReleaseConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        // With nothing left to pop, the bottom entry is restored and the depth stays 0.
        Restore(m.stack[0]);
        return;
    }
    // stackDepth is the index of the next free entry, so it is lowered before the saved entry is
    // read.
    --m.stackDepth;
    Restore(m.stack[m.stackDepth]);
}
