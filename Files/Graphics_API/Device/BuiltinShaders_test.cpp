// The built-in shader pairs on a headless device: transforms and orientation, alpha test, fog,
// lighting, user vertex formats and game shaders' input layouts, and the transform table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/LightsFog.h"
#include "Files/Graphics/LightsFog_Functions.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/DrawTesting.h"
#include "host/gpu/Gpu.h"

namespace {

// Draws small quads on a 16 × 16 target and compares what comes back: pixels, constant blocks,
// console text and the pair that drew last. The quad helpers queue vertices in the vertex builder,
// and the constants are filled when that batch is drawn, so a test reads pixels or flushes before
// it looks at them, and flushes before it replaces matrices under queued vertices. Colours are
// packed with red in the lowest byte and alpha in the highest, so channel 0 is red. GreenShader
// takes the place of a game shader through the global g_D3DCurrentUserShader, which the fixture
// clears after each test.
int Channel(uint32_t colour, int index) { return static_cast<int>((colour >> (8 * index)) & 0xFF); }

// Compares channel by channel, because a rounding step of one in blue would be a difference of
// 65536 between the packed values.
void ExpectColourNear(uint32_t actual, uint32_t expected, int tolerance, const std::string& where) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_LE(std::abs(Channel(actual, c) - Channel(expected, c)), tolerance)
            << where << ": channel " << c << " of " << std::hex << actual << " against " << expected;
    }
}

// Begin, the elements, then End is the required order. The elements must be listed in the order of
// the fields of the vertex struct that the test fills.
int32_t MakeFormat(std::initializer_list<std::pair<int32_t, int32_t>> typeAndUsage) {
    VertexFormat_Begin();
    for (auto [type, usage] : typeAndUsage) VertexFormat_AddCustom(type, usage);
    int32_t id = 0;
    VertexFormat_End(&id);
    return id;
}

// Lights and the current game shader are global state, so the fixture resets both around each
// test.
class BuiltinShaders : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        g_Headless = true;
        // Drops lights left by an earlier test, which would otherwise add to the colours expected
        // here.
        Light_Reset();
    }
    void TearDown() override {
        // The tests' shaders are locals and are already destroyed at this point. A test that ended
        // early may have left the global pointing at one, so it is cleared before the base class
        // tears down.
        g_D3DCurrentUserShader = nullptr;
        DrawFixture::TearDown();
    }
};

TEST_F(BuiltinShaders, TexturedQuadsLandWhereTheirCoordinatesSayRightSideUp) {
    ASSERT_TRUE(GR_D3D_BuiltinShadersReady()) << console_.text;
    TextureD3D* texture = MakeTexture(2, 2, {kRed, kRed, kGreen, kGreen});  // top row red
    // The quad covers columns 4 to 11 and rows 0 to 7, so texture row 0 fills screen rows 0 to 3.
    // Row 1 must be red and row 6 green; an upside-down image would swap them.
    Quad24(texture, 4, 0, 12, 8, kWhite);
    EXPECT_EQ(Pixel(8, 1), kRed);
    EXPECT_EQ(Pixel(8, 6), kGreen);
    EXPECT_EQ(Pixel(2, 2), kOpaqueBlack);
    EXPECT_EQ(Pixel(8, 12), kOpaqueBlack);
    EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Textured);

    // The vertex colour multiplies the texel.
    Quad24(texture, 0, 8, 16, 16, 0xFF808080u);
    // Red is 0xFF × 0x80 / 0xFF = 0x80, green and blue stay 0, and alpha stays 0xFF.
    ExpectColourNear(Pixel(8, 10), 0xFF000080u, 1, "red texel under grey");
}

