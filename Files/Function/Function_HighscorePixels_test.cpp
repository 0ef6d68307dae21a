// The high-score table drawn on a headless screen the size of a 640 x 480 room: by draw_highscore's
// worker in its box, and by the action in the box centred on the room. A program of its own, since
// the screen's size is fixed by the first device a program makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Function/ActionTesting.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

namespace {

using ActionDrawing = FrontEndTest;

// A screen big enough for a 640 × 480 room, with the default font.
class HighscorePixels : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    static bool Room(RoomMappingInfo* out) {
        *out = RoomMappingInfo{};
        out->width = kWidth;
        out->height = kHeight;
        return true;
    }
    void SetUp() override {
        savedRelease_ = ReleaseConsole;
        ReleaseConsole = &console;
        g_Headless = true;
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        GR_D3D_SetViewport(0, 0, kWidth, kHeight);
        GR_SetProjectionOrtho(0, 0, kWidth, kHeight, 0);
        StateManager_SetRenderState(RS_BlendEnable, 0);
        for (int s : {SS_MagFilter, SS_MinFilter, SS_MipFilter}) StateManager_SetSamplerState(0, s, 0);
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
        Draw_Clear(0xFF000000u);
        Font_Init();
        Text_Shutdown();           // a default font made before this device holds none of its textures
        Draw_SetColour(0xFFFFFF);  // the reset above made it black
        Draw_SetAlpha(1.0);
        g_MappingRoomHook = Room;
        HighScore_Clear();
    }
    void TearDown() override {
        g_MappingRoomHook = nullptr;
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        ReleaseConsole = savedRelease_;
    }
    std::vector<uint32_t> Screen() {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(kWidth * kHeight);
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, 0, 0, kWidth, kHeight);
        EXPECT_NE(block, nullptr);
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
    // The lit pixels' bounds; false when nothing is lit.
    static bool Bounds(const std::vector<uint32_t>& px, int* left, int* top, int* right, int* bottom) {
        *left = kWidth, *top = kHeight, *right = -1, *bottom = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if ((px[y * kWidth + x] & 0xFFFFFFu) == 0) continue;
                *left = std::min(*left, x), *right = std::max(*right, x);
                *top = std::min(*top, y), *bottom = std::max(*bottom, y);
            }
        }
        return *right >= 0;
    }
    CapturedConsole console;

private:
    tagIConsole* savedRelease_ = nullptr;
};

TEST_F(HighscorePixels, TheActionDrawsTheTableInTheBoxCentredOnTheRoom) {
    HighScore_Add("Ann", 900);
    Act("action_highscore_show", std::vector<ScriptValue>(11, N(0)));
    int left, top, right, bottom;
    ASSERT_TRUE(Bounds(Screen(), &left, &top, &right, &bottom));
    // A glyph's filtered edge may reach one pixel before the point it is drawn at.
    EXPECT_GE(left, 219);
    EXPECT_LE(left, 222) << "names start at the box's left edge";
    EXPECT_GE(top, 139);
    EXPECT_LE(right, 420);
    EXPECT_GE(right, 414) << "scores end at the box's right edge";
    EXPECT_LE(bottom, 340);
}

TEST_F(HighscorePixels, DrawHighscoreSetsNamesLeftAndScoresRightInTenRows) {
    for (int i = 0; i < kHighScoreEntries; ++i) HighScore_Add("W", 100 * (i + 1));
    Interaction_DrawHighscore(0, 0, 200, 100);
    int left, top, right, bottom;
    std::vector<uint32_t> px = Screen();
    ASSERT_TRUE(Bounds(px, &left, &top, &right, &bottom));
    EXPECT_LE(left, 2);
    EXPECT_LE(right, 200);
    EXPECT_GE(right, 194);
    EXPECT_LT(top, 10);
    EXPECT_GE(bottom, 90) << "the tenth row starts at y 90";
    EXPECT_LT(bottom, 110);

    // Rows (y2 - y1) / 10 apart: in a taller box the ten rows separate, each 30 pixels below the last.
    Draw_Clear(0xFF000000u);
    Interaction_DrawHighscore(0, 0, 200, 300);
    px = Screen();
    std::vector<int> rowTops;
    bool wasLit = false;
    for (int y = 0; y < 320; ++y) {
        bool lit = false;
        for (int x = 0; x < 8 && !lit; ++x) lit = (px[y * kWidth + x] & 0xFFFFFFu) != 0;
        if (lit && !wasLit) rowTops.push_back(y);
        wasLit = lit;
    }
    ASSERT_EQ(rowTops.size(), 10u);
    // The glyphs land on whole pixels, so a row may start one pixel off its place.
    for (size_t i = 1; i < rowTops.size(); ++i) EXPECT_NEAR(rowTops[i] - rowTops[i - 1], 30, 1) << i;
    EXPECT_NEAR(rowTops.back() - rowTops.front(), 270, 1);
}

}  // namespace
