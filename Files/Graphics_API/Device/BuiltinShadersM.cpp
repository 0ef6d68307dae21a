/*
 * Builds the built-in shader programs and issues draws with them, or with a game's own shader when
 * one is current. GR_D3D_CreateBuiltinShaders must run with a device present before the built-in
 * pairs can draw. Each draw turns the vertex format key into a program and an input layout,
 * refills the constant blocks whose state is dirty, uploads the blocks that the program does not
 * hold yet, applies the device state and draws. Version numbers tie the shared constant blocks to
 * the copies inside each program, and layouts are cached per pair by format key.
 */
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/LightsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "host/gpu/Gpu.h"

// Null selects among the built-in pairs. When set, its program is used if it has one; otherwise
// the draw falls back to the colour pair.
D3DUserShader* g_D3DCurrentUserShader = nullptr;
// The constant values as last filled from the state, transforms and lights. Programs hold copies,
// which UploadStaleConstants brings up to date.
BuiltinConstants g_BuiltinConstants;
// Pair index of the last draw that was issued, or -1 when that draw used a game shader's program.
// A draw refused for lack of a layout leaves it alone.
int g_D3DLastDrawPair = -1;

namespace {

using host::gpu::ElementType;
using host::gpu::VertexElement;

// ---- shader sources -----------------------------------------------------------------------------
// Attribute locations are fixed for all four pairs (position 0, colour 1, texture coordinates 2,
// normal 3), so the built-in layouts suit every pair. Matrices arrive row-major with points as row
// vectors; GL reads them transposed, so M * v here is v × M.

const char* const kVertexCommon = R"(#version 330 core
uniform mat4 worldmat;
uniform mat4 worldviewmat;
uniform mat4 worldviewprojmat;
uniform int lightingenable;
uniform int fogenable;
uniform float fogstart;
uniform float rcpfogrange;
out vec4 v_Colour;
out vec2 v_TexCoord;
out float v_Fog;

float FogFactor(vec3 position) {
    if (fogenable == 0) return 0.0;
    float z = (worldviewmat * vec4(position, 1.0)).z;
    return (z - fogstart) * rcpfogrange;
}
)";

// These vertices have no texture coordinates, but the common part declares the output, so it gets
// a defined value.
const char* const kVertexColour = R"(
in vec3 in_Position;
in vec4 in_Colour;
void main() {
    gl_Position = worldviewprojmat * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_TexCoord = vec2(0.0);
    v_Fog = FogFactor(in_Position);
}
)";

const char* const kVertexTextured = R"(
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
void main() {
    gl_Position = worldviewprojmat * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_TexCoord = in_TexCoord;
    v_Fog = FogFactor(in_Position);
}
)";

// Takes the same four inputs as the lit pair, so both can draw the same vertices with one layout;
// here the vertex colour passes through unlit.
const char* const kVertexUnlit3D = R"(
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
in vec3 in_Normal;
void main() {
    gl_Position = worldviewprojmat * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_TexCoord = in_TexCoord;
    v_Fog = FogFactor(in_Position);
}
)";

// Directional lights shine along posdir; point lights light what lies closer than their range,
// without attenuation inside it.
const char* const kVertexLit3D = R"(
uniform vec4 ambientcol;
uniform vec4 dirlight_posrange[8];
uniform vec4 dirlight_colour[8];
uniform vec4 pointlight_posrange[8];
uniform vec4 pointlight_colour[8];
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
in vec3 in_Normal;

vec4 Lit(vec4 colour) {
    vec3 n = normalize(mat3(worldmat) * in_Normal);
    vec3 p = (worldmat * vec4(in_Position, 1.0)).xyz;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        sum += max(dot(-n, dirlight_posrange[i].xyz), 0.0) * dirlight_colour[i].rgb;
    }
    for (int i = 0; i < 8; ++i) {
        vec3 away = p - pointlight_posrange[i].xyz;
        float inRange = length(away) < pointlight_posrange[i].w ? 1.0 : 0.0;
        sum += inRange * max(dot(-n, normalize(away)), 0.0) * pointlight_colour[i].rgb;
    }
    return vec4(min(sum * colour.rgb + ambientcol.rgb, vec3(1.0)), colour.a);
}

void main() {
    gl_Position = worldviewprojmat * vec4(in_Position, 1.0);
    v_Colour = lightingenable != 0 ? Lit(in_Colour) : in_Colour;
    v_TexCoord = in_TexCoord;
    v_Fog = FogFactor(in_Position);
}
)";

