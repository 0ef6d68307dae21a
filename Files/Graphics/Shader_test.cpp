// Game shaders on a headless device: the SHDR table, selection, the built-in uniforms, uniform
// writes by name and their register layout, failed shaders and device recovery.

#include "Files/Graphics/Shader.h"

#include <gtest/gtest.h>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/ShaderTesting.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/TransformsM.h"

namespace {

// The colour comes from the uniform alone, with no texture or vertex colour in it, so a pixel read
// back from the screen shows directly what the uniform held when the draw was made.
const std::string kFlatPixel = TestPixelShader("o_colour = u_colour;", "uniform vec4 u_colour;\n");

// A type 1 shader gets its matrices transposed, so its vertex text multiplies with the vector on
// the left. The two changes cancel out, and both types put the same geometry at the same place on
// the screen.
TestShaderEntry Entry(const std::string& name, const std::string& pixel, uint32_t type = 2) {
    TestShaderEntry e;
    e.name = name;
    e.type = type;
    e.vertex = TestVertexShader(type == 1);
    e.pixel = pixel;
    return e;
}

// Wraps the numbers as a script array of reals. An empty list gives an array of length 0, which
// the argument checks below rely on.
ScriptValue Array(std::initializer_list<double> values) {
    ScriptValue v;
    std::vector<double> items(values);
    ScriptValue_MakeRealArray(&v, static_cast<int>(items.size()), items.data());
    return v;
}

// Each test starts with an empty shader table, because the table is global and records left by an
// earlier test would shift the indexes that the tests write out as numbers.
class Shaders : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Function_RegisterGroup("Shaders..", false);
        Shader_FreeAll();
    }
    // The shaders are freed before the base fixture takes down what its own SetUp made, the
    // reverse of the order in SetUp.
    void TearDown() override {
        Shader_FreeAll();
        GraphicsDrawTest::TearDown();
    }

    // Gives the handle that the uniform setters take, or -1 when the shader has no such uniform. A
    // test should check for that before it writes, since -1 reaches the setter unchanged.
    int Uniform(int shader, const char* name) {
        return static_cast<int>(Number("shader_get_uniform", {N(shader), TestString(name)}));
    }
    // A 16 × 16 surface of one colour drawn at (x, y).
    void DrawSurfaceAt(float x, float y, uint32_t colour) {
        // The surface is made on first use and shared by the later draws of the same test. Its
        // clear colour is what shows when no game shader is selected, so any other colour on the
        // screen comes from the shader.
        if (surface_ < 0) surface_ = Surface_Create(16, 16, -1);
        Surface_SetTargetExt(0, surface_);
        Draw_Clear(colour);
        Surface_ResetTarget();
        // A failed ASSERT in a helper leaves the helper but not the test that called it, so the
        // pixel checks after it still run.
        ASSERT_TRUE(Surface_Draw(surface_, x, y));
    }

    // -1 stands for no surface yet. A test that loses its surfaces sets it back to -1 to have a
    // new one made.
    int surface_ = -1;
};

