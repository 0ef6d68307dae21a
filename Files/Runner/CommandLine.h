#pragma once
// The command line: the tokenizer, the switches and the settings they write, the parameter list
// that scripts read, the player launch text, and the request that starts the next game life with
// another game (or returns to the game that launched this one).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr size_t kCommandLineTokenLimit = 4095;  // longer tokens are cut
constexpr size_t kCommandLineParameterLimit = 100;

// What the switches set. "Kept" values survive from one game life to the next unless the new
// command line sets them again; the parser resets only the ones it lists as reset.
struct CommandLineSettings {
    std::optional<std::string> gameFile;  // -game, or data.win beside the program
    std::optional<std::string> exitGame;  // -exit: the game to return to when this one ends (kept)
    bool trace = false;                   // -trace (kept)
    bool extensionTrace = false;          // -ext
    bool noAudio = false;                 // -noaudio
    bool inAWindow = false;               // -inawindow: full-screen bits of header and options are cleared
    bool record = false;                  // -record FILE
    bool playback = false;                // -playback FILE
    std::string recordFile;               // kept
    bool steam = false;                   // -steam (kept)
    bool networkDebug = false;            // -networkdebug (kept)
    uint32_t debugOverlay = 2;            // -debug 2, -audiodebug |= 0x10; reset to 0 by every parse
    bool physicsAssertHandler = false;    // installed by -debug (and options.ini "Debug")
    std::string directory;                // -dir (stored only)
    std::string debugPath;                // -vldebugpath (stored only)
    std::string profileDumpFile;          // -profiledump FILE COUNT (kept)
    int32_t profileDumpCount = 0;
    std::optional<std::string> launchArguments;  // the player launch text (kept)
    bool sleepMarginGiven = false;               // -sleepmargin (kept); the margin itself is Timing_SleepMargin
    bool vertexBufferMethodGiven = false;        // -multivb, -novb (kept)
    bool singleBuffer = true;
    bool noBuffer = false;
    bool manualVsync = false;    // -manualvsync (kept)
    bool noDirectInput = false;  // -nodirectinput (kept)
    bool launched = false;       // this game was started by another game
    // The save area the starting game chose for this one, and its own save area, which this game's
    // sandbox also accepts; empty when the game was not started by another.
    std::string launchSaveDirectory;
    std::string launchParentSaveDirectory;
    bool firstRun = true;                      // cleared at the end of every game life
    std::vector<std::string> unknownSwitches;  // "-word" tokens no switch knows (this parse); left to the game
    std::string switchWithoutArgument;         // the first switch whose argument was missing (this parse)
};

extern CommandLineSettings g_CommandLine;

// Splits a command-line text the way the runner has always split it: bytes that read as signed
// values up to 0x20 separate tokens outside double quotes; a quote toggles quoting anywhere in a
// token and is not copied. Tokens are cut at 4095 bytes.
std::vector<std::string> CommandLine_Split(const std::string& text);

// Applies every switch of the tokens in order (the first token is the program's path, or "-game"
// after a restart). Every token goes into the parameter list (at most 100). A switch whose
// argument is missing takes an empty one and is noted in switchWithoutArgument; tokens that look
// like switches ("-" and a letter) but name none are collected in unknownSwitches and, like every
// other token, left to the game.
void CommandLine_Parse(const std::vector<std::string>& tokens);

// The usage line for a command line the runner cannot run with (no game file, a switch without its
// argument):
// the program's name, -game FILE and the common switches.
std::string CommandLine_Usage(const std::string& programPath);
// The exit code of a run refused for its command line.
constexpr int kCommandLineUsageExitCode = 2;

// A game change asked for by a running game: the next game life runs `gameFile`, returning to
// `exitGame` (may be empty) when it ends. Names with a ".." path segment are refused (false), so
// a game cannot send the runner outside the folders it was given.
bool CommandLine_RequestGameChange(const std::string& gameFile, const std::string& exitGame,
                                   const std::string& saveDirectory, const std::string& parentSaveDirectory = {});
bool CommandLine_GameChangePending();

// After shutdown: when a game change or a return to the exit game is pending, fills the tokens of
// the next game life and returns true. The names travel as separate tokens, never through a
// re-split text, so no name can add switches of its own.
bool CommandLine_BuildRestart(std::vector<std::string>& nextTokens);

// Back to the state at process start (tests; a process runs its lives with one state).
void CommandLine_ResetForTests();
