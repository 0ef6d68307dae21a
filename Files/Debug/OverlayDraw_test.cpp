// The debug overlay drawn on a headless device and read back: the timing bars against the window
// width, the frame-rate line, the header and its menu toggles, the font's advances, and the
// window-space layer that the virtual keys draw through.

#include "Files/Debug/OverlayDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayDrawing.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Platform/MemoryManager.h"
#include "tests/support/RunnerTest.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
// Pixel words as read back: bytes red, green, blue, alpha.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu;

int64_t g_overlayNow = 0;
int64_t OverlayClock() { return g_overlayNow; }

class OverlayDrawing : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        EmbeddedImages_SetTable(BuiltinImages_Default());
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        g_Window.storedWidth = kWidth;
        g_Window.storedHeight = kHeight;
        g_overlayNow = 1000000;
        DebugOverlay_SetClock(OverlayClock);
        Clear(kBlack);
    }

    void TearDown() override {
        End_Frame(false);
        DebugOverlay_Reset();
        GR_Shutdown();
        EmbeddedImages_SetTable(nullptr);
    }

    void Clear(uint32_t colour) {
        GR_D3D_Clear(colour, 1.0f, 0, 7);
        VertexBuilder_Flush();
    }

    // One overlay frame whose "Total" bar lasts the given microseconds.
    void Frame(int64_t micros) {
        DebugOverlay_BeginFrame();
        g_overlayNow += micros;
        DebugOverlay_Draw(true);
    }

    std::vector<uint32_t> Screen() {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, 0, 0, kWidth, kHeight);
        EXPECT_NE(block, nullptr);
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s[y * kWidth + x]; }
    static int Count(const std::vector<uint32_t>& s, int x0, int y0, int x1, int y1, uint32_t pixel) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += At(s, x, y) == pixel;
        }
        return n;
    }

    // Text pixels: light grey to white (the glyphs' edges are blended).
    static int CountLight(const std::vector<uint32_t>& s, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = At(s, x, y);
                n += (p & 0xFFu) >= 0xA0u && (p >> 8 & 0xFFu) >= 0xA0u && (p >> 16 & 0xFFu) >= 0xA0u;
            }
        }
        return n;
    }

    void HoldMouse(int x, int y, bool down) {
        g_Input.deviceX[0] = x;
        g_Input.deviceY[0] = y;
        g_Input.buttonDown[0][0] = down;
    }
};

// A frame of 16,667 µs: fps_real is 1,000,000 ÷ 16,667 and "Total" spans a quarter of the window,
// up to the tick line there; the frame-rate line is written above the bars.
TEST_F(OverlayDrawing, ASixtiethOfASecondFillsAQuarterOfTheWindow) {
    g_DebugOverlayFlags = kOverlayFrameRate;
    Frame(16667);
    EXPECT_FLOAT_EQ(DebugOverlay_FpsReal(), 1000000.0f / 16667.0f);
    const std::vector<uint32_t> screen = Screen();
    const int row = 17;  // inside the bars, below the text
    int lastTotal = -1;
    for (int x = 0; x < kWidth; ++x) {
        if (At(screen, x, row) == kBarTotal) lastTotal = x;
    }
    EXPECT_GE(lastTotal, kWidth / 4 - 2);
    EXPECT_LE(lastTotal, kWidth / 4 - 1);
    EXPECT_EQ(Count(screen, 1, row, kWidth / 4 - 2, row + 1, kBarTotal), kWidth / 4 - 3) << "a gap in the bar";
    EXPECT_EQ(At(screen, 60, row), kBlack);
    EXPECT_EQ(At(screen, 60, 21), kBlack) << "the bars end at y 20";
    EXPECT_EQ(At(screen, 60, 5), kBlack) << "nothing right of the text";
    // The tick lines at the half and three quarters stand above the bars (from y 8).
    for (int x : {kWidth / 2, kWidth * 3 / 4}) {
        EXPECT_EQ(Count(screen, x - 1, 9, x + 1, 10, kWhite), 1) << x;
        EXPECT_EQ(Count(screen, x - 1, 22, x + 1, 23, kWhite), 0) << x;
    }
    EXPECT_GT(CountLight(screen, 0, 0, 60, 14), 20) << "the frame-rate line";
    EXPECT_EQ(Count(screen, 0, 30, kWidth, kHeight, kBlack), kWidth * (kHeight - 30));
}

// Bars after "Total" are drawn over it, at their own place in the frame.
TEST_F(OverlayDrawing, AFrameBodyBarSitsWhereItRan) {
    g_DebugOverlayFlags = kOverlayFrameRate;
    DebugOverlay_BeginFrame();
    g_overlayNow += 16667 / 2;
    DebugOverlay_PushTiming(kBarUpdate, "Update");
    g_overlayNow += 16667 / 4;
    DebugOverlay_PopTiming();
    g_overlayNow += 16667 / 4;
    DebugOverlay_Draw(true);
    const std::vector<uint32_t> screen = Screen();
    const int row = 17;
    EXPECT_EQ(At(screen, 10, row), kBarTotal);
    EXPECT_EQ(At(screen, 22, row), kBarUpdate);  // x 20 to 30
    EXPECT_EQ(At(screen, 28, row), kBarUpdate);
    EXPECT_EQ(At(screen, 33, row), kBarTotal);
}