// The comparison is strictly greater: with a reference of 128, alpha 128 is dropped and alpha 129
// passes. The two texel columns sit on either side of that limit.
TEST_F(BuiltinShaders, AlphaTestKeepsOnlyAlphaAboveTheReference) {
    const uint32_t left = 128u << 24 | 0x0000FF, right = 129u << 24 | 0x00FF00;
    TextureD3D* texture = MakeTexture(2, 2, {left, right, left, right});
    StateManager_SetRenderState(RS_AlphaTestEnable, 1);
    StateManager_SetRenderState(RS_AlphaTestRef, 128);
    Quad24(texture, 0, 0, 16, 16, kWhite);
    EXPECT_EQ(Pixel(3, 8), kOpaqueBlack);  // 128/255 is discarded
    EXPECT_EQ(Pixel(12, 8), right);        // 129/255 is kept
    EXPECT_FLOAT_EQ(g_BuiltinConstants.pixelMaterial.alpharef, 128.0f / 255.0f);

    // The same texel now arrives unchanged, alpha 128 included, so the test alone removed it
    // before.
    StateManager_SetRenderState(RS_AlphaTestEnable, 0);
    Quad24(texture, 0, 0, 16, 16, kWhite);
    EXPECT_EQ(Pixel(3, 8), left);
}

// With start and end both 100 the reciprocal 1 / (end − start) would divide by zero, so a range of
// 1 is used and the fog goes from none to full between depths 100 and 101.
TEST_F(BuiltinShaders, FogWithEqualStartAndEndUsesARangeOfOne) {
    SetPixelProjection(1.0f / 1000.0f);
    // The arguments are enable, colour, start and end; the fog colour is black.
    ScriptValue args[4] = {ScriptValue::Real(1), ScriptValue::Real(0x000000), ScriptValue::Real(100),
                           ScriptValue::Real(100)};
    ScriptValue result;
    F_GPUSetFog(result, nullptr, nullptr, 4, args);
    const uint32_t halfWhite = 0x80FFFFFFu;
    Quad16(0, 0, 4, 16, 99.0f, halfWhite);    // nearer than the start: no fog
    Quad16(4, 0, 8, 16, 100.5f, halfWhite);   // half way: f = 0.5
    Quad16(8, 0, 16, 16, 150.0f, halfWhite);  // beyond: all fog
    // Read once for all three quads; the index is row × kTargetSize + column, here row 8.
    std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(g_BuiltinConstants.vertexMaterial.rcpfogrange, 1.0f);
    EXPECT_EQ(g_BuiltinConstants.vertexMaterial.fogenable, 1);
    ExpectColourNear(px[8 * kTargetSize + 2], halfWhite, 0, "before the fog");
    // Half of 255 is 127.5, which may round to 0x7F or 0x80, hence the tolerance of 1. Fog leaves
    // alpha at 0x80.
    ExpectColourNear(px[8 * kTargetSize + 6], 0x807F7F7Fu, 1, "half fogged");
    ExpectColourNear(px[8 * kTargetSize + 12], 0x80000000u, 0, "all fog, alpha kept");

    // A normal range: 1 / (end − start).
    args[3] = ScriptValue::Real(300);
    F_GPUSetFog(result, nullptr, nullptr, 4, args);
    Quad16(0, 0, 16, 16, 150.0f, kWhite);
    // The fog factor is (150 − 100) / (300 − 100) = 0.25, which leaves 255 × 0.75 = 191, or 0xBF,
    // of the white.
    ExpectColourNear(Pixel(8, 8), 0xFFBFBFBFu, 1, "a quarter of the way");
    EXPECT_FLOAT_EQ(g_BuiltinConstants.vertexMaterial.rcpfogrange, 1.0f / 200.0f);
}