// Five list entries give four records: "a" is 0, the skipped entry takes nothing, "broken" is 1,
// "pixel_only" is 2 and "empty" is 3.
TEST_F(Shaders, AnEntryOffsetOfZeroTakesNoIndexAndFailedEntriesKeepTheirReason) {
    TestShaderEntry broken = Entry("broken", kFlatPixel);
    broken.vertex = "#version 330 core\nthis is not a shader\n";
    TestShaderEntry pixelOnly;
    pixelOnly.name = "pixel_only";
    // The pixel text is an error message instead of GLSL, and there is no vertex text. The record
    // must then carry that message as its error, under stage 1.
    pixelOnly.pixel = "X3501: 'main': entrypoint not found";
    TestShaderEntry empty;
    empty.name = "empty";
    ASSERT_TRUE(LoadTestShaders({Entry("a", kFlatPixel), std::nullopt, broken, pixelOnly, empty}));

    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_EQ(Shader_Find("a"), 0);
    EXPECT_EQ(Shader_Find("broken"), 1);
    EXPECT_EQ(Shader_Find("empty"), 3);
    // Names are matched with their case, so "A" does not find "a".
    EXPECT_EQ(Shader_Find("A"), -1);

    const Shader* b = Shader_Get(1);
    // Stage 0 is the vertex shader and stage 1 the pixel shader. "broken" has a valid pixel text,
    // so its failure must be put down to the vertex stage.
    EXPECT_EQ(b->error, "Vertex shader not compatible with this device");
    EXPECT_EQ(b->errorStage, 0);
    EXPECT_NE(console.text.find("error"), std::string::npos) << "the GL log goes to the console";
    EXPECT_EQ(Shader_Get(2)->error, "X3501: 'main': entrypoint not found");
    EXPECT_EQ(Shader_Get(2)->errorStage, 1);
    EXPECT_EQ(Shader_Get(3)->error, "Invalid shader");
    EXPECT_EQ(Count("Invalid shader (is it marked as incompatible type for this target?) \"empty\":\n"), 1);

    EXPECT_EQ(Number("shader_is_compiled", {N(0)}), 1);
    EXPECT_EQ(Number("shader_is_compiled", {N(1)}), 0);
    EXPECT_EQ(Number("shaders_are_supported"), 1);
}

TEST_F(Shaders, SelectionIsPendingAtOnceAndAppliesOnlyOnChange) {
    TestShaderEntry broken = Entry("broken", kFlatPixel);
    broken.vertex = "#version 330 core\nnot a shader\n";
    ASSERT_TRUE(LoadTestShaders({Entry("a", kFlatPixel), Entry("b", kFlatPixel), Entry("c", kFlatPixel), broken}));

    EXPECT_EQ(Number("shader_current"), -1);
    // shader_current reads the pending shader, so the new index shows before anything has been
    // drawn.
    Call("shader_set", {N(2)});
    EXPECT_EQ(Number("shader_current"), 2);

    // A failed shader reports its error each time it is applied; setting it again applies nothing.
    ClearReports();
    Call("shader_set", {N(3)});
    Call("shader_set", {N(3)});
    EXPECT_EQ(Count("FATAL ERROR in Vertex Shader compilation\n\nShaderName: broken"), 1);
    EXPECT_TRUE(Reported("Vertex shader not compatible with this device"));

    // It draws with the colour-only pair: a red texture drawn in white comes out white.
    const int red = SolidTexture(4, 4, kRed);
    GR_Texture_DrawSimple(red, 10, 10);
    EXPECT_EQ(ScreenPixel(11, 11), kWhiteWord);
    EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Colour);

    // Leaving the failed shader matters for the count further down: selecting 3 again is then a
    // change, it is applied a second time, and the reports since the last clear rise from one to
    // two.
    Call("shader_set", {N(-1)});
    EXPECT_EQ(Number("shader_current"), -1);
    GR_Texture_DrawSimple(red, 20, 10);
    EXPECT_EQ(ScreenPixel(21, 11), kRed);
    EXPECT_EQ(g_D3DLastDrawPair, ShaderPair_Textured);
    Call("shader_set", {N(3)});
    EXPECT_EQ(Count("ShaderName: broken"), 2);

    ClearReports();
    // The table has indexes 0 to 3, so 7 is refused and the selection stays at 3.
    Call("shader_set", {N(7)});
    EXPECT_TRUE(Reported("Illegal shader handle"));
    EXPECT_EQ(Number("shader_current"), 3);
    EXPECT_EQ(Call("shader_get_name", {N(1)}).str->text, std::string("b"));
    Call("shader_get_name", {N(-1)});
    EXPECT_TRUE(Reported("Illegal shader index -1"));
    EXPECT_TRUE(g_ErrorAborting);
}

