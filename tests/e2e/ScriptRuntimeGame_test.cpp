// Small games whose code is bytecode written with the gamedata assembler, each played by the runner
// alone, that reach the script runtime as a game's code does: for-in loops, bound functions called
// by the built-ins, recursive scripts, instances moved between layers and the debug message console.
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

namespace fs = std::filesystem;

// Plays a game of build/e2e to its own end, headless or not; the run's folder is named after the
// case and the way it was played.
e2e::RunResult Play(const std::string& game, const std::string& projectName, bool headless,
                    std::vector<std::string> extraArguments = {}) {
    if (headless) extraArguments.push_back("-headless");
    return e2e::PlayDataGame(game, projectName, std::move(extraArguments), headless ? ".headless" : ".window");
}

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// The run ended by itself, with exit code 0, and printed these lines one after the other.
void ExpectRanPrinting(const e2e::RunResult& run, std::initializer_list<const char*> lines) {
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(Lines(lines)), std::string::npos) << run.output;
}

// The loop keeps its iterator on the stack and copies it for every name it reads; the copies left
// after the loop are deleted, read on after the delete (the loop's end again) and deleted a second
// time (nothing), and the game goes on to its end.
TEST(ScriptRuntimeGame, AForInLoopListsTheNamesAndItsIteratorOutlivesItsDelete) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "-headless" : "without -headless");
        e2e::RunResult run = Play("for-in", "ForInTest", headless);
        ExpectRanPrinting(run, {"key a", "key b", "key c", "after delete: undefined", "deleted twice"});
    }
}

// Math.max bound to the first argument 7 gives 7 for 3 however it is called: by the interpreter,
// by call and by apply, and bound again with 1 (7 stays first: max(7, 1, 3)); bound again to
// another self, a function keeps its first; a script comparator with its sign bound first sorts
// in descending order;
// a bound script function given fewer arguments than its target declares sees the missing ones as
// undefined, from either caller.
TEST(ScriptRuntimeGame, ABoundFunctionGetsItsBoundArgumentsFromEveryCaller) {
    e2e::RunResult run = Play("bound-call", "BoundCallTest", true);
    ExpectRanPrinting(run, {"direct=7", "call=7", "apply=7", "bound again=7", "self bound again=first", "sorted=3,2,1",
                            "padded=undefined", "padded call=undefined"});
}

// Scripts that call themselves, as the room's creation code runs them: 300 deep with an argument,
// without arguments (each call goes on where it was made, whatever its result), with a local held
// across the call, with + - * / on a call's result, and with a string argument passed down 50 calls.
TEST(ScriptRuntimeGame, RecursiveScriptsReturnWhatEachCallComputes) {
    e2e::RunResult run = Play("recursion", "RecursionTest", true);
    ExpectRanPrinting(run, {"depth=45150", "count=60.25", "mix=2134", "fact=479001600", "frac=89", "passed=ab"});
}

// The instance placed on the layer with id 5 is moved by writing its layer: it leaves that layer,
// joins the one with id 7 and takes its depth; an id that no layer of the room has leaves it on
// none, and its layer then reads -1; so does that of one made at a depth, on a layer the runner made.
TEST(ScriptRuntimeGame, WritingAnInstancesLayerMovesItToThatLayer) {
    e2e::RunResult run = Play("instance-layer", "InstanceLayerTest", true);
    ExpectRanPrinting(run, {"placed=5", "on front=0", "on back=1", "depth=300", "moved=7", "no such layer=-1",
                            "left back=0", "made at a depth=-1"});
}

// The load checks the code index of every place that names code (global initialisation, an
// instance's pre-creation and creation code, the room's creation code); a game with code in each
// loads and runs every one, the global initialisation before the room and the room's code last.
TEST(ScriptRuntimeGame, CodeInEveryCheckedPlaceLoadsAndRuns) {
    e2e::RunResult run = Play("code-places", "CodePlacesTest", true);
    ExpectRanPrinting(run, {"instance pre-creation code", "instance creation code", "room creation code"});
    const size_t global = run.output.find("global initialisation\n");
    ASSERT_NE(global, std::string::npos) << run.output;
    EXPECT_LT(global, run.output.find("instance pre-creation code\n")) << run.output;
}

// show_debug_message goes to the -output file (with the error lines), a line of the runner's own
// (here "$PRINT") to the -debugoutput file with its trace; each only there, and both on the console.
TEST(ScriptRuntimeGame, ADebugMessageReachesTheOutputFileAndTheTraceStaysInTheDebugFile) {
    const fs::path output = e2e::CaseRunDir(".files") / "output-file.txt";
    const fs::path trace = e2e::CaseRunDir(".files") / "trace-file.txt";
    fs::remove_all(e2e::CaseRunDir(".files"));
    fs::create_directories(e2e::CaseRunDir(".files"));
    e2e::RunResult run =
        Play("debug-message", "DebugMessageTest", true, {"-output", output.string(), "-debugoutput", trace.string()});
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("a debug message\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("a runtime line\n"), std::string::npos) << run.output;

    const std::string outputText = e2e::ReadFile(output), traceText = e2e::ReadFile(trace);
    EXPECT_NE(outputText.find("a debug message\n"), std::string::npos) << outputText;
    EXPECT_EQ(outputText.find("a runtime line"), std::string::npos) << outputText;
    EXPECT_EQ(traceText.find("a debug message"), std::string::npos) << traceText;
    EXPECT_NE(traceText.find("a runtime line\n"), std::string::npos) << traceText;
    EXPECT_NE(traceText.find("Entering main loop.\n"), std::string::npos) << traceText;
}

}  // namespace
