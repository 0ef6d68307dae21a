// test-runs: apart
// A modal input dialog in the game's window, answered from outside as a player would: the runner
// alone plays a data file whose room asks get_string and prints the answer, in a window on a
// virtual X server, while xdotool types into that window or the game is told to end.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/Harness.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = RUNNER_BUILD_DIR;
const fs::path kSource = RUNNER_SOURCE_DIR;

// Prints "asking", then "typed=" and what get_string gave, and ends the game.
const char* kAskingGame = R"({"chunks": [
  {"tag": "GEN8", "project_name": "ModalDialogTest", "window_width": 320, "window_height": 240, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create",
     "source": "$PRINT(\"asking\\n\"); $PRINT(\"typed=\" + get_string(\"Name?\", \"\") + \"\\n\"); game_end();\n",
     "asm": [
      "push.s \"asking\n\"", "conv.s.v", "call.i $PRINT 1", "popz.v",
      "push.s \"typed=\"", "conv.s.v", "call.i $PRINT 1", "popz.v",
      "push.s \"\"", "conv.s.v", "push.s \"Name?\"", "conv.s.v",
      "call.i get_string 2", "call.i $PRINT 1", "popz.v",
      "push.s \"\n\"", "conv.s.v", "call.i $PRINT 1", "popz.v",
      "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 320, "height": 240, "creation_code": 0}]}
]})";

class ModalDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::WindowAvailable()) GTEST_SKIP() << "no display and no xvfb-run";
        if (!e2e::XdotoolInstalled()) GTEST_SKIP() << "xdotool is not installed";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        workDir = kBuild / "e2e" / "runs" / (std::string(test->test_suite_name()) + "." + test->name());
        dataFile = workDir.string() + ".win";
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(GameData_Build(kAskingGame, bytes, error)) << error;
        fs::create_directories(workDir.parent_path());
        std::ofstream(dataFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The game in a window, driven by the script: "type TEXT" or "terminate".
    e2e::RunResult Play(std::vector<std::string> drive) {
        e2e::RunOptions options;
        options.display = e2e::Display::Window;
        options.timeoutSeconds = 120;
        options.launcher = {"bash", (kSource / "tests/e2e/data/drive-modal-dialog.sh").string()};
        options.launcher.insert(options.launcher.end(), drive.begin(), drive.end());
        for (const std::string& a : {(kBuild / "bin" / "runner").string(), std::string("-game"), dataFile.string()})
            options.launcher.push_back(a);
        return e2e::RunGame(kBuild / "bin" / "runner", options, workDir, "ModalDialogTest");
    }

    fs::path workDir, dataFile;
};

TEST_F(ModalDialog, WhatThePlayerTypesInTheWindowIsTheAnswer) {
    const e2e::RunResult run = Play({"type", "hello"});
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("asking\ntyped=hello\n"), std::string::npos) << run.output;
}

// A termination signal reaches the game as its window's close: the dialog is cancelled (an empty
// answer) and the game ends as a close ends it, with the signal's exit code (128 + 15).
TEST_F(ModalDialog, EndingTheGameWhileItAsksCancelsTheDialogAndEndsTheGame) {
    const e2e::RunResult run = Play({"terminate"});
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 143) << run.output;
    EXPECT_NE(run.output.find("asking\ntyped=\n"), std::string::npos) << run.output;
}

}  // namespace
