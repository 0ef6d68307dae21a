// Display changes on a real GL device: a new or unchanged window size reaches the back buffer, the
// screen texture, the front end's drawn screen size and the frame pacer; a window-size request
// (which needs a window) sets the drawn screen size at once.

#include <gtest/gtest.h>

#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "tests/support/GpuTestWindow.h"

namespace {

// Runs a display at 64 × 64, asks for another size through the requested fields of g_D3DDisplay,
// applies it and checks the places that keep a copy of the size. The fixture swaps the global
// console for its own to count messages, and undoes the display, window, pacing and console
// afterwards.
class DisplayChange : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ReleaseConsole;
        ReleaseConsole = &console_;
    }
    void TearDown() override {
        // Only a display that came up is shut down, render targets first. The window closes after
        // the device that draws on it, and the console goes back last, so messages from the
        // shutdown still reach console_.
        if (started_) {
            GR_D3D_ResetRenderTargets();
            GR_D3D_Shutdown();
        }
        GpuTestWindow_Close(window_);
        g_FramePacing = FramePacing{};
        ReleaseConsole = saved_;
    }
    // Starts the display at 64 × 64, on a window when one is given.
    void Start(void* window) {
        // Kept before the checks below, so TearDown closes the window even when start-up fails.
        window_ = window;
        StateManager_Reset();
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_InitDisplay(window, 64, 64, 0));
        ASSERT_TRUE(g_D3DDisplay.hasDevice);
        started_ = true;
    }
    CapturedConsole console_;
    tagIConsole* saved_ = nullptr;
    void* window_ = nullptr;
    bool started_ = false;
};

// The cases run in order on one display: the second asks for the size the first left, so it must
// refresh every copy without a resize message.
TEST_F(DisplayChange, TheNewSizeReachesTheScreenTextureTheDrawnScreenAndThePacer) {
    Start(nullptr);
    struct Case {
        const char* what;
        int width, height;
        int resizeLines;
    } cases[] = {{"a new size", 32, 48, 1}, {"the same size again", 32, 48, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.text.clear();
        // A wrong size and a set fallback flag, so the checks pass only if the call below changes
        // both.
        GR_SetScreenSize(10, 10);
        g_FramePacing.sleepFallback = true;
        g_D3DDisplay.requestedWidth = c.width;
        g_D3DDisplay.requestedHeight = c.height;

        GR_D3D_ApplyDisplayMode();

        EXPECT_FALSE(g_FramePacing.sleepFallback) << "vertical-blank timing is tried again";
        EXPECT_EQ(g_D3DDisplay.backBufferWidth, c.width);
        EXPECT_EQ(g_D3DDisplay.backBufferHeight, c.height);
        EXPECT_EQ(GR_Window_GetWidth(), c.width);
        EXPECT_EQ(GR_Window_GetHeight(), c.height);
        ASSERT_NE(g_ScreenTexture, nullptr);
        EXPECT_EQ(g_ScreenTexture->width, c.width);
        EXPECT_EQ(g_ScreenTexture->height, c.height);
        int w = 0, h = 0;
        GR_GetScreenSize(&w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The request is used up, so it is not applied again.
        EXPECT_EQ(g_D3DDisplay.requestedWidth, -1);
        size_t lines = 0;
        for (size_t at = console_.text.find("Resizing window..."); at != std::string::npos;
             at = console_.text.find("Resizing window...", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, static_cast<size_t>(c.resizeLines));
    }
}

TEST_F(DisplayChange, AWindowSizeRequestSetsTheDrawnScreenSize) {
    void* window = GpuTestWindow_Open(64, 64);
    if (!window) GTEST_SKIP() << "no display";
    Start(window);
    GR_SetScreenSize(64, 64);
    g_D3DDisplay.requestedWidth = 48;
    g_D3DDisplay.requestedHeight = 40;

    GR_D3D_ApplyWindowSize();

    // Read straight after the call, with no window events handled in between.
    int w = 0, h = 0;
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 40);
}

}  // namespace