// Each case starts from the same ambient colour and changes the lights only, so any difference in
// the pixel comes from the light. Red reaches 0x99 + 0xFF in the red-light case and must stop at
// 0xFF instead of wrapping into green.
TEST_F(BuiltinShaders, LightingAddsTheLightsToTheAmbientColourAndClamps) {
    const uint32_t ambient = 0x336699;  // red 0x99, green 0x66, blue 0x33
    Light_DefineAmbient(ambient);
    GR_SetLighting(true);
    struct Case {
        const char* name;
        void (*lights)();
        uint32_t expected;
    } cases[] = {
        {"no light", [] {}, 0xFF336699u},
        {"a light that is defined but off", [] { Light_DefineDirection(0, 0, 0, 1, 0x0000FF); }, 0xFF336699u},
        {"a red light shining at the quad",
         [] {
             // Defining a light does not switch it on; the case before this one leaves out
             // Light_Enable and expects ambient only.
             Light_DefineDirection(0, 0, 0, 1, 0x0000FF);
             Light_Enable(0, true);
         },
         0xFF3366FFu},
        {"a light shining from behind",
         [] {
             // The reversed direction meets the back of the quad. Its contribution must count as
             // zero, not as a negative amount taken from the ambient colour.
             Light_DefineDirection(0, 0, 0, -1, 0x0000FF);
             Light_Enable(0, true);
         },
         0xFF336699u},
        {"a blue point light in range",
         [] {
             Light_DefinePoint(2, 8, 8, -100, 200, 0xFF0000);
             Light_Enable(2, true);
         },
         0xFFFF6699u},
        {"a point light out of range",
         [] {
             // The same light as in the case before, about 100 units from the quad, but with a
             // range of 50 in place of 200.
             Light_DefinePoint(2, 8, 8, -100, 50, 0xFF0000);
             Light_Enable(2, true);
         },
         0xFF336699u},
    };
    for (const Case& c : cases) {
        // The reset keeps one case's lights out of the next and comes before the ambient colour is
        // set again. The lighting switch is set once, outside the loop, and has to survive the
        // reset for the lit pair to be chosen.
        Light_Reset();
        Light_DefineAmbient(ambient);
        c.lights();
        Quad36(0, 0, 16, 16, kWhite);
        ExpectColourNear(Pixel(8, 8), c.expected, 1, c.name);
        EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Lit3D) << c.name;
    }

    GR_SetLighting(false);
    // With lighting off the vertex colour passes through exactly, so neither the ambient colour
    // nor the last case's light may show.
    Quad36(0, 0, 16, 16, 0xFF102030u);
    EXPECT_EQ(Pixel(8, 8), 0xFF102030u);
    EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Unlit3D);
}

// A light keeps its index in the array of its own kind, and the same index in the other array
// stays neutral: point light 1 fills pointlights[1] while dirlights[1] holds the neutral values.
TEST_F(BuiltinShaders, LightingConstantsHoldEnabledLightsAndNeutralSlots) {
    Light_DefinePoint(1, 1, 2, 3, 50, 0x00FF00);
    Light_Enable(1, true);
    Light_DefineDirection(4, 3, 0, 0, 0x0000FF);
    Light_Enable(4, true);
    GR_SetLighting(true);
    Quad36(0, 0, 1, 1, kWhite);
    // The constants are written when the batch is drawn, so without this flush the block would not
    // yet hold these lights.
    VertexBuilder_Flush();
    const LightingConstants& c = g_BuiltinConstants.lighting;
    EXPECT_EQ(c.pointlights[1].range, 50.0f);
    EXPECT_EQ(c.pointlights[1].posdir[2], 3.0f);
    EXPECT_EQ(c.pointlights[1].diffusecol[1], 1.0f);
    // The direction was given as (3, 0, 0) and is stored at unit length.
    EXPECT_EQ(c.dirlights[4].posdir[0], 1.0f);
    for (const LightConstantSlot* neutral : {&c.dirlights[1], &c.pointlights[4], &c.pointlights[0]}) {
        EXPECT_EQ(neutral->posdir[1], 1.0f);
        EXPECT_EQ(neutral->range, 1.0f);
        EXPECT_EQ(neutral->diffusecol[3], 0.0f);
    }
}

TEST_F(BuiltinShaders, UserFormatsPickThePairTheirUsagesSuit) {
    // Formats are global. Resetting here and at the end keeps ids made by other tests apart from
    // this one's.
    VertexFormat_ResetForNewRun();
    struct PositionColour {
        float x, y;
        uint32_t colour;
    };
    // Two floats and a packed colour make 12 bytes, the size of PositionColour. This is none of
    // the built-in strides, so the pair must be picked from the usages.
    int32_t format = MakeFormat({{VertexType_Float2, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}});
    auto* v = static_cast<PositionColour*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleStrip, nullptr, format, 4));
    v[0] = {0, 0, kRed};
    v[1] = {16, 0, kRed};
    v[2] = {0, 16, kRed};
    v[3] = {16, 16, kRed};
    EXPECT_EQ(Pixel(8, 8), kRed);
    EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Colour);

    // Position and normal only: no pair suits it, so it is not drawn.
    int32_t unsuited = MakeFormat({{VertexType_Float3, VertexUsage_Position}, {VertexType_Float3, VertexUsage_Normal}});
    void* w = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, unsuited, 3);
    // Two Float3 elements make 24 bytes a vertex, and there are three vertices. The values do not
    // matter, as the draw is refused for its layout.
    std::memset(w, 0, 3 * 24);
    VertexBuilder_Flush();
    EXPECT_EQ(console_.Count("Draw failed due to invalid input layout\n"), 1);
    VertexFormat_ResetForNewRun();
}

