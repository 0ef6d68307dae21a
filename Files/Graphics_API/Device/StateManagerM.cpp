/*
 * Holds one description of the draw state in g_StateManagerD3D and turns it into device state on
 * demand. The setters write raw numbers into desc and mark the matching group in dirty; nothing is
 * sent until Apply, which maps the numbers of a dirty group and sends its whole description. State
 * can therefore be set before a device exists, and the flags wait for the first Apply that finds
 * one. Code that writes desc directly has to mark the group as well, and refresh the shadow when
 * lighting, depth test, fog or culling changes.
 */
#include "Files/Graphics_API/Device/StateManagerM.h"

#include <cfloat>
#include <cstring>

#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "host/gpu/Gpu.h"

StateManagerD3D g_StateManagerD3D;

namespace {

// Read at the moment render state 1 is set, so changing it affects later calls only and leaves the
// description as it is.
bool g_newerModel = false;
// Feature levels compare as plain numbers: 9_1 (0x9100) lies below this one and 10_0 (0xA000)
// above it.
constexpr int kFeatureLevel9_3 = 0x9300;

// Float states arrive through the same integer parameter as the others, as raw bits: 0x3F800000
// comes out as 1.0f. The bytes are copied because reading the integer through a float pointer
// would break the aliasing rules.
float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void DefaultDescription(D3DStateDescription& d) {
    // Zeroing first switches off what is not named below, such as the alpha test. This works
    // because the description holds only plain numbers and flags; a member with a constructor
    // could not be cleared this way.
    std::memset(&d, 0, sizeof d);
    d.colourSrcBlend = 2;  // one
    d.colourDstBlend = 1;  // zero
    d.alphaSrcBlend = 2;
    d.alphaDstBlend = 1;
    d.colourWriteMask = 15;
    d.blendOn = false;
    d.depthTestOn = true;
    // Less-or-equal in Direct3D's numbering; D3D_MapComparison passes it through unchanged.
    d.depthFunc = 4;
    d.depthWritesOn = true;
    d.lightingOn = true;
    d.cullMode = 0;
    d.fillMode = 3;
    d.fogEnd = 1.0f;
    d.stencilReadMask = 0xFF;
    d.stencilWriteMask = 0xFF;
    // Function 8 passes every pixel and operation 1 keeps the stored value, so switching the
    // stencil on without setting anything else has no visible effect.
    d.stencilFunc = 8;
    d.stencilFail = d.stencilDepthFail = d.stencilPass = 1;
    for (D3DSamplerDescription& s : d.samplers) {
        s.magFilter = s.minFilter = s.mipFilter = 1;
        s.addressU = s.addressV = 0;
        s.minMip = 0.0f;
        s.maxMip = 16.0f;
        s.mipBias = 0.0f;
        s.maxAnisotropy = 16;
    }
}

// Has to follow any change of these four fields in desc, or the draw code goes on reading the old
// values. Restoring does without it, because the saved shadow is copied back together with its
// description.
void UpdateShadow() {
    StateManagerD3D& m = g_StateManagerD3D;
    m.shadow.lightingOn = m.desc.lightingOn;
    m.shadow.depthTestOn = m.desc.depthTestOn;
    m.shadow.fogOn = m.desc.fogOn;
    m.shadow.cullMode = m.desc.cullMode;
}

}  // namespace

// Anything but the blend factors 2 to 11, 14 and 15 becomes 1 (zero), so an unset 0 never reaches
// the device.
uint32_t D3D_MapColourBlend(uint32_t factor) {
    if ((factor >= 2 && factor <= 11) || factor == 14 || factor == 15) return factor;
    return 1;
}

// Direct3D takes no colour factors in the alpha equation, so each is replaced by its alpha
// counterpart: source colour 3 becomes source alpha 5, and inverse destination colour 10 becomes
// inverse destination alpha 8.
uint32_t D3D_MapAlphaBlend(uint32_t factor) {
    switch (factor) {
        case 3: return 5;
        case 4: return 6;
        case 9: return 7;
        case 10: return 8;
        case 2:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 14:
        case 15: return factor;
        default: return 1;
    }
}

// Out-of-range values, 0 included, become 8, which always passes.
uint32_t D3D_MapComparison(uint32_t comparison) { return comparison >= 1 && comparison <= 7 ? comparison : 8; }

// Out-of-range values become 1, which keeps the stored stencil value.
uint32_t D3D_MapStencilOp(uint32_t operation) { return operation >= 2 && operation <= 8 ? operation : 1; }

uint32_t D3D_MapCullMode(uint32_t mode) {
    if (mode == 1) return 2;
    if (mode == 2) return 3;
    return 1;
}

// Bit 0x10 is linear minification, 0x04 linear magnification and 0x01 linear mips. Mag 1, min 1
// and mip 0 give 0x14; mip 2 selects anisotropic filtering whatever the other two say.
uint32_t D3D_MapFilter(uint32_t magFilter, uint32_t minFilter, uint32_t mipFilter) {
    if (mipFilter == 2) return 0x55;  // anisotropic
    uint32_t filter = 0;
    if (minFilter == 1) filter |= 0x10;
    if (magFilter == 1) filter |= 0x04;
    if (mipFilter == 1) filter |= 0x01;
    return filter;
}

