/*
 * Tests the window operations and the coordinate mapping with two fixtures. The first opens a host
 * window, sends it messages or calls the operations, and ticks the resize countdown by hand in
 * place of the frame loop. The second opens no window: it writes the client, back buffer and
 * surface sizes straight into the globals and supplies a room through the mapping hook. Both work
 * on the same global state, so each resets the input before a test and undoes its window or hook
 * afterwards.
 */
#include <gtest/gtest.h>

#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/InputTestSupport.h"
#include "host/window/Window.h"

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // video.
        ASSERT_TRUE(HostWindow_InitVideo());
    }
    void TearDown() override {
        Window_Destroy();
        // Messages still queued would otherwise reach the pump of the next test.
        HostWindow_DiscardMessages();
    }
    // The settings are filled first because the window is created from them.
    void Create(int w, int h, uint32_t flags = 0) {
        g_WindowSettings.headerFlags = flags;
        g_WindowSettings.displayName = "Lantern Test";
        Window_Create(w, h);
    }
    // Runs frames until the countdown applies the change; returns how many frames that took.
    int FramesUntilApplied() {
        // Twenty frames is twice the longest countdown used here, so a change that never comes
        // ends in -1 instead of an endless loop.
        for (int frame = 1; frame <= 20; ++frame)
            if (Window_TickResizeCountdown()) return frame;
        return -1;
    }
    // Size messages carry the width in x and the height in y.
    static HostMessage SizeMessage(HostMessageKind kind, int w, int h) {
        HostMessage m;
        m.kind = kind;
        m.x = w;
        m.y = h;
        return m;
    }
};

TEST_F(MainWindow, OpensCentredAtTheRequestedSizeWithTheDisplayName) {
    int screenW, screenH;
    // Expected positions come from the real desktop size, so the test does not depend on one
    // screen resolution.
    HostWindow_DesktopSize(&screenW, &screenH);
    Create(640, 480);
    ASSERT_TRUE(HostWindow_Exists());
    EXPECT_EQ(Window_GetClientWidth(), 640);
    EXPECT_EQ(Window_GetClientHeight(), 480);
    EXPECT_EQ(Window_GetClientX(), (screenW - 640) / 2);
    EXPECT_EQ(Window_GetClientY(), (screenH - 480) / 2);
    EXPECT_STREQ(HostWindow_Title(), "Lantern Test");
    EXPECT_EQ(Window_GetStoredWidth(), 640);
}

TEST_F(MainWindow, RequestedSizeIsFittedToTheScreen) {
    int screenW, screenH;
    HostWindow_DesktopSize(&screenW, &screenH);
    const int usable = screenH - 31;  // caption and two frames
    // Each case is too large in one direction. With the proportions kept, halving the width also
    // halves the height, 100 to 50; without the flag only the oversized side is cut. A borderless
    // window has no caption or frames to subtract. In the last case a 1080 pixel high screen
    // leaves 1049, so the scale is 1049 / 2160 and the width 400 becomes 194 after truncation.
    struct Case {
        int w, h;
        uint32_t flags;
        int expectW, expectH;
    } cases[] = {
        {screenW * 2, 100, kWindowKeepProportions, screenW, 50},
        {screenW * 2, 100, 0, screenW, 100},
        {400, screenH * 2, 0, 400, usable},
        {400, screenH * 2, kWindowBorderless, 400, screenH},
        {400, screenH * 2, kWindowKeepProportions, int(400.0f * (float(usable) / float(screenH * 2))), usable},
    };
    for (const Case& c : cases) {
        Create(c.w, c.h, c.flags);
        EXPECT_EQ(Window_GetClientWidth(), c.expectW) << c.w << "x" << c.h << " flags " << c.flags;
        EXPECT_EQ(Window_GetClientHeight(), c.expectH) << c.w << "x" << c.h << " flags " << c.flags;
        // Each case needs a newly created window, since the fitting happens at creation.
        Window_Destroy();
    }
}

