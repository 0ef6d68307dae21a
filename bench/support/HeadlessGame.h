#pragma once
// Runs a compiled game headless for a benchmark: the data file next to the build's bin folder
// unless one is named, a save area of its own that is removed afterwards, the fixed test clock,
// a fixed seed and null audio. The benchmark turns the runner's main loop itself and is handed
// each frame to time.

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

// What a benchmark does with each frame of the main loop: it runs the frame's body once, through
// `loop.FrameBody()`, timing what it likes around it, and ends the run by clearing
// g_RunState.running.
using BenchFrame = void (*)(RunnerLoop& loop);

// Runs the runner on `args` (the program's path first) as its own main does, each frame's body
// going through `frame`; returns the runner's exit code.
inline int RunFrames(std::vector<std::string> args, CompiledGameFiller filler, BenchFrame frame) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunnerLoop loop(static_cast<int>(args.size()), argv.data(), filler);
    return loop.Run(frame);
}

// Runs the game to its end with `filler` linking the compiled code and `frame` turning each
// frame; returns the runner's exit code.
inline int RunHeadless(const char* program, const char* argv0, const std::string& game, CompiledGameFiller filler,
                       BenchFrame frame) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / (std::string(program) + "-" + std::to_string(HostOs_ProcessId()));
    std::filesystem::create_directories(save);
    setenv("XDG_DATA_HOME", save.c_str(), 1);
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("RUNNER_TEST_AUDIO", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const int code = RunFrames({argv0, "-noerrors", "-game", game}, filler, frame);
    std::error_code ignored;
    std::filesystem::remove_all(save, ignored);
    return code;
}

}  // namespace bench
