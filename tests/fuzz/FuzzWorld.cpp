/*
 * Runs the runner's start-up, first room and shutdown on a game held in memory, and builds the
 * small games that serve as seeds. A harness loads a game, starts it if loading returned true, and
 * then frees it before the next one. The game lives in the runner's own globals, so only one can
 * be loaded at a time. Seeds begin as one description template, whose placeholders are filled in
 * for the current or the older layout before the data-file tool turns it into bytes.
 */
#include "tests/fuzz/FuzzWorld.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/GameLoad.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Base/RunHooks.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/StartUp.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Thread.h"
#include "tools/gamedata/GameData.h"

void FuzzWorld_Init() {
    // Loading calls this for each input, so every call after the first must return at once; the
    // environment and command line are set a single time.
    static bool done = false;
    if (done) return;
    done = true;
    std::filesystem::path home = std::filesystem::temp_directory_path() / "runner-fuzz-home";
    std::filesystem::create_directories(home);
    // The last argument of 1 replaces any existing value, so saves go to the temporary folder
    // whatever the user has set. The two SDL drivers below pass 0 and therefore keep a value the
    // caller chose.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Thread_MarkMainThread();
    CommandLine_Parse({"runner", "-headless", "-game", "fuzz.win"});
}

bool FuzzWorld_LoadGame(const uint8_t* data, size_t size) {
    FuzzWorld_Init();
    // Clears the exit code that an earlier game in this process may have left.
    g_ExitCode = 0;
    Runner_PreStart();
    g_LoadedGame.block = GameFileBlock::Copy(data, size);
    g_LoadedGame.gameFile = "fuzz.win";
    // An empty block is rejected first, so Code_Load runs only when there are bytes to look at.
    if (g_LoadedGame.block.Empty() || !Code_Load()) return false;
    // What PrepareGame does, less the textures.
    Path_Free();
    Font_Init();
    Background_Init();
    TimeLine_Init();
    g_CameraManager.Clear();
    // The default camera is created after Clear, which would otherwise remove it, and its id is
    // kept for the code that asks for the default.
    g_DefaultCameraId = g_CameraManager.CreateCamera()->GetID();
    if (!LoadGameData()) return false;
    Room_LoadOrder(g_LoadedGame.header);
    Variable_InitGlobalFlags();
    return Game_Prepare();
}

void FuzzWorld_StartGame() {
    g_RunState.running = true;
    // A headless run ends the process once the first room has started; this one goes on.
    g_Headless = false;
    Run_StartGameAndEnterLoop();
    // Puts the flag back, so that the next game is again loaded as a headless run.
    g_Headless = true;
}

void FuzzWorld_FreeGame() {
    // The order matters: the game ends before the modules are shut down, and the global state is
    // reset last, ready for the next load.
    Run_EndGame();
    Runner_Shutdown();
    Runner_ResetGameState();
}

