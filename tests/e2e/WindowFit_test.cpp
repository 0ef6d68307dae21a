// test-runs: apart
// The window on a display without a window manager (a virtual X server), measured from outside: a
// size set later that the screen cannot hold fits the screen as the start-up size does, full screen
// covers the display with the picture the runner draws, and leaving it brings the window back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/Harness.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

// Room 0 asks for a 1920 × 1080 window, room 1 for 640 × 480; room 2 switches full screen on, room 3
// off; room 4 prints the window's size as the runner has it and "ready", and waits to be measured.
const char* kSizingGame = R"({"chunks": [
  {"tag": "GEN8", "project_name": "WindowFitTest", "window_width": 320, "window_height": 240,
   "room_order": [0, 1, 2, 3, 4]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_size_Create", "source": "window_set_size(1920, 1080);\n",
     "asm": ["push.i 1080", "conv.i.v", "push.i 1920", "conv.i.v", "call.i window_set_size 2", "popz.v"]},
    {"name": "gml_Room_rm_small_Create", "source": "window_set_size(640, 480);\n",
     "asm": ["push.i 480", "conv.i.v", "push.i 640", "conv.i.v", "call.i window_set_size 2", "popz.v"]},
    {"name": "gml_Room_rm_full_Create", "source": "window_set_fullscreen(true);\n",
     "asm": ["push.i 1", "conv.i.v", "call.i window_set_fullscreen 1", "popz.v"]},
    {"name": "gml_Room_rm_back_Create", "source": "window_set_fullscreen(false);\n",
     "asm": ["push.i 0", "conv.i.v", "call.i window_set_fullscreen 1", "popz.v"]},
    {"name": "gml_Room_rm_ready_Create",
     "source": "$PRINT(string(window_get_width())); $PRINT(\"x\"); $PRINT(string(window_get_height())); $PRINT(\"\\nready\\n\");\n",
     "asm": [
      "call.i window_get_width 0", "call.i string 1", "call.i $PRINT 1", "popz.v",
      "push.s \"x\"", "conv.s.v", "call.i $PRINT 1", "popz.v",
      "call.i window_get_height 0", "call.i string 1", "call.i $PRINT 1", "popz.v",
      "push.s \"\nready\n\"", "conv.s.v", "call.i $PRINT 1", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [
    {"name": "rm_size", "width": 320, "height": 240, "creation_code": 0},
    {"name": "rm_small", "width": 320, "height": 240, "creation_code": 1},
    {"name": "rm_full", "width": 320, "height": 240, "creation_code": 2},
    {"name": "rm_back", "width": 320, "height": 240, "creation_code": 3},
    {"name": "rm_ready", "width": 320, "height": 240, "creation_code": 4}]}
]})";

struct Measured {
    int x = 0, y = 0, width = 0, height = 0;  // as the X server has the window
    int runnerWidth = 0, runnerHeight = 0;    // window_get_width and window_get_height
};

// Plays the game through the room changes of `route` (RUNNER_TEST_GOTO) on a 1280 × 720 screen.
Measured Measure(const std::string& route) {
    Measured m;
    const fs::path work = e2e::CaseRunDir("-" + std::to_string(route.size()));
    const fs::path dataFile = work.string() + ".win";
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(GameData_Build(kSizingGame, bytes, error)) << error;
    fs::create_directories(work.parent_path());
    std::ofstream(dataFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const fs::path build = RUNNER_BUILD_DIR, source = RUNNER_SOURCE_DIR;
    e2e::RunOptions options;
    options.display = e2e::Display::Window;
    options.virtualScreen = "1280x720x24";
    options.ownVirtualScreen = true;
    options.frameLimit = 1000000;  // the script ends the game once it has measured the window
    options.timeoutSeconds = 120;
    options.extraEnvironment = {"RUNNER_TEST_GOTO=" + route};
    options.launcher = {"bash", (source / "tests/e2e/data/measure-window.sh").string(),
                        (build / "bin" / "runner").string(), "-game", dataFile.string()};
    const e2e::RunResult run = e2e::RunGame(build / "bin" / "runner", options, work, "WindowFitTest");
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 143) << run.output;  // ended by the script's SIGTERM
    const size_t geometry = run.output.rfind("geometry ");
    const size_t ready = run.output.find("\nready\n");
    EXPECT_NE(geometry, std::string::npos) << run.output;
    EXPECT_NE(ready, std::string::npos) << run.output;
    if (geometry == std::string::npos || ready == std::string::npos) return m;
    const size_t line = run.output.rfind('\n', ready - 1);
    EXPECT_EQ(std::sscanf(run.output.c_str() + (line == std::string::npos ? 0 : line + 1), "%dx%d", &m.runnerWidth,
                          &m.runnerHeight),
              2)
        << run.output;
    EXPECT_EQ(std::sscanf(run.output.c_str() + geometry, "geometry %d %d %d %d", &m.x, &m.y, &m.width, &m.height), 4)
        << run.output;
    return m;
}

class WindowFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
        if (!e2e::XdotoolInstalled()) GTEST_SKIP() << "xdotool is not installed";
    }
};

// Without a window manager nothing decorates the window, so the whole screen is usable.
TEST_F(WindowFit, ASizeLargerThanTheScreenFitsIt) {
    const Measured m = Measure("4@30");
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 720);
    EXPECT_EQ(m.runnerWidth, 1280);
    EXPECT_EQ(m.runnerHeight, 720);
}

// A 640 × 480 window switched to full screen covers the display, and the runner draws a picture of
// the size it has; switched back, it is the centred 640 × 480 window again.
TEST_F(WindowFit, FullScreenCoversTheDisplayAndComesBack) {
    const Measured full = Measure("1@2,2@30,4@40");
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 720);
    EXPECT_EQ(full.runnerWidth, 1280);
    EXPECT_EQ(full.runnerHeight, 720);

    const Measured back = Measure("1@2,2@30,3@40,4@60");
    EXPECT_EQ(back.x, 320);
    EXPECT_EQ(back.y, 120);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.runnerWidth, 640);
    EXPECT_EQ(back.runnerHeight, 480);
}

}  // namespace
