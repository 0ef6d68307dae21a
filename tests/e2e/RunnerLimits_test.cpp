// Games built here for one edge each, played by the runner alone, that reach what a data file or a
// script can ask the runner for: a back buffer larger than a screen shows, surfaces the device
// cannot hold, gains and pitches that are not numbers, files with empty chunks or no header, a game
// file found only in a save area, and a surface popped that was never set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/DataGame.h"
#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

// The assembly lines that print `label=` followed by the value that `value` leaves on the stack.
std::string PrintValue(const std::string& label, const std::string& value) {
    return R"("push.s \")" + label + R"(=\"", "conv.s.v", )" + value +
           R"(, "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v")";
}

// A game of one object whose event (type, subtype) runs `code`, then ends the game when `end`.
std::string OneObjectGame(const std::string& project, const std::string& header, int type, const std::string& code,
                          bool end = true, const std::string& options = R"({"tag": "OPTN"})",
                          const std::string& extraChunks = "") {
    const std::string ending = end ? R"(, "call.i game_end 0", "popz.v")" : "";
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": ")" +
           project + R"(", "room_order": [0])" + header + R"(},
  )" + options +
           R"(,)" + extraChunks + R"(
  {"tag": "OBJT", "objects": [{"name": "o", "events": [{"type": )" +
           std::to_string(type) + R"(, "subtype": 0, "code_index": 0}]}]},
  {"tag": "CODE", "entries": [{"name": "gml_Object_o_Event", "asm": [)" +
           code + ending + R"(]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm", "width": 64, "height": 64, "instances": [{"x": 0, "y": 0, "object": 0}]}]}
]})";
}

constexpr int kCreateEvent = 0;
constexpr int kStepEvent = 3;
constexpr int kDrawEvent = 8;

e2e::RunOptions Frames(int frames) {
    e2e::RunOptions options;
    options.frameLimit = frames;
    options.timeoutSeconds = 120;
    return options;
}

// The last value printed after `prefix`, or "(none)".
std::string Last(const e2e::RunResult& run, const std::string& prefix) {
    const std::vector<std::string> values = e2e::PrintedAfter(run.output, prefix);
    return values.empty() ? "(none)" : values.back();
}

// A header's window size is what the back buffer starts at (the frame a screenshot takes), unless
// it is more than a screen shows (7680 x 4320 pixels) or a side is past the device's largest
// texture: then it starts at the window's size, which creation fitted to the screen. Before, a
// header of 8192 x 8192 took 650 MB and seconds a frame off-screen, 16384 x 16384 1.2 GB.
TEST(RunnerLimits, ABackBufferPastWhatAScreenShowsStartsAtTheWindowsSize) {
    struct Case {
        int width, height;
        bool fitted;
    };
    const Case cases[] = {{16384, 16384, true}, {8192, 8192, true}, {16385, 64, true}, {1920, 1080, false}};
    const std::string code = PrintValue("window_w", R"("call.i window_get_width 0")") + ", " +
                             PrintValue("window_h", R"("call.i window_get_height 0")");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string header =
            R"(, "window_width": )" + std::to_string(c.width) + R"(, "window_height": )" + std::to_string(c.height);
        e2e::RunOptions options = Frames(3);
        options.extraEnvironment = {"RUNNER_TEST_SHOTS=2"};
        const e2e::RunResult run =
            e2e::PlayDescribedGame(OneObjectGame("BackBuffer", header, kStepEvent, code, false), "BackBuffer", options);
        ASSERT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        e2e::Image shot;
        ASSERT_TRUE(e2e::LoadPNG(run.saveArea / "shot-2.png", &shot)) << run.output;
        if (c.fitted) {
            EXPECT_EQ(std::to_string(shot.width), Last(run, "window_w=")) << run.output;
            EXPECT_EQ(std::to_string(shot.height), Last(run, "window_h=")) << run.output;
            EXPECT_LE(int64_t{shot.width} * shot.height, int64_t{7680} * 4320);
        } else {
            EXPECT_EQ(shot.width, c.width);
            EXPECT_EQ(shot.height, c.height);
        }
    }
}

// The sanitizers reserve more address space than the limit below for their own bookkeeping.
constexpr bool kLimitMemory = e2e::kAddressLimitAllowed;

