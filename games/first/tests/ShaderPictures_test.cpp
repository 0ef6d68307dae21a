// test-runs: parts
// The effects checked on the picture: the blur room with its help text, the second blur pass that
// Space switches, and the glitch's red blocks on one frame in 60.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "Files/Image/Image.h"
#include "games/first/testing/WorldFixture.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

class ShaderPictures : public FirstWorldTest {
protected:
    // The screen as the last frame left it.
    Picture Screen() {
        CallBuiltin("screen_save", {Text("screen.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "screen.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Picture picture;
        uint8_t* pixels =
            Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &picture.width, &picture.height, false);
        EXPECT_NE(pixels, nullptr) << saved;
        if (pixels) picture.rgba.assign(pixels, pixels + size_t(picture.width) * picture.height * 4);
        Image_ReleasePNG();
        return picture;
    }
    // The sum of squared differences between neighbours along one axis, over the rectangle.
    static double Energy(const Picture& p, bool vertical, int left, int top, int right, int bottom) {
        double sum = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const uint8_t* a = p.At(x, y);
                const uint8_t* b = vertical ? p.At(x, y + 1) : p.At(x + 1, y);
                for (int c = 0; c < 3; ++c) sum += double(a[c] - b[c]) * double(a[c] - b[c]);
            }
        }
        return sum;
    }
    // Whether a row band holds drawn (not dark) pixels near the left edge, where the blurred
    // room is dark.
    static bool TextIn(const Picture& p, int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 100; ++x) {
                const uint8_t* px = p.At(x, y);
                if (std::max({px[0], px[1], px[2]}) > 100) return true;
            }
        }
        return false;
    }
};

// The blur room as the player sees it: the main camera's view, blurred, fills the window (the room's
// port is that view's size, so the GUI layer the blur is drawn on is too), its help text at GUI y 0,
// 12, 60 and 72; releasing Space takes the vertical pass away, so horizontal edges come out sharper
// while vertical ones stay as blurred.
TEST_F(ShaderPictures, TheBlurRoomShowsItsHelpAndSpaceSwitchesTheVerticalPass) {
    // The pictures: the frame after settling (154) and three frames after Space (157).
    StartInDrawingOnlyUpTo(kClosedRoomNormal, 600, 400, {154, 157}, kPictureWarmUp);
    CInstance* blur = Instance_Find(obj::obj_controller_gaussian_blur);
    ASSERT_NE(blur, nullptr);
    SetVar(blur, VAR_var_blur_amount, 3);
    ASSERT_FALSE(Step(1)) << Console();
    const Picture both = Screen();
    ASSERT_GT(both.width, 0);
    ExpectMatchesGolden(both.rgba, both.width, both.height,
                        std::string(RUNNER_SOURCE_DIR) + "/games/first/golden/blur_room.png");
    // Window rows per GUI row: the GUI layer is the blurred view's size, stretched over the window.
    const double viewWidth = Call("camera_get_view_width", {Real(Global(VAR_cam))});
    const double viewHeight = Call("camera_get_view_height", {Real(Global(VAR_cam))});
    EXPECT_EQ(Var(blur, VAR_var_resolution_x), viewWidth);
    EXPECT_EQ(Var(blur, VAR_var_resolution_y), viewHeight);
    EXPECT_EQ(Call("surface_get_width", {Real(Var(blur, VAR_surf))}), viewWidth);
    EXPECT_EQ(Call("surface_get_width", {Real(Var(blur, VAR_final_surface))}), viewWidth);
    const double sy = both.height / viewHeight;
    const auto windowY = [&](double guiY) { return static_cast<int>(guiY * sy); };
    for (int y : {0, 12, 60, 72}) EXPECT_TRUE(TextIn(both, windowY(y), windowY(y + 10))) << "help text at y " << y;
    EXPECT_FALSE(TextIn(both, windowY(26), windowY(58))) << "no text between the lines";
    // The player stands at the view's centre: the live room shows there, blurred, not a frozen one.
    int lit = 0;
    for (int y = both.height * 3 / 8; y < both.height * 5 / 8; ++y) {
        for (int x = both.width * 3 / 8; x < both.width * 5 / 8; ++x) {
            const uint8_t* px = both.At(x, y);
            if (std::max({px[0], px[1], px[2]}) > 100) ++lit;
        }
    }
    EXPECT_GT(lit, 0) << "the player at the centre of the view";

    Press(32);
    ASSERT_FALSE(Step(3)) << Console();
    ASSERT_EQ(Var(blur, VAR_shader_enabled), 0);
    const Picture first = Screen();
    // The blurred room below the help text, over the whole width.
    const int left = 0, top = windowY(86), right = both.width - 1, bottom = both.height - 1;
    const double verticalOn = Energy(both, true, left, top, right, bottom);
    const double verticalOff = Energy(first, true, left, top, right, bottom);
    const double horizontalOn = Energy(both, false, left, top, right, bottom);
    const double horizontalOff = Energy(first, false, left, top, right, bottom);
    ASSERT_GT(verticalOff, 0) << "the room has edges to blur";
    EXPECT_LT(verticalOn, 0.5 * verticalOff);
    // The player's short features (eyes, the gaps between arms and legs) lose some of their sideways
    // edges to the vertical pass too, but far less than their vertical ones.
    ASSERT_GT(horizontalOff, 0);
    EXPECT_LT(verticalOn / verticalOff, 0.6 * (horizontalOn / horizontalOff));
}

// With a fixed seed the glitch draws red blocks inside its area on exactly one frame in 60.
TEST_F(ShaderPictures, TheGlitchFlashesRedBlocksOnOneFrameInSixty) {
    // Every frame after settling is a picture (154 to 273).
    StartInDrawingOnlyUpTo(kClosedRoom, 1000, 360, {273}, 120);
    const double viewX = Call("camera_get_view_x", {Real(Global(VAR_cam))});
    const double viewY = Call("camera_get_view_y", {Real(Global(VAR_cam))});
    const double scaleX = Call("view_get_wport", {Real(0)}) / Call("camera_get_view_width", {Real(Global(VAR_cam))});
    const double scaleY = Call("view_get_hport", {Real(0)}) / Call("camera_get_view_height", {Real(Global(VAR_cam))});
    CInstance* glitch = Make(obj::glithchEffect, viewX + 100, viewY + 100);
    Set(glitch, "image_alpha", 0);
    std::vector<int> redFrames;
    for (int frame = 0; frame < 120; ++frame) {
        ASSERT_FALSE(Step(1)) << Console();
        const Picture p = Screen();
        int red = 0, outside = 0;
        for (int y = 0; y < p.height; y += 2) {
            for (int x = 0; x < p.width; x += 2) {
                const uint8_t* px = p.At(x, y);
                if (!(px[0] > 150 && px[1] < 60 && px[2] < 60)) continue;
                const bool inside =
                    x >= 100 * scaleX - 2 && x <= 166 * scaleX + 2 && y >= 100 * scaleY - 2 && y <= 166 * scaleY + 2;
                ++(inside ? red : outside);
            }
        }
        EXPECT_EQ(outside, 0) << "frame " << frame;
        if (red > 0) redFrames.push_back(frame);
    }
    ASSERT_EQ(redFrames.size(), 2u);
    EXPECT_EQ(redFrames[1] - redFrames[0], 60);
    EXPECT_EQ(Call("draw_get_alpha", {}), 1);
}

}  // namespace