// Only alpha strictly above the reference survives the alpha test. The reference and a texel of
// the same byte value must compare equal whatever rounding the sampler's conversion has, hence
// the allowance far below one step of a byte. Fog blends the colour only, never the alpha.
const char* const kPixelCommon = R"(#version 330 core
uniform int fogenable;
uniform vec3 fogcol;
uniform int alphatestenable;
uniform float alpharef;
in vec4 v_Colour;
in vec2 v_TexCoord;
in float v_Fog;
out vec4 o_Colour;

vec4 Finish(vec4 c) {
    if (alphatestenable != 0 && alpharef + 1.0e-5 >= c.a) discard;
    if (fogenable != 0) c.rgb = c.rgb + clamp(v_Fog, 0.0, 1.0) * (fogcol - c.rgb);
    return c;
}
)";

// The same pixel shaders for draws with fog and the alpha test both off, which is nearly every 2D
// draw: without the per-pixel tests and the possible discard a software rasteriser shades
// noticeably faster, and what they would compute is the colour unchanged.
const char* const kPixelCommonPlain = R"(#version 330 core
in vec4 v_Colour;
in vec2 v_TexCoord;
out vec4 o_Colour;

vec4 Finish(vec4 c) { return c; }
)";

// The alpha test in Finish sees the product, so a low vertex alpha can discard texels whose own
// alpha is above the reference.
const char* const kPixelTextured = R"(
uniform sampler2D simpleTexture;
void main() { o_Colour = Finish(texture(simpleTexture, v_TexCoord) * v_Colour); }
)";

const char* const kPixelColour = R"(
void main() { o_Colour = Finish(v_Colour); }
)";

// Attribute names by location.
const std::vector<std::string> kAttributes = {"in_Position", "in_Colour", "in_TexCoord", "in_Normal"};
// These numbers must follow the order of kAttributes: the programs bind their names in that order
// and the built-in layouts use the numbers.
constexpr int kLocationPosition = 0, kLocationColour = 1, kLocationTexCoord = 2, kLocationNormal = 3;

// An input's index in its list becomes its attribute location in GR_D3D_GetInputLayout, so these
// lists must keep the order of kAttributes, with position first and normal last.
const std::vector<ShaderInput> kInputsColour = {{VertexUsage_Position, 0}, {VertexUsage_Colour, 0}};
const std::vector<ShaderInput> kInputsTextured = {
    {VertexUsage_Position, 0}, {VertexUsage_Colour, 0}, {VertexUsage_TexCoord, 0}};
const std::vector<ShaderInput> kInputs3D = {
    {VertexUsage_Position, 0}, {VertexUsage_Colour, 0}, {VertexUsage_TexCoord, 0}, {VertexUsage_Normal, 0}};

// The shader bodies of one pair, which are appended to the common parts, and the inputs a layout
// must feed.
struct PairSource {
    const char* vertex;
    const char* pixel;
    const std::vector<ShaderInput>* inputs;
};
// Indexed by the ShaderPair_ constants, in step with g_builtin.pairs. Moving a row changes which
// shaders a format is drawn with.
const PairSource kPairs[kBuiltinShaderPairs] = {
    {kVertexUnlit3D, kPixelTextured, &kInputs3D},
    {kVertexLit3D, kPixelTextured, &kInputs3D},
    {kVertexColour, kPixelColour, &kInputsColour},
    {kVertexTextured, kPixelTextured, &kInputsTextured},
};

// ---- built-in layouts ---------------------------------------------------------------------------

struct LayoutElement {
    // Looked up against a shader input's usage; the element beside it gives the component count,
    // type and byte offset.
    int32_t usage;
    VertexElement element;  // location filled per shader input
};

