// Runs whole game lives: the runner program on data files the data-file tool wrote, and, in a
// child process, a game life whose first room runs a compiled test function.
#include "Files/Runner/Runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Files/Base/CommandLineSettings.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Run/GameLoad.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "host/os/Os.h"
#include "host/testing/TestProcess.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

// The smallest description the tests start from. Several tests search it for the exact text of a
// chunk and replace that, so its spacing matters: if the text is not found, replace gets npos and
// throws.
const char* kTinyGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "TinyGame", "display_name": "Tiny", "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "ROOM", "words": [0]}
]})";

// Uses EXPECT rather than ASSERT because ASSERT needs a function returning void. A failed build is
// recorded, and the test goes on with whatever bytes there are.
std::vector<uint8_t> Build(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    return file;
}

std::string TinyWith(const std::string& extraChunk) {
    std::string json = kTinyGame;
    // The last ']' closes the chunk array, as the description ends in "]}" and the room's [0]
    // stands before it. The new chunk thus becomes the last one, after ROOM.
    json.insert(json.rfind(']'), ",\n    " + extraChunk);
    return json;
}

// Gives each test a folder of its own, which serves as the child's working folder and holds its
// save area. Tests of data files start the runner program through Run. Tests that need compiled
// functions call Runner_Main inside EXPECT_EXIT instead, since the runner program has no such
// functions linked in.
class RunnerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep test programs running at the same time
        // out of each other's folders.
        m_dir = fs::temp_directory_path() / ("runner_test_" + std::to_string(HostOs_ProcessId()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left; a folder that does not
        // exist is no error.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. A folder within the name must exist already.
        std::ofstream(m_dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (m_dir / name).string();
    }

    // The runner program must be built into the same folder as this test program.
    static std::string RunnerPath() { return (fs::path(HostOs_ExecutablePath()).parent_path() / "runner").string(); }

    // Runs the runner program in the test folder; returns its exit code, its output in `out` (with
    // its standard error, unless `errors` takes that apart).
    int Run(std::vector<std::string> args, std::string* out, std::string* errors = nullptr,
            const std::vector<std::string>& environment = {}) {
        // The child gets the program's path as its first argument, then the given ones. A relative
        // name in the arguments is resolved against m_dir, where Write puts the files.
        std::string program = RunnerPath();
        HostChildRun run;
        run.arguments = std::move(args);
        run.arguments.insert(run.arguments.begin(), program);
        run.outputFile = (m_dir / "stdout.txt").string();
        if (errors) run.errorFile = (m_dir / "stderr.txt").string();
        run.folder = m_dir.string();
        for (const std::string& e : HostTest_Environment()) {
            // The inherited XDG_DATA_HOME is dropped and replaced below, so a run reads and writes
            // saves in the test's folder and not in the user's. Here rfind with position 0 tests
            // for a prefix.
            if (e.rfind("XDG_DATA_HOME=", 0) != 0) run.environment.push_back(e);
        }
        run.environment.push_back("XDG_DATA_HOME=" + (m_dir / "save").string());
        for (const std::string& e : environment) {
            // The name keeps its '=', so that setting AUDIO= would not also remove AUDIODEV=. Each
            // entry must contain one: without it npos + 1 wraps to 0, the name is empty, and every
            // variable matches and is erased.
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(run.environment, [&](const std::string& had) { return had.rfind(name, 0) == 0; });
            run.environment.push_back(e);
        }
        HostChildResult child = HostTest_RunChild(run);
        EXPECT_EQ(child.startError, 0) << program;
        if (out) *out = Read("stdout.txt");
        if (errors) *errors = Read("stderr.txt");
        EXPECT_TRUE(child.exited) << "the runner crashed";
        // A child that ended by a signal has no exit code. -1 matches none of the codes the tests
        // expect, so the caller's own comparison fails too.
        return child.exited ? child.exitCode : -1;
    }

    // A file that does not exist reads as empty text, so the search that follows fails with a
    // message instead of an exception.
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
        // ASSERT leaves only this function, not the test that called it. The rest of the list is
        // skipped because its starting point would be meaningless.
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n---\n" << log;
        // Continues behind the match, so a line listed twice must also appear twice in the log.
        at = found + line.size();
    }
}

