#pragma once
// The second game's routes as a player plays them: build/bin/second-game on its data file with a
// recorded input (written from a text in this folder at build time), a seeded save file, a fixed
// seed and frame limit, the dummy audio driver and a fresh save area. Each route is played to its
// end once, on SDL's offscreen driver, with every check; and offscreen without its recording for
// its first few hundred frames, which must not write what the route expects (so that the checks
// cannot pass by accident). The short boot route is also played in a real window on a virtual
// 1920 x 1080 x 24 screen, which shows that the window path draws the same pictures; the window
// path draws nothing a longer route would draw differently.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "games/second/GameCode.h"
#include "games/second/testing/SecondGameRun.h"

namespace secondgame::routes {

namespace fs = std::filesystem;
using secondgame::runs::kBuild;
using secondgame::runs::kGolden;
using secondgame::runs::UpdateGolden;

// Settings alone, at the small size that keeps software drawing quick.
inline const std::string kSmallWindow = "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n";

enum class Mode { Offscreen, Window, Unrecorded };

// Without its recording a route's game waits where it started: this many steps show that nothing
// the route expects gets saved, and playing on would only repeat them.
constexpr int kUnrecordedFrames = 300;

struct Shot {
    int frame;
    const char* golden;  // file name in games/second/tests/golden/
    bool notBlack;       // the picture must hold more than one colour
};

struct Route {
    const char* name;
    const char* recording;  // build/second/routes/NAME.rec
    std::string save;       // savedata.ini before the run; empty: a fresh save area
    int seed = 7;
    int frames = 600;  // the run is stopped here whatever happens
    int timeoutSeconds = 600;
    // The game must end by itself before this frame (0: the frame limit ends it).
    int endsBefore = 0;
    std::vector<Shot> shots;
    // savedata.ini after the run: "section.key" -> value, and, when set, the whole file's bytes.
    std::map<std::string, double> saved;
    std::string savedBytes;
    // savedata.ini after the run: "section.key" -> the range [low, high] its value must lie in.
    std::map<std::string, std::pair<double, double>> savedWithin;
    // The rooms the game must be in, in this order (others may come between).
    std::vector<std::string> rooms;
    // Played on the test data file, whose level holds the developer's keys (key 1 makes the player
    // walk seven times as fast), so that a route crosses the level in fewer frames.
    bool developerKeys = false;
};

inline const char* ModeName(Mode mode) {
    return mode == Mode::Window ? "window" : mode == Mode::Offscreen ? "offscreen" : "unrecorded";
}

// True when a picture is one colour throughout (a frame that never reached the screen).
inline bool Uniform(const e2e::Image& image) {
    for (size_t i = 4; i < image.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (image.pixels[i + c] != image.pixels[c]) return false;
        }
    }
    return true;
}

// The values of `saved` that the run wrote although the seeded file did not hold them already:
// "section.key=value" each.
inline std::vector<std::string> ValuesWritten(const Route& route, const fs::path& file) {
    std::vector<std::string> written;
    if (!fs::exists(file)) return written;
    const auto before = e2e::ParseIni(route.save);
    const auto after = e2e::ParseIni(e2e::ReadFile(file));
    auto same = [](const std::map<std::string, std::string>& values, const std::string& key, double value) {
        auto found = values.find(key);
        return found != values.end() && std::fabs(std::strtod(found->second.c_str(), nullptr) - value) <= 1e-6;
    };
    for (const auto& [key, value] : route.saved) {
        if (same(after, key, value) && !same(before, key, value)) written.push_back(key + "=" + after.at(key));
    }
    auto within = [](const std::map<std::string, std::string>& values, const std::string& key,
                     std::pair<double, double> range) {
        auto found = values.find(key);
        if (found == values.end()) return false;
        const double value = std::strtod(found->second.c_str(), nullptr);
        return value >= range.first && value <= range.second;
    };
    for (const auto& [key, range] : route.savedWithin) {
        if (within(after, key, range) && !within(before, key, range)) written.push_back(key + "=" + after.at(key));
    }
    return written;
}

// "Test route: in room N NAME at frame F" lines: the room names in order, and the last frame.
inline std::vector<std::string> RoomsEntered(const std::string& output) {
    std::vector<std::string> rooms;
    const std::string mark = "Test route: in room ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        std::istringstream line(output.substr(at + mark.size(), output.find('\n', at) - at - mark.size()));
        std::string index, name;
        line >> index >> name;
        rooms.push_back(name);
    }
    return rooms;
}

inline std::string LastFrame(const std::string& output) {
    const size_t at = output.rfind("Test route: in room ");
    if (at == std::string::npos) return "no room named";
    return "last room from " +
           output.substr(output.find(" at ", at) + 4, output.find('\n', at) - output.find(" at ", at) - 4);
}

// Empty when `expected` appears in `entered` in order; else what is missing.
inline std::string MissingRooms(const std::vector<std::string>& entered, const std::vector<std::string>& expected) {
    size_t next = 0;
    for (const std::string& room : entered) {
        if (next < expected.size() && room == expected[next]) ++next;
    }
    if (next == expected.size()) return {};
    std::string seen;
    for (const std::string& room : entered) seen += " " + room;
    return "the game was never in " + expected[next] + (next ? " after " + expected[next - 1] : "") + "; rooms:" + seen;
}

