/*
 * Holds the parsed settings and the pending game change as globals, and builds the usage, help and
 * version texts. One table of switches feeds both CommandLine_Switches and the help text, so a new
 * row shows up in both, while the short usage line is written by hand and must be kept in step
 * separately. A game change is only recorded here: the request is checked and stored, and other
 * code can ask whether one is pending.
 */
#include "Files/Base/CommandLineSettings.h"

#include <algorithm>
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Base/RunnerVersion.h"

CommandLineSettings g_CommandLine;
PendingGameChange g_GameChange;

namespace {

// True when a name holds ".." as a whole path segment (either separator).
bool HasParentSegment(const std::string& name) {
    // Walks the name one segment at a time. "a/../b" is found at its second segment, while "a..b"
    // and "..." pass because the whole segment must equal "..". The bound includes name.size(), so
    // an empty name or a trailing separator yields one empty segment and the loop then ends.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

namespace {

// The help text keeps this order. A null second field marks a switch without an argument, and a
// name ending in a colon takes its text joined on.
const CommandLineSwitch kSwitches[] = {
    {"-game", "FILE", "the game data file to run (default: data.win beside the program)"},
    {"-exit", "FILE", "the game to return to when this one ends"},
    {"-headless", nullptr, "no window; the run ends once the first room has started"},
    {"-noaudio", nullptr, "plays no sound"},
    {"-inawindow", nullptr, "ignores the game's full-screen setting"},
    {"-noerrors", nullptr, "shows no error dialogs (errors are still printed)"},
    {"-output", "FILE", "also appends the game's console output (its debug messages, its error reports) to FILE"},
    {"-debugoutput", "FILE", "prints the start-up and loading trace and appends it and the runner's warnings to FILE"},
    {"-record", "FILE", "records the player's input into FILE"},
    {"-playback", "FILE", "plays the input recorded in FILE instead of the player's"},
    {"-sleepmargin", "MS", "ends the coarse sleep of each frame MS milliseconds early (default 10)"},
    {"-profiledump", "FILE SECONDS", "writes the profiler's figures to FILE after SECONDS seconds"},
    {"-debug", nullptr, "shows the debug overlay (only before -game)"},
    {"-audiodebug", nullptr, "shows the audio overlay"},
    {"-networkdebug", nullptr, "traces the network's traffic"},
    {"-httptimeout", "SECONDS", "fails an HTTP request that takes longer than SECONDS in all (default 30)"},
    {"-trace", nullptr, "traces every script call into the debug output"},
    {"-vmtrace", nullptr, "accepted and ignored"},
    {"-ext", nullptr, "loads the extensions' libraries but makes every call into them give 0"},
    {"-oldexec", nullptr, "runs the data file's bytecode even where compiled code exists"},
    {"-steam", nullptr, "withholds the external_ built-ins and their constants"},
    {"-multivb", nullptr, "accepted and ignored"},
    {"-novb", nullptr, "accepted and ignored"},
    {"-manualvsync", nullptr, "accepted and ignored"},
    {"-nodirectinput", nullptr, "reads gamepads through the newer interface only"},
    {"-dir", "FOLDER", "kept for the game (the runner does not use it)"},
    {"-vldebugpath", "FILE", "kept for the game (the runner does not use it)"},
    {"-software", nullptr, "accepted and ignored"},
    {"-intel", nullptr, "accepted and ignored"},
    {"-vanillaGFX", nullptr, "accepted and ignored"},
    {"-compresstextures", nullptr, "accepted and ignored"},
    {"revivivu:", "TEXT", "the player's launch text, which the game reads"},
    {"-h", nullptr, "prints this list"},
    {"-help", nullptr, "prints this list"},
    {"--help", nullptr, "prints this list"},
    {"--version", nullptr, "prints the runner's version"},
};

// Keeps what follows the last forward slash, so "bin/player" gives "player". A path ending in a
// slash leaves nothing, and a name starting with a dash would read like a switch; both become
// "runner".
std::string ProgramName(const std::string& programPath) {
    size_t slash = programPath.find_last_of('/');
    std::string program = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    if (program.empty() || program[0] == '-') program = "runner";
    return program;
}

}  // namespace

std::span<const CommandLineSwitch> CommandLine_Switches() { return kSwitches; }

std::string CommandLine_Usage(const std::string& programPath) {
    const std::string program = ProgramName(programPath);
    return "usage: " + program +
           " -game FILE [-headless] [-noaudio] [-inawindow] [-noerrors] [-output FILE] [-debugoutput FILE]"
           " [-sleepmargin MS] [-record FILE | -playback FILE]\n" +
           program + " --help lists every switch\n";
}

std::string CommandLine_Help(const std::string& programPath) {
    std::string text = "usage: " + ProgramName(programPath) + " -game FILE [switch...]\n";
    text += "Plays a game data file. Words that are no switch of the runner are left to the game.\n";
    for (const CommandLineSwitch& row : kSwitches) {
        std::string left = std::string("  ") + row.name;
        // A space separates name and argument, as in "-game FILE", except after a colon, where
        // they are written together.
        if (row.argument) left += std::string(left.back() == ':' ? "" : " ") + row.argument;
        // Pads the left column to 30 characters so the descriptions line up. A longer entry still
        // gets one space: 34 characters become 35.
        left.resize(std::max<size_t>(left.size() + 1, 30), ' ');
        text += left + row.help + "\n";
    }
    return text;
}

std::string CommandLine_VersionLine() {
    char line[96];
    // The size limit cuts an overlong line short instead of writing past the buffer.
    std::snprintf(line, sizeof line, "Velunor Runner v%d.%d(%d)[r%d]\n", kRunnerVersionMajor, kRunnerVersionMinor,
                  kRunnerVersionBuild, kRunnerRevision);
    return line;
}

bool CommandLine_RequestGameChange(const std::string& gameFile, const std::string& exitGame,
                                   const std::string& saveDirectory, const std::string& parentSaveDirectory) {
    // An empty exit game is allowed, but an empty game file is not. A refused request leaves an
    // earlier pending one as it was.
    if (gameFile.empty() || HasParentSegment(gameFile) || HasParentSegment(exitGame)) {
        ReleaseConsole->Output("Refusing to start the game %s\n", gameFile.c_str());
        return false;
    }
    // Replaces the whole record, so the latest accepted request wins and nothing of an earlier one
    // remains.
    g_GameChange = {true, gameFile, exitGame, saveDirectory, parentSaveDirectory};
    return true;
}

bool CommandLine_GameChangePending() { return g_GameChange.pending; }