namespace {

// This is not valid JSON until Describe has replaced the four capitalised words. Each stands
// directly after a value, so its replacement must be empty or begin with a comma.
const char* const kGame = R"({"chunks": [
  {"tag": "GEN8", "project_name": "FuzzSeed", "display_name": "Seed", "window_width": 64, "window_height": 48,
   "game_speed": 30.0, "last_instance_id": 100010, "room_order": [0]BYTECODE},
  {"tag": "OPTN", "bit_names": ["show_cursor"], "constants": [{"name": "VersionMajor", "value": "1"}]},
  {"tag": "LANG", "entries": ["hello"], "languages": [{"name": "English", "region": "GB", "texts": ["Hello"]}]},
  {"tag": "TPAG", "page_size": 64, "entries": [
    {"image": {"width": 8, "height": 8, "shape": "rect", "colour": "0xFF30C030"}},
    {"image": {"width": 6, "height": 6, "shape": "disk", "colour": "0xFF3030FF"}}]},
  {"tag": "TXTR", "pages": []},
  {"tag": "SPRT", "sprites": [
    {"name": "spr_box", "width": 8, "height": 8, "origin": [4, 4], "frames": [{"page_entry": "TPAG#0"}]},
    {"name": "spr_ball", "width": 6, "height": 6, "shape": {"kind": "ellipse"},
     "frames": [{"page_entry": "TPAG#1"}, {"page_entry": "TPAG#1"}]}]},
  {"tag": "BGND", "backgrounds": [{"name": "bg_box", "page_entry": "TPAG#0"}]},
  {"tag": "PATH", "paths": [{"name": "pth_line", "points": [{"x": 0, "y": 0, "speed": 100}, {"x": 30, "y": 20, "speed": 50}]}]},
  {"tag": "OBJT", "objects": [
    {"name": "obj_box", "sprite": 0},
    {"name": "obj_ball", "sprite": 1, "parent": 0}]},
  {"tag": "ROOM", "rooms": [
    {"name": "rm_first", "caption": "First", "width": 64, "height": 48, "speed": 30,
     "instances": [{"id": 100001, "object": 0, "x": 10, "y": 12},
                   {"id": 100002, "object": 1, "x": 30, "y": 20, "xscale": 2, "angle": 45}]}]},
  {"tag": "TMLN", "timelines": [{"name": "tl_steps", "moments": [{"step": 1}, {"step": 5}]}]},
  {"tag": "CODE", "entries": [{"name": "a", "bytecode": ["0x45000000", "0xF0000000", "0x45000000", "0x00000000"]},
                              {"name": "b", "bytecode": ["0xD9000000", "0x00000000"]}]},
  {"tag": "VARI"VARIABLE_COUNTS, "variables": [
    {"name": "hp"VARIABLE_ID, "occurrences": [{"code": "a", "at": 0}, {"code": "a", "at": 8}]}]},
  {"tag": "FUNC", "functions": [{"name": "abs", "occurrences": [{"code": "b", "at": 0}]}]FUNCTION_LOCALS},
  {"tag": "STRG", "strings": ["hp", "score"]}
]})";

std::string Describe(const char* bytecode, const char* variableCounts, const char* variableId) {
    std::string text = kGame;
    // The numbers are the lengths of the placeholders, such as 8 for BYTECODE. Renaming one means
    // changing its length here too; a placeholder missing from the template makes replace throw,
    // since find then returns npos.
    text.replace(text.find("BYTECODE"), 8, bytecode);
    text.replace(text.find("VARIABLE_COUNTS"), 15, variableCounts);
    text.replace(text.find("VARIABLE_ID"), 11, variableId);
    // A non-empty variableCounts marks the current layout, which also gets the list of local
    // names; the older one gets an empty replacement.
    const bool current = variableCounts[0] != 0;
    text.replace(text.find("FUNCTION_LOCALS"), 15, current ? R"(, "locals": [{"code": "b", "names": ["count"]}])" : "");
    return text;
}

}  // namespace

std::vector<uint8_t> FuzzWorld_SeedGame() {
    // The header gets no bytecode_version here, while the variable chunk gets its counts and the
    // variable hp its kind and id.
    return FuzzWorld_BuildGame(Describe("", R"(, "globals": 1, "instances": 2)", R"(, "kind": -1, "id": 3)"));
}

std::vector<uint8_t> FuzzWorld_SeedOlderGame() {
    // Version 14 is named in the header, and the counts, the variable's kind and id, and the local
    // names are all left out.
    return FuzzWorld_BuildGame(Describe(R"(, "bytecode_version": 14)", "", ""));
}

std::vector<uint8_t> FuzzWorld_BuildGame(const std::string& description) {
    std::vector<uint8_t> file;
    std::string error;
    if (!GameData_Build(description, file, error)) {
        std::fprintf(stderr, "seed game: %s\n", error.c_str());
        std::abort();
    }
    return file;
}