TEST_F(Shaders, AUniformColourDrawsExactlyThroughDrawSurface) {
    ASSERT_TRUE(LoadTestShaders({Entry("flat", kFlatPixel)}));
    Call("shader_set", {N(0)});
    const int colour = Uniform(0, "u_colour");
    ASSERT_GE(colour, 0);
    // Red is in the lowest byte of a screen word: 0.2 × 255 = 51 (0x33), 0.4 gives 0x66 and 0.6
    // gives 0x99, which reads as 0xFF996633 with full alpha on top.
    Call("shader_set_uniform_f", {N(colour), N(0.2), N(0.4), N(0.6), N(1.0)});
    DrawSurfaceAt(40, 30, kBlue);
    EXPECT_EQ(ScreenPixel(45, 35), 0xFF996633u);
    // The surface covers x from 40 to 55, so 39 is the first column to its left and must be
    // untouched.
    EXPECT_EQ(ScreenPixel(39, 35), kBlack);
    // The pair number names a built-in shader pair. With a game shader drawing there is none,
    // hence -1.
    EXPECT_EQ(g_D3DLastDrawPair, -1);

    // Two values: the other two components keep what they held.
    Call("shader_set_uniform_f", {N(colour), N(1.0), N(0.0)});
    DrawSurfaceAt(60, 30, kBlue);
    // Red is now 1 and green 0, while blue keeps 0.6 (0x99) and alpha keeps 1.
    EXPECT_EQ(ScreenPixel(65, 35), 0xFF9900FFu);
    Call("shader_reset", {N(0)});
    DrawSurfaceAt(80, 30, kBlue);
    EXPECT_EQ(ScreenPixel(85, 35), kBlue);
}

TEST_F(Shaders, TheBaseTextureSamplerReceivesTheSpritesPixels) {
    // Another sampler comes first, so zd_BaseTexture need not be stage 0.
    const std::string pixel = TestPixelShader("o_colour = texture(zd_BaseTexture, v_uv) * texture(a_first, v_uv);",
                                              "uniform sampler2D a_first;\nuniform sampler2D zd_BaseTexture;\n");
    // No texture is given to a_first. The expected colours come out only if it reads as full red
    // and green there, since the two samples are multiplied.
    ASSERT_TRUE(LoadTestShaders({Entry("sampled", pixel)}));
    EXPECT_GE(Shader_Get(0)->baseTextureStage, 0);
    // The top row is red and the bottom row green, at four bytes a texel, so the two pixels
    // checked lie in different rows and show that the texture is sampled by its coordinates.
    std::vector<uint32_t> pixels = {kRed, kRed, kGreen, kGreen};
    const int texture = GR_Texture_CreateFromData(2, 2, reinterpret_cast<const uint8_t*>(pixels.data()), 16);
    Call("shader_set", {N(0)});
    Draw_SetColour(0xFFFFFF);
    GR_Texture_DrawSimple(texture, 10, 10);
    EXPECT_EQ(ScreenPixel(10, 10), kRed);
    EXPECT_EQ(ScreenPixel(11, 11), kGreen);
}

TEST_F(Shaders, TheMatricesFollowAWorldChangeBetweenTwoDraws) {
    ASSERT_TRUE(LoadTestShaders({Entry("flat", kFlatPixel)}));
    Call("shader_set", {N(0)});
    Call("shader_set_uniform_f", {N(Uniform(0, "u_colour")), N(0), N(1), N(0), N(1)});
    DrawSurfaceAt(0, 0, kBlack);
    float world[16];
    Matrix_SetIdentity(world);
    world[12] = 100.0f;  // translation in row 3
    // The shader and its uniform stay as they are between the draws. The second surface lands at x
    // = 0 + 100 only if the built-in matrices are loaded again for a draw after the world has
    // changed, and not just when the shader is selected.
    GR_D3D_SetMatrix(Transform_World, world);
    DrawSurfaceAt(0, 50, kBlack);
    EXPECT_EQ(ScreenPixel(5, 5), kGreen);
    EXPECT_EQ(ScreenPixel(105, 55), kGreen);
    EXPECT_EQ(ScreenPixel(5, 55), kBlack);
}