// surface_create makes the device's texture when it is asked: a surface the device has no memory
// for (16384 x 16384 under a 1 GiB address space) or whose side it cannot hold answers -1 with a
// line, and the game goes on making and filling surfaces that fit. Before, every surface "was
// made" and those the memory did not hold stayed blank, without a word.
TEST(RunnerLimits, ASurfaceTheDeviceCannotMakeIsRefusedWithALineWhenAskedFor) {
    std::string code;
    if (kLimitMemory) {
        code +=
            PrintValue("huge", R"("push.i 16384", "conv.i.v", "push.i 16384", "conv.i.v", "call.i surface_create 2")") +
            ", ";
    }
    code +=
        PrintValue("wide", R"("push.i 8", "conv.i.v", "push.i 20000", "conv.i.v", "call.i surface_create 2")") +
        R"(, "push.i 64", "conv.i.v", "push.i 64", "conv.i.v", "call.i surface_create 2", "pop.v.v self.s",
              "push.v self.s", "call.i surface_set_target 1", "popz.v",
              "push.i 255", "conv.i.v", "call.i draw_clear 1", "popz.v",
              "call.i surface_reset_target 0", "popz.v", )" +
        PrintValue("pixel",
                   R"("push.i 5", "conv.i.v", "push.i 5", "conv.i.v", "push.v self.s", "call.i surface_getpixel 3")");
    const std::string description = OneObjectGame("SurfaceLimits", "", kCreateEvent, code);
    e2e::RunOptions options = Frames(5);
    // No worker threads: the address space the drawing needs stays far below the limit.
    options.extraEnvironment = {"LP_NUM_THREADS=0"};
    if (kLimitMemory) {
        const fs::path dir = e2e::CaseRunDir(".data");
        fs::create_directories(dir);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(GameData_Build(description, bytes, error)) << error;
        const fs::path data = dir / "game.win";
        std::ofstream(data, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string runner = (fs::path(RUNNER_BUILD_DIR) / "bin" / "runner").string();
        options.launcher = {"prlimit", "--as=1073741824", runner, "-game", data.string()};
    }
    const e2e::RunResult run = kLimitMemory ? e2e::RunGame(fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options,
                                                           e2e::CaseRunDir(), "SurfaceLimits")
                                            : e2e::PlayDescribedGame(description, "SurfaceLimits", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    if (kLimitMemory) {
        EXPECT_EQ(Last(run, "huge="), "-1") << run.output;
        EXPECT_NE(run.output.find("surface_create: a surface of 16384 x 16384 cannot be made (the graphics device "
                                  "has no memory for it)\n"),
                  std::string::npos)
            << run.output;
    }
    EXPECT_EQ(Last(run, "wide="), "-1") << run.output;
    EXPECT_NE(run.output.find("surface_create: a surface of 20000 x 8 cannot be made (each side must be from 1 to "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Last(run, "pixel="), "255") << run.output;
}

// A gain, a pitch or a master gain that is not a number counts as below its range: the gain and
// the master gain become 0, the pitch its lowest, 0.0039. The mixer hears only numbers, so it
// prints no error on any tick. Before, NaN was kept and every tick printed a refusal.
TEST(RunnerLimits, AGainOrPitchThatIsNotANumberCountsAsBelowItsRange) {
    const std::string code =
        R"("push.i 0", "conv.i.v", "push.i 10", "conv.i.v", "push.i 0", "conv.i.v", "call.i audio_play_sound 3", "pop.v.v self.voice",
           "push.i 0", "conv.i.v", "push.v builtin.NaN", "push.v self.voice", "call.i audio_sound_gain 3", "popz.v",
           "push.v builtin.NaN", "push.v self.voice", "call.i audio_sound_pitch 2", "popz.v",
           "push.v builtin.NaN", "call.i audio_master_gain 1", "popz.v", )" +
        PrintValue("gain", R"("push.v self.voice", "call.i audio_sound_get_gain 1")") + ", " +
        PrintValue("pitch", R"("push.i 10000", "conv.i.v", "push.v self.voice", "call.i audio_sound_get_pitch 1",
                               "mul.v.v", "call.i round 1")") +
        ", " + PrintValue("master", R"("push.i 0", "conv.i.v", "call.i audio_get_master_gain 1")");
    const std::string sound = R"(
  {"tag": "SOND", "sounds": [{"name": "snd_tone"}]},
  {"tag": "AUDO", "entries": [{"tone": {"seconds": 2.0}}]},)";
    const std::string description = OneObjectGame("NanAudio", "", kCreateEvent, code, false,
                                                  R"({"tag": "OPTN", "bit_names": ["new_audio"]})", sound);
    const e2e::RunResult run = e2e::PlayDescribedGame(description, "NanAudio", Frames(30));
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Last(run, "gain="), "0") << run.output;
    EXPECT_EQ(Last(run, "pitch="), "39") << run.output;
    EXPECT_EQ(Last(run, "master="), "0") << run.output;
    EXPECT_EQ(run.output.find("OpenAL error"), std::string::npos) << run.output;
}

