// test-runs: apart
// Tiled backgrounds drawn by the runner alone: a scrolling checker stays an unbroken checker at
// every offset, and a room of any size the data file may give draws in bounded time and memory.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/Harness.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

const char* kProject = "TiledBackground";

// A room of the given size whose only layer is a background of a 32 × 32 picture holding a
// checker of 4-pixel cells (white and black), tiled both ways and scrolling at (hspeed, vspeed).
// With a view size, the room is seen through one view of that size on a 64 × 48 port.
std::string TiledRoom(int width, int height, double hspeed, double vspeed, int viewWidth = 0, int viewHeight = 0) {
    const std::string size = "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
    const std::string views = viewWidth == 0
                                  ? ""
                                  : R"("views_enabled": true, "views": [{"visible": true, "width": )" +
                                        std::to_string(viewWidth) + ", \"height\": " + std::to_string(viewHeight) +
                                        R"(, "port_width": 64, "port_height": 48}],)";
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": "TiledBackground", "display_name": "Tiled", "window_width": 64,
   "window_height": 48, "game_speed": 60.0, "room_order": [0]},
  {"tag": "OPTN", "bit_names": []},
  {"tag": "SCPT", "scripts": []},
  {"tag": "GLOB", "code_indices": []},
  {"tag": "TPAG", "page_size": 64, "entries": [
    {"image": {"width": 32, "height": 32, "shape": "checker", "colour": "0xFFFFFFFF", "background": "0xFF000000"}}]},
  {"tag": "TXTR", "pages": []},
  {"tag": "SPRT", "sprites": [{"name": "spr_checker", "width": 32, "height": 32, "frames": [{"page_entry": "TPAG#0"}]}]},
  {"tag": "ROOM", "rooms": [
    {"name": "rm_tiled", )" +
           size + R"(, "speed": 60, "colour": "0x0000FF", )" + views + R"(
     "layers": [{"name": "Checker", "id": 1, "kind": "background", "depth": 100, "hspeed": )" +
           std::to_string(hspeed) + ", \"vspeed\": " + std::to_string(vspeed) + R"(,
                 "background": {"sprite": 0, "htiled": true, "vtiled": true}}]}]}
]})";
}

fs::path WriteGame(const std::string& description, const fs::path& folder) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(description, file, error)) << error;
    fs::create_directories(folder);
    const fs::path path = folder / "tiled.win";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

// True when the picture is a checker of white and black cells `cell` pixels wide at some offset.
bool IsUnbrokenChecker(const e2e::Image& image, int cell) {
    auto white = [&](int x, int y) { return image.pixels[(size_t(y) * image.width + x) * 4] > 127; };
    for (int ox = 0; ox < 2 * cell; ++ox) {
        for (int oy = 0; oy < 2 * cell; ++oy) {
            bool matches = true;
            for (int y = 0; y < image.height && matches; ++y) {
                for (int x = 0; x < image.width && matches; ++x)
                    matches = white(x, y) == ((((x + ox) / cell) + ((y + oy) / cell)) % 2 == 0);
            }
            if (matches) return true;
        }
    }
    return false;
}

TEST(TiledBackground, AScrollingCheckerStaysUnbrokenAtEveryOffset) {
    struct Case {
        const char* name;
        int viewWidth, viewHeight;  // 0: no view, a 64 × 48 room drawn one unit to a pixel
        double hspeed, vspeed;      // room units a frame: half a pixel across, a quarter down
        int cell;                   // pixels in a checker cell on the screen
    };
    const Case cases[] = {
        {"unscaled", 0, 0, 0.5, 0.25, 4},
        {"view-scaled-up", 32, 24, 0.25, 0.125, 8},
        {"view-scaled-down", 128, 96, 1.0, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = e2e::CaseRunDir(std::string("-") + c.name);
        e2e::RunOptions options;
        const int roomWidth = c.viewWidth == 0 ? 64 : 128, roomHeight = c.viewWidth == 0 ? 48 : 96;
        options.dataFile = WriteGame(TiledRoom(roomWidth, roomHeight, c.hspeed, c.vspeed, c.viewWidth, c.viewHeight),
                                     work.string() + "-data");
        options.frameLimit = 9;
        std::string shots = "RUNNER_TEST_SHOTS=";
        for (int frame = 1; frame <= 8; ++frame) shots += (frame > 1 ? "," : "") + std::to_string(frame);
        options.extraEnvironment = {shots};
        const e2e::RunResult run = e2e::RunGame(fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options, work, kProject);
        ASSERT_TRUE(run.failure.empty()) << run.failure << "\n" << run.output;
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The frames cover every mix of whole and fractional pixel offsets.
        for (int frame = 1; frame <= 8; ++frame) {
            e2e::Image image;
            ASSERT_TRUE(e2e::LoadPNG(run.saveArea / ("shot-" + std::to_string(frame) + ".png"), &image)) << frame;
            ASSERT_EQ(image.width, 64);
            ASSERT_EQ(image.height, 48);
            EXPECT_TRUE(IsUnbrokenChecker(image, c.cell)) << "frame " << frame;
        }
    }
}

// The address space a run may take: far more than a small room needs, far less than one tile per
// room row of a room 2^24 pixels high asks for. The sanitizers reserve more than this for their
// own bookkeeping, so their builds run without it and rely on the time-out alone.
constexpr bool kLimitMemory = e2e::kAddressLimitAllowed;

TEST(TiledBackground, AnyRoomHeightIsRefusedOrDrawnWithinBoundedMemory) {
    struct Case {
        int height;
        int exitCode;
        const char* said;
    };
    // 2^28 + 240: one flipped byte of a 240-pixel room; 2^24: the largest height a room may have.
    const Case cases[] = {
        {268435696, 1, "Damaged Chunk ROOM: room size 64 x 268435696 is past what the runner can hold"},
        {16777216, 0, "Entering main loop."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const fs::path work = e2e::CaseRunDir("-" + std::to_string(c.height));
        const fs::path data = WriteGame(TiledRoom(64, c.height, 0, 0), work.string() + "-data");
        e2e::RunOptions options;
        options.frameLimit = 5;
        options.timeoutSeconds = 60;
        const std::string runner = (fs::path(RUNNER_BUILD_DIR) / "bin" / "runner").string();
        if (kLimitMemory) {
            options.launcher = {"prlimit", "--as=3221225472", runner, "-game", data.string()};
        } else {
            options.dataFile = data;
        }
        const e2e::RunResult run = e2e::RunGame(runner, options, work, kProject);
        ASSERT_TRUE(run.failure.empty()) << run.failure << "\n" << run.output;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

}  // namespace