TEST_F(RunnerProcess, HeadlessRunLogsStartUpInOrderAndExitsZero) {
    Write("tiny.win", Build(kTinyGame));
    std::string out;
    EXPECT_EQ(Run({"-headless", "-debugoutput", "log.txt", "-game", "tiny.win"}, &out), 0) << out;
    // The log is read from the file, not from standard output. SCPT, GLOB and ROOM each hold a
    // single word here, hence the size 4; the other chunk lines are matched without their size.
    // STRG is expected although the description does not list it.
    ExpectInOrder(Read("log.txt"), {"Create Error Form\n",
                                    "*     Velunor Runner v1.0(999)[r32908]    *\n",
                                    "RunnerLoadGame: " + (m_dir / "tiny.win").string(),
                                    "Get Header Information\n",
                                    "HighScore..\n",
                                    "Game..\n",
                                    "File..\n",
                                    "Misc..\n",
                                    "Velunor..\n",
                                    "Fini\n",
                                    "Create Window\n",
                                    "Init Graphics\n",
                                    "LoadGameData()\n",
                                    "Process Chunk: GEN8   ",
                                    "Process Chunk: OPTN   ",
                                    "Process Chunk: SCPT   4\n",
                                    "Process Chunk: GLOB   4\n",
                                    "Process Chunk: ROOM   4\n",
                                    "Process Chunk: STRG   ",
                                    "PrepareGame()\n",
                                    "Run_Start\n",
                                    "Entering main loop.\n"});
}

TEST_F(RunnerProcess, BrokenFilesFailToLoadWithExitCodeOne) {
    std::vector<uint8_t> tiny = Build(kTinyGame);
    std::vector<uint8_t> longForm = tiny;
    // Byte 4 is the lowest byte of the little-endian length that follows the FORM tag. Should the
    // addition wrap within the byte, the length is still wrong, so the case holds for any file
    // size.
    longForm[4] += 4;  // the FORM length claims more than the file holds
    // The first 120 bytes keep the FORM tag and its length intact, so the load must fail on the
    // length and not on the tag.
    std::vector<uint8_t> truncated(tiny.begin(), tiny.begin() + 120);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The number in the first reason is the tag itself: the bytes of ABCD, 41 42 43 44 in
    // hexadecimal, read as a little-endian word give 0x44434241, which is 1145258561. The variable
    // counts try a large value, the largest 32-bit integer and one below zero, and each message
    // must name the count at fault.
    const Case cases[] = {
        {"unknown.win", Build(TinyWith(R"({"tag": "ABCD", "hex": "01 02 03 04"})")), "unknown Chunk ABCD:1145258561\n"},
        {"form.win", longForm, "does not match"},
        {"description.win", std::vector<uint8_t>(kTinyGame, kTinyGame + std::strlen(kTinyGame)),
         "The file is not a game data file (it does not begin with FORM)\n"},
        {"truncated.win", truncated, "does not match"},
        {"offset.win", Build(TinyWith(R"({"tag": "LANG", "words": [0, 1, 1, 99999, 0, 0, 0]})")), "Damaged Chunk LANG"},
        {"count.win", Build(TinyWith(R"({"tag": "ZDEN", "words": [100000]})")), "Damaged Chunk ZDEN"},
        {"header.win", Build(R"({"chunks": [{"tag": "GEN8", "words": [4352]}]})"), "Damaged Chunk GEN8"},
        // One word of the variable chunk would make tables of gigabytes.
        {"globals.win",
         Build(TinyWith(R"({"tag": "VARI", "globals": 268435456, "instances": 1, "variables": [{"name": "v"}]})")),
         "Damaged Chunk VARI: global variable count 268435456 is outside 0 to 65536"},
        {"instances.win",
         Build(TinyWith(R"({"tag": "VARI", "globals": 1, "instances": 2147483647, "variables": [{"name": "v"}]})")),
         "Damaged Chunk VARI: instance variable count 2147483647 is outside 0 to 65536"},
        {"locals.win",
         Build(
             TinyWith(R"({"tag": "VARI", "globals": 1, "instances": 1, "locals": -1, "variables": [{"name": "v"}]})")),
         "Damaged Chunk VARI: local variable count -1 is outside 0 to 65536"},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        std::string out;
        EXPECT_EQ(Run({"-headless", "-game", c.name}, &out), 1) << c.name << "\n" << out;
        // The exit code alone would not tell one refusal from another, so each case also checks
        // its own reason.
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find("Failed to load the game\n"), std::string::npos) << c.name << "\n" << out;
        // The message directly followed by another "Failed" would mean that two layers both
        // reported the same failure.
        EXPECT_EQ(out.find("Failed to load the game\nFailed"), std::string::npos) << "reported twice: " << c.name;
        EXPECT_EQ(out.find("Entering main loop."), std::string::npos) << c.name << " ran\n" << out;
    }
}