// The frame's wait is drawn from the left edge, the frame's bars after it.
TEST_F(OverlayDrawing, TheWaitForTheFramePeriodIsDrawnFirst) {
    g_DebugOverlayFlags = kOverlayFrameRate;
    DebugOverlay_BeginWait();
    g_overlayNow += 16667 / 2;  // an eighth of the window
    DebugOverlay_BeginFrame();
    g_overlayNow += 16667 / 2;
    DebugOverlay_Draw(true);
    const std::vector<uint32_t> screen = Screen();
    const int row = 17, eighth = kWidth / 8;
    EXPECT_EQ(At(screen, 2, row), kBarTimingWait);
    EXPECT_EQ(At(screen, eighth - 3, row), kBarTimingWait);
    EXPECT_EQ(At(screen, eighth + 3, row), kBarTotal);
    EXPECT_EQ(At(screen, 2 * eighth - 4, row), kBarTotal);
}

// With no bit set the frame is measured and nothing is drawn; with the frame-rate bit off but the
// header on, only the header shows.
TEST_F(OverlayDrawing, NothingIsDrawnWithNoBitSet) {
    g_DebugOverlayFlags = 0;
    Clear(kRed);
    const int64_t frames[] = {16667, 40000};
    for (int64_t length : frames) {
        Frame(length);
        EXPECT_FLOAT_EQ(DebugOverlay_FpsReal(), 1000000.0f / static_cast<float>(length));
    }
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(Count(screen, 0, 0, kWidth, kHeight, kRed), kWidth * kHeight);
}

// The header darkens the top 100 rows and names the runner and its build; the menu's FPS toggle
// flips the frame-rate bit in every frame the button is held; CLOSE shuts the header and the menu.
TEST_F(OverlayDrawing, TheHeaderShowsAndItsMenuToggles) {
    g_DebugOverlayFlags = kOverlayHeader;
    Clear(kRed);
    Frame(16667);
    std::vector<uint32_t> screen = Screen();
    const uint32_t dimmed = At(screen, 2, 98);
    EXPECT_NE(dimmed, kRed);
    EXPECT_LE(dimmed & 0xFFu, 0x48u) << std::hex << dimmed;  // three quarters black over red
    EXPECT_GE(dimmed & 0xFFu, 0x38u) << std::hex << dimmed;
    EXPECT_EQ(At(screen, 2, 101), kRed);
    EXPECT_GT(CountLight(screen, 0, 40, kWidth, 54), 30) << "the banner";
    EXPECT_GT(CountLight(screen, kWidth - 80, 80, kWidth, 95), 10) << "CLOSE";
    EXPECT_EQ(CountLight(screen, 0, 10, 70, 24), 0) << "the menu is closed";

    // The menu is closed: the FPS toggle is not there.
    HoldMouse(20, 15, true);
    Frame(16667);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayHeader);

    struct Step {
        int x, y;
        bool down;
        int flagsAfter;
    };
    g_DebugOverlayFlags = kOverlayHeader | kOverlayMenu;
    const int open = kOverlayHeader | kOverlayMenu;
    const Step menu[] = {
        {20, 15, true, open | kOverlayFrameRate},  // FPS, held: flips every frame
        {20, 15, true, open},
        {20, 15, false, open},                 // released: nothing
        {20, 35, true, open | kOverlayAudio},  // AUDIO
        {10, 35, true, open | kOverlayAudio},  // the AUDIO box's edge is outside it
        {90, 88, false, open | kOverlayAudio},
        {90, 88, true, kOverlayAudio},  // CLOSE
        {20, 15, true, kOverlayAudio},  // closed: the toggles are gone
    };
    for (const Step& s : menu) {
        HoldMouse(s.x, s.y, s.down);
        Frame(16667);
        EXPECT_EQ(g_DebugOverlayFlags, s.flagsAfter) << s.x << "," << s.y;
    }

    g_DebugOverlayFlags = kOverlayHeader | kOverlayMenu;
    HoldMouse(0, 0, false);
    Clear(kBlack);
    Frame(16667);
    screen = Screen();
    EXPECT_GT(CountLight(screen, 10, 10, 80, 24), 10) << "FPS : OFF";
    EXPECT_GT(CountLight(screen, 10, 30, 80, 44), 10) << "AUDIO : OFF";
}