// An empty chunk is skipped in every pass, header chunks and the string table included; a file
// left without a header is refused with a line saying so and the exit code of a damaged file.
// Before, an empty header chunk was "damaged" and a file without one played with exit code 0.
TEST(RunnerLimits, EmptyChunksAreSkippedAndAFileWithoutAHeaderIsRefused) {
    const std::string room = R"(
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [{"name": "gml_Room_rm_Create", "asm": [
    "push.s \"room entered\"", "conv.s.v", "call.i show_debug_message 1", "popz.v", "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm", "width": 64, "height": 64, "creation_code": 0}]})";
    const std::string header = R"({"tag": "GEN8", "project_name": "EmptyChunks", "room_order": [0]})";
    const std::string empties =
        R"({"tag": "GEN8", "hex": ""}, {"tag": "GEN7", "hex": ""}, {"tag": "GENL", "hex": ""}, {"tag": "STRG", "hex": ""})";
    struct Case {
        const char* name;
        std::string description;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {"empty chunks after the header", R"({"chunks": [)" + header + ", " + empties + "," + room + "]}", 0,
         "room entered\n"},
        {"empty chunks before the header", R"({"chunks": [)" + empties + ", " + header + "," + room + "]}", 0,
         "room entered\n"},
        {"no chunk at all", R"({"chunks": []})", 1,
         "The game file holds no header (a GEN8, GEN7 or GENL chunk that is not empty)\n"},
        {"only empty header chunks", R"({"chunks": [)" + empties + "," + room + "]}", 1,
         "The game file holds no header (a GEN8, GEN7 or GENL chunk that is not empty)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::RunOptions options = Frames(5);
        options.extraArguments = {"-headless"};
        const e2e::RunResult run = e2e::PlayDescribedGame(c.description, "EmptyChunks", options);
        ASSERT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Damaged Chunk"), std::string::npos) << run.output;
    }
}

// A game of the given project whose first room prints `said` and ends the game.
std::string SayingGame(const std::string& project, const std::string& said) {
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": ")" +
           project + R"(", "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [{"name": "gml_Room_rm_Create", "asm": [
    "push.s \")" +
           said + R"(\"", "conv.s.v", "call.i show_debug_message 1", "popz.v", "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm", "width": 64, "height": 64, "creation_code": 0}]}
]})";
}

std::string Bytes(const std::string& description) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(GameData_Build(description, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// A game file named relative to the current folder that is not there is looked for in a save area
// before any header names the game's own: the runner's own save area ($XDG_DATA_HOME/runner/) at a
// fresh start, and on a return (-exit) first the area of the game that ran before. Before, a return
// looked in the game before's area only, so a file the fresh start found was not found there.
TEST(RunnerLimits, ARelativeGameFileIsFoundInTheSaveAreasKnownBeforeItsHeader) {
    const fs::path dir = e2e::CaseRunDir(".data");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path first = dir / "first.win";
    const std::string firstBytes = Bytes(SayingGame("FirstGame", "first life"));
    std::ofstream(first, std::ios::binary).write(firstBytes.data(), static_cast<std::streamsize>(firstBytes.size()));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* area;  // the project folder under the save folder that holds next.win
        int exitCode;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"fresh start, the runner's own area", {"-game", "next.win"}, "runner", 0, {"second life\n"}},
        {"return, the runner's own area",
         {"-game", first.string(), "-exit", "next.win"},
         "runner",
         0,
         {"first life\n", "second life\n"}},
        {"return, the area of the game before",
         {"-game", first.string(), "-exit", "next.win"},
         "FirstGame",
         0,
         {"first life\n", "second life\n"}},
        {"fresh start, another game's area", {"-game", "next.win"}, "FirstGame", 1, {"Unable to find game!!: "}},
    };
    const std::string runner = (fs::path(RUNNER_BUILD_DIR) / "bin" / "runner").string();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::RunOptions options = Frames(30);
        options.launcher = {runner};
        options.extraArguments = c.arguments;
        options.saveFiles = {{"next.win", Bytes(SayingGame("NextGame", "second life"))}};
        const e2e::RunResult run = e2e::RunGame(runner, options, e2e::CaseRunDir("-" + std::to_string(row++)), c.area);
        ASSERT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        size_t at = 0;
        for (const std::string& line : c.said) {
            at = run.output.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
            if (at == std::string::npos) break;
        }
    }
}

// One surface_reset_target too many in a Draw event is reported as the fatal error of that event
// and object, whether the object set a surface before or not. Before, the extra pop took the
// runner's own entry for the application surface, and the runner's pop after the events failed,
// reported as "Create Event for object <undefined>".
TEST(RunnerLimits, AnUnbalancedSurfacePopNamesTheEventAndObjectThatPopped) {
    const std::string pop = R"("call.i surface_reset_target 0", "popz.v")";
    const std::string setAndPop = R"("push.i 16", "conv.i.v", "push.i 16", "conv.i.v", "call.i surface_create 2",
        "call.i surface_set_target 1", "popz.v", )" +
                                  pop;
    for (const std::string& code : {pop, setAndPop + ", " + pop}) {
        SCOPED_TRACE(code);
        const e2e::RunResult run =
            e2e::PlayDescribedGame(OneObjectGame("SurfacePop", "", kDrawEvent, code, false), "SurfacePop", Frames(5));
        ASSERT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("FATAL ERROR in\naction number 1\nof Draw Event\nfor object o:\n\n\nUnbalanced "
                                  "surface stack. you are trying to pop a surface that has not been set."),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("<undefined>"), std::string::npos) << run.output;
    }
}

}  // namespace
