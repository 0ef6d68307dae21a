// test-label: e2e
// test-timeout: 3600
// test-runs: apart
// The first game's main routes as a player plays them: build/bin/first-game on its data file, as
// `./play first` starts it, fed a recorded input, on SDL's offscreen driver. Each route is played
// to its end once and checked by its exit code, the rooms it passes (the runner's room trace), that
// it printed no error, the save file it leaves and pictures at chosen frames. One short run in a
// real window (under xvfb-run when no display is named) shows that the window path draws the same
// pictures. A data variant whose home room runs faulty creation code shows that a script
// error fails a route with the error's own text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/first/GameCode.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = RUNNER_SOURCE_DIR;

struct Route {
    const char* name;
    int frames;
    int seed;
    const char* gotos;                    // RUNNER_TEST_GOTO: rooms entered through the seam (see kRoutes)
    std::vector<int> rooms;               // rooms entered, in order (others may come between)
    std::vector<int> shots;               // frames whose pictures are compared with golden images
    std::map<std::string, double> saved;  // save0.ini's values
};

// Every other room is walked into through its door. Walked ways lead to the castle's staircase and
// to the sea creature's room too, but both lie past the whole night's route (the staircase past
// the underground and its reverse, the creature past the home station): the castle and ending
// routes enter them through the seam, as walking there would add about 7,000 frames each. Seed 3
// rolls the dog's event for the night (its chance is 15 in 100).
const Route kRoutes[] = {
    {"save_load",
     4798,
     7,
     "",
     {1, 4, 6, 7, 8, 13, 20, 2, 20, 1, 3, 4},
     {4790},
     {{"item.gotTear", 1},
      {"item.gotInk", 0},
      {"item.gotLantern", 0},
      {"item.gotDash", 0},
      {"progress.gotEndingKey", 0}}},
    {"castle", 3749, 7, "37@142", {1, 4, 37, 42, 43, 44, 60}, {2347, 3737}, {}},
    {"night", 6960, 3, "", {1, 4, 6, 7, 8, 13, 20, 21, 22, 23}, {3290, 6870}, {}},
    {"ending", 8269, 7, "99@586", {1, 4, 6, 99, 4, 100, 101, 102, 1}, {900, 2400, 4500, 7500, 8260}, {}},
    // The top-down sequence from the entrance field (entered through the seam, as the castle field
    // lies deep in the dream) to the bulldog, which sends the player home; no picture, so no pixels.
    {"topdown", 4900, 7, "85@272", {85, 86, 87, 86, 88, 86, 89, 4}, {}, {}},
    // The abilities: the Tear's weather, then the Lantern, the Ink and the Dash picked up, equipped
    // and used, each in its own room (entered through the seam), and the city's heavy rain.
    {"forms",
     4640,
     7,
     "39@3400,12@3800,81@4250,78@4500,13@4520,12@4600",
     {1, 4, 6, 7, 8, 13, 39, 12, 81, 78, 13, 12},
     {4185},
     {}},
    // The scenes: the forest's decontamination airlock that opens, the tower cut-scene, the rain
    // moon's water waves, sitting down in the apartment and the blur room's keys (its Escape ends
    // the game), each room entered through the seam.
    {"scenes", 4600, 7, "91@100,71@2260,54@3000,58@3700,19@4460", {1, 4, 91, 71, 54, 58, 19}, {}, {}},
    // The four ability markers examined, each in its room (entered through the seam).
    {"savers", 2200, 7, "92@100,39@500,12@850,13@1100", {1, 4, 92, 39, 12, 13}, {}, {}},
    // Out of bed before the dream, the save room's slot written and left with Shift, the load room
    // left with Shift and with Escape, slot 0 loaded, and the pause menu, which keeps its selection
    // from its last use: Down from "Quit Game" closes it on "Continue" (home stays), Down again
    // quits to the title.
    {"menus_b",
     2300,
     7,
     "2@400",
     {1, 4, 2, 4, 1, 3, 1, 3, 1, 3, 4, 1},
     {},
     {{"item.gotTear", 0}, {"item.gotDash", 0}, {"progress.gotEndingKey", 0}}},
    // Rooms whose characters act after a while: the rain moon's drop and resting element, the
    // bubble light, the eel and the falling figure leaving their rooms.
    {"waits_b", 2350, 7, "51@100,83@420,82@920,97@1620", {1, 4, 51, 83, 82, 97}, {}, {}},
    // The wandering figure at the room's edge, the crow's second hop, the restaurant's guardian
    // walked into, the castle field's endless edge and the clock world's thrown double; the clock
    // world's wave ends the route in the top-down hub.
    {"walkers_b",
     3553,
     7,
     "50@450,18@1990,72@2253,41@2633,85@3163,88@3193",
     {1, 4, 50, 18, 72, 41, 85, 88, 86},
     {},
     {}},
    // Things that answer Enter: a station walker, a hallway hole, the cyber crow, the nexus's big
    // door (to the forest entrance) and the jacket room's edge door (to the east water's end).
    {"examine_b", 3200, 7, "23@100,22@300,39@1500,8@1900,84@2100", {1, 4, 23, 22, 39, 8, 90, 84, 83}, {}, {}},
    // The soul equipped, then the Dash picked up, equipped and dashed into a wall.
    {"abilities_b", 1900, 7, "99@586,81@1010", {1, 4, 6, 99, 81}, {}, {}},
    // Sitting down and standing up in the apartment, and both tear triggers, each to its closed room.
    {"triggers_b", 1000, 7, "58@100,20@700,21@800", {1, 4, 58, 20, 29, 21, 19}, {}, {}},
    // The apartment block's elevators ridden both ways (each ride room takes the player on to the
    // other floor), then the third concrete hallway's escalator.
    {"elevators_a", 3800, 7, "60@100,62@2020,49@3190", {1, 4, 60, 65, 68, 66, 67, 65, 62, 64, 61, 63, 62, 49}, {}, {}},
    // The clock world's walking figure, drifting background and clock examined, its alarms waited
    // out, its far door to the first concrete hallway and the escalator there.
    {"clock_a", 4240, 7, "8@100,14@600,47@1200", {1, 4, 8, 14, 47, 14, 47}, {}, {}},
    // The city guardian wandering, then hunting the player in the Lantern's form into the cold
    // storage; between them the Lantern picked up and its light opening the ink hallway's doors.
    {"lantern_a", 2950, 7, "77@100,4@1500,39@1770,30@2170,77@2680", {1, 4, 77, 4, 6, 39, 30, 31, 77, 73}, {}, {}},
    // The examined doors: the nexus door, the apartment's door to the fountain room and the jacket
    // room's instant door to the water's end.
    {"doors_a", 3760, 7, "8@100,58@930,84@2190", {1, 4, 8, 90, 58, 69, 84, 83}, {}, {}},
    // The sea creature waited out, the crying figure, the castle elevator's ride down, the garden's
    // ghost and the apartment's door.
    {"wander_a", 3760, 7, "99@586,54@1350,44@1890,38@2810,55@3345", {1, 4, 6, 99, 54, 44, 45, 42, 38, 55, 57}, {}, {}},
    // F4 twice on the home room's first steps (full screen and back), then the night's way to the
    // rain world, whose random rain caller leaves the steady rain: seed 4 has the dream's home roll
    // it (the other routes' seeds roll the light rain).
    {"rain_b", 3100, 4, "", {1, 4, 6, 7, 8, 13}, {}, {}},
};