// Advances: each character its width in the font table, a code outside it a space's width, a tab
// to the next multiple of 64 (a position on one already stays).
TEST_F(OverlayDrawing, TextAdvancesByTheFontTable) {
    OverlayGlyph a{}, m{}, space{};
    ASSERT_TRUE(BuiltinImages_OverlayFontGlyph('A', &a));
    ASSERT_TRUE(BuiltinImages_OverlayFontGlyph('M', &m));
    ASSERT_TRUE(BuiltinImages_OverlayFontGlyph(' ', &space));
    EXPECT_FALSE(BuiltinImages_OverlayFontGlyph(137, &a));
    EXPECT_GT(space.width, 0);
    EXPECT_GT(m.width, space.width);
    EXPECT_EQ(a.height, kOverlayFontHeight);
    EXPECT_EQ(DebugOverlay_LineHeight(), kOverlayFontHeight + 2);

    DebugOverlay_BeginRender();
    struct Case {
        const char* text;
        float x;
        float advance;
        int width;
    } cases[] = {
        {"MMM", 0, 3.0f * m.width, 3 * m.width},
        {"M\x01M", 0, 2.0f * m.width + space.width, 2 * m.width + space.width},
        {"\xC8", 0, static_cast<float>(space.width), space.width},
        {"M\tM", 0, 64.0f + m.width, 2 * m.width + space.width},
        {"\tM", 64, static_cast<float>(m.width), m.width + space.width},
        {"\tM", 65, 63.0f + m.width, m.width + space.width},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(DebugOverlay_DrawText(c.x, 0, 1, 1, kWhite, c.text, 100), c.advance) << c.text;
        EXPECT_EQ(DebugOverlay_TextWidth(c.text, 100), c.width) << c.text;
    }
    EXPECT_EQ(DebugOverlay_TextWidth("MMM", 2), 2 * m.width);
    EXPECT_FLOAT_EQ(DebugOverlay_DrawText(0, 0, 2, 1, kWhite, "MM", 100), 4.0f * m.width);
    DebugOverlay_EndRender();
}

// The diagnostic views (the audio views) write in the overlay's font: the same pixels, widths and
// line height as the overlay's own text, underscores included.
TEST_F(OverlayDrawing, TheDiagnosticViewsWriteInTheOverlayFont) {
    const char* label = "snd_a.wav";
    DebugViews_PrintOutlined(10, 10, kBlack, kWhite, "%s", label);
    const std::vector<uint32_t> views = Screen();
    Clear(kBlack);
    DebugOverlay_PrintOutlined(10, 10, kBlack, kWhite, "%s", label);
    const std::vector<uint32_t> overlay = Screen();
    EXPECT_GT(CountLight(overlay, 0, 0, kWidth, kHeight), 20) << "the overlay's text was drawn";
    EXPECT_TRUE(views == overlay) << "the views' text differs from the overlay's";
    EXPECT_EQ(DebugViews_TextWidth(label, -1), DebugOverlay_TextWidth(label, 100));
    EXPECT_EQ(DebugViews_TextWidth("MMMMM", 5), DebugOverlay_TextWidth("MMMMM", 5));
    EXPECT_EQ(DebugViews_LineHeight(), kOverlayFontHeight + 2);
    // The underscore's ink: below the letters' baseline, between 'd' and 'a'.
    OverlayGlyph underscore{};
    ASSERT_TRUE(BuiltinImages_OverlayFontGlyph('_', &underscore));
    const int left = 10 + DebugOverlay_TextWidth(label, 3);
    EXPECT_GT(CountLight(views, left, 10, left + underscore.width, 10 + kOverlayFontHeight), 0) << "'_' is drawn";
}

// The virtual keys draw in window pixels, and the overlay's layer gives back every state, matrix
// and stack level it took.
TEST_F(OverlayDrawing, VirtualKeysDrawInWindowSpaceAndTheStateComesBack) {
    const float projection[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0, 1};
    GR_D3D_SetMatrix(Transform_Projection, projection);
    StateManager_SetRenderState(RS_CullMode, 2);
    StateManager_SetRenderState(RS_ZTestEnable, 1);
    StateManager_SetRenderState(RS_BlendEnable, 0);
    const int depth = g_StateManager.stackDepth;

    const float x0 = 100, y0 = 60, x1 = 120, y1 = 70;
    const VirtualKeyVertex keys[6] = {{x0, y0, 0.5f, kWhite, 0, 0}, {x1, y0, 0.5f, kWhite, 0, 0},
                                      {x1, y1, 0.5f, kWhite, 0, 0}, {x1, y1, 0.5f, kWhite, 0, 0},
                                      {x0, y1, 0.5f, kWhite, 0, 0}, {x0, y0, 0.5f, kWhite, 0, 0}};
    OverlayDraw_InstallServices();
    ASSERT_EQ(g_VirtualKeyDrawHook, OverlayDraw_VirtualKeys);
    g_VirtualKeyDrawHook(keys, 6);

    float after[16];
    GR_D3D_GetMatrix(Transform_Projection, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(projection, projection + 16));
    EXPECT_EQ(StateManager_GetRenderState(RS_CullMode), 2u);
    EXPECT_EQ(StateManager_GetRenderState(RS_ZTestEnable), 1u);
    EXPECT_EQ(StateManager_GetRenderState(RS_BlendEnable), 0u);
    EXPECT_EQ(g_StateManager.stackDepth, depth);

    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(Count(screen, 0, 0, kWidth, kHeight, kWhite), 20 * 10);
    EXPECT_EQ(At(screen, 100, 60), kWhite);
    EXPECT_EQ(At(screen, 119, 69), kWhite);
}

}  // namespace
