// Runs whole game lives: the runner program on data files the data-file tool wrote, and, in a
// child process, a game life whose first room runs a compiled test function.
#include "Files/Runner/Runner.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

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
#include "tools/gamedata/GameData.h"

extern char** environ;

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
        m_dir = fs::temp_directory_path() / ("runner_test_" + std::to_string(getpid()) + "_" +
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
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = 0;
        return (fs::path(self).parent_path() / "runner").string();
    }

    // Runs the runner program in the test folder; returns its exit code, its output in `out`.
    int Run(std::vector<std::string> args, std::string* out) {
        std::string program = RunnerProgram();
        std::string output = (m_dir / "stdout.txt").string();
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string home = "XDG_DATA_HOME=" + (m_dir / "save").string();
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) env.push_back(*e);
        }
        env.push_back(home.data());
        env.push_back(nullptr);
        pid_t pid = 0;
        fs::path cwd = fs::current_path();
        fs::current_path(m_dir);
        int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << program;
        int status = 0;
        waitpid(pid, &status, 0);
        if (out) *out = Read("stdout.txt");
        EXPECT_TRUE(WIFEXITED(status)) << "the runner crashed";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST_F(RunnerTest, MissingGameFileEndsWithExitCodeOne) {
    std::string out;
    EXPECT_EQ(Run({"-headless"}, &out), 1) << out;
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
