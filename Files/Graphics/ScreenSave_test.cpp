// Saving the screen as PNG files (clipped to the client area, always opaque) and single-pixel reads.

#include "Files/Graphics/ScreenSave.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Files/File/LoadSave.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Image/Image.h"
#include "host/fs/HostFiles.h"

namespace {

// Created afresh for each test in SetUp and deleted with its contents in TearDown.
std::string g_saveFolder;

// Gives each test an empty save folder and a red, half-transparent screen. Tests save through
// script calls, then Saved reads the file back and judges its pixels.
class ScreenSaving : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        g_saveFolder = HostFs_MakeUniqueFolder("/tmp/screen-save-");
        LoadSave_SetSaveDirectory(g_saveFolder.c_str());
        // Window and back buffer get the same size, so client positions and screen pixels match
        // one to one and the expected sizes need no scaling.
        g_Window.clientWidth = kDrawWidth;
        g_Window.clientHeight = kDrawHeight;
        g_DisplayInfo.backBufferWidth = kDrawWidth;
        g_DisplayInfo.backBufferHeight = kDrawHeight;
        // A half-transparent red screen: saved files are opaque all the same.
        Call("draw_clear_alpha", {N(0x0000FF), N(0.5)});
    }
    void TearDown() override {
        // The save directory is withdrawn before its folder is deleted, and the base class is torn
        // down last, after the window and display state are back at their defaults.
        LoadSave_SetSaveDirectory(nullptr);
        g_Window = WindowState{};
        g_DisplayInfo = DisplayInfo{};
        std::filesystem::remove_all(g_saveFolder);
        GraphicsDrawTest::TearDown();
    }

    // The saved image's size and whether every pixel is opaque red; false when there is no file.
    bool Saved(const char* name, int* width, int* height, bool* opaqueRed) {
        std::ifstream in(g_saveFolder + "/" + name, std::ios::binary);
        if (!in) return false;
        // The decoder works on memory, so the whole file is read first.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), width, height, false);
        if (!pixels) return false;
        *opaqueRed = true;
        // One wrong pixel clears the flag for good. Red is byte 0 here, and alpha must be 255
        // although the screen was cleared with 0.5.
        for (int i = 0; i < *width * *height; ++i) {
            const uint8_t* p = pixels + i * 4;
            if (p[0] != 255 || p[1] != 0 || p[2] != 0 || p[3] != 255) *opaqueRed = false;
        }
        // The pixels are read from the decoder's buffer, so it may be released only after the
        // loop.
        Image_ReleasePNG();
        return true;
    }
};

TEST_F(ScreenSaving, PartsAreClippedToTheClientArea) {
    struct Case {
        const char* name;
        int x, y, w, h;
        bool saved;
        int width, height;
    } cases[] = {
        {"corner.png", -10, -10, 50, 50, true, 40, 40},
        {"edge.png", kDrawWidth - 5, 0, 20, 8, true, 5, 8},
        {"beyond.png", kDrawWidth, 0, 10, 10, false, 0, 0},
        {"empty.png", 10, 10, 0, 5, false, 0, 0},
    };
    // The corner part spans -10 to 39, of which 0 to 39 remain, 40 pixels each way. The edge part
    // starts 5 pixels before the right side and keeps 5 of its 20 columns. The last two have no
    // pixels inside, so no file may appear.
    for (const Case& c : cases) {
        Call("screen_save_part", {TestString(c.name), N(c.x), N(c.y), N(c.w), N(c.h)});
        int width = 0, height = 0;
        bool opaqueRed = false;
        EXPECT_EQ(Saved(c.name, &width, &height, &opaqueRed), c.saved) << c.name;
        // Without a file the size and colour were not filled in, so there is nothing to compare.
        if (!c.saved) continue;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_TRUE(opaqueRed) << c.name;
    }
}

TEST_F(ScreenSaving, TheWholeScreen) {
    Call("screen_save", {TestString("screen.png")});
    int width = 0, height = 0;
    bool opaqueRed = false;
    ASSERT_TRUE(Saved("screen.png", &width, &height, &opaqueRed));
    EXPECT_EQ(width, kDrawWidth);
    EXPECT_EQ(height, kDrawHeight);
    EXPECT_TRUE(opaqueRed);
}

TEST_F(ScreenSaving, PixelReads) {
    Call("draw_clear", {N(0)});
    GR_Texture_Draw(SolidTexture(1, 1, kRed), 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 1);
    // The texture may still be queued, and a pixel read can find it only after it has been
    // submitted.
    VertexBuilder_Flush();
    // The plain read gives the colour without alpha: red alone is 255.
    EXPECT_EQ(Number("draw_getpixel", {N(5), N(5)}), 255);
    // Positions go to the nearest pixel: 5.4 and 4.6 both become 5, while cutting 4.6 down to 4
    // would miss the red pixel. The result is 0xFF0000FF, with alpha in the top byte.
    EXPECT_EQ(Number("draw_getpixel_ext", {N(5.4), N(4.6)}), 4278190335.0);
    EXPECT_EQ(Number("draw_getpixel", {N(6), N(5)}), 0);
    EXPECT_EQ(Number("draw_getpixel_ext", {N(-3), N(5)}), 0);  // outside the screen
}

TEST(ImageBytes, ForceOpaqueAndSwapRedBlue) {
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Changes only the values 4 and 8, the alpha bytes. The swap then exchanges 1 with 3 and 5
    // with 7, so neither step disturbs the other.
    Image_ForceOpaque(pixels, 2, 1);
    Image_SwapRedBlue(pixels, 2, 1);
    const uint8_t expected[8] = {3, 2, 1, 255, 7, 6, 5, 255};
    EXPECT_TRUE(std::equal(pixels, pixels + 8, expected));
}

}  // namespace
