// The back end on a real GL device: start-up, clears, read-back, texture stages and culling,
// headless and, where a display exists, through an X11 window.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"
#include "tests/support/GpuTestWindow.h"
#include "Files/Base/CapturedConsole.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

namespace {

// Colour words carry red in the lowest byte and alpha in the top one, so these are opaque red and
// opaque black. Read-back returns the same packing, which lets the tests compare words directly.
constexpr uint32_t kBackEndRed = 0xFF0000FFu, kBackEndBlack = 0xFF000000u;

// Headless starts the display with a null window handle; Window opens a real 64 by 64 window
// first.
enum class Path { Headless, Window };

// Gives each test a freshly started device on one of the two paths, with console output captured,
// and takes the device down again afterwards. Tests reach textures through RenderTarget and
// ReadAll, so neither textures nor read-back blocks need freeing in the test bodies.
class BackEnd : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        saved_ = ReleaseConsole;
        savedDebug_ = DebugConsole;
        // Both consoles are redirected before the display starts, because the start-up messages
        // are themselves checked by a test.
        ReleaseConsole = DebugConsole = &console_;
        if (GetParam() == Path::Window) {
            window_ = GpuTestWindow_Open(64, 64);
            // The skip leaves SetUp at once, but GoogleTest still runs TearDown. The saved
            // consoles are already stored by then, so restoring them works.
            if (!window_) GTEST_SKIP() << "no display";
        }
        StateManager_Reset();
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_InitDisplay(window_, 64, 64, 0));
        ASSERT_TRUE(g_D3DDisplay.hasDevice);
    }
    void TearDown() override {
        // The order matters: targets are unbound before their textures are freed, textures go
        // before the device that holds them, and the window outlives the device drawing to it. The
        // consoles come back last, so shutdown messages still land in the capture.
        GR_D3D_ResetRenderTargets();
        for (TextureD3D* t : textures_) GR_D3D_FreeTexture(t);
        GR_D3D_Shutdown();
        GpuTestWindow_Close(window_);
        ReleaseConsole = saved_;
        DebugConsole = savedDebug_;
    }

    // The fixture keeps the texture in textures_ and frees it in TearDown; a test must not free it
    // as well.
    TextureD3D* RenderTarget(int w, int h) {
        TextureD3D* t = GR_D3D_CreateTexture(w, h, 0, TextureCreate_RenderTarget | TextureCreate_Depth, 6);
        textures_.push_back(t);
        return t;
    }

    // Copies the block into a vector and frees it here. A failed read records a failure and yields
    // zeros of the right size, so callers can still index the result.
    std::vector<uint32_t> ReadAll(TextureD3D* t) {
        uint8_t* block = GR_D3D_ReadTexturePixels(t, 0, 0, t->width, t->height);
        EXPECT_NE(block, nullptr);
        std::vector<uint32_t> pixels(static_cast<size_t>(t->width) * t->height);
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }

    CapturedConsole console_;
    tagIConsole* saved_ = nullptr;
    tagIConsole* savedDebug_ = nullptr;
    void* window_ = nullptr;
    std::vector<TextureD3D*> textures_;
};

TEST_P(BackEnd, StartUpNamesTheDeviceAndReportsA32BitDisplay) {
    // Either device name passes, since which one is reported depends on the machine running the
    // test.
    bool named = console_.text.find("DirectX11: Using hardware device\n") != std::string::npos ||
                 console_.text.find("DirectX11: Using warp device\n") != std::string::npos;
    EXPECT_TRUE(named) << console_.text;
    EXPECT_NE(console_.text.find("GL renderer: "), std::string::npos);
    EXPECT_EQ(Display_GetColourDepth(), 32);
    EXPECT_TRUE(g_D3DDisplay.displayReady);
    ASSERT_NE(g_ScreenTexture, nullptr);
    EXPECT_EQ(g_ScreenTexture->width, 64);
}

TEST_P(BackEnd, ClearFillsTheViewportOfEveryTarget) {
    TextureD3D* a = RenderTarget(64, 64);
    TextureD3D* b = RenderTarget(64, 64);
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    GR_D3D_SetRenderTarget(0, a);
    GR_D3D_SetViewport(0, 0, 64, 64);
    // The colour word's top byte is the alpha: draw_clear(c_red) sends 0xFF0000FF, a bare
    // 0x0000FF clears to transparent red.
    GR_D3D_Clear(0x0000FF, 1.0f, 0, 7);
    for (uint32_t p : ReadAll(a)) ASSERT_EQ(p, 0x000000FFu);
    GR_D3D_Clear(kBackEndRed, 1.0f, 0, 7);
    for (uint32_t p : ReadAll(a)) ASSERT_EQ(p, kBackEndRed);

    // With b on slot 1 beside a, a single clear must reach both. Both go black, then the viewport
    // shrinks to the left half and turns red, so columns 0 to 31 are red and 32 to 63 stay black.
    GR_D3D_SetRenderTarget(1, b);
    GR_D3D_Clear(kBackEndBlack, 1.0f, 0, 1);
    GR_D3D_Clear(kBackEndRed, 1.0f, 0, 4);  // stencil alone on the full viewport clears no colour
    GR_D3D_SetViewport(0, 0, 32, 64);
    GR_D3D_Clear(kBackEndRed, 1.0f, 0, 7);
    for (TextureD3D* t : {a, b}) {
        std::vector<uint32_t> px = ReadAll(t);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(px[y * 64 + x], x < 32 ? kBackEndRed : kBackEndBlack) << x << "," << y;
        }
    }
    GR_D3D_PopRenderTarget();
}

