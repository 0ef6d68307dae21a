// Runs whole game lives: the runner program on data files the data-file tool wrote, and, in a
// child process, a game life whose first room runs a compiled test function.
#include "Files/Runner/Runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/DebugStack.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Run/GameLoad.h"
#include "Files/Runner/RunState.h"
#include "host/os/Os.h"
#include "host/testing/TestProcess.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

const char* kTinyGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "TinyGame", "display_name": "Tiny", "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "ROOM", "words": [0]}
]})";

std::vector<uint8_t> Build(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    return file;
}

std::string TinyWith(const std::string& extraChunk) {
    std::string json = kTinyGame;
    json.insert(json.rfind(']'), ",\n    " + extraChunk);
    return json;
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("runner_test_" + std::to_string(HostOs_ProcessId()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
        return (m_dir / name).string();
    }

    static std::string RunnerProgram() {
        return (fs::path(HostOs_ExecutablePath()).parent_path() / "runner").string();
    }

    // Runs the runner program in the test folder; returns its exit code, its output in `out`.
    int Run(std::vector<std::string> args, std::string* out) {
        std::string program = RunnerProgram();
        HostChildRun run;
        run.arguments = std::move(args);
        run.arguments.insert(run.arguments.begin(), program);
        run.outputFile = (m_dir / "stdout.txt").string();
        run.folder = m_dir.string();
        for (const std::string& e : HostTest_Environment()) {
            if (e.rfind("XDG_DATA_HOME=", 0) != 0) run.environment.push_back(e);
        }
        run.environment.push_back("XDG_DATA_HOME=" + (m_dir / "save").string());
        HostChildResult child = HostTest_RunChild(run);
        EXPECT_EQ(child.startError, 0) << program;
        if (out) *out = Read("stdout.txt");
        EXPECT_TRUE(child.exited) << "the runner crashed";
        return child.exited ? child.exitCode : -1;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(m_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
};

// The lines appear in this order (others may stand between them).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n---\n" << log;
        at = found + line.size();
    }
}

TEST_F(RunnerTest, HeadlessRunLogsStartUpInOrderAndExitsZero) {
    Write("tiny.win", Build(kTinyGame));
    std::string out;
    EXPECT_EQ(Run({"-headless", "-debugoutput", "log.txt", "-game", "tiny.win"}, &out), 0) << out;
    ExpectInOrder(Read("log.txt"),
                  {"Create Error Form\n", "*     Velunor Runner v1.0(999)[r32908]    *\n",
                   "RunnerLoadGame: " + (m_dir / "tiny.win").string(), "Get Header Information\n", "HighScore..\n",
                   "Game..\n", "File..\n", "Misc..\n", "Velunor..\n", "Fini\n", "Create Window\n", "Init Graphics\n",
                   "LoadGameData()\n", "Process Chunk: GEN8   ", "Process Chunk: OPTN   ", "Process Chunk: SCPT   4\n",
                   "Process Chunk: GLOB   4\n", "Process Chunk: ROOM   4\n", "Process Chunk: STRG   ", "PrepareGame()\n",
                   "Run_Start\n", "Entering main loop.\n"});
}

TEST_F(RunnerTest, BrokenFilesFailToLoadWithExitCodeOne) {
    std::vector<uint8_t> tiny = Build(kTinyGame);
    std::vector<uint8_t> longForm = tiny;
    longForm[4] += 4;  // the FORM length claims more than the file holds
    std::vector<uint8_t> truncated(tiny.begin(), tiny.begin() + 120);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown.win", Build(TinyWith(R"({"tag": "ABCD", "hex": "01 02 03 04"})")), "unknown Chunk ABCD:1145258561\n"},
        {"form.win", longForm, "does not match"},
        {"truncated.win", truncated, "does not match"},
        {"offset.win", Build(TinyWith(R"({"tag": "LANG", "words": [0, 1, 1, 99999, 0, 0, 0]})")), "Damaged Chunk LANG"},
        {"count.win", Build(TinyWith(R"({"tag": "ZDEN", "words": [100000]})")), "Damaged Chunk ZDEN"},
        {"header.win", Build(R"({"chunks": [{"tag": "GEN8", "words": [4352]}]})"), "Damaged Chunk GEN8"},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        std::string out;
        EXPECT_EQ(Run({"-headless", "-game", c.name}, &out), 1) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find("Failed to load the game\n"), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(out.find("Failed to load the game\nFailed"), std::string::npos) << "reported twice: " << c.name;
        EXPECT_EQ(out.find("Entering main loop."), std::string::npos) << c.name << " ran\n" << out;
    }
}