TEST_F(MainWindow, SetSizeTakesEffectAfterTheTenFrameCountdown) {
    Create(640, 480);
    Window_SetSize(640, 480);  // the current size: only the pending size changes
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    Window_SetSize(800, 600);
    EXPECT_EQ(g_Window.resizeCountdown, 10);
    // Nine ticks bring the countdown from 10 to 1 and the tenth applies the change.
    EXPECT_EQ(FramesUntilApplied(), 10);
    EXPECT_EQ(Window_GetClientWidth(), 800);
    EXPECT_EQ(Window_GetClientHeight(), 600);
    EXPECT_EQ(Window_GetStoredWidth(), 800);
    // Applying consumes the request, and -1 marks that none is pending.
    EXPECT_EQ(g_Window.pendingWidth, -1);
    // The size event of our own change is not taken for a user resize.
    Window_PumpMessages();
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    // A width of 0 is refused before anything is stored, so the pending width is still -1.
    Window_SetSize(0, 100);
    EXPECT_EQ(g_Window.pendingWidth, -1);
}

TEST_F(MainWindow, FullScreenSwitchArmsTheCountdownOnceAndIsNotDelayedByASizeRequest) {
    Create(640, 480);
    Window_SetFullscreen(true);
    EXPECT_EQ(g_Window.resizeCountdown, 1);
    // The size to return to is taken from the back buffer at the moment of the request.
    EXPECT_EQ(g_Window.rememberedWidth, 640);
    Window_TickResizeCountdown();
    // Full screen is already wanted, so this call returns early and the countdown stays at 0.
    Window_SetFullscreen(true);
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    Window_SetFullscreen(false);
    // Full screen is no longer wanted at this point, so only the rule that a countdown of 1 is
    // left alone keeps this request from delaying the switch.
    Window_SetSize(300, 200);
    EXPECT_EQ(g_Window.resizeCountdown, 1);
    EXPECT_EQ(FramesUntilApplied(), 1);
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_EQ(Window_GetClientWidth(), 640);  // back to the remembered windowed size
}

TEST_F(MainWindow, SizeMessagesArmTheCountdownOnlyForANewSize) {
    Create(640, 480, kWindowSizeable);
    // The message repeats the size the window already has, so there is nothing to apply.
    Send(SizeMessage(HostMessageKind::Resized, 640, 480));
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    // Minimising reports 0x0, which must not become a pending size.
    Send(SizeMessage(HostMessageKind::Minimised, 0, 0));
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    Send(SizeMessage(HostMessageKind::Maximised, 1000, 700));
    EXPECT_EQ(g_Window.resizeCountdown, 10);
    EXPECT_TRUE(g_Window.resized);
    EXPECT_EQ(g_Window.pendingWidth, 1000);
    EXPECT_EQ(g_Window.pendingHeight, 700);
    // Cleared by hand so that a countdown armed by the next message would show.
    g_Window.resizeCountdown = 0;
    // While full screen is wanted, a size message must not start a windowed resize.
    g_Window.fullscreenWanted = true;
    Send(SizeMessage(HostMessageKind::Resized, 500, 500));
    EXPECT_EQ(g_Window.resizeCountdown, 0);
}

TEST_F(MainWindow, AltEnterSwitchesFullScreenOnlyWhenAllowed) {
    Create(640, 480);
    HostMessage enter;
    enter.kind = HostMessageKind::KeyDown;
    enter.key = 13;
    enter.altHeld = true;
    Send(enter);
    EXPECT_FALSE(Window_GetFullscreen());
    // The same message is sent before and after, so this setting alone makes the difference.
    g_WindowSettings.allowFullscreenSwitch = true;
    Send(enter);
    EXPECT_TRUE(Window_GetFullscreen());
}

TEST_F(MainWindow, CloseEndsThePumpUnlessALaunchedGameTakesIt) {
    Create(320, 240);
    HostMessage close;
    close.kind = HostMessageKind::Close;
    HostWindow_Post(close);
    // With no hook set, closing posts the quit message and the pump reports it.
    EXPECT_TRUE(Window_PumpMessages());
    // Static because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static int launchedEnds = 0;
    // Counts its calls and returns true each time, which tells the window that the close was used
    // up by the launched game.
    g_WindowLaunchedGameCloseHook = [] { return ++launchedEnds > 0; };
    HostWindow_Post(close);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_EQ(launchedEnds, 1);
    // The hook is a global and would otherwise swallow the close messages of later tests.
    g_WindowLaunchedGameCloseHook = nullptr;
}