TEST_F(RunnerProcess, NoGameFileOrASwitchWithoutItsArgumentShowsTheUsageAndExitsTwo) {
    // A valid game is present, so the exit code 2 in the cases that name it can only come from the
    // command line.
    Write("tiny.win", Build(kTinyGame));
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // In the last case the misspelt switch is unknown, so the file name after it is not taken as
    // the game and the run ends for want of one. The third case has a good game and still fails,
    // because -output stands last with nothing behind it.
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

TEST_F(RunnerProcess, AnUnknownSwitchIsLeftToTheGame) {
    Write("tiny.win", Build(kTinyGame));
    std::string out;
    // The switch is reported and the run still ends with 0: an unknown switch is no command line
    // error.
    EXPECT_EQ(Run({"-headless", "-game", "tiny.win", "-fullscreen"}, &out), 0) << out;
    EXPECT_NE(out.find("Ignoring unknown switch -fullscreen"), std::string::npos) << out;
    EXPECT_NE(out.find("Entering main loop."), std::string::npos) << out;
}

// A chunk with nothing in it is skipped whatever its tag; a tag the runner does not know with data
// still fails the load (BrokenFilesFailToLoadWithExitCodeOne).
TEST_F(RunnerProcess, AnEmptyChunkOfAnUnknownTagIsSkipped) {
    Write("empty.win", Build(TinyWith(R"({"tag": "ABCD", "hex": ""})")));
    std::string out;
    EXPECT_EQ(Run({"-headless", "-game", "empty.win"}, &out), 0) << out;
    EXPECT_EQ(out.find("unknown Chunk"), std::string::npos) << out;
    EXPECT_NE(out.find("Entering main loop."), std::string::npos) << out;
}

// A game of the given project whose first room says `said` and ends the game.
std::string SayingGame(const std::string& project, const std::string& said) {
    // Both strings are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
    // In the raw literal \" stays two characters, which JSON then reads as a quote inside the
    // assembly line. The project name also decides the folder of the game's save area.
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

// The game a first game returns to (-exit), named relative to the runner's folder, is found in the
// first game's save area when it is not beside the runner, folders and all.
TEST_F(RunnerProcess, ARelativeGameFileOnlyInTheSaveAreaIsReadFromThere) {
    Write("first.win", Build(SayingGame("TinyGame", "first life")));
    for (const std::string name : {"next.win", "games/next.win"}) {
        SCOPED_TRACE(name);
        // The save area is the child's XDG_DATA_HOME followed by the project name of the first
        // game, so the folder here must match the name given to SayingGame above.
        const fs::path saved = m_dir / "save" / "TinyGame" / name;
        fs::create_directories(saved.parent_path());
        const std::vector<uint8_t> bytes = Build(SayingGame("NextGame", "second life"));
        std::ofstream(saved, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string out;
        // Runs without -headless, because a headless run ends the process after the first room's
        // creation code and no second life would follow.
        EXPECT_EQ(Run({"-game", "first.win", "-exit", name}, &out), 0) << out;
        const size_t first = out.find("first life\n"), second = out.find("second life\n");
        EXPECT_NE(first, std::string::npos) << out;
        EXPECT_NE(second, std::string::npos) << out;
        EXPECT_LT(first, second) << out;
        // Removes this round's copy, so the next round can succeed only through its own file.
        fs::remove(saved);
    }
}

TEST_F(RunnerProcess, MissingGameFileEndsWithExitCodeOne) {
    std::string out;
    EXPECT_EQ(Run({"-headless", "-game", "nowhere.win"}, &out), 1);
    // The argument is relative but the message shows the full path, since Start resolves the name
    // against the working folder before the game is loaded.
    EXPECT_NE(out.find("Unable to find game!!: " + (m_dir / "nowhere.win").string()), std::string::npos) << out;
}

TEST_F(RunnerProcess, HelpListsEverySwitchAndVersionPrintsTheVersionBothExitingZero) {
    // The last set names a game that was never written: help must win before the file is looked
    // for. Start tests for help before it reports a switch that lacks its argument.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"-h"}, {"-help"}, {"--help"}, {"-headless", "-game", "tiny.win", "--help"}}) {
        SCOPED_TRACE(args.back());
        std::string out, errors;
        EXPECT_EQ(Run(args, &out, &errors), 0) << out;
        EXPECT_EQ(errors, "");
        // Found at position 0, so nothing may be printed ahead of the usage line.
        EXPECT_EQ(out.rfind("usage: runner -game FILE", 0), 0u) << out;
        // Goes through the runner's own table of switches, so a switch added there without a line
        // in the help text fails here.
        for (const CommandLineSwitch& row : CommandLine_Switches()) {
            EXPECT_NE(out.find(std::string("\n  ") + row.name), std::string::npos) << row.name << "\n" << out;
        }
        EXPECT_EQ(out.find("Ignoring unknown switch"), std::string::npos) << out;
    }
    std::string out, errors;
    EXPECT_EQ(Run({"--version"}, &out, &errors), 0) << out;
    // Compares the whole output, so any additional line on standard output fails the test as well.
    EXPECT_EQ(out, "Velunor Runner v1.0(999)[r32908]\n");
    EXPECT_EQ(errors, "");
}

// Lines that trace a start: they belong in the -debugoutput file, not on the console.
const char* const kTraceLines[] = {"SavePrePend = ",          "Audio_Load()",     "Audio_WAVs()",
                                   "AudioGroup_Load()",       "DirectX11: Using", "GL renderer: ",
                                   "Not shutting down steam", "ALSA lib"};

// The room's creation code calls a script that calls itself without end.
const char* kOverflowingGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "Overflow", "room_order": [0]},
    {"tag": "OPTN"},
    {"tag": "SCPT", "scripts": [{"name": "scr_forever", "code_index": 1}]},
    {"tag": "CODE", "entries": [
        {"name": "gml_Room_rm_main_Create", "asm": ["call.i scr_forever 0", "popz.v"]},
        {"name": "gml_Script_scr_forever", "asm": ["call.i scr_forever 0", "push.i.e 1", "add.i.v", "ret.v"]}]},
    {"tag": "ROOM", "rooms": [{"name": "rm_main", "creation_code": 0}]}
]})";

