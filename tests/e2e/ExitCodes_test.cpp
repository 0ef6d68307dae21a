// test-runs: apart
// Every row of the README's exit-code table, played through the runner program on data files (and
// signals sent to it while it runs): each run ends with its row's code and says why. The table's
// codes and the codes played here are the same: a row without a run, or a run whose code has no
// row, fails.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "tests/e2e/DataGame.h"

// Named: the program is built as one unit with the folder's other apart tests.
namespace exit_codes {

namespace fs = std::filesystem;

const fs::path kBuild = RUNNER_BUILD_DIR;

// A game of one room whose creation code is the given instructions.
std::string RoomGame(const std::string& instructions) {
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": "ExitCodes", "window_width": 64, "window_height": 64, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [{"name": "gml_Room_rm_main_Create", "asm": [)" +
           instructions + R"(]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0}]}
]})";
}

// Prints a line, then its own kind of end.
const std::string kEnds = RoomGame(R"("call.i game_end 0", "popz.v")");
const std::string kLoopsForever =
    RoomGame(R"("push.s \"looping\"", "conv.s.v", "call.i show_debug_message 1", "popz.v", "loop:", "b loop")");
const std::string kRunsFrames =
    RoomGame(R"("push.s \"started\"", "conv.s.v", "call.i show_debug_message 1", "popz.v")");
const std::string kReadsUnsetVariable = RoomGame(R"("push.v global.never_set", "popz.v")");
// Its fourth word (at 12) is an opcode outside the instruction set that claims an 8-byte operand.
const std::string kUnknownInstruction = RoomGame(R"("push.i.e 1", "conv.i.v", "popz.v", ".word 1107296256")");

class ExitCodes : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = e2e::CaseRunDir();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    // Writes the description's data file into the case's folder.
    std::string Write(const std::string& name, const std::string& description) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(GameData_Build(description, bytes, error)) << error;
        return Write(name, bytes);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // The runner with these arguments, in the case's folder, with a save area of its own, SDL's
    // offscreen video and no display, and none of the tests' seams.
    HostChildRun Runner(std::vector<std::string> arguments) const {
        HostChildRun run;
        run.arguments = {(kBuild / "bin" / "runner").string()};
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        for (const std::string& e : HostTest_Environment()) {
            static const char* kDropped[] = {"XDG_DATA_HOME=",   "RUNNER_TEST_", "SDL_VIDEODRIVER=",
                                             "SDL_AUDIODRIVER=", "DISPLAY=",     "WAYLAND_DISPLAY="};
            bool dropped = false;
            for (const char* prefix : kDropped) dropped = dropped || e.rfind(prefix, 0) == 0;
            if (!dropped) run.environment.push_back(e);
        }
        run.environment.push_back("XDG_DATA_HOME=" + (m_dir / "save").string());
        run.environment.push_back("SDL_VIDEODRIVER=offscreen");
        run.environment.push_back("SDL_AUDIODRIVER=dummy");
        run.folder = m_dir.string();
        run.outputFile = (m_dir / "output.txt").string();
        run.timeoutSeconds = 60;
        return run;
    }

    std::string Output() const { return e2e::ReadFile(m_dir / "output.txt"); }

    // Runs to its end; the exit code, or -1 with a failure when it did not exit by itself.
    int Play(std::vector<std::string> arguments) {
        const HostChildResult result = HostTest_RunChild(Runner(std::move(arguments)));
        EXPECT_EQ(result.startError, 0);
        EXPECT_FALSE(result.timedOut) << "the runner did not end by itself";
        EXPECT_TRUE(result.exited) << "the runner was ended by signal " << result.signal;
        m_played.insert(result.exited ? result.exitCode : -1);
        return result.exited ? result.exitCode : -1;
    }

    // Starts the game, waits until it has printed `ready`, sends the signal and waits for the end.
    int PlayUntilSignal(std::vector<std::string> arguments, const char* ready, HostTestSignal signal) {
        const HostChildRun run = Runner(std::move(arguments));
        int startError = 0;
        const int64_t child = HostTest_StartProgram(run, &startError);
        EXPECT_EQ(startError, 0);
        if (child < 0) return -1;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Output().find(ready) == std::string::npos && !HostTest_ProgramEnded(child) &&
               std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(Output().find(ready), std::string::npos) << Output();
        const auto sent = std::chrono::steady_clock::now();
        HostTest_SignalProgram(child, signal);
        const HostChildResult result = HostTest_WaitProgram(child, run);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        std::printf("the runner ended %.3f s after the signal\n", seconds);
        EXPECT_FALSE(result.timedOut) << "the signal did not end the runner";
        EXPECT_TRUE(result.exited) << "the runner was ended by signal " << result.signal;
        m_played.insert(result.exited ? result.exitCode : -1);
        return result.exited ? result.exitCode : -1;
    }

    fs::path m_dir;
    std::set<int> m_played;  // the exit codes the case's runs ended with
};

// The codes in the first column of the README's exit-code table ("130, 143", "255 (−1)").
std::set<int> TableCodes() {
    const std::string readme = e2e::ReadFile(fs::path(RUNNER_SOURCE_DIR) / "README.md");
    const size_t begin = readme.find("\n## Exit codes\n");
    const size_t end = readme.find("\n## ", begin + 1);
    std::set<int> codes;
    if (begin == std::string::npos) return codes;
    std::istringstream lines(readme.substr(begin, end - begin));
    std::string line;
    const std::regex row(R"(^\| *([0-9][0-9, ]*)[^|]*\|)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, row)) continue;
        std::istringstream numbers(std::regex_replace(match[1].str(), std::regex(","), " "));
        for (int code; numbers >> code;) codes.insert(code);
    }
    return codes;
}

