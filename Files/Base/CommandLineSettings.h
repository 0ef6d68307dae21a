#pragma once
// The settings the command line's switches write, read by every area that acts on a switch, and
// the request of a running game to start the next game life with another game. The runner parses
// the command line (Files/Runner/CommandLine.h); the record itself is plain data down here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
    int32_t httpTimeLimitSeconds = 0;     // -httptimeout SECONDS (kept); 0: not given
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
    bool helpAsked = false;                    // -h, -help, --help (this parse)
    bool versionAsked = false;                 // --version (this parse)
};

extern CommandLineSettings g_CommandLine;

// One switch of the command line as the help lists it: its name, the argument it takes (null:
// none; two words for two arguments) and what it does. A name ending in ':' is a prefix.
struct CommandLineSwitch {
    const char* name;
    const char* argument;
    const char* help;
};
// Every switch the parser knows, in the order the help lists them (Files/Runner/CommandLine.cpp
// handles each of them and nothing else).
std::span<const CommandLineSwitch> CommandLine_Switches();
// The usage line for a command line the runner cannot run with (no game file, a switch without its
// argument): the program's name, -game FILE and the common switches.
std::string CommandLine_Usage(const std::string& programPath);
// The whole usage (-h, -help, --help): the usage line and every switch, one line each.
std::string CommandLine_Help(const std::string& programPath);
// The runner's version, one line (--version).
std::string CommandLine_VersionLine();
// The exit code of a run refused for its command line.
constexpr int kCommandLineUsageExitCode = 2;

// A game change asked for by a running game: the next game life runs `gameFile`, returning to
// `exitGame` (may be empty) when it ends. Names with a ".." path segment are refused (false), so
// a game cannot send the runner outside the folders it was given.
bool CommandLine_RequestGameChange(const std::string& gameFile, const std::string& exitGame,
                                   const std::string& saveDirectory, const std::string& parentSaveDirectory = {});
bool CommandLine_GameChangePending();

// The pending game change; the runner's restart reads and clears it.
struct PendingGameChange {
    bool pending = false;
    std::string gameFile;
    std::string exitGame;
    std::string saveDirectory;
    std::string parentSaveDirectory;
};
extern PendingGameChange g_GameChange;
