#include "Files/File/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"

namespace {

struct FileFindState {
    std::vector<std::string> names;
    size_t next = 0;
    bool inProgress = false;
};

FileFindState g_Find;
std::string g_TempDirectory;

bool InSaveArea(const std::string& path) {
    const std::string& save = LoadSave_GetSaveDirectory();
    return !path.empty() && !save.empty() && FilePath::IsWithin(path, save);
}

int AttributesOf(const std::string& path, const char* name) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    int bits = 0;
    if (S_ISDIR(info.st_mode)) bits |= eFileAttr_Directory;
    if (S_ISREG(info.st_mode)) bits |= eFileAttr_Archive;
    if (access(path.c_str(), W_OK) != 0) bits |= eFileAttr_ReadOnly;
    if (name && name[0] == '.') bits |= eFileAttr_Hidden;
    return bits;
}

void CollectMatches(const std::string& pattern, int wanted) {
    if (pattern.empty()) return;
    const std::string folder(FilePath::ParentOf(pattern));
    const std::string mask = pattern.substr(folder.size() + 1);
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        const int bits = AttributesOf(folder + "/" + name, name.c_str());
        const bool taken = (bits & eFileAttr_Directory) ? (wanted & eFileAttr_Directory) != 0
                                                        : (wanted & ~eFileAttr_Directory) == 0 || (wanted & bits) != 0;
        if (!taken) continue;
        if (std::find(g_Find.names.begin(), g_Find.names.end(), name) == g_Find.names.end())
            g_Find.names.push_back(name);
    }
    closedir(dir);
}

// Deletes everything inside an open folder, never following links; false at the first failure.
bool DeleteContents(int folder) {
    DIR* dir = fdopendir(dup(folder));
    if (!dir) return false;
    bool ok = true;
    while (ok) {
        dirent* entry = readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (std::string_view(name) == "." || std::string_view(name) == "..") continue;
        struct stat info {};
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            int child = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = child >= 0 && DeleteContents(child);
            if (child >= 0) close(child);
            ok = ok && unlinkat(folder, name, AT_REMOVEDIR) == 0;
        } else {
            ok = unlinkat(folder, name, 0) == 0;
        }
    }
    closedir(dir);
    return ok;
}

}  // namespace

bool FileSystem_Exists(const char* name) { return LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name); }

bool FileSystem_Delete(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (!InSaveArea(path)) return false;
    return LoadSave_DeleteSaveFile(name);
}

std::optional<bool> FileSystem_Rename(const char* oldName, const char* newName) {
    std::string from, to;
    LoadSave_ResolveSavePath(from, oldName);
    if (!InSaveArea(from) || !File_ExistsUTF8(from.c_str())) return std::nullopt;
    LoadSave_ResolveSavePath(to, newName);
    if (!InSaveArea(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

int FileSystem_Copy(const char* source, const char* destination) {
    std::string sourcePath, destinationPath, bytes;
    LoadSave_FindFile(source, sourcePath);
    LoadSave_ResolveSavePath(destinationPath, destination);
    if (!LoadSave_ReadWholeFile(sourcePath, bytes) && !LoadSave_LoadBundleFile(source, bytes)) {
        ReleaseConsole->Output("Unable to open source file %s\n", source ? source : "");
        return -1;
    }
    if (destinationPath.empty() || !File_CreateDirectoriesForPath(destinationPath) ||
        !LoadSave_ReplaceFile(destinationPath, bytes.data(), bytes.size())) {
        ReleaseConsole->Output("Unable to open destination file %s\n", destination ? destination : "");
        return -1;
    }
    return 0;
}

int FileSystem_Attributes(const char* name) {
    std::string path;
    if (!LoadSave_FindFile(name, path)) return 0;
    const std::string base = path.substr(FilePath::ParentOf(path).size() + 1);
    return AttributesOf(path, base.c_str()) & 0x37;
}

bool Directory_Exists(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (File_IsDirectory(path.c_str())) return true;
    LoadSave_ResolveBundlePath(path, name);
    return File_IsDirectory(path.c_str());
}

bool Directory_Create(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    return !path.empty() && File_CreateDirectoryTree(path);
}

void Directory_Destroy(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (InSaveArea(path)) File_DeleteDirectory(path);
}

bool File_DeleteDirectory(const std::string& path) {
    // Walk down from the root one component at a time without following links, so that neither
    // the folder nor any folder above it can lead out through a symbolic link.
    const std::string full = FilePath::Normalise(path, FilePath::CurrentDirectory());
    if (full == "/") return false;
    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string_view rest = std::string_view(full).substr(1);
    std::string parentName;
    int parent = -1;
    while (folder >= 0 && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string part(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        int next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (parent >= 0) close(parent);
        parent = folder;
        parentName = part;
        folder = next;
    }
    bool ok = folder >= 0 && DeleteContents(folder) && unlinkat(parent, parentName.c_str(), AT_REMOVEDIR) == 0;
    if (folder >= 0) close(folder);
    if (parent >= 0) close(parent);
    return ok;
}

std::string FileFind_First(const char* mask, int attributes) {
    FileFind_Close();
    std::string savePattern, bundlePattern;
    LoadSave_ResolveSavePath(savePattern, mask);
    LoadSave_ResolveBundlePath(bundlePattern, mask);
    CollectMatches(savePattern, attributes);
    CollectMatches(bundlePattern, attributes);
    if (g_Find.names.empty()) return std::string();
    g_Find.inProgress = true;
    g_Find.next = 1;
    return g_Find.names[0];
}

std::string FileFind_Next() {
    if (!g_Find.inProgress || g_Find.next >= g_Find.names.size()) return std::string();
    return g_Find.names[g_Find.next++];
}

void FileFind_Close() { g_Find = FileFindState{}; }

void File_InitTempDirectory() {
    for (const char* variable : {"TMPDIR", "TEMP", "TMP"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            g_TempDirectory = value;
            return;
        }
    }
    g_TempDirectory = "/tmp";
}

std::string File_GetTempDirectory() {
    if (g_TempDirectory.empty()) File_InitTempDirectory();
    return g_TempDirectory;
}

std::string Environment_GetVariable(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}
