// The front end: a whole frame reaching the back buffer right side up (headless, and through a
// real window when a display exists), the cull rectangles, the remembered settings that a state
// reset applies again, the setters' render states, the screen size and pixel reads.

#include "Files/Graphics/Graphics_FrontEnd.h"

#include <cmath>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics/LightsFog.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Image/Bitmap.h"
#include "host/gpu/Gpu.h"
#include "tests/support/GpuTestWindow.h"

namespace {

// Colour words hold red in the lowest byte and alpha in the highest, so drawing with 0x0000FF at
// full alpha reads back as this value.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlue = 0xFFFF0000u;

using FrontEnd = FrontEndTest;

// The cached pointer must be the one the texture table gives for the id. The view width is 64
// because start-up sets the view from the back buffer's size.
TEST_F(FrontEnd, StartUpRegistersTheWhiteTexture) {
    ASSERT_TRUE(GR_Texture_Exists(g_GRState.whiteEntry));
    EXPECT_EQ(g_GRState.whiteTexture, GR_Texture_Get(g_GRState.whiteEntry));
    EXPECT_EQ(g_GRState.viewWidth, static_cast<float>(kScreenSize));
    EXPECT_TRUE(Start_Frame());  // a second begin keeps the open scene
    EXPECT_EQ(g_FramePacing.sceneOpen, 1);
}

TEST_F(FrontEnd, ViewCullRectangles) {
    struct Case {
        float x, y, w, h, angle;
        IntRectLTRB expected;
    } cases[] = {
        {0, 0, 640, 480, 0, {0, 0, 640, 480}},  // -0.999 and 640.999 truncate
        {10, 20, 100, 50, 0, {9, 19, 110, 70}},
        // Width and height swap around the centre; cos 90° is not quite 0 in single precision, so the
        // left edge truncates from 49.99999.
        {0, 0, 200, 100, 90, {49, -50, 150, 150}},
    };
    for (const Case& c : cases) {
        // In the second case 10 - 0.999 = 9.001 truncates to 9, while 110.999 truncates to 110. In
        // the rotated one the box is 100 × 200 around (100, 50), so its top is (100 - 200) / 2 =
        // -50.
        GR_SetViewCullRect(c.x, c.y, c.w, c.h, c.angle);
        const IntRectLTRB& r = g_GRState.viewCull;
        EXPECT_EQ(r.left, c.expected.left) << c.angle;
        EXPECT_EQ(r.top, c.expected.top) << c.angle;
        EXPECT_EQ(r.right, c.expected.right) << c.angle;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.angle;
    }
}

// The world moves by (10, 20), so the inverse subtracts it: 0 and 100 become -10 and 90, 0 and 50
// become -20 and 30.
TEST_F(FrontEnd, WorldCullRectangleFollowsTheInverseWorldMatrix) {
    GR_SetViewCullRect(0, 0, 100, 50, 0);
    GR_Transform_SetTranslation(10, 20, 0);
    GR_UpdateCullRect();
    EXPECT_FALSE(g_GRState.cullStale);
    const IntRectLTRB& r = g_GRState.worldCull;
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.top, -20);
    EXPECT_EQ(r.right, 90);
    EXPECT_EQ(r.bottom, 30);
    GR_Transform_SetIdentity();
    // Changing the transform has to mark the rectangle stale, or GR_UpdateCullRect would go on
    // returning the one for the old matrix.
    EXPECT_TRUE(g_GRState.cullStale);
}

TEST_F(FrontEnd, DepthTestWishOutside3DModeIsRememberedForTheStateReset) {
    GR_SetZTest(true);
    // Outside 3D mode the render state stays 0 although the wish is recorded.
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 0u);
    // Set directly, so nothing but the reset below can turn the depth test on.
    g_GRState.mode3D = true;
    GR_ResetState();
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 1u);
    g_GRState.mode3D = false;
}

TEST_F(FrontEnd, StateResetAppliesTheRememberedFogAndRepeat) {
    // The start is kept to 16 bits: 70000 - 65536 = 4464, the value expected below.
    GR_SetFog(true, 0x102030, 70000, 100);
    GR_SetTextureRepeat(true);
    // Both states are overwritten past the front end's setters, so only a reset that works from
    // the remembered settings can bring them back.
    StateManager_SetRenderState(RS_FogEnable, 0);
    StateManager_SetSamplerState(0, SS_AddressU, 1);
    GR_ResetState();
    EXPECT_EQ(StateManager_GetRenderState(RS_FogEnable), 1u);
    EXPECT_EQ(StateManager_BitsFloat(StateManager_GetRenderState(RS_FogStart)), 4464.0f);
    EXPECT_EQ(StateManager_GetSamplerState(0, SS_AddressU), 0u);
    // A state-manager reset forgets them again.
    StateManager_Reset();
    EXPECT_FALSE(g_FogSettings.on);
    EXPECT_FALSE(GR_GetTextureRepeat());
    EXPECT_TRUE(GR_GetTextureInterpolation());
}