// Elements of a built-in vertex format, identified by its size in bytes. The offsets add up to the
// stride: the textured format has 8 bytes of coordinates, 4 of colour and 12 of position, 24 in
// all. Any other stride gives an empty list. The lists are static, so the returned reference stays
// valid.
const std::vector<LayoutElement>& BuiltinElements(int stride) {
    static const std::vector<LayoutElement> colour = {{VertexUsage_Position, {0, 3, ElementType::Float, 0}},
                                                      {VertexUsage_Colour, {0, 4, ElementType::UByteNormalised, 12}}};
    static const std::vector<LayoutElement> textured = {{VertexUsage_TexCoord, {0, 2, ElementType::Float, 0}},
                                                        {VertexUsage_Colour, {0, 4, ElementType::UByteNormalised, 8}},
                                                        {VertexUsage_Position, {0, 3, ElementType::Float, 12}}};
    static const std::vector<LayoutElement> threeD = {{VertexUsage_Position, {0, 3, ElementType::Float, 0}},
                                                      {VertexUsage_Normal, {0, 3, ElementType::Float, 12}},
                                                      {VertexUsage_Colour, {0, 4, ElementType::UByteNormalised, 24}},
                                                      {VertexUsage_TexCoord, {0, 2, ElementType::Float, 28}}};
    static const std::vector<LayoutElement> none;
    switch (stride) {
        case kLayoutColour: return colour;
        case kLayoutTextured: return textured;
        case kLayout3D: return threeD;
        default: return none;
    }
}

// Makes a layout with the fixed attribute locations, whatever order the elements have in memory:
// the textured format starts with its coordinates, yet they go to location 2. The caller owns the
// result.
host::gpu::InputLayout* MakeBuiltinLayout(int stride) {
    std::vector<VertexElement> elements;
    for (const LayoutElement& e : BuiltinElements(stride)) {
        VertexElement v = e.element;
        switch (e.usage) {
            case VertexUsage_Position: v.location = kLocationPosition; break;
            case VertexUsage_Colour: v.location = kLocationColour; break;
            case VertexUsage_TexCoord: v.location = kLocationTexCoord; break;
            // The normal is the one usage left in the built-in lists.
            default: v.location = kLocationNormal; break;
        }
        elements.push_back(v);
    }
    return host::gpu::CreateInputLayout(elements, stride);
}

// The device element that reads one element of a user format.
VertexElement ElementOfType(int32_t type, int32_t offset) {
    // Location 0 is a placeholder that the caller overwrites. Colours are normalised, so byte 255
    // reaches the shader as 1.0, while types not listed here arrive as four raw byte values.
    switch (type) {
        case VertexType_Float1: return {0, 1, ElementType::Float, offset};
        case VertexType_Float2: return {0, 2, ElementType::Float, offset};
        case VertexType_Float3: return {0, 3, ElementType::Float, offset};
        case VertexType_Float4: return {0, 4, ElementType::Float, offset};
        case VertexType_Colour: return {0, 4, ElementType::UByteNormalised, offset};
        default: return {0, 4, ElementType::UByte, offset};
    }
}

// ---- the pairs and their constants --------------------------------------------------------------

enum ConstantGroup { Group_Matrices, Group_VertexMaterial, Group_Lighting, Group_PixelMaterial, kConstantGroups };

// One compiled program of a pair and the version of each constant group it holds.
struct PairProgram {
    host::gpu::Program* program = nullptr;
    // Zero means nothing uploaded. Group versions start at 1 and only grow, so a new program takes
    // every group at its first use.
    uint64_t uploaded[kConstantGroups] = {};
};

// Both variants share the vertex shader and the pixel body. Each tracks its own uploads, because
// uniforms belong to a single GL program.
struct Pair {
    PairProgram full;   // fog and alpha test as the constants say
    PairProgram plain;  // for draws with both off; null when it failed to build
    InputLayoutCache cache;
};

// Owns the programs and layouts of the built-in shaders. The number in each layout's name is the
// vertex size in bytes.
struct BuiltinState {
    Pair pairs[kBuiltinShaderPairs];
    host::gpu::InputLayout* layout16 = nullptr;
    host::gpu::InputLayout* layout24 = nullptr;
    host::gpu::InputLayout* layout36 = nullptr;
    uint64_t version[kConstantGroups] = {1, 1, 1, 1};
    // True only when the full program of every pair was built; a missing plain variant does not
    // count against it.
    bool ready = false;
};
BuiltinState g_builtin;

void FillMatrices() {
    MatrixConstants& c = g_BuiltinConstants.matrices;
    std::memcpy(c.worldmat, g_D3DTransforms[Transform_World], sizeof c.worldmat);
    std::memcpy(c.worldviewmat, g_D3DTransforms[Transform_WorldView], sizeof c.worldviewmat);
    // World-view comes first and projection second, the order that suits points as row vectors.
    // The product is stored, so a change to either transform needs the matrix group marked dirty.
    Matrix_Multiply(c.worldviewprojmat, g_D3DTransforms[Transform_WorldView], g_D3DTransforms[Transform_Projection]);
}

