/*
 * Thin wrappers over POSIX calls that report success as a bool and write their output only on
 * success.
 */
#include "host/os/Folders.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool HostOs_RealPath(const std::string& path, std::string* resolved) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return false;
    *resolved = buffer;
    return true;
}

bool HostOs_CurrentFolder(std::string* folder) {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return false;
    *folder = buffer;
    return true;
}

bool HostOs_IsWritablePlainFile(const std::string& path) {
    struct stat info;
    // lstat looks at the link itself, so a link to a plain file is refused. Only the owner's write
    // bit is tested, not whether this process may write.
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR);
}

bool HostOs_MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Followed by HostOs_RemoveName on the old name, this moves a file; both names must be on one file
// system.
bool HostOs_LinkNew(const std::string& from, const std::string& to) { return link(from.c_str(), to.c_str()) == 0; }

bool HostOs_RemoveName(const std::string& path) { return unlink(path.c_str()) == 0; }

bool HostOs_ListFolder(const std::string& folder, std::vector<std::string>* names) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) names->push_back(entry->d_name);
    closedir(dir);
    return true;
}