TEST_F(FrontEnd, SettersWriteTheirRenderAndSamplerStates) {
    struct Blend {
        int mode;
        uint32_t source, destination;
    } blends[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {7, 5, 6}};
    for (const Blend& b : blends) {
        GR_SetBlendMode(b.mode);
        EXPECT_EQ(StateManager_GetRenderState(RS_SrcBlend), b.source) << b.mode;
        EXPECT_EQ(StateManager_GetRenderState(RS_DestBlend), b.destination) << b.mode;
        EXPECT_EQ(StateManager_GetRenderState(RS_SrcBlendAlpha), b.source) << b.mode;
        EXPECT_EQ(StateManager_GetRenderState(RS_DestBlendAlpha), b.destination) << b.mode;
    }
    GR_SetColourWriteEnable(true, false, true, false);
    // Red is 1 and blue is 4, which makes 5.
    EXPECT_EQ(StateManager_GetRenderState(RS_ColourWriteEnable), 5u);
    GR_SetCulling(true);
    EXPECT_EQ(StateManager_GetRenderState(RS_CullMode), 2u);
    GR_SetShading(false);
    EXPECT_EQ(StateManager_GetRenderState(RS_Shading), 1u);
    GR_SetTextureInterpolation(true);
    // Stage 3 goes off after all were switched on; stage 2 is checked as well to show that its
    // neighbour is untouched.
    GR_SetTextureInterpolationExt(3, false);
    EXPECT_EQ(StateManager_GetSamplerState(3, SS_MinFilter), 0u);
    EXPECT_EQ(StateManager_GetSamplerState(2, SS_MinFilter), 1u);
    // One past the last of the eight stages: the call must return before it reaches the array.
    GR_SetTextureInterpolationExt(8, false);  // no such stage
    GR_SetAlphaTest(true);
    EXPECT_TRUE(GR_GetAlphaTest());
}

TEST_F(FrontEnd, ScreenSizeIsLimitedToTheWindowAndARepeatChangesNothing) {
    // The width is cut to the 64-pixel window and the height of 40 fits. Zero means the size did
    // change.
    EXPECT_EQ(GR_SetScreenSize(1000, 40), 0);
    int w = 0, h = 0;
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, kScreenSize);
    EXPECT_EQ(h, 40);
    // With a device running, the viewport follows the screen size.
    EXPECT_EQ(g_GRState.viewportHeight, 40);
    EXPECT_EQ(GR_SetScreenSize(1000, 40), kScreenSize);  // unchanged: the client height
}

TEST_F(FrontEnd, PixelReadsAndScreenGrabsComeFromTheScreenTexture) {
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(4, 2, 4, 2, false);  // one pixel at (4, 2)
    // The rectangle still sits in the vertex batch, and a pixel read would miss it without this
    // flush.
    VertexBuilder_Flush();
    EXPECT_EQ(GR_GetPixel(4, 2), kRed);
    // The neighbour keeps the opaque black the fixture cleared to.
    EXPECT_EQ(GR_GetPixel(5, 2), 0xFF000000u);

    // Takes columns 3 and 4 of row 2, so the red pixel is the second one, four bytes into the scan
    // line.
    TBitmap* bitmap = GR_GrabScreenRect(3, 2, 2, 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 2);
    uint8_t* row = nullptr;
    bitmap->GetScanLine(0, &row, nullptr);
    ASSERT_NE(row, nullptr);
    uint32_t second;
    std::memcpy(&second, row + 4, 4);
    EXPECT_EQ(second, kRed);
    delete bitmap;
    // The view is 64 wide and x is 69, which leaves a width of -5.
    EXPECT_EQ(GR_GrabScreenRect(kScreenSize + 5, 0, 4, 4), nullptr);  // nothing left after clipping
}

