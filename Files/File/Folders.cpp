/*
 * Tells where the program, the game file and the save area are, and moves files whose names hold
 * '@' into the folders those names spell. The executable path is asked for once per process; the
 * game folder is cached until Platform_ResetGameDirectory, so the command line must be filled in
 * before the first question. A move checks the whole name, makes the folders one by one, links the
 * file to its new place and then drops the old name.
 */
#include "Files/File/Folders.h"

#include <vector>

#include "Files/File/LoadSave.h"
#include "Files/Base/CommandLineSettings.h"
#include "host/os/Folders.h"
#include "host/os/Os.h"

namespace {

constexpr size_t kMarkedNameLimit = 2047;
std::string g_gameDirectory;
// Kept apart from the text because an empty folder is a valid computed answer.
bool g_gameDirectoryKnown = false;

// Gives one part more than there are markers, empty ones included: "a@@b.txt" becomes "a", "" and
// "b.txt", so the caller can refuse the empty one.
std::vector<std::string> SplitAtMarkers(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = name.find('@', start)) != std::string::npos; start = at + 1) {
        parts.push_back(name.substr(start, at - start));
    }
    parts.push_back(name.substr(start));
    return parts;
}

bool SafePart(const std::string& part) { return !part.empty() && part != "." && part != ".."; }

}  // namespace

const std::string& Platform_GetExecutablePath() {
    static const std::string path = HostOs_ExecutablePath();
    return path;
}

const std::string& Platform_GetGameDirectory() {
    if (!g_gameDirectoryKnown) {
        const std::string file = g_CommandLine.gameFile.value_or("");
        size_t slash = file.find_last_of('/');
        // A backslash counts only in a path without '/'. The separator stays in the result:
        // "games/x/data.win" gives "games/x/", and a bare file name gives an empty folder.
        if (slash == std::string::npos) slash = file.find_last_of('\\');
        g_gameDirectory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
        g_gameDirectoryKnown = true;
    }
    return g_gameDirectory;
}

const std::string& Platform_GetSaveDirectory() { return LoadSave_GetSaveDirectory(); }

void Platform_ResetGameDirectory() {
    g_gameDirectory.clear();
    g_gameDirectoryKnown = false;
}

std::string Platform_FullPath(const std::string& name) {
    if (name.empty()) return name;
    std::string resolved;
    if (HostOs_RealPath(name, &resolved)) return resolved;
    // When resolving fails, an absolute name comes back as given and a relative one gets the
    // current folder in front, with any ".." left in it.
    if (name[0] == '/') return name;
    std::string cwd;
    if (!HostOs_CurrentFolder(&cwd)) return name;
    return cwd + "/" + name;
}

int Platform_MoveFileToFolders(const std::string& folder, const std::string& name) {
    if (name.find('@') == std::string::npos || name.size() > kMarkedNameLimit || name[0] == '.') return 0;
    if (name.find('/') != std::string::npos) return 0;
    std::vector<std::string> parts = SplitAtMarkers(name);
    // Every part is checked before the first folder is made, so a refused name creates nothing.
    for (const std::string& part : parts) {
        if (!SafePart(part)) return 0;
    }
    std::string from = folder + "/" + name;
    if (!HostOs_IsWritablePlainFile(from)) return 0;
    std::string to = folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        to += "/" + parts[i];
        if (!HostOs_MakeFolder(to)) return 0;
    }
    to += "/" + parts.back();
    // A hard link fails when the target exists, so nothing is overwritten.
    if (!HostOs_LinkNew(from, to)) return 0;
    // The old name goes last, so a failed step above leaves the file where it was, though folders
    // already made remain.
    HostOs_RemoveName(from);
    return 1;
}

int Platform_MoveAtFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (!HostOs_ListFolder(folder, &names)) return 0;
    int moved = 0;
    // The names are collected before the first move, so moving files does not disturb the listing.
    for (const std::string& name : names) {
        if (name.find('@') != std::string::npos) moved += Platform_MoveFileToFolders(folder, name);
    }
    return moved;
}