TEST_F(RunnerTest, NoGameFileOrASwitchWithoutItsArgumentShowsTheUsageAndExitsTwo) {
    Write("tiny.win", Build(kTinyGame));
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"-headless"}, "No game file was given\n"},
        {{"-headless", "-game"}, "Missing argument for -game\n"},
        {{"-headless", "-game", "tiny.win", "-output"}, "Missing argument for -output\n"},
        {{"-gmae", "tiny.win", "-headless"}, "No game file was given\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Run(c.args, &out), 2) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_NE(out.find("usage: runner -game FILE [-headless]"), std::string::npos) << out;
        EXPECT_EQ(out.find("Entering main loop."), std::string::npos) << out;
    }
}

TEST_F(RunnerTest, AnUnknownSwitchIsLeftToTheGame) {
    Write("tiny.win", Build(kTinyGame));
    std::string out;
    EXPECT_EQ(Run({"-headless", "-game", "tiny.win", "-fullscreen"}, &out), 0) << out;
    EXPECT_NE(out.find("Ignoring unknown switch -fullscreen"), std::string::npos) << out;
    EXPECT_NE(out.find("Entering main loop."), std::string::npos) << out;
}

TEST_F(RunnerTest, MissingGameFileEndsWithExitCodeOne) {
    std::string out;
    EXPECT_EQ(Run({"-headless", "-game", "nowhere.win"}, &out), 1);
    EXPECT_NE(out.find("Unable to find game!!: " + (m_dir / "nowhere.win").string()), std::string::npos) << out;
}

// A compiled game whose first room's creation code is a test function: the run ends with exit
// code 0 right after it, with the main-loop banner logged before it.
int g_creationRuns = 0;

void zsl_Room_rm_first_Create(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Room_rm_first_Create");
    ++g_creationRuns;
    ReleaseConsole->Output("room creation code ran\n");
}

CompiledFunction g_functions[] = {CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create)};
CompiledVariableEntry* g_variables[] = {nullptr};
CompiledBuiltinEntry g_callstack = {"debug_get_callstack", -1};
CompiledBuiltinEntry* g_builtins[] = {&g_callstack, nullptr};

CompiledGameLink* FillTestGame(CompiledGameLink* link) {
    link->globalCount = 1;
    link->instanceCount = 1;
    link->functionCount = 1;
    link->variables = g_variables;
    link->builtins = g_builtins;
    link->functions = g_functions;
    link->callStackHead = &g_DebugStackHead;
    return link;
}

TEST_F(RunnerTest, FirstRoomCreationCodeEndsAHeadlessRun) {
    std::string json = kTinyGame;
    json.replace(json.find(R"({"tag": "ROOM", "words": [0]})"), std::strlen(R"({"tag": "ROOM", "words": [0]})"),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    std::string game = Write("tiny.win", Build(json));
    std::string log = (m_dir / "log.txt").string();
    auto life = [&] {
        std::vector<std::string> args = {"runner", "-headless", "-debugoutput", log, "-game", game};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        Runner_Main(static_cast<int>(argv.size()), argv.data(), FillTestGame);
        std::exit(99);  // not reached: the room's start ends the run
    };
    EXPECT_EXIT(life(), ::testing::ExitedWithCode(0), "");
    ExpectInOrder(Read("log.txt"), {"PrepareGame()\n", "Run_Start\n", "Entering main loop.\n", "room creation code ran\n"});
}

}  // namespace