// The first presented frame finds no vertical-blank timing and switches to sleeping; the two that
// follow must not report it again.
TEST_F(FrontEnd, FirstPacedFrameFallsBackToSleepTimingOnce) {
    Timing_VSyncInterval = 1;
    Timing_FrameRate = 1000;  // a short frame, so that the pacer hardly sleeps
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(End_Frame(true));
        ASSERT_TRUE(Start_Frame());
    }
    // The fixture does not restore these two globals, so the test puts them back itself.
    Timing_VSyncInterval = 0;
    Timing_FrameRate = 60;
    // The first and the last occurrence are at the same position, so the message was printed once.
    EXPECT_EQ(console.text.find("Vsync timing not supported in this output configuration - reverting to sleep-based "
                                "timing\n"),
              console.text.rfind("Vsync timing not supported"));
    // Needed beside the check above, which would also hold if neither search found anything.
    EXPECT_NE(console.text.find("Vsync timing not supported"), std::string::npos) << console.text;
    EXPECT_TRUE(g_FramePacing.sleepFallback);
    // A display change tries vertical-blank timing again.
    GR_ResetDisplay();
    EXPECT_FALSE(g_FramePacing.sleepFallback);
}

TEST_F(FrontEnd, NothingWorksWithoutADevice) {
    End_Frame(false);
    GR_Shutdown();
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(true));
    // The device is started again and a frame opened, because the fixture's TearDown ends a frame
    // and shuts down.
    GR_InstallBackEndServices();  // as start-up does
    ASSERT_TRUE(GR_D3D_Init(nullptr, kScreenSize, kScreenSize, 0));
    ASSERT_TRUE(Start_Frame());
}

// A frame drawn with a red top half and a blue bottom half reaches the back buffer the same way up.
enum class Path { Headless, Window };

// Runs one test with and without a real window. Both overrides replace the fixture's own versions
// without calling them, so set-up and clean-up are complete here, including a console pointer of
// its own, as the base class keeps its copy private.
class FramePresentation : public FrontEndTest, public ::testing::WithParamInterface<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Window) {
            window_ = GpuTestWindow_Open(kScreenSize, kScreenSize);
            // Skips before any global is changed, which is why TearDown may return at once in that
            // case.
            if (!window_) GTEST_SKIP() << "no display for a window";
        }
        savedRelease_ = ReleaseConsole;
        ReleaseConsole = &console;
        g_Headless = true;
        g_FramePacing = FramePacing{};
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(window_, kScreenSize, kScreenSize, 0));
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override {
        if (GetParam() == Path::Window && !window_) return;
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        ReleaseConsole = savedRelease_;
        // The window goes last, after the device that draws into it has shut down.
        GpuTestWindow_Close(window_);
    }
    void* window_ = nullptr;
    tagIConsole* savedRelease_ = nullptr;
};

TEST_P(FramePresentation, FrameAppearsRightSideUp) {
    Draw_SetAlpha(1.0);
    Draw_Clear(kBlue);
    Draw_SetColour(0x0000FF);
    // Both corners are included, so this fills rows 0 to 31 and leaves rows 32 to 63 blue.
    Draw_Rectangle(0, 0, kScreenSize - 1, kScreenSize / 2 - 1, false);
    GR_D3D_EndScene();
    // The blit and the present are called separately so that the back buffer can be read between
    // them, before the swap may discard its contents.
    GR_D3D_BlitScreenToBackBuffer();
    std::vector<uint32_t> px(kScreenSize * kScreenSize);
    ASSERT_TRUE(host::gpu::ReadBackBuffer(0, 0, kScreenSize, kScreenSize, px.data()));
    // Row 2 lies in the red half and row 61 in the blue half; a flipped picture would swap the two
    // colours.
    EXPECT_EQ(px[2 * kScreenSize + 5], kRed);
    EXPECT_EQ(px[(kScreenSize - 3) * kScreenSize + 5], kBlue);
    GR_D3D_PresentSwapChain();
    EXPECT_EQ(host::gpu::TakeError(), 0u);
    ASSERT_TRUE(Start_Frame());
    // Any flip belongs to the blit alone: the screen texture must still have blue at the bottom.
    EXPECT_EQ(GR_GetPixel(5, kScreenSize - 3), kBlue);  // the frame itself is untouched
}

INSTANTIATE_TEST_SUITE_P(Paths, FramePresentation, ::testing::Values(Path::Headless, Path::Window),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             // Gives each run a readable name in place of its index.
                             return info.param == Path::Headless ? std::string("Headless") : std::string("Window");
                         });

}  // namespace