TEST_P(BackEnd, ReadBackClipsToTheTexture) {
    TextureD3D* t = GR_D3D_CreateTexture(100, 100, 0, 0, 6);
    textures_.push_back(t);
    ASSERT_EQ(t->width, 128);  // rounded up to a power of two
    auto* pixels = reinterpret_cast<uint32_t*>(t->pixels);
    // Each texel stores its own position, x in the low byte and y in the next, so a read shifted
    // by even one texel gives a wrong value.
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) pixels[y * t->width + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);

    // The rectangle starts ten texels outside both edges. Block texel (10, 10) is therefore
    // texture texel (0, 0), and the part outside the texture reads as zero.
    auto* block = reinterpret_cast<uint32_t*>(GR_D3D_ReadTexturePixels(t, -10, -10, 20, 20));
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint32_t expected = (x < 10 || y < 10) ? 0u : 0xFF000000u | static_cast<uint32_t>((y - 10) << 8 | (x - 10));
            ASSERT_EQ(block[y * 20 + x], expected) << x << "," << y;
        }
    }
    Mem_Free(block);

    // With a width of 128 this reads columns 126 to 129 of row 5: block[1] is column 127, the last
    // real one, and block[2] is already outside.
    block = reinterpret_cast<uint32_t*>(GR_D3D_ReadTexturePixels(t, t->width - 2, 5, 4, 1));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[1], 0xFF000000u | static_cast<uint32_t>(5 << 8 | (t->width - 1)));
    EXPECT_EQ(block[2], 0u);
    Mem_Free(block);

    // A rectangle that misses the texture completely gives null, not a block of zeros. The second
    // one covers columns -20 to -11.
    EXPECT_EQ(GR_D3D_ReadTexturePixels(t, t->width, 0, 10, 10), nullptr);
    EXPECT_EQ(GR_D3D_ReadTexturePixels(t, -20, 0, 10, 10), nullptr);
}

TEST_P(BackEnd, WrittenPixelsAreClippedLikeTheReadBack) {
    TextureD3D* t = RenderTarget(8, 8);
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    GR_D3D_SetRenderTarget(0, t);
    GR_D3D_SetViewport(0, 0, 8, 8);
    GR_D3D_Clear(0, 1.0f, 0, 1);
    GR_D3D_PopRenderTarget();
    uint32_t source[16];
    for (uint32_t i = 0; i < 16; ++i) source[i] = 0xFF000000u | i;
    // The 4 by 4 source starts at (-2, -2), so only its lower right quarter lands. Source texel
    // (2, 2), index 10, becomes texel (0, 0), and index 14 becomes px[8], the start of the second
    // row. px[2] keeps the cleared zero.
    GR_D3D_WriteTexturePixels(reinterpret_cast<uint8_t*>(source), t, -2, -2, 4, 4);
    std::vector<uint32_t> px = ReadAll(t);
    EXPECT_EQ(px[0], source[2 * 4 + 2]);
    EXPECT_EQ(px[1], source[2 * 4 + 3]);
    EXPECT_EQ(px[8], source[3 * 4 + 2]);
    EXPECT_EQ(px[2], 0u);
}

TEST_P(BackEnd, ATextureThatIsDrawnIntoCannotBeBound) {
    TextureD3D* surface = RenderTarget(16, 16);
    GR_D3D_SetTexture(3, surface);
    EXPECT_EQ(GR_D3D_GetBoundTexture(3), surface);
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    GR_D3D_SetRenderTarget(0, surface);
    EXPECT_EQ(GR_D3D_GetBoundTexture(3), nullptr);  // unbound when it became a target

    GR_D3D_SetTexture(0, surface);
    EXPECT_NE(console_.text.find("Trying to set texture that is also bound as surface - bailing...\n"),
              std::string::npos);
    EXPECT_EQ(GR_D3D_GetBoundTexture(0), nullptr);  // the stage keeps the white texture
    GR_D3D_PopRenderTarget();

    // At the bottom level the target may be bound (the screen texture is drawn that way).
    console_.text.clear();
    GR_D3D_SetRenderTarget(0, g_ScreenTexture);
    GR_D3D_SetTexture(0, g_ScreenTexture);
    EXPECT_EQ(GR_D3D_GetBoundTexture(0), g_ScreenTexture);
    EXPECT_EQ(console_.text, "");
    GR_D3D_SetTexture(0, nullptr);
}

