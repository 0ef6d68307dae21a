#pragma once
// Runs a compiled game headless for a benchmark: the data file next to the build's bin folder
// unless one is named, a save area of its own that is removed afterwards, the fixed test clock,
// a fixed seed and null audio.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Files/File/Folders.h"
#include "Files/Runner/Runner.h"
#include "host/os/Os.h"

namespace bench {

// The game data file a benchmark runs: argv[1], or build/<folder>/<file>. Empty, after printing
// the usage line, when the arguments are wrong or the file is missing.
inline std::string GameFile(int argc, char** argv, const char* program, const char* folder, const char* file) {
    std::string game = argc > 1 ? argv[1] : "";
    if (game.empty()) {
        game =
            (std::filesystem::path(Platform_GetExecutablePath()).parent_path().parent_path() / folder / file).string();
    }
    if (argc > 2 || !std::filesystem::exists(game)) {
        std::fprintf(stderr, "usage: %s [FILE.win]  (no data file at %s)\n", program, game.c_str());
        return "";
    }
    return game;
}

// Runs the game to its end with `filler` linking the compiled code; returns the runner's exit code.
inline int RunHeadless(const char* program, const char* argv0, const std::string& game, CompiledGameFiller filler) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / (std::string(program) + "-" + std::to_string(HostOs_ProcessId()));
    std::filesystem::create_directories(save);
    setenv("XDG_DATA_HOME", save.c_str(), 1);
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("RUNNER_TEST_AUDIO", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<std::string> args = {argv0, "-noerrors", "-game", game};
    std::vector<char*> runnerArgv;
    for (std::string& a : args) runnerArgv.push_back(a.data());
    runnerArgv.push_back(nullptr);
    const int code = Runner_Main(static_cast<int>(args.size()), runnerArgv.data(), filler);
    std::error_code ignored;
    std::filesystem::remove_all(save, ignored);
    return code;
}

}  // namespace bench