void GR_D3D_SetNewerModel(bool newer) { g_newerModel = newer; }
bool GR_D3D_IsNewerModel() { return g_newerModel; }

// Only adds flags; Apply is what clears them.
void GR_D3D_MarkStateGroupsDirty(uint32_t groups) { g_StateManagerD3D.dirty |= groups; }

void GR_D3D_SetRenderState(int id, uint32_t value) {
    StateManagerD3D& m = g_StateManagerD3D;
    D3DStateDescription& d = m.desc;
    bool on = value != 0;
    switch (id) {
        case 1:
            d.depthTestOn = on;
            // In the legacy model state 4 can still separate the two, but only until state 1 is
            // set again: test on, writes off, test on leaves writes on.
            if (!g_newerModel) d.depthWritesOn = on;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 2:
            d.fillMode = value;
            m.dirty |= D3DGroup_Rasterizer;
            break;
        case 4:
            d.depthWritesOn = on;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 5:
            d.alphaTestOn = on;
            m.dirty |= D3DGroup_PixelConstants;
            break;
        case 6:
            d.colourSrcBlend = value;
            m.dirty |= D3DGroup_Blend;
            break;
        case 7:
            d.colourDstBlend = value;
            m.dirty |= D3DGroup_Blend;
            break;
        case 8:
            d.cullMode = value;
            m.dirty |= D3DGroup_Rasterizer;
            break;
        case 9:
            d.depthFunc = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 10:
            d.alphaRef = value;
            m.dirty |= D3DGroup_PixelConstants;
            break;
        case 12:
            d.blendOn = on;
            m.dirty |= D3DGroup_Blend;
            break;
        case 13:
            d.fogOn = on;
            // The switch concerns both constant groups, while the fog colour marks only the pixel
            // group and the fog distances only the vertex group.
            m.dirty |= D3DGroup_PixelConstants | D3DGroup_VertexMaterialConstants;
            break;
        case 15:
            d.fogColour = value;
            m.dirty |= D3DGroup_PixelConstants;
            break;
        case 17:
            d.fogStart = BitsToFloat(value);
            m.dirty |= D3DGroup_VertexMaterialConstants;
            break;
        case 18:
            d.fogEnd = BitsToFloat(value);
            m.dirty |= D3DGroup_VertexMaterialConstants;
            break;
        case 21:
            d.lightingOn = on;
            m.dirty |= D3DGroup_VertexMaterialConstants;
            break;
        case 24:
            d.colourWriteMask = value;
            m.dirty |= D3DGroup_Blend;
            break;
        case 25:
            d.stencilOn = on;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 26:
            d.stencilFail = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 27:
            d.stencilDepthFail = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 28:
            d.stencilPass = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 29:
            d.stencilFunc = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 30:
            d.stencilRef = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 31:
            d.stencilReadMask = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 32:
            d.stencilWriteMask = value;
            m.dirty |= D3DGroup_DepthStencil;
            break;
        case 34:
            d.alphaSrcBlend = value;
            m.dirty |= D3DGroup_Blend;
            break;
        case 35:
            d.alphaDstBlend = value;
            m.dirty |= D3DGroup_Blend;
            break;
        // An unknown id leaves the description, the flags and the shadow untouched.
        default: return;
    }
    UpdateShadow();
}

// A stage without a texture takes no sampler updates; binding a texture there marks it again.
void GR_D3D_SetSamplerState(int stage, int state, uint32_t value) {
    // Besides overrunning the eight samplers, a larger stage would mark a foreign group: stage 8
    // would shift the flag to bit 12, the pixel constants.
    if (stage < 0 || stage > 7) return;
    D3DSamplerDescription& s = g_StateManagerD3D.desc.samplers[stage];
    switch (state) {
        case 0: s.magFilter = value; break;
        case 1: s.minFilter = value; break;
        case 2: s.addressU = value; break;
        case 3: s.addressV = value; break;
        case 4: s.mipFilter = value; break;
        case 5: s.minMip = BitsToFloat(value); break;
        case 6: s.maxMip = BitsToFloat(value); break;
        case 7: s.mipBias = BitsToFloat(value); break;
        case 8: s.maxAnisotropy = value; break;
        default: return;
    }
    if (GR_D3D_GetBoundTexture(stage)) g_StateManagerD3D.dirty |= D3DGroup_SamplerStage0 << stage;
}

// There is a single slot, so a second save before a restore replaces the first. The dirty flags
// are not part of it.
void GR_D3D_SaveRenderStates() {
    StateManagerD3D& m = g_StateManagerD3D;
    m.savedDesc = m.desc;
    m.savedShadow = m.shadow;
}