TEST_P(BackEnd, SamplerChangesWaitForATextureOnTheirStage) {
    // Starts from no dirty groups, so a bit seen later can only come from the calls below.
    g_StateManagerD3D.dirty = 0;
    StateManager_SetSamplerState(7, SS_MagFilter, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateManagerD3D.desc.samplers[7].magFilter, 0u);
    EXPECT_EQ(g_StateManagerD3D.dirty & (D3DGroup_SamplerStage0 << 7), 0u);
    TextureD3D* t = RenderTarget(4, 4);
    // Binding a texture is what raises the sampler group of stage 7; the value itself was already
    // in desc after the flush.
    GR_D3D_SetTexture(7, t);
    EXPECT_NE(g_StateManagerD3D.dirty & (D3DGroup_SamplerStage0 << 7), 0u);
    g_StateManagerD3D.Apply(true);
    EXPECT_EQ(g_StateManagerD3D.dirty, 0u);
    GR_D3D_SetTexture(7, nullptr);
}

// Culling keeps what is clockwise on screen: render state 8 = 2 culls back faces.
TEST_P(BackEnd, CullingBackFacesKeepsClockwiseTriangles) {
    const char* vs = "#version 330 core\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.5, 1.0); }\n";
    const char* ps = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    std::string log;
    host::gpu::Program* program = host::gpu::CreateProgram(vs, ps, {"p"}, &log);
    ASSERT_NE(program, nullptr) << log;
    host::gpu::InputLayout* layout = host::gpu::CreateInputLayout({{0, 2, host::gpu::ElementType::Float, 0}}, 8);
    // Both triangles have the same three corners in opposite order, so only the winding can make
    // the results differ.
    const float clockwise[6] = {-1, 1, 0, 1, -1, 0};
    const float counterClockwise[6] = {-1, 1, -1, 0, 0, 1};

    TextureD3D* target = RenderTarget(32, 32);
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    GR_D3D_SetRenderTarget(0, target);
    GR_D3D_SetViewport(0, 0, 32, 32);
    StateManager_SetRenderState(RS_CullMode, 2);
    StateManager_SetRenderState(RS_BlendEnable, 0);
    for (const float* triangle : {clockwise, counterClockwise}) {
        // Clearing each round wipes the red of the first triangle, which would otherwise hide that
        // the second was culled.
        GR_D3D_Clear(kBackEndBlack, 1.0f, 0, 3);
        // The draw below goes straight to host::gpu, so the pending state must be flushed and
        // applied by hand.
        VertexBuilder_Flush();
        g_StateManagerD3D.Apply(true);
        host::gpu::Buffer* buffer = host::gpu::CreateBuffer(sizeof clockwise, true, triangle);
        host::gpu::Draw(program, layout, buffer, 0, host::gpu::Primitive::TriangleList, 0, 3);
        host::gpu::ReleaseBuffer(buffer);
        EXPECT_EQ(ReadAll(target)[1 * 32 + 1], triangle == clockwise ? kBackEndRed : kBackEndBlack);
    }
    GR_D3D_PopRenderTarget();
    host::gpu::ReleaseInputLayout(layout);
    host::gpu::ReleaseProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Paths, BackEnd, ::testing::Values(Path::Headless, Path::Window),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             // Puts the path's name in the test name in place of a bare index.
                             return info.param == Path::Headless ? std::string("Headless") : std::string("Window");
                         });

TEST(RenderStates, DepthTestDrivesDepthWritesOnlyInTheLegacyModel) {
    struct Case {
        bool newer;
        uint32_t ztest;
        bool writesAfter;
    } cases[] = {{false, 0, false}, {false, 1, true}, {true, 0, true}, {true, 1, true}};
    for (const Case& c : cases) {
        GR_D3D_SetNewerModel(c.newer);
        // State 4 is set to 1 in every case, so no case inherits depth writes from the one before.
        // Only the legacy model with ztest 0 then ends with writes off.
        GR_D3D_SetRenderState(4, 1);
        GR_D3D_SetRenderState(1, c.ztest);
        EXPECT_EQ(g_StateManagerD3D.desc.depthWritesOn, c.writesAfter) << "newer " << c.newer << " ztest " << c.ztest;
    }
    // The model is global and would carry over into later tests.
    GR_D3D_SetNewerModel(false);
}

TEST(Display, MultisampleCountMustShareABitWithTheSupportMask) {
    // The mask is 6, so asking for 4 keeps 4 (4 & 6 is not zero), while 1, 8 and 32 share no bit
    // with it and fall back to 0.
    g_D3DDisplay.multisampleMask = 2 | 4;
    struct Case {
        int asked, kept;
    } cases[] = {{1, 0}, {32, 0}, {4, 4}, {8, 0}, {0, 0}};
    for (const Case& c : cases) {
        GR_D3D_SetMultisample(c.asked);
        EXPECT_EQ(g_D3DDisplay.multisampleCount, c.kept) << c.asked;
    }
    g_D3DDisplay.multisampleMask = 0;
}

}  // namespace