TEST_F(MainWindow, MouseCaptureIsCountedAndNeverGoesNegative) {
    Create(320, 240);
    // Two buttons go down, so the count reaches 2 and the first release leaves the capture in
    // place with 1.
    Mouse(HostMessageKind::MouseDown, 1, 5, 5);
    Mouse(HostMessageKind::MouseDown, 2, 5, 5);
    Mouse(HostMessageKind::MouseUp, 1, 5, 5);
    EXPECT_EQ(g_Window.captureCount, 1);
    Mouse(HostMessageKind::MouseUp, 2, 5, 5);
    Mouse(HostMessageKind::MouseUp, 3, 5, 5);  // an up without a down
    EXPECT_EQ(g_Window.captureCount, 0);
}

TEST_F(MainWindow, CaptionColourAndCursor) {
    Create(320, 240);
    Window_SetCaption("Second");
    EXPECT_STREQ(Window_GetCaption(), "Second");
    EXPECT_STREQ(HostWindow_Title(), "Second");
    // The bits above the colour are set on purpose, to show that they are dropped.
    Window_SetColour(int(0x12345678));
    EXPECT_EQ(Window_GetColour(), 0x345678);
    EXPECT_EQ(g_Window.colour, 0xFF345678u);

    // Covers codes that share a slot, both ends of the -13 to -18 range, and one code beyond each
    // end of the table.
    struct Case {
        int code, slot;
    } cursors[] = {{0, 0},    {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-10, 8}, {-11, 9}, {-21, 10},
                   {-13, 11}, {-18, 11}, {-19, 12}, {-20, 13}, {-22, 14}, {5, -1},  {-23, -1}};
    for (const Case& c : cursors) EXPECT_EQ(Window_CursorSlot(c.code), c.slot) << c.code;
    Window_SetCursor(-3);
    Window_SetCursor(7);  // stored only
    EXPECT_EQ(Window_GetCursor(), 7);
    // Still the slot of -3, as code 7 has no slot and leaves the shown cursor alone.
    EXPECT_EQ(g_Window.currentCursor, 2);
}

// ---- Coordinate mapping ----

class Mapping : public ::testing::Test {
protected:
    // Client area, back buffer and surface are all 800x600, so window and surface positions agree.
    // The room is twice as large, which makes scaling to the room visible. The recorded client
    // size counts only because no host window exists here.
    void SetUp() override {
        ResetInput();
        Window_ResetState();
        g_Window.clientWidth = g_DisplayInfo.backBufferWidth = 800;
        g_Window.clientHeight = g_DisplayInfo.backBufferHeight = 600;
        g_AppSurface = AppSurfaceInfo{};
        g_AppSurface.width = 800;
        g_AppSurface.height = 600;
        room_ = RoomMappingInfo{};
        room_.width = 1600;
        room_.height = 1200;
        // The hook is a plain function pointer, so the lambda captures nothing and reads the
        // static members below.
        g_MappingRoomHook = [](RoomMappingInfo* out) {
            if (!roomExists_) return false;
            *out = room_;
            return true;
        };
        roomExists_ = true;
    }
    void TearDown() override { g_MappingRoomHook = nullptr; }
    void AddView(int view, int px, int py, int pw, int ph, float vx, float vy, float vw, float vh, float angle = 0) {
        // A view takes part in the mapping only when both its port and the room's view are
        // visible, so the helper sets both.
        View_SetPort(view, px, py, pw, ph, vx, vy, vw, vh, angle, -1, -1);
        room_.viewVisible[view] = true;
    }
    static inline RoomMappingInfo room_;
    static inline bool roomExists_ = true;
};