// A route's place in kRoutes, by its name.
size_t RouteNamed(const std::string& name) {
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
        if (name == kRoutes[i].name) return i;
    }
    std::abort();
}

// Frames computed with pixels up to each compared picture. Each of these pictures comes out the
// same to the byte with its own frame and the one before alone computed (what the game keeps from
// frame to frame, such as its light surfaces, is drawn anew every frame); the rest is a margin.
constexpr int kShotWarmUp = 30;

fs::path WorkDir(const std::string& variant) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + variant;
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return kBuild / "first" / "runs" / name;
}

e2e::RunResult PlayRoute(const Route& route, e2e::Display display, const fs::path& dataFile, const std::string& variant,
                         std::vector<std::string> arguments = {}) {
    e2e::RunOptions options;
    options.extraArguments = std::move(arguments);
    options.dataFile = dataFile;
    options.recording = kBuild / "first" / "routes" / (std::string(route.name) + ".rec");
    options.display = display;
    options.frameLimit = route.frames;
    options.seed = route.seed;
    options.timeoutSeconds = 1200;
    options.virtualScreen = "1920x1080x24";
    options.extraEnvironment.push_back("SDL_AUDIODRIVER=dummy");
    options.extraEnvironment.push_back("RUNNER_TEST_ROOMS=trace");
    if (*route.gotos) options.extraEnvironment.push_back(std::string("RUNNER_TEST_GOTO=") + route.gotos);
    std::string shots;
    for (int shot : route.shots) shots += (shots.empty() ? "" : ",") + std::to_string(shot);
    if (!shots.empty()) options.extraEnvironment.push_back("RUNNER_TEST_SHOTS=" + shots);
    // Pixels only just before each picture compared, in both displays: the frames between them
    // would draw for nothing.
    options.extraEnvironment.push_back(e2e::PixelsAroundShots(route.shots, kShotWarmUp));
    const auto started = std::chrono::steady_clock::now();
    e2e::RunResult result = e2e::RunGame(kBuild / "bin" / "first-game", options, WorkDir(variant), "FirstGame");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("route %s%s (%s): %d frames in %.1f s\n", route.name, variant.c_str(),
                display == e2e::Display::Offscreen ? "offscreen" : "window", route.frames, took.count());
    return result;
}