// Plays the route in the given mode and returns every way in which it differs from a good run
// (empty when it passed), with each error report the game printed shown whole.
inline std::vector<std::string> PlayRoute(const Route& route, Mode mode, std::string* output) {
    e2e::RunOptions options;
    options.display = mode == Mode::Window ? e2e::Display::Window : e2e::Display::Offscreen;
    if (mode != Mode::Unrecorded)
        options.recording = kBuild / "second" / "routes" / (std::string(route.recording) + ".rec");
    if (route.developerKeys) options.dataFile = kBuild / "second" / "second_debug.win";
    options.seed = route.seed;
    options.frameLimit = mode == Mode::Unrecorded ? std::min(route.frames, kUnrecordedFrames) : route.frames;
    options.timeoutSeconds = route.timeoutSeconds;
    if (!route.save.empty()) options.saveFiles.push_back({"savedata.ini", route.save});
    options.extraEnvironment.push_back("RUNNER_TEST_ROOMS=trace");
    std::string shots;
    for (const Shot& shot : route.shots) shots += (shots.empty() ? "" : ",") + std::to_string(shot.frame);
    if (!shots.empty() && mode != Mode::Unrecorded) options.extraEnvironment.push_back("RUNNER_TEST_SHOTS=" + shots);
    // Only the pictures compared are worth the software rasteriser's time: pixels are computed just
    // before each of them (a run without its recording compares none), in either display.
    std::vector<int> frames;
    if (mode != Mode::Unrecorded) {
        for (const Shot& shot : route.shots) frames.push_back(shot.frame);
    }
    options.extraEnvironment.push_back(e2e::PixelsAroundShots(frames, secondgame::runs::kShotWarmUp));
    // A room change asked for at that frame shows in the output if the game was still running.
    if (route.endsBefore > 0 && mode != Mode::Unrecorded) {
        options.extraEnvironment.push_back("RUNNER_TEST_GOTO=0@" + std::to_string(route.endsBefore));
    }

    const auto start = std::chrono::steady_clock::now();
    e2e::RunResult run = secondgame::runs::Play(options, std::string(".") + route.name + "." + ModeName(mode));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Route %s (%s): %d frames at most, %s, %.1f s\n", route.name, ModeName(mode), options.frameLimit,
                LastFrame(run.output).c_str(), seconds);
    *output = run.output;

    e2e::Expectations expected;

    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    const fs::path savePath = run.saveArea / "savedata.ini";
    if (mode == Mode::Unrecorded) {
        // Only the ending and the errors are checked; what the route expects must not be there.
        std::vector<std::string> failures = e2e::CheckRun(run, expected);
        for (const std::string& value : ValuesWritten(route, savePath)) {
            failures.push_back("without its recording the route still saved " + value);
        }
        if (!route.savedBytes.empty() && e2e::ReadFile(savePath) == route.savedBytes) {
            failures.push_back("without its recording the route still saved the expected file");
        }
        return failures;
    }

    expected.ini = route.saved;
    for (const Shot& shot : route.shots) {
        expected.screenshots.push_back({"shot-" + std::to_string(shot.frame) + ".png", kGolden / shot.golden});
    }
    std::vector<std::string> failures = e2e::CheckRun(run, expected, UpdateGolden() && mode == Mode::Offscreen);
    if (!route.savedBytes.empty()) {
        const std::string bytes = e2e::ReadFile(savePath);
        if (bytes != route.savedBytes)
            failures.push_back("savedata.ini holds\n" + bytes + "\nexpected\n" + route.savedBytes);
    }
    if (!route.savedWithin.empty()) {
        const auto after = e2e::ParseIni(e2e::ReadFile(savePath));
        for (const auto& [key, range] : route.savedWithin) {
            auto found = after.find(key);
            const double value = found == after.end() ? NAN : std::strtod(found->second.c_str(), nullptr);
            if (!(value >= range.first && value <= range.second)) {
                failures.push_back("savedata.ini: " + key + " is " +
                                   (found == after.end() ? "missing" : found->second) + ", expected from " +
                                   std::to_string(range.first) + " to " + std::to_string(range.second));
            }
        }
    }
    const std::string missing = MissingRooms(RoomsEntered(run.output), route.rooms);
    if (!missing.empty()) failures.push_back(missing);
    if (route.endsBefore > 0 && run.output.find("Test route: entered room") != std::string::npos) {
        failures.push_back("the game was still running at frame " + std::to_string(route.endsBefore));
    }
    for (const Shot& shot : route.shots) {
        e2e::Image image;
        if (shot.notBlack && e2e::LoadPNG(run.saveArea / ("shot-" + std::to_string(shot.frame) + ".png"), &image) &&
            Uniform(image)) {
            failures.push_back("the picture at frame " + std::to_string(shot.frame) + " is one colour throughout");
        }
    }
    return failures;
}

// One test per route and mode.
class SecondRouteTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        if (GetParam() == Mode::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "neither DISPLAY nor xvfb-run";
    }
    void Check(const Route& route) {
        std::string output;
        const std::vector<std::string> failures = PlayRoute(route, GetParam(), &output);
        EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << output;
    }
};

inline std::string ModeParamName(const ::testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::Window ? "Window" : info.param == Mode::Offscreen ? "Offscreen" : "Unrecorded";
}

}  // namespace secondgame::routes

// A route played to its end offscreen, and without its recording.
#define SECOND_ROUTE_MODES(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                                       \
        Modes, Suite, ::testing::Values(secondgame::routes::Mode::Offscreen, secondgame::routes::Mode::Unrecorded), \
        secondgame::routes::ModeParamName)

// The same and in a window: for the short boot route only.
#define SECOND_ROUTE_MODES_AND_WINDOW(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Modes, Suite,                                                                            \
                             ::testing::Values(secondgame::routes::Mode::Offscreen, secondgame::routes::Mode::Window, \
                                               secondgame::routes::Mode::Unrecorded),                                 \
                             secondgame::routes::ModeParamName)