// A game shader that paints green, reading a position (and, when asked, a normal).
class GreenShader : public D3DUserShader {
public:
    // Input i is read from attribute location i, so inputs_ and attributes must grow together and
    // in the same order.
    explicit GreenShader(bool wantsNormal) {
        inputs_ = {{VertexUsage_Position, 0}};
        std::vector<std::string> attributes = {"in_Position"};
        std::string vertex = "#version 330 core\nin vec2 in_Position;\n";
        if (wantsNormal) {
            inputs_.push_back({VertexUsage_Normal, 0});
            attributes.push_back("in_Normal");
            vertex += "in vec3 in_Normal;\n";
        }
        // Maps pixels of the 16 × 16 target to clip space without any matrix: x = 0 gives −1 and x
        // = 16 gives 1, while y is flipped so that row 0 is at the top.
        vertex += "void main() { gl_Position = vec4(in_Position.x / 8.0 - 1.0, 1.0 - in_Position.y / 8.0, 0.5, 1.0)";
        // Reads the normal but multiplies it by zero, so the shader asks for it without moving the
        // quad.
        vertex += wantsNormal ? " + vec4(in_Normal * 0.0, 0.0); }\n" : "; }\n";
        const char* pixel = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(0.0, 1.0, 0.0, 1.0); }\n";
        std::string log;
        program_ = host::gpu::CreateProgram(vertex.c_str(), pixel, attributes, &log);
        EXPECT_NE(program_, nullptr) << log;
    }
    ~GreenShader() override {
        InputLayoutCache_Release(&cache_);
        host::gpu::ReleaseProgram(program_);
    }
    host::gpu::Program* GPUProgram() override { return program_; }
    void UploadConstants() override { ++uploads; }
    // The cache belongs to the shader because a layout depends on its inputs as well as on the
    // format key.
    host::gpu::InputLayout* GetInputLayout(int32_t key) override {
        return GR_D3D_GetInputLayout(key, &cache_, inputs_);
    }
    // Copies 320 bytes, so the caller must pass all five matrices in one block, in the order of
    // the Transform indices.
    void SetMatrices(const float* five) override { std::memcpy(matrices, five, sizeof matrices); }

    int uploads = 0;
    float matrices[5][16] = {};

private:
    host::gpu::Program* program_ = nullptr;
    std::vector<ShaderInput> inputs_;
    InputLayoutCache cache_;
};

TEST_F(BuiltinShaders, AGameShaderDrawsWithItsOwnInputLayout) {
    VertexFormat_ResetForNewRun();
    int32_t format = MakeFormat({{VertexType_Float2, VertexUsage_Position}, {VertexType_Colour, VertexUsage_Colour}});
    struct PositionColour {
        float x, y;
        uint32_t colour;
    };
    // Flushes on every call, so two calls are two draws and the message counts below can tell them
    // apart.
    auto quad = [format] {
        auto* v =
            static_cast<PositionColour*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleStrip, nullptr, format, 4));
        v[0] = {0, 0, kRed};
        v[1] = {16, 0, kRed};
        v[2] = {0, 16, kRed};
        v[3] = {16, 16, kRed};
        VertexBuilder_Flush();
    };

    GreenShader matching(false);
    g_D3DCurrentUserShader = &matching;
    quad();
    EXPECT_EQ(Pixel(8, 8), kGreen);
    EXPECT_EQ(g_D3DLastDrawPair, -1);
    // One draw asks the shader once to send its uniforms.
    EXPECT_EQ(matching.uploads, 1);

    // A shader that reads a normal the format lacks: one message for the pair, no drawing.
    GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 7);
    GreenShader mismatched(true);
    g_D3DCurrentUserShader = &mismatched;
    quad();
    quad();
    const char* message =
        "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n";
    // The failed layout is cached as null, so the second draw finds it and does not print the
    // mismatch again. Each draw still reports that it was refused, which gives 2 on the next
    // check.
    EXPECT_EQ(console_.Count(message), 1);
    EXPECT_EQ(console_.Count("Draw failed due to invalid input layout\n"), 2);
    EXPECT_EQ(Pixel(8, 8), kOpaqueBlack);

    // The built-in 16-byte layout feeds the matching shader's position.
    g_D3DCurrentUserShader = &matching;
    Quad16(0, 0, 16, 16, 0.5f, kRed);
    EXPECT_EQ(Pixel(8, 8), kGreen);
    g_D3DCurrentUserShader = nullptr;
    VertexFormat_ResetForNewRun();
}