// The rooms the trace names, in order.
std::vector<int> TracedRooms(const std::string& output) {
    std::vector<int> rooms;
    const std::string mark = "Test route: in room ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        rooms.push_back(std::atoi(output.c_str() + at + mark.size()));
    }
    return rooms;
}

// Whether `wanted` appears in `seen` in order, other rooms allowed between.
bool InOrder(const std::vector<int>& seen, const std::vector<int>& wanted) {
    size_t next = 0;
    for (int room : seen) {
        if (next < wanted.size() && room == wanted[next]) ++next;
    }
    return next == wanted.size();
}

std::string RoomList(const std::vector<int>& rooms) {
    std::string text;
    for (int room : rooms) text += std::to_string(room) + " ";
    return text;
}

struct RouteRun {
    const char* name;
    size_t route;
    e2e::Display display;
    // When set, the run stops at this frame and checks only the pictures before it: the rooms and
    // the save belong to the whole route, which its offscreen run checks.
    int stopAt = 0;
    // Played with -noaudio: every audio built-in answers its failure value, and the route ends as
    // it does with sound.
    bool noAudio = false;
};

class FirstRoutes : public ::testing::TestWithParam<RouteRun> {};

TEST_P(FirstRoutes, PlaysThroughItsRooms) {
    const RouteRun& run = GetParam();
    if (run.display == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    Route route = kRoutes[run.route];
    if (run.stopAt > 0) {
        route.frames = run.stopAt;
        std::erase_if(route.shots, [&](int shot) { return shot >= run.stopAt; });
        route.rooms.clear();
        route.saved.clear();
    }
    std::vector<std::string> arguments;
    if (run.noAudio) arguments.push_back("-noaudio");
    const e2e::RunResult result =
        PlayRoute(route, run.display, kBuild / "first" / "first.win", "", std::move(arguments));
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    if (!route.saved.empty()) {
        expected.iniFile = "save0.ini";
        expected.ini = route.saved;
    }
    for (int shot : route.shots) {
        expected.screenshots.push_back(
            {"shot-" + std::to_string(shot) + ".png",
             kSource / "games" / "first" / "golden" /
                 ("route_" + std::string(route.name) + "_" + std::to_string(shot) + ".png")});
    }
    const std::vector<std::string> failures =
        e2e::CheckRun(result, expected, run.display == e2e::Display::Offscreen && std::getenv("RUNNER_UPDATE_GOLDEN"));
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << result.output;
    const std::vector<int> rooms = TracedRooms(result.output);
    EXPECT_TRUE(InOrder(rooms, route.rooms))
        << "rooms entered: " << RoomList(rooms) << "\nwanted in order: " << RoomList(route.rooms);
}

const RouteRun kRuns[] = {
    {"SaveLoadOffscreen", 0, e2e::Display::Offscreen},
    {"CastleOffscreen", 1, e2e::Display::Offscreen},
    {"NightOffscreen", 2, e2e::Display::Offscreen},
    {"EndingOffscreen", 3, e2e::Display::Offscreen},
    {"TopDownOffscreen", 4, e2e::Display::Offscreen},
    {"FormsOffscreen", 5, e2e::Display::Offscreen},
    {"ScenesOffscreen", 6, e2e::Display::Offscreen},
    {"SaversOffscreen", 7, e2e::Display::Offscreen},
    {"MenusOffscreen", RouteNamed("menus_b"), e2e::Display::Offscreen},
    {"WaitsOffscreen", RouteNamed("waits_b"), e2e::Display::Offscreen},
    {"WalkersOffscreen", RouteNamed("walkers_b"), e2e::Display::Offscreen},
    {"ExamineOffscreen", RouteNamed("examine_b"), e2e::Display::Offscreen},
    {"AbilitiesOffscreen", RouteNamed("abilities_b"), e2e::Display::Offscreen},
    {"TriggersOffscreen", RouteNamed("triggers_b"), e2e::Display::Offscreen},
    {"ElevatorsAOffscreen", RouteNamed("elevators_a"), e2e::Display::Offscreen},
    {"ClockAOffscreen", RouteNamed("clock_a"), e2e::Display::Offscreen},
    {"LanternAOffscreen", RouteNamed("lantern_a"), e2e::Display::Offscreen},
    {"DoorsAOffscreen", RouteNamed("doors_a"), e2e::Display::Offscreen},
    {"WanderAOffscreen", RouteNamed("wander_a"), e2e::Display::Offscreen},
    {"RainBOffscreen", RouteNamed("rain_b"), e2e::Display::Offscreen},
    // The ending route's start, to its first picture (frame 900).
    {"EndingStartWindow", 3, e2e::Display::Window, 910},
    // The save and load route with -noaudio.
    {"SaveLoadNoAudio", 0, e2e::Display::Offscreen, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Routes, FirstRoutes, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RouteRun>& info) { return std::string(info.param.name); });

// The home room's creation code replaced by an event that gives its instance a physics rotation:
// the route stops there, and the harness's failures carry the runner's own message.
TEST(FirstRouteFaults, AScriptErrorInARoomsCodeFailsTheRouteWithTheErrorsText) {
    CompiledGameLink link{};
    FirstGame_FillLinkRecord(&link);
    long faulty = -1;
    for (intptr_t i = 0; i < link.functionCount; ++i) {
        if (std::string(link.functions[i].name) == "zsl_Object_waterSpeedLine_Create_0") faulty = i;
    }
    ASSERT_GE(faulty, 0);
    std::string description = e2e::ReadFile(kBuild / "first" / "first.json");
    const size_t room = description.find("\"name\": \"hikikomero\"");
    ASSERT_NE(room, std::string::npos);
    const std::string field = "\"creation_code\": ";
    const size_t at = description.find(field, room) + field.size();
    const size_t end = description.find_first_of(",}", at);
    description.replace(at, end - at, std::to_string(faulty));

    const fs::path dir = WorkDir(".data");
    fs::create_directories(dir);
    const fs::path json = dir / "faulty.json", data = dir / "faulty.win";
    {
        std::ofstream out(json, std::ios::binary);
        out << description;
    }
    const std::string build = (kBuild / "bin" / "gamedata").string() + " build " + json.string() + " -o " +
                              data.string() + " > " + (dir / "gamedata.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << e2e::ReadFile(dir / "gamedata.txt");

    const e2e::RunResult result = PlayRoute(kRoutes[0], e2e::Display::Offscreen, data, "");
    const std::vector<std::string> failures = e2e::CheckRun(result, e2e::Expectations{});
    ASSERT_FALSE(failures.empty()) << result.output;
    bool named = false;
    for (const std::string& failure : failures) {
        named = named || (failure.find("the game reported:") != std::string::npos &&
                          failure.find("Can not set the physics property") != std::string::npos);
    }
    EXPECT_TRUE(named) << e2e::Join(failures);
}

}  // namespace
