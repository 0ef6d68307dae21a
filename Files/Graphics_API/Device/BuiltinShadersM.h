#pragma once
// The built-in shaders: four vertex/pixel pairs that draw everything no game shader draws (transform
// by world, view and projection, vertex colour, optional texture, linear fog, alpha test and, for
// 3D, eight directional and eight point lights), the three built-in vertex layouts, the constant
// blocks the shaders read, input layouts for user vertex formats, and the one draw routine.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::gpu {
struct Program;
struct InputLayout;
struct Buffer;
}  // namespace host::gpu

// The pairs.
enum BuiltinShaderPair {
    ShaderPair_Unlit3D = 0,   // 36-byte layout
    ShaderPair_Lit3D = 1,     // 36-byte layout, lit when lighting is on
    ShaderPair_Colour = 2,    // 16-byte layout, untextured
    ShaderPair_Textured = 3,  // 24-byte layout
};
constexpr int kBuiltinShaderPairs = 4;

// The built-in vertex layouts, named by their stride.
constexpr int kLayoutColour = 16;    // x, y, z, colour
constexpr int kLayoutTextured = 24;  // u, v, colour, x, y, z
constexpr int kLayout3D = 36;        // x, y, z, nx, ny, nz, colour, u, v

// One input of a vertex shader: the usage (vertex format usage codes) and semantic index it reads.
// Input i of a list is read from attribute location i.
struct ShaderInput {
    int32_t usage;
    int32_t semanticIndex;
};
// The usage that a semantic name stands for: POSITION 1 … FOG 12; any other name counts as TEXCOORD.
int32_t ShaderInput_UsageOfSemantic(const char* name);

// Input layouts made for one vertex shader, by format key, failures included (null layout).
struct InputLayoutCache {
    struct Entry {
        int32_t key;
        host::gpu::InputLayout* layout;
    };
    std::vector<Entry> entries;
    int lastHit = -1;
};
void InputLayoutCache_Release(InputLayoutCache* cache);

// The layout that feeds a vertex shader with these inputs from vertices of a format key (a built-in
// stride or a user format id); null when none can be made, after a console line when the format
// and the shader do not match. Results are cached per key.
host::gpu::InputLayout* GR_D3D_GetInputLayout(int32_t formatKey, InputLayoutCache* cache,
                                              const std::vector<ShaderInput>& inputs);

// A game shader, while it is current, draws in place of the built-in pairs. The shader back end
// implements this and sets g_D3DCurrentUserShader.
class D3DUserShader {
public:
    virtual ~D3DUserShader() = default;
    // Null when the shader has no GPU objects.
    virtual host::gpu::Program* GPUProgram() = 0;
    // Sends the shader's changed uniforms.
    virtual void UploadConstants() = 0;
    virtual host::gpu::InputLayout* GetInputLayout(int32_t formatKey) = 0;
    // view, projection, world, world-view, world-view-projection, 16 floats each.
    virtual void SetMatrices(const float* fiveMatrices) = 0;
};
extern D3DUserShader* g_D3DCurrentUserShader;

// The constant blocks, laid out as the shaders' constant buffers.
struct MatrixConstants {
    float worldmat[16];
    float worldviewmat[16];
    float worldviewprojmat[16];
};
struct VertexMaterialConstants {
    int32_t lightingenable;
    int32_t fogenable;
    float fogstart;
    float rcpfogrange;
};
struct LightConstantSlot {
    float posdir[3];
    float range;
    float diffusecol[4];
};
struct LightingConstants {
    float ambientcol[4];
    LightConstantSlot dirlights[8];
    LightConstantSlot pointlights[8];
};
struct PixelMaterialConstants {
    int32_t fogenable;
    float fogcol[3];
    int32_t alphatestenable;
    float alpharef;
    float pad[2];
};
static_assert(sizeof(MatrixConstants) == 192 && sizeof(VertexMaterialConstants) == 16 &&
              sizeof(LightingConstants) == 528 && sizeof(PixelMaterialConstants) == 32);

struct BuiltinConstants {
    MatrixConstants matrices;
    VertexMaterialConstants vertexMaterial;
    LightingConstants lighting;
    PixelMaterialConstants pixelMaterial;
};
// What the built-in shaders were last given.
extern BuiltinConstants g_BuiltinConstants;

// Creates the four pairs and the three built-in layouts (releasing what exists first).
void GR_D3D_CreateBuiltinShaders();
// Releases the pairs, the built-in layouts and the pairs' input-layout caches.
void GR_D3D_ReleaseBuiltinShaders();
bool GR_D3D_BuiltinShadersReady();

// Draws count vertices of a primitive type (1 points … 5 triangle strip) from a buffer at a byte
// offset, with the vertex layout of a format key, through the current game shader or the
// built-in pair that suits the layout.
void GR_D3D_DrawPrimitives(int type, int count, size_t byteOffset, int32_t formatKey, host::gpu::Buffer* buffer);
// The stride of a format key; an unknown user format prints "Invalid vertex format" and gives 1.
int GR_D3D_StrideOfFormat(int32_t formatKey);
// The pair that drew last (−1 for a game shader or no draw): lets tests and the overlay see the choice.
extern int g_D3DLastDrawPair;