TEST_F(BuiltinShaders, TheTransformTableKeepsItsProducts) {
    float world[16], view[16], projection[16], expected[16], product[16];
    Matrix_BuildTRS(world, 1, 2, 3, 0.1f, 0.2f, 0.3f, 1, 2, 1);
    Matrix_BuildLookAt(view, {0, 0, -10}, {1, 0, 0}, {0, 1, 0});
    Matrix_BuildPerspective(projection, 2, 2, 1, 100);
    GreenShader shader(false);
    // The shader must be current before the matrices are set, because the table hands them to the
    // current shader.
    g_D3DCurrentUserShader = &shader;

    GR_D3D_SetMatrices(world, view, projection);
    // World comes first, then view, then projection. The order matters, as matrix products do not
    // commute.
    Matrix_Multiply(expected, world, view);
    float got[16];
    GR_D3D_GetMatrix(Transform_WorldView, got);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], expected[i]);
    Matrix_Multiply(product, expected, projection);
    GR_D3D_GetMatrix(Transform_WorldViewProjection, got);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], product[i]);
    EXPECT_EQ(std::memcmp(shader.matrices[Transform_WorldViewProjection], got, sizeof got), 0);

    // Setting only the world matrix recomputes both products from the kept view and projection.
    float identity[16];
    Matrix_SetIdentity(identity);
    GR_D3D_SetMatrix(Transform_World, identity);
    GR_D3D_GetMatrix(Transform_WorldView, got);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], view[i]);
    // A null argument keeps the matrix already held. World and projection are now both identity,
    // so the full product must equal the view matrix.
    GR_D3D_SetMatrices(nullptr, nullptr, identity);
    GR_D3D_GetMatrix(Transform_WorldViewProjection, got);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], view[i]);
    EXPECT_EQ(std::memcmp(shader.matrices[Transform_Projection], identity, sizeof identity), 0);
    g_D3DCurrentUserShader = nullptr;
}

// Each pair keeps its own copy of the constants: a change consumed by one pair's draw must still
// reach a pair that drew before the change.
TEST_F(BuiltinShaders, ConstantsChangedBetweenBatchesReachEveryPairThatDrawsLater) {
    TextureD3D* white = MakeTexture(1, 1, {kWhite});
    Quad16(0, 12, 2, 14, 0.5f, kWhite);   // the colour pair draws with the first settings
    Quad24(white, 2, 12, 4, 14, kWhite);  // and so does the textured pair

    StateManager_SetRenderState(RS_AlphaTestEnable, 1);
    StateManager_SetRenderState(RS_AlphaTestRef, 128);
    const float s = 2.0f / kTargetSize;  // the pixel projection, moved down by 8 rows
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With a target size of 16, s is 0.125 and the y offset is 1 − 8 × 0.125 = 0. A vertex at y =
    // 0 therefore lands in the middle of the target, on row 8.
    const float lowered[16] = {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, 1, 0, -1, 1 - 8 * s, 0, 1};
    // Draws what is queued under the old projection before the matrices change.
    VertexBuilder_Flush();
    GR_D3D_SetMatrices(identity, identity, lowered);

    Quad24(white, 0, 0, 4, 4, kWhite);                // textured pair first: the dirty flags are spent here
    Quad16(4, 0, 8, 4, 0.5f, 128u << 24 | 0x00FF00);  // then the colour pair: alpha 128 is discarded
    Quad16(8, 0, 12, 4, 0.5f, 129u << 24 | 0x00FF00);
    std::vector<uint32_t> px = Pixels();
    auto at = [&](int x, int y) { return px[y * kTargetSize + x]; };
    EXPECT_EQ(at(2, 10), kWhite) << "textured pair under the new projection";
    EXPECT_EQ(at(6, 10), kOpaqueBlack) << "colour pair kept the old alpha test";
    EXPECT_EQ(at(10, 10), 129u << 24 | 0x00FF00) << "colour pair kept the old projection";
    // Rows 0 to 3 are where the last quads would land under the old projection, so they must still
    // be black.
    EXPECT_EQ(at(2, 2), kOpaqueBlack);
    EXPECT_EQ(at(10, 2), kOpaqueBlack);
}