TEST_F(Mapping, KeepAspectLetterboxesAndMapsTheBarsOutside) {
    // A 4:3 surface at height 600 is 800 wide, which leaves 200 of the 1000 pixels: a bar of 100
    // on each side.
    g_Window.clientWidth = g_DisplayInfo.backBufferWidth = 1000;  // wider than 4:3
    g_AppSurface.keepAspect = true;
    int l, t, r, b;
    Display_GetViewportRect(&l, &t, &r, &b);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 900);
    EXPECT_EQ(b, 600);
    int sx, sy;
    IO_WindowToSurface(50, 10, &sx, &sy);
    EXPECT_LT(sx, 0);
}

TEST_F(Mapping, PointsMapThroughTheViewThatContainsThemElseTheLowestCandidate) {
    AddView(0, 0, 0, 400, 600, 0, 0, 400, 600);
    AddView(1, 400, 0, 400, 600, 1000, 0, 400, 600);
    int x, y;
    // 450 is 50 pixels into the second port, whose view starts at 1000, hence 1050.
    IO_WindowToRoom(450, 100, &x, &y);
    EXPECT_EQ(x, 1050);
    EXPECT_EQ(IO_ViewUnderPoint(450, 100), 1);
    EXPECT_EQ(IO_ViewUnderPoint(100, 100), 0);
    // Outside both ports: view 0 is tried last and its result is kept.
    IO_WindowToRoom(-50, 100, &x, &y);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(IO_ViewUnderPoint(-50, 100), -1);
}

TEST_F(Mapping, RotatedViewKeepsItsCentre) {
    // The window centre maps to the view centre, 100 + 200 and 100 + 150. Its distance from the
    // centre is zero, so the angle has no effect in either direction.
    AddView(0, 0, 0, 800, 600, 100, 100, 400, 300, 30.0f);
    int x, y;
    IO_WindowToRoom(400, 300, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 250);
    int cx, cy;
    Window_RoomToView(0, 300, 250, &cx, &cy);
    EXPECT_EQ(cx, 400);
    EXPECT_EQ(cy, 300);
}

TEST_F(Mapping, WithoutViewsThePositionScalesToTheRoomOrStaysRaw) {
    int x, y;
    // With no view set, the factor is 1600 / 800 = 2 on both axes.
    IO_WindowToRoom(400, 300, &x, &y);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 600);
    roomExists_ = false;
    g_Input.deviceX[0] = 123;
    g_Input.deviceY[0] = 45;
    EXPECT_EQ(IO_MouseX(0), 123);
    EXPECT_EQ(IO_MouseY(0), 45);
    // A device index outside the range reads as 0, not as the raw position.
    EXPECT_EQ(IO_MouseX(10), 0);
}

TEST_F(Mapping, AMinimisedWindowNeverDividesByZero) {
    g_Window.clientWidth = g_Window.clientHeight = 0;
    g_DisplayInfo.backBufferWidth = g_DisplayInfo.backBufferHeight = 0;
    g_AppSurface.keepAspect = true;
    int x, y, sx, sy;
    // No view is set yet, so this goes through the linear path; the calls after AddView cover the
    // surface path with the same empty client area.
    IO_WindowToRoom(40, 30, &x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    AddView(0, 0, 0, 400, 300, 0, 0, 400, 300);
    IO_WindowToSurface(40, 30, &sx, &sy);
    EXPECT_EQ(sx, 40);
    EXPECT_EQ(IO_ViewUnderPoint(40, 30), 0);
}

TEST_F(Mapping, ViewPortCountFollowsSetAndClear) {
    View_SetPort(2, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1, -1);
    // Setting a visible port again must not count it twice, and index 40 is outside the table.
    View_SetPort(2, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1, -1);
    View_SetPort(40, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1, -1);
    EXPECT_EQ(g_ViewPortVisibleCount, 1);
    View_ClearPort(2);
    View_ClearPort(2);
    EXPECT_EQ(g_ViewPortVisibleCount, 0);
    // The odd start value shows that a failed mapping leaves the outputs untouched.
    int x = -7, y = -7;
    EXPECT_FALSE(Window_ViewToRoom(2, 5, 5, &x, &y));
    EXPECT_EQ(x, -7);
}

}  // namespace