TEST_F(ExitCodes, EachRowOfTheReadmeTableIsPlayed) {
    const std::string ends = Write("ends.win", kEnds);
    const std::string loops = Write("loops.win", kLoopsForever);
    const std::string frames = Write("frames.win", kRunsFrames);
    const std::string description = Write("game.json", std::vector<uint8_t>(kEnds.begin(), kEnds.end()));
    std::vector<uint8_t> damaged;
    {
        std::string error;
        ASSERT_TRUE(GameData_Build(kEnds, damaged, error)) << error;
        damaged[4] += 4;  // the FORM length no longer matches the file
    }
    const std::string damagedFile = Write("damaged.win", damaged);
    Write("junk.rec", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'});

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        // 0: a normal end, help and version.
        {{"-noerrors", "-game", ends}, 0, ""},
        {{"--help"}, 0, "-game FILE"},
        {{"--version"}, 0, "Runner v"},
        // 1: the game could not start, or no game file was chosen.
        {{"-headless", "-game", "nowhere.win"}, 1, "Unable to find game!!: "},
        {{"-headless", "-game", m_dir.string()}, 1, "is a folder, not a game data file"},
        {{"-headless", "-game", description}, 1, "The file is not a game data file"},
        {{"-headless", "-game", damagedFile}, 1, "The game file is damaged"},
        {{"-noerrors"}, 1, "No game file was chosen"},
        // 1: a fatal script error.
        {{"-headless", "-game", (kBuild / "e2e" / "bytecode-overflow.win").string()},
         1,
         "Stack overflow detected - gml_Script_scr_forever"},
        // 2: a bad command line.
        {{"-headless"}, 2, "No game file was given"},
        {{"-headless", "-game"}, 2, "Missing argument for -game"},
        {{"-headless", "-game", ends, "-playback", "missing.rec"}, 2, "Unable to open input playback file missing.rec"},
        {{"-headless", "-game", ends, "-playback", "junk.rec"}, 2, "junk.rec"},
        {{"-headless", "-game", ends, "-record", "nowhere/new.rec"}, 2, "Unable to create input record file"},
        // 255: an execution error in the game's bytecode.
        {{"-headless", "-noerrors", "-game", Write("unset.win", kReadsUnsetVariable)},
         255,
         "never_set(100000, -2147483648) not set before reading it"},
        {{"-headless", "-noerrors", "-game", Write("unknown.win", kUnknownInstruction)},
         255,
         "Instruction at 12 runs past the end of gml_Room_rm_main_Create: an unknown instruction (word 0x42000000) "
         "claims a 8-byte operand"},
        {{"-headless", "-noerrors", "-game",
          (fs::path(RUNNER_SOURCE_DIR) / "tests/fuzz/regressions/bytecode/push-without-operand.win").string()},
         255,
         "lacks its operand"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(Play(c.arguments), c.exitCode) << Output();
        EXPECT_NE(Output().find(c.says), std::string::npos) << Output();
    }

    // 70: a crash under -headless (here a fault the system delivers while a script runs).
    EXPECT_EQ(PlayUntilSignal({"-headless", "-game", loops}, "looping", HostTestSignal::Fault), 70) << Output();
    EXPECT_NE(Output().find("Exception detected during headless!"), std::string::npos) << Output();

    // 130 and 143: SIGINT and SIGTERM, in a script that never returns and between frames, in a
    // window and under -headless.
    struct Stop {
        std::vector<std::string> arguments;
        const char* ready;
        HostTestSignal signal;
        int exitCode;
    };
    const Stop stops[] = {
        {{"-noerrors", "-game", loops}, "looping", HostTestSignal::Interrupt, 130},
        {{"-headless", "-game", loops}, "looping", HostTestSignal::Terminate, 143},
        {{"-noerrors", "-game", frames}, "started", HostTestSignal::Interrupt, 130},
        {{"-noerrors", "-game", frames}, "started", HostTestSignal::Terminate, 143},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.arguments.back() + " " + std::to_string(stop.exitCode));
        EXPECT_EQ(PlayUntilSignal(stop.arguments, stop.ready, stop.signal), stop.exitCode) << Output();
    }

    const std::set<int> table = TableCodes();
    EXPECT_FALSE(table.empty()) << "no exit-code table in README.md";
    for (int code : table) EXPECT_TRUE(m_played.count(code)) << "the README's row " << code << " was not played";
    for (int code : m_played) EXPECT_TRUE(table.count(code)) << "exit code " << code << " has no row in the README";
}

// A game that a signal stops between frames ends as a game ends: its recording is whole and plays
// back.
TEST_F(ExitCodes, AGameStoppedBySignalKeepsItsRecording) {
    const std::string frames = Write("frames.win", kRunsFrames);
    EXPECT_EQ(
        PlayUntilSignal({"-noerrors", "-game", frames, "-record", "run.rec"}, "started", HostTestSignal::Terminate),
        143)
        << Output();
    ASSERT_TRUE(fs::exists(m_dir / "run.rec"));
    EXPECT_EQ(Play({"-headless", "-game", frames, "-playback", "run.rec"}), 0) << Output();
}

}  // namespace exit_codes