// Draws with fog and the alpha test both off take a leaner program of the same pair: switching
// between the two in either direction keeps every constant changed meanwhile.
TEST_F(BuiltinShaders, ConstantsChangedWhileTheAlphaTestIsOnReachDrawsWithItOff) {
    TextureD3D* white = MakeTexture(1, 1, {kWhite});
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float s = 2.0f / kTargetSize;
    // Builds the pixel projection lowered by a number of rows; 4 rows give a y offset of 0.5. The
    // flush comes first so that quads already queued keep their old place.
    auto moveDown = [&](int rows) {
        const float moved[16] = {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, 1, 0, -1, 1 - rows * s, 0, 1};
        VertexBuilder_Flush();
        GR_D3D_SetMatrices(identity, identity, moved);
    };
    Quad24(white, 0, 0, 2, 2, kWhite);  // the lean program holds the first projection
    StateManager_SetRenderState(RS_AlphaTestEnable, 1);
    StateManager_SetRenderState(RS_AlphaTestRef, 128);
    Quad24(white, 2, 0, 4, 2, kWhite);  // the full program too
    moveDown(4);
    Quad24(white, 4, 0, 6, 2, kWhite);  // the full program takes the new projection
    StateManager_SetRenderState(RS_AlphaTestEnable, 0);
    Quad24(white, 6, 0, 8, 2, kWhite);  // so must the lean one
    moveDown(8);
    Quad24(white, 8, 0, 10, 2, kWhite);  // the lean program takes this one first
    StateManager_SetRenderState(RS_AlphaTestEnable, 1);
    Quad24(white, 10, 0, 12, 2, 128u << 24 | 0xFFFFFF);  // the full one gets it and the test: discarded
    Quad24(white, 12, 0, 14, 2, kWhite);
    std::vector<uint32_t> px = Pixels();
    auto at = [&](int x, int y) { return px[y * kTargetSize + x]; };
    // Each quad has its own columns, so a pixel names the draw it checks. The last two entries are
    // places a stale projection would paint: (7, 1) if the lean program missed the move by 4, and
    // (13, 5) if the full one missed the move by 8.
    struct {
        int x, y;
        uint32_t colour;
    } expected[] = {{1, 1, kWhite},        {3, 1, kWhite},  {5, 5, kWhite},       {7, 5, kWhite},       {9, 9, kWhite},
                    {11, 9, kOpaqueBlack}, {13, 9, kWhite}, {7, 1, kOpaqueBlack}, {13, 5, kOpaqueBlack}};
    for (const auto& e : expected) EXPECT_EQ(at(e.x, e.y), e.colour) << "pixel " << e.x << ", " << e.y;
}

// Needs no device, so it runs without the fixture. DEPTH and an unknown name both fall back to
// TEXCOORD.
TEST(InputLayouts, SemanticNamesMapToUsages) {
    struct {
        const char* name;
        int32_t usage;
    } cases[] = {{"POSITION", 1},     {"COLOR", 2}, {"NORMAL", 3}, {"TEXCOORD", 4},
                 {"BLENDINDICES", 6}, {"FOG", 12},  {"DEPTH", 4},  {"whatever", 4}};
    for (const auto& c : cases) EXPECT_EQ(ShaderInput_UsageOfSemantic(c.name), c.usage) << c.name;
}

}  // namespace
