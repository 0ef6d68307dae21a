#pragma once
// The program entry of every runner program: finds the game data file, reads the command line,
// runs one game life after another (a game may start another game, or return to the one that
// started it) and returns the process exit code.

#include <optional>
#include <string>
#include <vector>

#include "Files/Base/RunHooks.h"
#include "Files/Code/GameLink.h"

// argv[0] is the program's path. `filler` is the compiled game's link filler (null for the runner
// alone, which runs a data file without compiled code).
int Runner_Main(int argc, char** argv, CompiledGameFiller filler);

// The steps Runner_Main takes, for a program that times each frame's body (a benchmark): Start a
// game life, then while Running, BeforeFrame, FrameBody and AfterFrame, then End, which says
// whether another life follows. Run turns them all.
class RunnerLoop {
public:
    RunnerLoop(int argc, char** argv, CompiledGameFiller filler);

    // Every game life to the program's end, each frame's body through `body(*this)` (which calls
    // FrameBody); returns the exit code.
    template <class Body>
    int Run(Body body) {
        while (Start()) {
            while (Running()) {
                BeforeFrame();
                body(*this);
                AfterFrame();
            }
            if (!End()) break;
        }
        return ExitCode();
    }

    // Reads the command line and starts the game. False when the program ends before a game starts
    // (help, version, a switch without its argument); ExitCode says how.
    bool Start();
    bool Running() const { return g_RunState.running; }
    // The touch table's copy and a test route's input, before the frame.
    void BeforeFrame();
    // The frame itself: waits for its slot, runs the game's frame, takes a pending room change.
    void FrameBody();
    // A test route's checks, a test's frame limit and the window's messages, after the frame.
    void AfterFrame();
    // Ends the game and shuts the life down. True when another life follows (a restart, a game
    // that changes to another or returns to the one that started it).
    bool End();
    int ExitCode() const;

private:
    std::vector<std::string> m_tokens;
    std::string m_program;
    CompiledGameFiller m_filler;
    bool m_firstLife = true;
    std::optional<int> m_exitCode;  // set when the command line ends the program
};

// The exit code of a run that crashed under -headless, apart from 1 (a game file refused or a load
// error), so that scripts and CI can tell the two apart.
constexpr int kHeadlessCrashExitCode = 70;

// How long after SIGINT or SIGTERM the game may take to end by itself before the process ends at
// once; either way the exit code is 128 + the signal's number (130, 143).
constexpr int kStopGraceMilliseconds = 400;

// The crash handlers of -headless: a fault or an abort (the C library's, a failed assertion, an
// uncaught exception) prints the script call stack and the faulting address,
// and ends the process with kHeadlessCrashExitCode.
void Runner_InstallHeadlessCrashHandlers();