TEST_F(Shaders, UniformsAndSamplersAreFoundUnderTheirPrefixedNames) {
    // The sum reads every uniform and each element of the array, because a GLSL compiler may drop
    // uniforms that do not affect the output, and the lookups would then fail.
    const std::string pixel = TestPixelShader(
        "o_colour = vec4(_u.x + pairs[0].x + pairs[1].y + pairs[2].x, 0.0, 0.0, 1.0) * texture(sampler__t, v_uv);",
        "uniform vec4 _u;\nuniform vec2 pairs[3];\nuniform sampler2D sampler__t;\n");
    ASSERT_TRUE(LoadTestShaders({Entry("named", pixel)}));
    EXPECT_GE(Uniform(0, "u"), 0);
    EXPECT_EQ(Uniform(0, "_u"), Uniform(0, "u"));
    EXPECT_EQ(Uniform(0, "missing"), -1);
    // "t" has to find sampler__t, just as "u" finds _u. The two lookups are separate: asking for
    // the plain uniform "u" as a sampler gives -1.
    EXPECT_GE(Number("shader_get_sampler_index", {N(0), TestString("t")}), 0);
    EXPECT_EQ(Number("shader_get_sampler_index", {N(0), TestString("u")}), -1);
    EXPECT_EQ(Number("shader_get_uniform", {N(5), TestString("u")}), -1);
    EXPECT_TRUE(Reported("Illegal shader handle"));

    // A float2[3]: six floats fill the three registers; eight are too many, one too few, and
    // either leaves the value as it was.
    Call("shader_set", {N(0)});
    const int pairs = Uniform(0, "pairs");
    ASSERT_GE(pairs, 0);
    Call("shader_set_uniform_f_array", {N(pairs), Array({1, 2, 3, 4, 5, 6})});
    int size = 0;
    const auto* bytes = reinterpret_cast<const float*>(ShaderD3D_UniformBytes(0, pairs, &size));
    ASSERT_NE(bytes, nullptr);
    // Each element starts a register of 16 bytes, but the last one ends after its own two floats:
    // 2 × 16 + 8 = 40 bytes, or ten floats with zeros as padding.
    EXPECT_EQ(size, 40);
    const float expected[] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    Call("shader_set_uniform_f_array", {N(pairs), Array({9, 9, 9, 9, 9, 9, 9, 9})});
    EXPECT_EQ(Count("Trying to set too much data for shader uniform pairs...\n"), 1);
    Call("shader_set_uniform_f_array", {N(pairs), Array({9})});
    EXPECT_EQ(Count("Trying to set too little data for shader uniform pairs...\n"), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;

    ClearReports();
    Call("shader_set_uniform_f_array", {N(pairs), N(3)});
    EXPECT_TRUE(Reported("Illegal argument type"));
    ClearReports();
    Call("shader_set_uniform_f_array", {N(pairs), Array({})});
    EXPECT_TRUE(Reported("Illegal array count"));
}

// The pixel shader shows element (0, 1) of a matrix uniform as red and element (1, 0) as green.
TEST_F(Shaders, AMatrixArrivesTransposedOnlyInATypeOneShader) {
    const std::string pixel = TestPixelShader("o_colour = vec4(m[0][1], m[1][0], 0.0, 1.0);", "uniform mat4 m;\n");
    ASSERT_TRUE(LoadTestShaders({Entry("other", pixel, 2), Entry("typeOne", pixel, 1)}));
    struct Case {
        int shader;
        uint32_t colour;
        float x;
    };
    for (const Case& c : {Case{0, kRed, 10}, Case{1, kGreen, 40}}) {
        Call("shader_set", {N(c.shader)});
        const int m = Uniform(c.shader, "m");
        ASSERT_GE(m, 0);
        // Cleared on each pass, so that the second shader's report is not mistaken for the one the
        // first shader left.
        ClearReports();
        // One short of the 16 elements of a matrix, so the call is refused.
        Call("shader_set_uniform_matrix_array", {N(m), Array({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
        EXPECT_TRUE(Reported("Illegal array count"));
        // 20 elements: one matrix, the last four ignored.
        Call("shader_set_uniform_matrix_array",
             {N(m), Array({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1})});
        // The single 1 is at index 1. Sent as it is, it becomes m[0][1] and shows red; transposed,
        // it becomes m[1][0] and shows green. Each case has its own x, so the second square does
        // not cover the first.
        DrawSurfaceAt(c.x, 60, kBlack);
        EXPECT_EQ(ScreenPixel(static_cast<int>(c.x) + 4, 64), c.colour) << c.shader;
    }
}

// An unsigned uniform arrives through the unsigned setter, and a matrix that is not square takes one
// register for each of its columns: red shows the uint, green element [1][2] of a mat2x3, blue
// element [2][1] of a mat3x2.
TEST_F(Shaders, UnsignedAndNonSquareMatrixUniformsArrive) {
    const std::string pixel = TestPixelShader("o_colour = vec4(float(count) / 255.0, tall[1][2], wide[2][1], 1.0);",
                                              "uniform uint count;\nuniform mat2x3 tall;\nuniform mat3x2 wide;\n");
    ASSERT_TRUE(LoadTestShaders({Entry("shapes", pixel)}));
    Call("shader_set", {N(0)});
    const int count = Uniform(0, "count"), tall = Uniform(0, "tall"), wide = Uniform(0, "wide");
    ASSERT_GE(count, 0);
    ASSERT_GE(tall, 0);
    ASSERT_GE(wide, 0);
    Call("shader_set_uniform_i", {N(count), N(255)});
    // Each column takes four floats. Index 6 is therefore column 1, row 2 of tall, and in the next
    // call index 9 is column 2, row 1 of wide.
    Call("shader_set_uniform_f_array", {N(tall), Array({0, 0, 0, 0, 0, 0, 1, 0})});
    Call("shader_set_uniform_f_array", {N(wide), Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0})});
    DrawSurfaceAt(10, 60, kBlack);
    EXPECT_EQ(ScreenPixel(14, 64), 0xFFFFFFFFu);

    // Each value alone, so a misplaced one shows.
    Call("shader_set_uniform_i", {N(count), N(0)});
    Call("shader_set_uniform_f_array", {N(wide), Array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
    DrawSurfaceAt(40, 60, kBlack);
    // Only tall still holds its 1, so green must remain alone.
    EXPECT_EQ(ScreenPixel(44, 64), kGreen);
}

TEST_F(Shaders, AUniformSetBeforeADeviceRecoveryHoldsInTheFirstFrameAfterIt) {
    ASSERT_TRUE(LoadTestShaders({Entry("flat", kFlatPixel)}));
    Call("shader_set", {N(0)});
    Call("shader_set_uniform_f", {N(Uniform(0, "u_colour")), N(1), N(0), N(1), N(1)});
    // The frame is closed before the device is recovered, and a new one is started before anything
    // is drawn.
    End_Frame(false);
    GR_D3D_RecoverDevice();
    ASSERT_TRUE(g_D3DDisplay.hasDevice);
    ASSERT_TRUE(Start_Frame());
    Draw_Clear(kBlack);
    // Forgets the surface made before the recovery, so that the next draw makes a new one. The
    // shader and its uniform are not set again: both must have survived.
    surface_ = -1;
    DrawSurfaceAt(30, 30, kBlack);
    EXPECT_EQ(ScreenPixel(35, 35), 0xFFFF00FFu);
}

}  // namespace
