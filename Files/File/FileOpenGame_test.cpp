// test-runs: apart
// Played by the runner: a game opens files for writing under names that are no file (the empty
// name, which is the save area itself, and a folder's name) with every open that writes; each fails
// at its open with -1, and a file opened after them is written as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/DataGame.h"

namespace {

// Describes a one-room game whose creation code makes seven opens that must fail and one that must
// work, then plays it and reads the printed lines back. The script stands twice, as source text
// and as instructions, so a change to one needs the same change in the other. The instructions
// push arguments last first: the mode of file_bin_open goes on before the name. The folder is
// created before the last three failing opens, because they need its name to be taken.
const char kFolderNamesGame[] = R"J({"chunks": [
  {"tag": "GEN8", "project_name": "FolderNames", "window_width": 64, "window_height": 64, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create",
     "source": "show_debug_message(\"open \" + string(file_text_open_write(\"\")));\nshow_debug_message(\"open \" + string(file_text_open_append(\"\")));\nshow_debug_message(\"open \" + string(file_bin_open(\"\", 1)));\nshow_debug_message(\"open \" + string(file_bin_open(\"\", 2)));\ndirectory_create(\"folder\");\nshow_debug_message(\"open \" + string(file_text_open_write(\"folder\")));\nshow_debug_message(\"open \" + string(file_text_open_append(\"folder\")));\nshow_debug_message(\"open \" + string(file_bin_open(\"folder\", 1)));\nvar f = file_text_open_write(\"kept.txt\");\nfile_text_write_string(f, \"kept\");\nfile_text_close(f);\nshow_debug_message(\"kept \" + string(f));\ngame_end();\n",
     "asm": [
      "push.s \"open \"", "conv.s.v", "push.s \"\"", "conv.s.v", "call.i file_text_open_write 1", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.s \"\"", "conv.s.v", "call.i file_text_open_append 1", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.i 1", "conv.i.v", "push.s \"\"", "conv.s.v", "call.i file_bin_open 2", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.i 2", "conv.i.v", "push.s \"\"", "conv.s.v", "call.i file_bin_open 2", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"folder\"", "conv.s.v", "call.i directory_create 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.s \"folder\"", "conv.s.v", "call.i file_text_open_write 1", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.s \"folder\"", "conv.s.v", "call.i file_text_open_append 1", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"open \"", "conv.s.v", "push.i 1", "conv.i.v", "push.s \"folder\"", "conv.s.v", "call.i file_bin_open 2", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "push.s \"kept.txt\"", "conv.s.v", "call.i file_text_open_write 1", "pop.v.v local.f",
      "push.s \"kept\"", "conv.s.v", "push.v local.f", "call.i file_text_write_string 2", "popz.v",
      "push.v local.f", "call.i file_text_close 1", "popz.v",
      "push.s \"kept \"", "conv.s.v", "push.v local.f", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
      "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0}]}
]})J";

TEST(FolderNamesRun, OpensForWritingOnAFoldersNameFailAtTheOpen) {
    e2e::RunOptions options;
    // The script ends the game itself; the limit bounds the run if it never gets that far.
    options.frameLimit = 10;
    const e2e::RunResult run = e2e::PlayDescribedGame(kFolderNamesGame, "FolderNames", options);
    ASSERT_EQ(run.failure, "") << run.output;
    // Four opens use the empty name and three use "folder", which makes the seven results of "-1".
    // A missing line fails the check as much as a wrong number does.
    EXPECT_EQ(e2e::PrintedAfter(run.output, "open "), std::vector<std::string>(7, "-1")) << run.output;
    // The first open that works gets handle 1, so the failed ones before it used up no handle. The
    // number is printed after the close, from the script's own variable.
    EXPECT_EQ(e2e::PrintedAfter(run.output, "kept "), std::vector<std::string>{"1"}) << run.output;
    // Reading the file from the host shows that the text reached the save area.
    EXPECT_EQ(e2e::ReadFile(run.saveArea / "kept.txt"), "kept");
    // This is the system's wording for opening a folder as a file, and it must not reach the
    // game's output.
    EXPECT_EQ(run.output.find("Is a directory"), std::string::npos) << run.output;
}

}  // namespace
