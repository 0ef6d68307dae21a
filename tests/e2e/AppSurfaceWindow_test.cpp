// test-runs: apart
// The application surface in a real window on a virtual X server, measured in the frame the runner
// presents: after a script resizes the window the picture fills it, drawn by the runner or by the
// game's own GUI event, and the header's keep-aspect flag keeps the picture's proportions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

// An 854 × 480 grey room with a white 40-pixel square at (100, 100). Its object's
// create event asks for a 1920 × 1080 window, which a 1280 × 720 screen fits to 1280 × 720; with
// `ownDraw` it turns the surface's automatic draw off and draws the surface at (0, 0) in its GUI
// begin event.
std::string ResizedGame(bool ownDraw) {
    const std::string create =
        std::string(ownDraw ? R"("push.i 0", "conv.i.v", "call.i application_surface_draw_enable 1", "popz.v", )"
                            : "") +
        R"("push.i 1080", "conv.i.v", "push.i 1920", "conv.i.v", "call.i window_set_size 2", "popz.v")";
    const std::string guiEvent = ownDraw ? R"(, {"type": 8, "subtype": 74, "code_index": 2})" : "";
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": "AppSurfaceWindow", "window_width": 854, "window_height": 480, "room_order": [0]},
  {"tag": "OPTN", "window_colour": 0},
  {"tag": "OBJT", "objects": [{"name": "obj_draw", "events": [
     {"type": 0, "subtype": 0, "code_index": 0}, {"type": 8, "subtype": 0, "code_index": 1})" +
           guiEvent + R"(]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Object_obj_draw_Create_0", "asm": [)" +
           create + R"(]},
    {"name": "gml_Object_obj_draw_Draw_0", "source": "draw_rectangle(100, 100, 139, 139, false);\n",
     "asm": ["push.i 0", "conv.i.v", "push.i 139", "conv.i.v", "push.i 139", "conv.i.v",
             "push.i 100", "conv.i.v", "push.i 100", "conv.i.v", "call.i draw_rectangle 5", "popz.v"]},
    {"name": "gml_Object_obj_draw_Draw_74", "source": "draw_surface(application_surface, 0, 0);\n",
     "asm": ["push.i 0", "conv.i.v", "push.i 0", "conv.i.v", "push.v builtin.application_surface",
             "call.i draw_surface 3", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 854, "height": 480, "colour": "0x808080",
     "instances": [{"x": 0, "y": 0, "object": 0}]}]}
]})";
}

// A 640 × 480 room in one grey, in a 1920 × 1080 window, with or without the keep-aspect flag.
std::string AspectGame(bool keepAspect) {
    return std::string(R"({"chunks": [
  {"tag": "GEN8", "project_name": "AppSurfaceWindow", "window_width": 1920, "window_height": 1080,
   "room_order": [0], "flag_names": ["show_cursor")") +
           (keepAspect ? R"(, "keep_aspect")" : "") + R"(]},
  {"tag": "OPTN", "window_colour": 0},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 640, "height": 480, "colour": "0x808080"}]}
]})";
}

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 when no pixel matched
};

// The box of the pixels whose red, green and blue are each at least `floor`.
Box BoxOf(const e2e::Image& image, int floor) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (p[0] < floor || p[1] < floor || p[2] < floor) continue;
            if (box.left < 0 || x < box.left) box.left = x;
            if (box.top < 0 || y < box.top) box.top = y;
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Plays the game in a window on a virtual screen of the given size and loads the frame presented
// at `shot`.
e2e::Image Shot(const std::string& description, const std::string& screen, int shot) {
    e2e::RunOptions options;
    options.display = e2e::Display::Window;
    options.virtualScreen = screen;
    options.ownVirtualScreen = true;
    options.frameLimit = shot + 1;
    options.timeoutSeconds = 120;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=" + std::to_string(shot)};
    const e2e::RunResult run = e2e::PlayDescribedGame(description, "AppSurfaceWindow", options);
    e2e::Image image;
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(e2e::LoadPNG(run.saveArea / ("shot-" + std::to_string(shot) + ".png"), &image)) << run.output;
    return image;
}

class AppSurfaceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    }
};

// The window's size takes effect some frames after the request; by frame 40 the picture is the
// resized one. The room is drawn ×1.5 over the whole 1280 × 720 window: the square is 60 pixels
// from (150, 150), and the room's colour reaches every edge.
TEST_F(AppSurfaceWindow, AfterAResizeThePictureFillsTheWindowOnce) {
    for (const bool ownDraw : {false, true}) {
        SCOPED_TRACE(ownDraw ? "drawn by the game's GUI event" : "drawn by the runner");
        const e2e::Image image = Shot(ResizedGame(ownDraw), "1280x720x24", 40);
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);
        const Box square = BoxOf(image, 200);
        EXPECT_EQ(square.left, 150);
        EXPECT_EQ(square.top, 150);
        EXPECT_EQ(square.right, 209);
        EXPECT_EQ(square.bottom, 209);
        const Box room = BoxOf(image, 0x40);
        EXPECT_EQ(room.left, 0);
        EXPECT_EQ(room.top, 0);
        EXPECT_EQ(room.right, 1279);
        EXPECT_EQ(room.bottom, 719);
    }
}

// A 640 × 480 picture in a 1920 × 1080 window: 1440 × 1080 from x = 240 with the flag, the whole
// window without it.
TEST_F(AppSurfaceWindow, TheKeepAspectFlagKeepsThePicturesProportions) {
    struct Case {
        bool keepAspect;
        Box room;
    };
    const Case cases[] = {{true, {240, 0, 1679, 1079}}, {false, {0, 0, 1919, 1079}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepAspect ? "keep aspect" : "stretched");
        const e2e::Image image = Shot(AspectGame(c.keepAspect), "1920x1080x24", 5);
        ASSERT_EQ(image.width, 1920);
        ASSERT_EQ(image.height, 1080);
        const Box room = BoxOf(image, 0x40);
        EXPECT_EQ(room.left, c.room.left);
        EXPECT_EQ(room.top, c.room.top);
        EXPECT_EQ(room.right, c.room.right);
        EXPECT_EQ(room.bottom, c.room.bottom);
    }
}

}  // namespace