// The room's creation code is one word that claims a longer instruction than the code holds.
const char* kDamagedCodeGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "Damaged", "room_order": [0]},
    {"tag": "OPTN"},
    {"tag": "CODE", "entries": [{"name": "gml_Room_rm_main_Create", "asm": [".word 4278190080"]}]},
    {"tag": "ROOM", "rooms": [{"name": "rm_main", "creation_code": 0}]}
]})";

// StartLines keeps the release console's lines during a start and repeats them on standard error
// when the start fails with a nonzero code. The cases check both streams separately, which is why
// each run passes `errors`.
TEST_F(RunnerProcess, ARefusedStartAlsoSaysWhyOnStandardError) {
    Write("tiny.win", Build(kTinyGame));
    Write("overflow.win", Build(kOverflowingGame));
    Write("damaged-code.win", Build(kDamagedCodeGame));
    std::vector<uint8_t> damaged = Build(kTinyGame);
    // Makes the FORM length disagree with the file's size, as in the test of broken files, while
    // the tag stays valid.
    damaged[4] += 4;
    Write("damaged.win", damaged);
    Write("empty.win", {});
    Write("game.json", std::vector<uint8_t>(kTinyGame, kTinyGame + std::strlen(kTinyGame)));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* reason;
        bool onStandardOutput;  // a bad command line is told on standard error alone
    };
    // The folder named save exists because SetUp made it, so that case reaches the check for a
    // folder rather than the one for a missing file. The two usage cases differ in where they
    // fail: a missing argument is caught before the console lines are kept and goes to standard
    // error alone, while a missing game is found later and appears on both.
    const Case cases[] = {
        {{"-headless", "-game", "nowhere.win"}, 1, "Unable to find game!!: ", true},
        {{"-game", "nowhere.win"}, 1, "Unable to find game!!: ", true},
        {{"-headless", "-game", "empty.win"}, 1, "too short to hold its header", true},
        {{"-headless", "-game", "damaged.win"}, 1, "The game file is damaged: the FORM length", true},
        {{"-headless", "-game", "game.json"}, 1, "The file is not a game data file", true},
        {{"-headless"}, kCommandLineUsageExitCode, "No game file was given\n", true},
        {{"-headless", "-game"}, kCommandLineUsageExitCode, "Missing argument for -game\n", false},
        {{"-headless", "-game", "tiny.win", "-playback", "missing.rec"},
         kCommandLineUsageExitCode,
         "Unable to open input playback file missing.rec\n",
         true},
        {{"-headless", "-game", "tiny.win", "-record", "nowhere/new.rec"},
         kCommandLineUsageExitCode,
         "Unable to create input record file nowhere/new.rec\n",
         true},
        {{"-headless", "-game", "save"}, 1, "/save is a folder, not a game data file\n", true},
        // The run started, and a fatal script error ended it; damaged bytecode ends it with 255.
        {{"-headless", "-game", "overflow.win"}, 1, "Stack overflow detected - gml_Script_scr_forever", true},
        {{"-headless", "-game", "damaged-code.win"}, 255, "runs past the end of gml_Room_rm_main_Create", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string out, errors;
        EXPECT_EQ(Run(c.args, &out, &errors), c.exitCode) << out << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // Compares two truth values, so the reason must be on standard output where the case says
        // so and must be absent where it does not.
        EXPECT_EQ(out.find(c.reason) != std::string::npos, c.onStandardOutput) << out;
        // What is repeated on standard error must be the reason for the failure, without the
        // tracing of the start around it.
        for (const char* trace : kTraceLines)
            EXPECT_EQ(errors.find(trace), std::string::npos) << trace << "\n" << errors;
    }
    // A game that starts says nothing there, and traces nothing on standard output.
    std::string out, errors;
    EXPECT_EQ(Run({"-headless", "-game", "tiny.win"}, &out, &errors), 0) << out;
    EXPECT_EQ(errors, "");
    for (const char* trace : kTraceLines) EXPECT_EQ(out.find(trace), std::string::npos) << trace << "\n" << out;
    // The traces are in the -debugoutput file.
    EXPECT_EQ(Run({"-headless", "-game", "tiny.win", "-debugoutput", "trace.txt"}, &out, &errors), 0) << out;
    // Shows that the traces are still produced and have merely gone elsewhere. Without this the
    // checks above would also pass if tracing had stopped altogether.
    const std::string trace = Read("trace.txt");
    for (const char* line : {"SavePrePend = ", "DirectX11: Using", "GL renderer: "}) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
    }
}