void FillVertexMaterial() {
    const D3DStateDescription& d = g_StateManagerD3D.desc;
    VertexMaterialConstants& c = g_BuiltinConstants.vertexMaterial;
    c.lightingenable = d.lightingOn ? 1 : 0;
    c.fogenable = d.fogOn ? 1 : 0;
    c.fogstart = d.fogStart;
    float range = d.fogEnd - d.fogStart;
    // With fog from 100 to 300 the factor is 1/200, so a vertex at view depth 200 gets (200 - 100)
    // / 200 = 0.5. An empty or reversed range uses 1, which avoids dividing by zero; the pixel
    // shader clamps the result.
    c.rcpfogrange = range > 0.0f ? 1.0f / range : 1.0f;
}

void FillLighting() {
    // The shader loops over all eight slots without a count, so an unused slot needs a value that
    // adds nothing. Black light does that, and the unit vector and range of 1 keep the arithmetic
    // defined.
    static const LightConstantSlot kNeutral = {{0.0f, 1.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}};
    LightingConstants& c = g_BuiltinConstants.lighting;
    std::memcpy(c.ambientcol, g_D3DLighting.ambient, sizeof c.ambientcol);
    for (int i = 0; i < kD3DLightCount; ++i) {
        const D3DLight& light = g_D3DLighting.lights[i];
        LightConstantSlot lit;
        std::memcpy(lit.posdir, light.posdir, sizeof lit.posdir);
        lit.range = light.range;
        std::memcpy(lit.diffusecol, light.colour, sizeof lit.diffusecol);
        // Kind 0 is directional and kind 1 is a point light. A light keeps its index and fills one
        // array while the other gets the neutral slot: an enabled point light 3 sets
        // pointlights[3] and leaves dirlights[3] neutral.
        c.dirlights[i] = light.enabled && light.kind == 0 ? lit : kNeutral;
        c.pointlights[i] = light.enabled && light.kind == 1 ? lit : kNeutral;
    }
}

void FillPixelMaterial() {
    const D3DStateDescription& d = g_StateManagerD3D.desc;
    PixelMaterialConstants& c = g_BuiltinConstants.pixelMaterial;
    c.fogenable = d.fogOn ? 1 : 0;
    // Red is the lowest byte. 0xFF8000 gives 0 for red, 128/255 or about 0.502 for green, and 1
    // for blue.
    for (int i = 0; i < 3; ++i) c.fogcol[i] = static_cast<float>((d.fogColour >> (8 * i)) & 0xFF) / 255.0f;
    c.alphatestenable = d.alphaTestOn ? 1 : 0;
    // Scaled to match a sampled alpha. With a reference of 128, a pixel whose alpha is 128/255 is
    // discarded and one at 129/255 survives, since a byte step is far larger than the shader's
    // allowance.
    c.alpharef = static_cast<float>(d.alphaRef) / 255.0f;
    c.pad[0] = c.pad[1] = 0.0f;
}

// Refills the blocks whose group is dirty; a refilled block gets a new version.
void FillDirtyConstants() {
    // The bits are only read here. The state manager's Apply clears them, so the blocks must be
    // filled before it runs.
    uint32_t dirty = g_StateManagerD3D.dirty;
    if (dirty & D3DGroup_MatrixConstants) {
        FillMatrices();
        ++g_builtin.version[Group_Matrices];
    }
    if (dirty & D3DGroup_VertexMaterialConstants) {
        FillVertexMaterial();
        ++g_builtin.version[Group_VertexMaterial];
    }
    if (dirty & D3DGroup_LightingConstants) {
        FillLighting();
        ++g_builtin.version[Group_Lighting];
    }
    if (dirty & D3DGroup_PixelConstants) {
        FillPixelMaterial();
        ++g_builtin.version[Group_PixelMaterial];
    }
}

// Not every program has every uniform: the plain variants lack fogcol, and only the lit pair has
// ambientcol. GL reports location -1 for a missing name and ignores values set there.
void SetInt(host::gpu::Program* p, const char* name, int32_t value) {
    host::gpu::SetUniformInts(p, host::gpu::UniformLocation(p, name), 1, 1, &value);
}
void SetFloats(host::gpu::Program* p, const char* name, int components, int count, const float* values) {
    host::gpu::SetUniformFloats(p, host::gpu::UniformLocation(p, name), components, count, values);
}

