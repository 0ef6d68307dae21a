// A game with no compiled code at all: its room creation code, an object's step event and its
// scripts are bytecode written with the gamedata assembler, and the runner alone plays it.
#include <gtest/gtest.h>

#include "tests/e2e/Harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = RUNNER_BUILD_DIR;

fs::path WorkDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return kBuild / "e2e" / "runs" / (std::string(test->test_suite_name()) + "." + test->name());
}

e2e::RunResult Play(const e2e::RunOptions& options) {
    return e2e::RunGame(kBuild / "bin" / "runner", options, WorkDir(), "BytecodeTest");
}

// The step event counts the frames and those with the right arrow down (frames 5 to 30 of the
// recording); at frame 60 a script saves them, their sum from a local, a script's result and the
// order in which a with block visits three instances (ids 100002 to 100004: the last first; a with
// over noone runs no pass), and the game ends itself.
TEST(BytecodeGame, TheRunnerAlonePlaysItWithItsRecordedInputAndSavesWhatItsCodeComputes) {
    e2e::RunOptions options;
    options.dataFile = kBuild / "e2e" / "bytecode.win";
    options.recording = kBuild / "e2e" / "bytecode.rec";
    options.frameLimit = 120;
    e2e::RunResult run = Play(options);
    e2e::Expectations expected;
    expected.iniFile = "bytecode.ini";
    expected.ini = {{"result.frames", 60},
                    {"result.pressed", 26},
                    {"result.total", 86},
                    {"result.square", 49},
                    {"result.order", 432}};
    std::vector<std::string> failures = e2e::CheckRun(run, expected);
    EXPECT_TRUE(failures.empty()) << e2e::Join(failures) << "--- output\n" << run.output;
}

TEST(BytecodeGame, EndlessRecursionStopsWithTheOverflowReportAndExitCodeOne) {
    // Under -headless: the fatal report on the console, then exit code 1, never a crash (70).
    e2e::RunOptions options;
    options.dataFile = kBuild / "e2e" / "bytecode-overflow.win";
    options.extraArguments = {"-headless"};
    options.frameLimit = 30;
    e2e::RunResult run = Play(options);
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Stack overflow detected - gml_Script_scr_forever"), std::string::npos) << run.output;
    // The report finds the line in the debug data file beside the game.
    EXPECT_NE(run.output.find("gml_Script_scr_forever (line 1) - return scr_forever() + 1;"), std::string::npos)
        << run.output;
}

// A game whose header asks for the object model: its room creation code builds an object, fails to
// construct with it, catches the TypeError and prints the error's name and message, then ends.
TEST(BytecodeGame, TheObjectModelCatchesATypeErrorAndPrintsItsMessage) {
    e2e::RunOptions options;
    options.dataFile = kBuild / "e2e" / "object-model.win";
    options.extraArguments = {"-headless"};
    options.frameLimit = 30;
    e2e::RunResult run = Play(options);
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("TypeError: Trying to construct something that isn't a function\n"), std::string::npos)
        << run.output;
}

// The lines the object-model access game prints, in order: reads and writes through a value on
// the stack (own, added and inherited properties, Array elements by key and "length" through its
// accessor, a String's length and method, Math, an inherited accessor read and written with the
// child as receiver, a frozen object left as it was), calls of a script function, a bound function
// and built-ins through callv with the right self and arguments (padded to the declared count),
// and the resource object's indices.
const char* const kAccessLines[] = {
    "own=5",
    "written=7",
    "added=9",
    "inherited method=1",
    "missing=undefined",
    "element=20",
    "element written=25",
    "length=3",
    "pushed=4",
    "keyed name=9",
    "string length=5",
    "string method=e",
    "math=8",
    "getter=42",
    "setter=5",
    "own accessor=0",
    "prototype=1",
    "frozen=7",
    "not added=undefined",
    "script function=723",
    "bound function=561",
    "padded=undefined",
    "resource script=1",
    "resource room=0",
};

std::string ExpectedAccessOutput() {
    std::string text;
    for (const char* line : kAccessLines) text += std::string(line) + "\n";
    return text;
}

// The same game with a full collection before every object is made prints the same: the objects
// the interpreter reads through and calls stay reachable while it uses them.
TEST(BytecodeGame, TheObjectModelIsReachedThroughStackValuesAndFunctionValues) {
    for (const char* collect : {"", "every-allocation"}) {
        SCOPED_TRACE(std::string("RUNNER_TEST_COLLECT=") + collect);
        e2e::RunOptions options;
        options.dataFile = kBuild / "e2e" / "object-model-access.win";
        options.extraArguments = {"-headless"};
        options.frameLimit = 30;
        if (*collect) options.extraEnvironment = {std::string("RUNNER_TEST_COLLECT=") + collect};
        e2e::RunResult run = Play(options);
        EXPECT_EQ(run.failure, "") << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(ExpectedAccessOutput()), std::string::npos) << run.output;
    }
}

// A game with the object model runs its camera's update script as the global object: the script
// reads a property that the room's creation code stored on the global object through its self.
TEST(BytecodeGame, ACameraScriptOfAnObjectModelGameRunsAsTheGlobalObject) {
    e2e::RunOptions options;
    options.dataFile = kBuild / "e2e" / "object-model-camera.win";
    options.frameLimit = 30;
    e2e::RunResult run = Play(options);
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("camera script self: the global object\n"), std::string::npos) << run.output;
}

}  // namespace