// Without a sound device the sound library's complaints stay unprinted: the runner's own line says
// that the game plays without sound.
TEST_F(RunnerProcess, WithoutASoundDeviceOneLineSaysSo) {
    Write("tiny.win", Build(kTinyGame));
    std::string out, errors;
    // Forces the ALSA driver onto a device name that does not exist, so that opening sound fails
    // even on a machine that has a working device.
    EXPECT_EQ(Run({"-headless", "-game", "tiny.win"}, &out, &errors,
                  {"SDL_AUDIODRIVER=alsa", "AUDIODEV=runner-test-no-such-device", "RUNNER_TEST_AUDIO="}),
              0)
        << out << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    size_t lines = 0;
    // Counts occurrences of the lower-case word, not lines. The runner's message must therefore
    // contain it exactly once, and no other output may contain it at all.
    for (size_t at = out.find("audio"); at != std::string::npos; at = out.find("audio", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << out;
}

// A compiled game whose first room's creation code is a test function: the run ends with exit
// code 0 right after it, with the main-loop banner logged before it.
int g_creationRuns = 0;

// The guard links a frame with this name into the debug stack for as long as the function runs.
void zsl_Room_rm_first_Create(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Room_rm_first_Create");
    ++g_creationRuns;
    ReleaseConsole->Output("room creation code ran\n");
}

// The position in this array is the code index a data file uses: "creation_code": 0 in a room
// calls this function.
CompiledFunction g_functions[] = {CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create)};
// The variable and builtin lists are passed without a length and end with a null pointer, so this
// one is empty. The function table is different: its length goes into functionCount.
CompiledVariableEntry* g_variables[] = {nullptr};
CompiledBuiltinEntry g_callstack = {"debug_get_callstack", -1};
CompiledBuiltinEntry* g_builtins[] = {&g_callstack, nullptr};

// The filler given to Runner_Main, which fills the link in place and hands the same one back. The
// fillers further down call it first and then replace only what differs.
CompiledGameLink* FillTestGame(CompiledGameLink* link) {
    link->globalCount = 1;
    link->instanceCount = 1;
    // Must equal the number of records in g_functions; a filler that installs a longer table has
    // to change both.
    link->functionCount = 1;
    link->variables = g_variables;
    link->builtins = g_builtins;
    link->functions = g_functions;
    // Points compiled code at the same stack head that the headless crash handler walks, so the
    // frames of these functions show up in its report.
    link->callStackHead = &g_DebugStackHead;
    return link;
}

TEST_F(RunnerProcess, FirstRoomCreationCodeEndsAHeadlessRun) {
    std::string json = kTinyGame;
    // Swaps the placeholder room chunk for one with a real room whose creation code is record 0 of
    // the function table.
    json.replace(json.find(R"({"tag": "ROOM", "words": [0]})"), std::strlen(R"({"tag": "ROOM", "words": [0]})"),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    std::string game = Write("tiny.win", Build(json));
    std::string log = (m_dir / "log.txt").string();
    // The pointers in argv lead into the strings of args, so args must stay unchanged until
    // Runner_Main is done. The paths are absolute because this code runs in the test's own working
    // folder, not in m_dir.
    auto life = [&] {
        std::vector<std::string> args = {"runner", "-headless", "-debugoutput", log, "-game", game};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        Runner_Main(static_cast<int>(argv.size()), argv.data(), FillTestGame);
        std::exit(99);  // not reached: the room's start ends the run
    };
    // The lambda runs in a child process, so ending the process there leaves the test alive, and
    // changes to globals do not come back. What happened is read from the log file. The empty
    // pattern accepts any text on standard error.
    EXPECT_EXIT(life(), ::testing::ExitedWithCode(0), "");
    ExpectInOrder(Read("log.txt"),
                  {"PrepareGame()\n", "Run_Start\n", "Entering main loop.\n", "room creation code ran\n"});
}

// A game whose function table holds code (record 0) and a script (record 1). A data file that
// puts the script where code belongs, or the code where a script belongs, is refused at load:
// called through the other shape, either would write through a garbage pointer.
ScriptValue* zsl_Script_answer(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    *result = ScriptValue::Real(42);
    return result;
}

// Record 0 is code and record 1 a script. The cases below rely on this order when they put an
// index in the wrong place.
CompiledFunction g_mixedFunctions[] = {CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create),
                                       CompiledFunction_Script("zsl_Script_answer", zsl_Script_answer)};

CompiledGameLink* FillMixedGame(CompiledGameLink* link) {
    FillTestGame(link);
    // The count and the table change together: with the count of 1 from FillTestGame, index 1
    // would lie outside the table.
    link->functionCount = 2;
    link->functions = g_mixedFunctions;
    return link;
}

TEST_F(RunnerProcess, ACodeIndexNamingTheWrongKindOfFunctionIsRefusedAtLoad) {
    const std::string room = R"({"tag": "ROOM", "words": [0]})";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replaced;  // chunk text of the tiny game → this
        const char* reason;
    };
    // Each case places an index of the wrong kind in one part of the file. In the first the list
    // is [0, 1]: entry 0 is proper code, so the message has to name entry 1, which shows that the
    // check covers more than the first entry.
    const Case cases[] = {
        {"global code",
         {{R"({"tag": "GLOB", "code_indices": []})", R"({"tag": "GLOB", "code_indices": [0, 1]})"}},
         "Damaged Chunk GLOB: code index 1 of global initialisation 1 names a script, not code"},
        {"object event",
         {{room, R"({"tag": "OBJT", "objects": [{"name": "obj", "events": [{"type": 0, "code_index": 1}]}]},
                    {"tag": "ROOM", "words": [0]})"}},
         "Damaged Chunk OBJT: code index 1 of event 0:0 of object 0 names a script, not code"},
        {"room creation code",
         {{room, R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 1}]})"}},
         "Damaged Chunk ROOM: code index 1 of the creation code of room 0 names a script"},
        {"instance creation code",
         {{room, R"({"tag": "OBJT", "objects": [{"name": "obj"}]},
                    {"tag": "ROOM", "rooms": [{"name": "rm_first",
                     "instances": [{"object": 0, "creation_code": 1}]}]})"}},
         "Damaged Chunk ROOM: code index 1 of the creation code of instance 100001 in room 0 names a script"},
        {"timeline moment",
         {{room, R"({"tag": "TMLN", "timelines": [{"name": "tl", "moments": [{"step": 3, "code_index": 1}]}]},
                    {"tag": "ROOM", "words": [0]})"}},
         "Damaged Chunk TMLN: code index 1 of step 3 of timeline 0 names a script, not code"},
        {"script",
         {{R"({"tag": "SCPT", "scripts": []})", R"({"tag": "SCPT", "scripts": [{"name": "scr", "code_index": 0}]})"}},
         "Damaged Chunk SCPT: code index 0 of script 0 names code, not a script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = kTinyGame;
        for (const auto& [from, to] : c.replaced) {
            // Stops with the text that was not found if the tiny game's wording has changed,
            // before replace would throw on npos.
            ASSERT_NE(json.find(from), std::string::npos) << from;
            json.replace(json.find(from), from.size(), to);
        }
        std::string game = Write("kinds.win", Build(json));
        std::string out = (m_dir / "out.txt").string();
        auto life = [&] {
            // EXPECT_EXIT captures only standard error, while the reason is printed on standard
            // output, so the child sends that to a file the test can read afterwards.
            std::freopen(out.c_str(), "w", stdout);
            std::vector<std::string> args = {"runner", "-headless", "-game", game};
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            // A refused load makes Runner_Main return, so its value becomes the exit code. In the
            // runs that reach the room the process ends inside the call instead.
            std::exit(Runner_Main(static_cast<int>(argv.size()), argv.data(), FillMixedGame));
        };
        EXPECT_EXIT(life(), ::testing::ExitedWithCode(1), "");
        const std::string text = Read("out.txt");
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("Failed to load the game\n"), std::string::npos) << text;
    }

    // The same records in their right places load and run.
    std::string json = kTinyGame;
    // Script index 1 and creation code index 0 fit the two records, which shows that the refusals
    // above come from the kind of function and not from the mixed table itself.
    json.replace(json.find(R"({"tag": "SCPT", "scripts": []})"), std::strlen(R"({"tag": "SCPT", "scripts": []})"),
                 R"({"tag": "SCPT", "scripts": [{"name": "scr", "code_index": 1}]})");
    json.replace(json.find(room), room.size(),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    std::string game = Write("kinds.win", Build(json));
    std::string log = (m_dir / "log.txt").string();
    auto life = [&] {
        std::vector<std::string> args = {"runner", "-headless", "-debugoutput", log, "-game", game};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        Runner_Main(static_cast<int>(argv.size()), argv.data(), FillMixedGame);
        std::exit(99);  // not reached: the room's start ends the run
    };
    EXPECT_EXIT(life(), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(Read("log.txt").find("room creation code ran\n"), std::string::npos);
}

// Compiled functions that crash under -headless, each its own way: a bad memory access, an abort
// from the C library (as its heap checks and failed assertions end the process) and an exception
// that nothing catches. Every one ends the run with the crash's own exit code (not 1, which a
// refused file gives), naming the function that was running.
enum class Crash { Fault, Abort, UncaughtException };
// Picks the way to crash. Each child sets it before the game life starts, because the compiled
// function takes no arguments that could carry it.
Crash g_crash = Crash::Fault;

void zsl_Room_rm_first_Create_Crashing(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Room_rm_first_Create");
    ReleaseConsole->Output("about to crash\n");  // a call, so the frame is really linked first
    switch (g_crash) {
        // The volatile write keeps the compiler from dropping the store. Address 0x40 lies in the
        // unmapped first page, so the write faults there and the report must show that very
        // address.
        case Crash::Fault: *reinterpret_cast<volatile int*>(uintptr_t{0x40}) = 1; break;
        case Crash::Abort: std::abort();
        case Crash::UncaughtException: throw std::length_error("vector::_M_default_append");
    }
}

CompiledFunction g_crashingFunctions[] = {
    CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create_Crashing)};

// Keeps the count of 1 from FillTestGame, as the crashing table also has a single record at index
// 0.
CompiledGameLink* FillCrashingGame(CompiledGameLink* link) {
    FillTestGame(link);
    link->functions = g_crashingFunctions;
    return link;
}

TEST_F(RunnerProcess, AHeadlessCrashEndsWithItsOwnExitCodeAndWhereItHappened) {
    std::string json = kTinyGame;
    json.replace(json.find(R"({"tag": "ROOM", "words": [0]})"), std::strlen(R"({"tag": "ROOM", "words": [0]})"),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    std::string game = Write("crash.win", Build(json));
    struct Case {
        Crash crash;
        const char* what;
        const char* exception;  // the signal number and the address it names
        bool namesFunction;     // an exception unwinds the script frames before the end
    };
    // The codes are signal numbers printed as eight hexadecimal digits: 0000000b is 11, a
    // segmentation fault, and 00000006 is 6, an abort. An uncaught exception reaches the handler
    // as an abort too. An abort has no faulting address, so a null pointer is printed, which the
    // GNU C library writes as (nil).
    const Case cases[] = {
        {Crash::Fault, "fault", "Exception happened code=0000000b address=0x40\n", true},
        {Crash::Abort, "abort", "Exception happened code=00000006 address=(nil)\n", true},
        {Crash::UncaughtException, "uncaught exception", "Exception happened code=00000006 address=(nil)\n", false},
    };
    // A crash must stay distinguishable from success and from a refused file, so changing the
    // constant to either value stops the build.
    static_assert(kHeadlessCrashExitCode != 0 && kHeadlessCrashExitCode != 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One file per case, out-0.txt to out-2.txt, so that a case cannot pass on the output of
        // the one before.
        const std::string name = std::string("out-") + std::to_string(static_cast<int>(c.crash)) + ".txt";
        const std::string out = (m_dir / name).string();
        // As in the runner program, nothing above the game life catches an exception.
        auto life = [&]() noexcept {
            std::freopen(out.c_str(), "w", stdout);
            g_crash = c.crash;
            std::vector<std::string> args = {"runner", "-headless", "-game", game};
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            Runner_Main(static_cast<int>(argv.size()), argv.data(), FillCrashingGame);
            std::exit(99);  // not reached
        };
        // The handler ends the process with this code, so the test sees a normal exit rather than
        // a death by signal.
        EXPECT_EXIT(life(), ::testing::ExitedWithCode(kHeadlessCrashExitCode), "");
        const std::string text = Read(name);
        // Was printed before the crash and can reach the file only because the handler flushes
        // standard output before it ends the process.
        EXPECT_NE(text.find("about to crash\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Exception detected during headless!\n"), std::string::npos) << text;
        if (c.namesFunction)
            EXPECT_NE(text.find("Failing function is\nzsl_Room_rm_first_Create\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.exception), std::string::npos) << text;
    }
}

// An error in a room's creation code names the room in its report.
void zsl_Room_rm_first_Create_Failing(CInstance*, CInstance*) {
    // Reports an error through the runner's own reporting instead of crashing, so the run ends
    // with 1 and not with the crash code.
    DebugFrameGuard frame("zsl_Room_rm_first_Create");
    Error_Report("something went wrong", false);
}

CompiledFunction g_failingFunctions[] = {
    CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create_Failing)};

CompiledGameLink* FillFailingGame(CompiledGameLink* link) {
    FillTestGame(link);
    link->functions = g_failingFunctions;
    return link;
}

TEST_F(RunnerProcess, AnErrorInRoomCreationCodeNamesTheRoom) {
    std::string json = kTinyGame;
    json.replace(json.find(R"({"tag": "ROOM", "words": [0]})"), std::strlen(R"({"tag": "ROOM", "words": [0]})"),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    std::string game = Write("failing.win", Build(json));
    std::string out = (m_dir / "out.txt").string();
    auto life = [&] {
        std::freopen(out.c_str(), "w", stdout);
        std::vector<std::string> args = {"runner", "-headless", "-game", game};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        Runner_Main(static_cast<int>(argv.size()), argv.data(), FillFailingGame);
        std::exit(99);  // not reached: the room's start ends the run
    };
    EXPECT_EXIT(life(), ::testing::ExitedWithCode(1), "");
    const std::string text = Read("out.txt");
    // The function never mentions the room, so the name in the heading must come from the runner,
    // which knows whose creation code it was running.
    EXPECT_NE(text.find("ERROR in Room Creation Code for room rm_first\n"), std::string::npos) << text;
}

// Two lives of object-model games in one process, the first ending in a game change: what the first
// game's end freed (its objects, the prototypes the object model made) must not reach the second.
int g_changeLives = 0;
std::string g_changeTarget;

void zsl_Room_rm_first_Create_Changing(CInstance*, CInstance*) {
    DebugFrameGuard frame("zsl_Room_rm_first_Create");
    // Both lives run in one process, so the counter carries over and tells the function which life
    // it is in.
    ++g_changeLives;
    ReleaseConsole->Output("life %d started\n", g_changeLives);
    // Only the first life asks for another game. If the second did so too, the lives would follow
    // one another without end.
    if (g_changeLives == 1) CommandLine_RequestGameChange(g_changeTarget, "", "");
    g_RunState.pendingRoom = -100;  // game_end
}

CompiledFunction g_changingFunctions[] = {
    CompiledFunction_Code("zsl_Room_rm_first_Create", zsl_Room_rm_first_Create_Changing)};

CompiledGameLink* FillChangingGame(CompiledGameLink* link) {
    FillTestGame(link);
    link->functions = g_changingFunctions;
    return link;
}

// Uses no -headless, which would end the process in the first life. The flags added to the header
// switch on the object model, and the same description serves for both games, so the second life
// sets up what the first has just freed.
TEST_F(RunnerProcess, AGameChangeBetweenObjectModelGamesStartsTheSecondWithoutTheFirstsObjects) {
    std::string json = kTinyGame;
    json.replace(json.find(R"("room_order": [0])"), std::strlen(R"("room_order": [0])"),
                 R"("room_order": [0], "flag_names": ["show_cursor", "object_model"])");
    json.replace(json.find(R"({"tag": "ROOM", "words": [0]})"), std::strlen(R"({"tag": "ROOM", "words": [0]})"),
                 R"({"tag": "ROOM", "rooms": [{"name": "rm_first", "creation_code": 0}]})");
    const std::string first = Write("first.win", Build(json));
    // Assigned before EXPECT_EXIT, so that the child process already has the target when the first
    // life asks for the change.
    g_changeTarget = Write("second.win", Build(json));
    const std::string out = (m_dir / "out.txt").string();
    auto lives = [&] {
        std::freopen(out.c_str(), "w", stdout);
        std::vector<std::string> args = {"runner", "-game", first};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // Returns only after both lives, since End reports whether another one follows and Run
        // then starts it.
        const int code = Runner_Main(static_cast<int>(argv.size()), argv.data(), FillChangingGame);
        std::fflush(stdout);
        // The parent cannot see the child's counter, so the result is folded into the exit code: 0
        // only if the run ended well after exactly two lives, otherwise 3.
        std::exit(code == 0 && g_changeLives == 2 ? 0 : 3);
    };
    EXPECT_EXIT(lives(), ::testing::ExitedWithCode(0), "");
    ExpectInOrder(Read("out.txt"), {"life 1 started\n", "life 2 started\n"});
}

}  // namespace