// Sends one whole group to a program by uniform name. The strings must match the names in the
// shader sources above, as a misspelt one would not be found.
void UploadGroup(host::gpu::Program* p, int group) {
    const BuiltinConstants& c = g_BuiltinConstants;
    switch (group) {
        case Group_Matrices:
            host::gpu::SetUniformMatrices(p, host::gpu::UniformLocation(p, "worldmat"), 1, c.matrices.worldmat);
            host::gpu::SetUniformMatrices(p, host::gpu::UniformLocation(p, "worldviewmat"), 1, c.matrices.worldviewmat);
            host::gpu::SetUniformMatrices(p, host::gpu::UniformLocation(p, "worldviewprojmat"), 1,
                                          c.matrices.worldviewprojmat);
            break;
        case Group_VertexMaterial:
            SetInt(p, "lightingenable", c.vertexMaterial.lightingenable);
            SetInt(p, "fogenable", c.vertexMaterial.fogenable);
            SetFloats(p, "fogstart", 1, 1, &c.vertexMaterial.fogstart);
            SetFloats(p, "rcpfogrange", 1, 1, &c.vertexMaterial.rcpfogrange);
            break;
        case Group_Lighting: {
            // The slots mix position, range and colour, while the shader wants separate vec4
            // arrays. The first index is the kind, 0 directional and 1 point, then the light, then
            // the component, so posrange[1][2][3] is the range of point light 2.
            float posrange[2][8][4], colour[2][8][4];
            for (int i = 0; i < 8; ++i) {
                const LightConstantSlot* slots[2] = {&c.lighting.dirlights[i], &c.lighting.pointlights[i]};
                for (int k = 0; k < 2; ++k) {
                    std::memcpy(posrange[k][i], slots[k]->posdir, sizeof(float) * 3);
                    posrange[k][i][3] = slots[k]->range;
                    std::memcpy(colour[k][i], slots[k]->diffusecol, sizeof(float) * 4);
                }
            }
            SetFloats(p, "ambientcol", 4, 1, c.lighting.ambientcol);
            SetFloats(p, "dirlight_posrange", 4, 8, &posrange[0][0][0]);
            SetFloats(p, "dirlight_colour", 4, 8, &colour[0][0][0]);
            SetFloats(p, "pointlight_posrange", 4, 8, &posrange[1][0][0]);
            SetFloats(p, "pointlight_colour", 4, 8, &colour[1][0][0]);
            break;
        }
        case Group_PixelMaterial:
            // Both shader stages declare fogenable, and in a linked GL program that is a single
            // uniform. The vertex material group writes it too; both blocks take it from fogOn.
            SetInt(p, "fogenable", c.pixelMaterial.fogenable);
            SetFloats(p, "fogcol", 3, 1, c.pixelMaterial.fogcol);
            SetInt(p, "alphatestenable", c.pixelMaterial.alphatestenable);
            SetFloats(p, "alpharef", 1, 1, &c.pixelMaterial.alpharef);
            break;
        default: break;
    }
}

// Uploads just the groups whose version differs from what this program holds. If the matrices are
// at version 5 and the plain variant last took version 3, it gets them when it is next used, even
// though the full variant is already current.
void UploadStaleConstants(PairProgram& pair) {
    for (int group = 0; group < kConstantGroups; ++group) {
        if (pair.uploaded[group] == g_builtin.version[group]) continue;
        UploadGroup(pair.program, group);
        pair.uploaded[group] = g_builtin.version[group];
    }
}

// The program of a pair that suits the current constants.
PairProgram& ChooseProgram(Pair& pair) {
    const PixelMaterialConstants& pixel = g_BuiltinConstants.pixelMaterial;
    // Reads the filled pixel block, so FillDirtyConstants has to run first. If the plain variant
    // is missing, the full program gives the same colour with both switches at 0.
    bool plain = pixel.fogenable == 0 && pixel.alphatestenable == 0;
    return plain && pair.plain.program ? pair.plain : pair.full;
}

void ReleasePairProgram(PairProgram& p) {
    host::gpu::ReleaseProgram(p.program);
    p.program = nullptr;
    // Back to zero, so that a program built later in this slot takes all constants again; the
    // group versions themselves are not reset.
    for (uint64_t& v : p.uploaded) v = 0;
}

