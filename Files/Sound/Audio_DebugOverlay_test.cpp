// The audio debug view in a headless frame: its title lines, one row per source that has played,
// and the play head of a queued source in its buffer's box, read back as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayDrawing.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Sound/Audio_DebugOverlay.h"
#include "Files/Sound/Function_Sound.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 200;
constexpr uint32_t kBlack = 0xFF000000u;
// Read-back pixels are R, G, B, A bytes.
constexpr uint32_t kRedPixel = 0xFF0000FFu;
constexpr uint32_t kPausedPixel = 0xFFFFFF00u;  // the overlay's 0xFF00FFFF

class AudioOverlay : public AudioCoreTest {
protected:
    void SetUp() override {
        AudioCoreTest::SetUp();
        g_Headless = true;
        EmbeddedImages_SetTable(BuiltinImages_Default());  // the overlay's font, as start-up does
        GR_InstallBackEndServices();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        Draw_SetAlpha(1.0);
        Draw_Clear(kBlack);
        VertexBuilder_Flush();
    }
    void TearDown() override {
        End_Frame(false);
        DebugOverlay_Reset();  // frees the overlay font's texture while the device lives
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        EmbeddedImages_SetTable(nullptr);
        g_Projection = ProjectionState{};
        AudioCoreTest::TearDown();
    }

    void DrawFrame() {
        Draw_Clear(kBlack);
        DebugOverlay_DrawViews();
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, 0, 0, kWidth, kHeight);
        ASSERT_NE(block, nullptr);
        std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        screen = std::move(pixels);
    }
    uint32_t At(int x, int y) const { return screen[static_cast<size_t>(y) * kWidth + x]; }
    // Rows from `top` (inclusive) to `bottom` (exclusive) that hold anything but black.
    int LitRows(int top, int bottom) const {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (At(x, y) != kBlack) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }
    void Switch(double on, const char* name = "audio_debug") {
        ScriptValue result;
        ScriptValue args[1] = {ScriptValue::Real(on)};
        for (const BuiltinRow& row : Audio_Builtins) {
            if (std::strcmp(row.name, name) == 0) row.function(result, nullptr, nullptr, 1, args);
        }
    }

    std::vector<uint32_t> screen;
};

TEST_F(AudioOverlay, WithoutPlayedSourcesOnlyTheTitlesShow) {
    const int h = DebugViews_LineHeight();
    Switch(1);
    DrawFrame();
    EXPECT_GT(LitRows(100, 100 + h), 0) << "\"Audio Debug!\"";
    EXPECT_GT(LitRows(100 + h, 100 + 2 * h), 0) << "\"Active Sources\"";
    EXPECT_EQ(LitRows(0, 98), 0);
    EXPECT_EQ(LitRows(100 + 2 * h + 1, kHeight), 0) << "sources that never played get no row";

    Switch(0.9);  // truncates to 0
    DrawFrame();
    EXPECT_EQ(LitRows(0, kHeight), 0);
}

// The sync-group view replaces the source list: for a group that does not exist only its count line
// shows; -1 turns it off.
TEST_F(AudioOverlay, TheSyncGroupViewShowsItsCountLine) {
    const int h = DebugViews_LineHeight();
    Switch(5, "audio_sync_group_debug");
    DrawFrame();
    EXPECT_GT(LitRows(100, 100 + h), 0) << "\"Audio Sync Count 0\"";
    EXPECT_EQ(LitRows(0, 98), 0);
    EXPECT_EQ(LitRows(100 + h + 1, kHeight), 0);
    Switch(-1, "audio_sync_group_debug");
    DrawFrame();
    EXPECT_EQ(LitRows(0, kHeight), 0);
}

TEST_F(AudioOverlay, AQueuedSourceShowsItsPlayHeadHalfWayThroughItsBox) {
    const int h = DebugViews_LineHeight();
    const int w3 = DebugViews_TextWidth("MMM", 3), w5 = DebugViews_TextWidth("MMMMM", 5);
    const int w8 = DebugViews_TextWidth("MMMMMMMM", 8);
    // A source of its own with two queued buffers of 1000 frames, paused half-way through the first.
    std::vector<int16_t> silence(1000, 0);
    int32_t buffers[2];
    alGenBuffers(2, buffers);
    for (int32_t buffer : buffers) alBufferData(buffer, AL_FORMAT_MONO16, silence.data(), 2000, kRate);
    int32_t source = 0;
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 2, buffers);
    alSourcePlay(source);
    Mix(500);
    alSourcePause(source);

    Switch(1);
    DrawFrame();
    const int y = 100 + 2 * h;
    const int boxes = 10 + 4 * w3 + w5 + 3 * w8;
    EXPECT_EQ(At(boxes + 20, y + h / 2), kPausedPixel) << "the first box in the paused colour";
    EXPECT_EQ(At(boxes + 50, y + h - 1), kRedPixel) << "the play head half-way through the current buffer";
    EXPECT_EQ(At(boxes + 49, y + h - 1), kPausedPixel);
    EXPECT_EQ(At(boxes + 105 + 20, y + h / 2), kPausedPixel) << "the second box";
    EXPECT_EQ(At(boxes + 102, y + h / 2), kBlack) << "between the boxes";
    EXPECT_EQ(At(boxes + 210 + 20, y + h / 2), kBlack) << "two buffers, two boxes";
    EXPECT_EQ(LitRows(y + h + 1, kHeight), 0) << "one row per source";
}

}  // namespace
