#include "Files/Base/CommandLineSettings.h"

#include "Files/Base/Console.h"

CommandLineSettings g_CommandLine;
PendingGameChange g_GameChange;

namespace {

// True when a name holds ".." as a whole path segment (either separator).
bool HasParentSegment(const std::string& name) {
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

std::string CommandLine_Usage(const std::string& programPath) {
    size_t slash = programPath.find_last_of('/');
    std::string program = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    if (program.empty() || program[0] == '-') program = "runner";
    return "usage: " + program +
           " -game FILE [-headless] [-noaudio] [-inawindow] [-noerrors] [-output FILE] [-debugoutput FILE]"
           " [-sleepmargin MS] [-record FILE | -playback FILE]\n";
}

bool CommandLine_RequestGameChange(const std::string& gameFile, const std::string& exitGame,
                                   const std::string& saveDirectory, const std::string& parentSaveDirectory) {
    if (gameFile.empty() || HasParentSegment(gameFile) || HasParentSegment(exitGame)) {
        ReleaseConsole->Output("Refusing to start the game %s\n", gameFile.c_str());
        return false;
    }
    g_GameChange = {true, gameFile, exitGame, saveDirectory, parentSaveDirectory};
    return true;
}

bool CommandLine_GameChangePending() { return g_GameChange.pending; }