// Any number outside 2 to 5 is drawn as separate points.
host::gpu::Primitive Topology(int type) {
    switch (type) {
        case 2: return host::gpu::Primitive::LineList;
        case 3: return host::gpu::Primitive::LineStrip;
        case 4: return host::gpu::Primitive::TriangleList;
        case 5: return host::gpu::Primitive::TriangleStrip;
        default: return host::gpu::Primitive::PointList;
    }
}

// Takes the shadow copy of the state, whereas the lightingenable constant is filled from desc.
bool LightingOn() { return g_StateManagerD3D.shadow.lightingOn; }

}  // namespace

// ---- input layouts --------------------------------------------------------------------------------

int32_t ShaderInput_UsageOfSemantic(const char* name) {
    // The order is fixed, because a usage number is the index plus one: POSITION is 1, COLOR 2,
    // NORMAL 3, TEXCOORD 4.
    static const char* const kNames[] = {"POSITION", "COLOR",   "NORMAL",   "TEXCOORD",   "BLENDWEIGHT", "BLENDINDICES",
                                         "PSIZE",    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT",   "FOG"};
    for (int i = 0; i < 12; ++i) {
        if (name && std::strcmp(name, kNames[i]) == 0) return i + 1;
    }
    // A null or unknown name counts as a texture coordinate. The comparison is case-sensitive.
    return VertexUsage_TexCoord;
}

// Empties the cache and leaves it ready for use again. Layout pointers taken from it earlier must
// not be used after this.
void InputLayoutCache_Release(InputLayoutCache* cache) {
    cache->lastHit = -1;
    for (InputLayoutCache::Entry& e : cache->entries) host::gpu::ReleaseInputLayout(e.layout);
    cache->entries.clear();
}

// Returns the layout that feeds the given shader inputs from vertices of this format, building it
// on first request. The cache keeps ownership. Entries are matched by format key alone, so one
// cache must always be used with the same inputs. Null means the format cannot feed the shader.
host::gpu::InputLayout* GR_D3D_GetInputLayout(int32_t formatKey, InputLayoutCache* cache,
                                              const std::vector<ShaderInput>& inputs) {
    // Consecutive draws tend to share a format, so the last entry is tried before the search.
    if (cache->lastHit >= 0 && cache->lastHit < static_cast<int>(cache->entries.size()) &&
        cache->entries[cache->lastHit].key == formatKey) {
        return cache->entries[cache->lastHit].layout;
    }
    for (size_t i = 0; i < cache->entries.size(); ++i) {
        if (cache->entries[i].key != formatKey) continue;
        cache->lastHit = static_cast<int>(i);
        return cache->entries[i].layout;
    }

    std::vector<VertexElement> elements;
    int stride = 0;
    bool complete = true;
    // With the user bit set, the key names a registered format; without it, the key is itself the
    // stride of a built-in format.
    if (formatKey & kVertexFormatUserBit) {
        const CVertexFormat* format = VertexFormat_Find(formatKey);
        if (format && format->elementCount > 0) {
            stride = format->stride;
            for (size_t location = 0; location < inputs.size(); ++location) {
                const ShaderInput& in = inputs[location];
                int32_t seen = 0;
                bool found = false;
                for (int32_t e = 0; e < format->elementCount && !found; ++e) {
                    const VertexElementRecord& element = format->elements[e];
                    if (element.usage != in.usage) continue;
                    // The semantic index picks among elements of equal usage. For a second texture
                    // coordinate, index 1, the first match is passed over while seen goes from 0
                    // to 1, and the next one is taken.
                    if (seen++ != in.semanticIndex) continue;
                    VertexElement v = ElementOfType(element.type, element.offset);
                    v.location = static_cast<int>(location);
                    elements.push_back(v);
                    found = true;
                }
                complete = complete && found;
            }
        }
    } else {
        stride = formatKey;
        for (size_t location = 0; location < inputs.size(); ++location) {
            bool found = false;
            for (const LayoutElement& e : BuiltinElements(formatKey)) {
                // A built-in format has each usage at most once, so an input with a semantic index
                // above 0 finds nothing.
                if (e.usage != inputs[location].usage || inputs[location].semanticIndex != 0) continue;
                VertexElement v = e.element;
                v.location = static_cast<int>(location);
                elements.push_back(v);
                found = true;
                break;
            }
            complete = complete && found;
        }
    }

    // A shader input that no element feeds makes the layout fail, as the device would.
    host::gpu::InputLayout* layout = nullptr;
    // With no element at all, as for an unknown format, the layout stays null and this message is
    // not printed.
    if (!elements.empty()) {
        layout = complete ? host::gpu::CreateInputLayout(elements, stride) : nullptr;
        if (!layout) {
            ReleaseConsole->Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        }
    }
    // Failures are stored as well, so a mismatch is reported once per format and cache, and later
    // calls return null at once.
    cache->entries.push_back({formatKey, layout});
    cache->lastHit = static_cast<int>(cache->entries.size()) - 1;
    return layout;
}

// ---- creation -------------------------------------------------------------------------------------

void GR_D3D_CreateBuiltinShaders() {
    // Releasing first makes it possible to call this again without leaking the previous programs.
    // Without a device everything then stays empty and not ready.
    GR_D3D_ReleaseBuiltinShaders();
    if (!g_D3DDisplay.hasDevice) return;
    bool allMade = true;
    for (int i = 0; i < kBuiltinShaderPairs; ++i) {
        // The common part has to come first, since it opens with the #version line that GLSL
        // requires ahead of other code.
        std::string vertex = std::string(kVertexCommon) + kPairs[i].vertex;
        std::string pixel = std::string(kPixelCommon) + kPairs[i].pixel;
        std::string log;
        Pair& pair = g_builtin.pairs[i];
        pair.full.program = host::gpu::CreateProgram(vertex.c_str(), pixel.c_str(), kAttributes, &log);
        if (!pair.full.program) {
            // The loop goes on after a failure, so the remaining pairs can still draw and each
            // broken one is reported.
            allMade = false;
            ReleaseConsole->Output("Built-in shader %d failed to build: %s\n", i, log.c_str());
        }
        GR_D3D_CheckResult(pair.full.program ? 0 : kResultFail, "GR_D3D_Device->CreateVertexShader", __FILE__,
                           __LINE__);
        // The plain variant is only an optimisation: it is tried once the full program exists, and
        // its failure is neither reported nor counted.
        if (pair.full.program) {
            std::string plainPixel = std::string(kPixelCommonPlain) + kPairs[i].pixel;
            pair.plain.program = host::gpu::CreateProgram(vertex.c_str(), plainPixel.c_str(), kAttributes, &log);
        }
    }
    g_builtin.layout36 = MakeBuiltinLayout(kLayout3D);
    g_builtin.layout16 = MakeBuiltinLayout(kLayoutColour);
    g_builtin.layout24 = MakeBuiltinLayout(kLayoutTextured);
    g_builtin.ready = allMade;
    // The programs hold none of the constants yet.
    GR_D3D_MarkStateGroupsDirty(kD3DConstantGroups);
}

// Frees the programs, the cached layouts and the three shared ones, and clears the pointers, so
// calling it twice or before any creation finds nothing left over from an earlier build.
void GR_D3D_ReleaseBuiltinShaders() {
    for (Pair& pair : g_builtin.pairs) {
        ReleasePairProgram(pair.full);
        ReleasePairProgram(pair.plain);
        InputLayoutCache_Release(&pair.cache);
    }
    for (host::gpu::InputLayout** layout : {&g_builtin.layout16, &g_builtin.layout24, &g_builtin.layout36}) {
        host::gpu::ReleaseInputLayout(*layout);
        *layout = nullptr;
    }
    g_builtin.ready = false;
}

bool GR_D3D_BuiltinShadersReady() { return g_builtin.ready; }

// ---- drawing --------------------------------------------------------------------------------------

int GR_D3D_StrideOfFormat(int32_t formatKey) {
    // The key of a built-in format is its size in bytes. Zero or a negative key gives 1, as does
    // an unknown user format below.
    if (!(formatKey & kVertexFormatUserBit)) return formatKey > 0 ? formatKey : 1;
    if (const CVertexFormat* format = VertexFormat_Find(formatKey)) return format->stride;
    ReleaseConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(formatKey));
    return 1;
}