void GR_D3D_RestoreRenderStates() {
    StateManagerD3D& m = g_StateManagerD3D;
    m.desc = m.savedDesc;
    m.shadow = m.savedShadow;
    // The device may have received other state since the save, so groups 1 to 13 are sent again
    // without comparing. The matrix and lighting constants are not kept in the description, and
    // their flags stay as they were.
    m.dirty |= kD3DGroups1To13;
}

void GR_D3D_ResetRenderStates() {
    StateManagerD3D& m = g_StateManagerD3D;
    DefaultDescription(m.desc);
    UpdateShadow();
    m.dirty |= kD3DGroups1To13;
}

void StateManagerD3D::Apply(bool updateConstants) {
    // Without a device the flags stay set, so nothing collected so far is lost.
    if (dirty == 0 || !host::gpu::HasDevice()) return;
    const D3DStateDescription& d = desc;
    // The built-in shaders' constant buffers are refilled by their own code from the dirty
    // constant groups before this runs; here only the flags are settled (step below).
    if (dirty & D3DGroup_Blend) {
        host::gpu::BlendDesc blend;
        blend.enable = d.blendOn;
        blend.srcColour = static_cast<int>(D3D_MapColourBlend(d.colourSrcBlend));
        blend.dstColour = static_cast<int>(D3D_MapColourBlend(d.colourDstBlend));
        blend.srcAlpha = static_cast<int>(D3D_MapAlphaBlend(d.alphaSrcBlend));
        blend.dstAlpha = static_cast<int>(D3D_MapAlphaBlend(d.alphaDstBlend));
        blend.writeMask = d.colourWriteMask & 15;
        host::gpu::SetBlendState(blend);
    }
    if (dirty & D3DGroup_DepthStencil) {
        host::gpu::DepthStencilDesc ds;
        ds.depthEnable = d.depthTestOn;
        ds.depthWrite = d.depthWritesOn;
        ds.depthFunc = static_cast<int>(D3D_MapComparison(d.depthFunc));
        ds.stencilEnable = d.stencilOn;
        ds.readMask = static_cast<uint8_t>(d.stencilReadMask & 0xFF);
        ds.writeMask = static_cast<uint8_t>(d.stencilWriteMask & 0xFF);
        ds.failOp = static_cast<int>(D3D_MapStencilOp(d.stencilFail));
        ds.depthFailOp = static_cast<int>(D3D_MapStencilOp(d.stencilDepthFail));
        ds.passOp = static_cast<int>(D3D_MapStencilOp(d.stencilPass));
        ds.stencilFunc = static_cast<int>(D3D_MapComparison(d.stencilFunc));
        // The reference value travels beside the description, yet shares its dirty flag, so
        // changing it alone sends the whole group again.
        host::gpu::SetDepthStencilState(ds, static_cast<int>(d.stencilRef));
    }
    if (dirty & D3DGroup_Rasterizer) {
        host::gpu::RasterizerDesc raster;
        raster.wireframe = d.fillMode == 1 || d.fillMode == 2;
        raster.cull = static_cast<int>(D3D_MapCullMode(d.cullMode));
        raster.frontClockwise = true;
        raster.scissor = true;
        host::gpu::SetRasterizerState(raster);
    }
    for (int stage = 0; stage < 8; ++stage) {
        // Stage 3, for example, is flagged by bit 7 (0x80).
        if (!(dirty & (D3DGroup_SamplerStage0 << stage))) continue;
        const D3DSamplerDescription& s = d.samplers[stage];
        host::gpu::SamplerDesc sampler;
        sampler.filter = D3D_MapFilter(s.magFilter, s.minFilter, s.mipFilter);
        sampler.addressU = s.addressU ? 3 : 1;
        sampler.addressV = s.addressV ? 3 : 1;
        sampler.addressW = 3;
        sampler.mipLodBias = s.mipBias;
        sampler.maxAnisotropy = s.maxAnisotropy;
        sampler.minLod = s.minMip;
        // A level of 0 counts as not known and uses the sampler's own limit, like the levels above
        // 9_3.
        sampler.maxLod = featureLevel != 0 && featureLevel <= kFeatureLevel9_3 ? FLT_MAX : s.maxMip;
        host::gpu::SetSamplerState(stage, sampler);
    }
    // Blend, depth, rasterizer and sampler flags are done in either case. With 0x1002 set (pixel
    // constants and blend), passing false leaves 0x1000 for the code that fills the constants.
    dirty = updateConstants ? 0u : (dirty & kD3DConstantGroups);
}

// The device keeps no state objects of its own; what is released is the record that they exist.
void StateManagerD3D::ReleaseStates() {}

void StateManagerD3D::ReleaseAll() { ReleaseStates(); }

// Runs during static initialisation. The reset marks only groups 1 to 13, so the assignment after
// it adds the matrix and lighting groups, and the first Apply starts with everything dirty.
static const bool s_stateManagerD3DReady = (GR_D3D_ResetRenderStates(), g_StateManagerD3D.dirty = kD3DAllGroups, true);
