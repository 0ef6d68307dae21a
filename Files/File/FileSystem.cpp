/*
 * Carries out file and folder operations on names that scripts give. A name is first resolved to a
 * path through the LoadSave functions, and host calls then take the place LoadSave_PlaceOf gives
 * for it. Delete, rename and folder removal go ahead only if InSaveArea accepts the resolved path.
 * There is a single search: FileFind_First fills g_Find, FileFind_Next walks it and FileFind_Close
 * empties it, so a new search ends the one before.
 */
#include "Files/File/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"
#include "host/fs/HostFiles.h"

namespace {

struct FileFindState {
    std::vector<std::string> names;
    size_t next = 0;
    bool inProgress = false;
};

FileFindState g_Find;
std::string g_TempDirectory;

// An empty path or an unset save folder counts as outside, so callers refuse the change.
bool InSaveArea(const std::string& path) {
    const std::string& save = LoadSave_GetSaveDirectory();
    return !path.empty() && !save.empty() && FilePath::IsWithin(path, save);
}

// The path decides the kind and the write bit; name serves only for the leading full stop that
// marks a hidden file. A missing file gives 0.
int AttributesOf(const std::string& path, const char* name) {
    const HostFsInfo info = HostFs_Stat(LoadSave_PlaceOf(path));
    if (info.kind == HostFsKind::Missing) return 0;
    int bits = 0;
    if (info.kind == HostFsKind::Folder) bits |= eFileAttr_Directory;
    if (info.kind == HostFsKind::File) bits |= eFileAttr_Archive;
    if (!info.writable) bits |= eFileAttr_ReadOnly;
    if (name && name[0] == '.') bits |= eFileAttr_Hidden;
    return bits;
}

void CollectMatches(const std::string& pattern, int wanted) {
    if (pattern.empty()) return;
    const std::string folder(FilePath::ParentOf(pattern));
    const std::string mask = pattern.substr(folder.size() + 1);
    std::vector<std::string> names;
    if (!HostFs_ListFolder(LoadSave_PlaceOf(folder.empty() ? "/" : folder), names)) return;
    for (const std::string& name : names) {
        if (!HostFs_MatchesMask(mask, name)) continue;
        const int bits = AttributesOf(folder + "/" + name, name.c_str());
        // Folders need the directory bit. Files all pass when no other bit is asked for (0 or 16);
        // otherwise they must share one, so 2 takes hidden files only.
        const bool taken = (bits & eFileAttr_Directory) ? (wanted & eFileAttr_Directory) != 0
                                                        : (wanted & ~eFileAttr_Directory) == 0 || (wanted & bits) != 0;
        if (!taken) continue;
        // The save area is collected first, so a name found in both places keeps its position from
        // there.
        if (std::find(g_Find.names.begin(), g_Find.names.end(), name) == g_Find.names.end())
            g_Find.names.push_back(name);
    }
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
    // No value means there was nothing to rename, while false below means that the new name was
    // refused or the host's rename failed.
    if (!InSaveArea(from) || !File_ExistsUTF8(from.c_str())) return std::nullopt;
    LoadSave_ResolveSavePath(to, newName);
    if (!InSaveArea(to)) return false;
    return HostFs_Rename(LoadSave_PlaceOf(from), LoadSave_PlaceOf(to));
}

int FileSystem_Copy(const char* source, const char* destination) {
    std::string sourcePath, destinationPath, bytes;
    LoadSave_FindFile(source, sourcePath);
    LoadSave_ResolveSavePath(destinationPath, destination);
    // The bundle loader gets the name as the script gave it, and only after reading the found path
    // has failed.
    if (!LoadSave_ReadWholeFile(sourcePath, bytes) && !LoadSave_LoadBundleFile(source, bytes)) {
        ReleaseConsole->Output("Unable to open source file %s\n", source ? source : "");
        return -1;
    }
    // The source is already in memory, so a source that cannot be read leaves no new folders
    // behind.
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
    // 0x37 is 1 + 2 + 4 + 16 + 32, the five attribute bits that scripts know.
    return AttributesOf(path, base.c_str()) & 0x37;
}

bool Directory_Exists(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (File_IsDirectory(path.c_str())) return true;
    // The bundle is asked only after the save area has no such folder.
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
    // The save area itself ("", ".", "sub/..") holds every save: never removed as a whole.
    const std::string& save = LoadSave_GetSaveDirectory();
    // The comparison relies on save ending in exactly one slash, the form WithTrailingSlash gives
    // the path.
    if (!InSaveArea(path) || FilePath::WithTrailingSlash(path) == save) return;
    int error = 0;
    // A folder that is not there is nothing to remove; any other failure leaves part of the tree.
    if (!File_DeleteDirectory(path, &error) && error != ENOENT) {
        ReleaseConsole->Output("Unable to remove directory %s: %s\n", name ? name : "", std::strerror(error));
    }
}

// Does not check for the save area; that is up to the caller. A relative path is taken against the
// current folder, and anything that normalises to "/", such as "/..", is refused with EPERM.
bool File_DeleteDirectory(const std::string& path, int* error) {
    const std::string full = FilePath::Normalise(path, FilePath::CurrentDirectory());
    if (full == "/") {
        if (error) *error = EPERM;
        return false;
    }
    return HostFs_RemoveTree(LoadSave_PlaceOf(full), error);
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
    // Name 0 is returned here, so FileFind_Next goes on from 1.
    g_Find.next = 1;
    return g_Find.names[0];
}

std::string FileFind_Next() {
    // Past the last name the answer stays empty until a new search starts.
    if (!g_Find.inProgress || g_Find.next >= g_Find.names.size()) return std::string();
    return g_Find.names[g_Find.next++];
}

void FileFind_Close() { g_Find = FileFindState{}; }

void File_InitTempDirectory() {
    // The first variable that is set and not empty wins, in this order.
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
    // Looked up on first use if start-up has not done it, then kept.
    if (g_TempDirectory.empty()) File_InitTempDirectory();
    return g_TempDirectory;
}

std::string Environment_GetVariable(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}