// Draws count vertices, not primitives, starting byteOffset bytes into the buffer. The choice of
// program and layout comes first, because a draw without a layout must stop before any constants
// or state are touched.
void GR_D3D_DrawPrimitives(int type, int count, size_t byteOffset, int32_t formatKey, host::gpu::Buffer* buffer) {
    GR_D3D_StrideOfFormat(formatKey);  // reports an unknown user format
    int pairIndex = ShaderPair_Colour;
    // This default also serves the fallback for a failed game shader with 3D vertices: position
    // and colour sit at locations 0 and 1 in every built-in layout, which is all the colour pair
    // reads.
    host::gpu::InputLayout* layout = g_builtin.layout36;
    host::gpu::Program* program = nullptr;
    bool updateConstants = false;

    if (g_D3DCurrentUserShader && g_D3DCurrentUserShader->GPUProgram()) {
        program = g_D3DCurrentUserShader->GPUProgram();
        g_D3DCurrentUserShader->UploadConstants();
        layout = g_D3DCurrentUserShader->GetInputLayout(formatKey);
        // The game shader uploads its own constants and the built-in blocks are not filled on this
        // path, so their groups are marked for refilling.
        GR_D3D_MarkStateGroupsDirty(kD3DConstantGroups);
        pairIndex = -1;
    } else if (g_D3DCurrentUserShader) {
        // A game shader that could not be built draws with the colour-only pair, reading the
        // position and colour of whatever layout the vertices have.
        updateConstants = true;
        if (formatKey & kVertexFormatUserBit) {
            // Shares the colour pair's cache, which is valid because the inputs passed are that
            // pair's own.
            layout = GR_D3D_GetInputLayout(formatKey, &g_builtin.pairs[ShaderPair_Colour].cache, kInputsColour);
        } else if (formatKey == kLayoutColour) {
            layout = g_builtin.layout16;
        } else if (formatKey == kLayoutTextured) {
            layout = g_builtin.layout24;
        }
    } else {
        updateConstants = true;
        if (formatKey & kVertexFormatUserBit) {
            // A user format that no pair suits (or no format at all) is not drawn: the built-in
            // layouts would read its vertices at the wrong offsets, and past the buffer's end.
            const CVertexFormat* format = VertexFormat_Find(formatKey);
            // Each usage number is a bit position. Position (1) and colour (2) give 2 + 4 = 6,
            // texture coordinates (4) add 16 for 22, and a normal (3) adds 8 for 30. The mask must
            // match exactly; an extra element means no pair is chosen.
            uint32_t mask = format ? format->usageMask : 0;
            int chosen = -1;
            if (mask == 6) chosen = ShaderPair_Colour;
            if (mask == 22) chosen = ShaderPair_Textured;
            if (mask == 30) chosen = LightingOn() ? ShaderPair_Lit3D : ShaderPair_Unlit3D;
            // Drops the default layout, so a format without a matching pair ends at the check
            // below.
            layout = nullptr;
            if (chosen >= 0) {
                pairIndex = chosen;
                layout = GR_D3D_GetInputLayout(formatKey, &g_builtin.pairs[chosen].cache, *kPairs[chosen].inputs);
            }
        } else if (formatKey == kLayoutColour) {
            pairIndex = ShaderPair_Colour;
            layout = g_builtin.layout16;
        } else if (formatKey == kLayoutTextured) {
            pairIndex = ShaderPair_Textured;
            layout = g_builtin.layout24;
        } else if (formatKey == kLayout3D) {
            pairIndex = LightingOn() ? ShaderPair_Lit3D : ShaderPair_Unlit3D;
            layout = g_builtin.layout36;
        }
    }

    // Leaving here keeps the dirty bits, so the next successful draw still sees the pending
    // changes.
    if (!layout) {
        ReleaseConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    // Must come before ChooseProgram, which reads the fog and alpha test switches from the filled
    // block.
    if (updateConstants) FillDirtyConstants();
    if (pairIndex >= 0) {
        PairProgram& chosen = ChooseProgram(g_builtin.pairs[pairIndex]);
        program = chosen.program;
        // Uploads go to the chosen variant only; the other one catches up through its versions
        // when it is next picked.
        if (program) UploadStaleConstants(chosen);
    }
    // Runs after the constants are filled, because it clears the dirty bits they depend on. The
    // flag tells it whether this draw took care of the constant groups.
    g_StateManagerD3D.Apply(updateConstants);
    // Checked after Apply, so that desc describes the state this draw really uses.
    if (g_StateManagerD3D.desc.depthTestOn || g_StateManagerD3D.desc.stencilOn) GR_D3D_NoteDepthStencilDraw();
    g_D3DLastDrawPair = pairIndex;
    host::gpu::Draw(program, layout, buffer, byteOffset, Topology(type), 0, count);
}
