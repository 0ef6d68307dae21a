/*
 * Decides which real path a file name may reach, and reads, writes and deletes whole files there.
 * A name is made a full path, then mapped into the save area for writing or the game folder for
 * bundled files; a refused name gives an empty path, which the file helpers treat as failure.
 * Lookups try the save area first, then the game folder. All settings sit in one shared
 * configuration, and the save folder is worked out from it on first use, so the setters belong
 * before the first file access.
 */
#include "Files/File/LoadSave.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/FilePath.h"
#include "Files/File/FileWhitelist.h"
#include "Platform/MemoryManager.h"
#include "host/fs/HostFiles.h"

namespace {

constexpr const char* kRunnerProjectName = "runner";

// saveDirectory counts only while saveDirectoryKnown is set. Knowing the folder and opening it are
// separate steps, because path checks may need the folder earlier than its announcement.
struct SandboxConfig {
    std::string projectName = kRunnerProjectName;
    bool roaming = false;
    std::string gameDirectory;     // set folder, trailing slash; empty: the current folder
    std::string workingDirectory;  // normalised, trailing slash; empty: unset
    std::string parentSaveDirectory;
    bool sandboxDisabled = false;

    bool saveDirectoryKnown = false;
    bool saveDirectoryOpened = false;  // announced and swept
    std::string saveDirectory;
    std::string gameDirectoryCache;
};

SandboxConfig& Config() {
    static SandboxConfig config;
    return config;
}

// A relative folder is resolved against the current folder at the time of the call, so a later
// change of that folder does not move it. Null or empty gives an empty text, which the settings
// take as unset.
std::string NormalisedFolder(const char* folder) {
    if (!folder || !*folder) return std::string();
    return FilePath::WithTrailingSlash(FilePath::Normalise(folder, FilePath::CurrentDirectory()));
}

std::string FullPathOf(const char* name) { return FilePath::Normalise(name, FilePath::CurrentDirectory()); }

void RefuseFileOperation(const std::string& path) {
    ReleaseConsole->Output("Error! not allowing file operation with filename '%s'.\n", path.c_str());
}

// A path the system could not open anyway is refused before anything walks it.
bool TooLong(const std::string& path) {
    if (path.size() <= HostFs_MaxPathLength()) return false;
    RefuseFileOperation(path);
    return true;
}

// The XDG base folder: the variable when it holds an absolute path, else HOME plus the default.
std::string XdgBase(const char* variable, const char* homeRelative) {
    // A relative value is ignored like a missing one. With HOME=/home/u the data default becomes
    // /home/u/.local/share, and without HOME it falls under /tmp.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + homeRelative;
}

// Copies the whole path or none of it, since a cut path would name another file. A path of 10
// characters needs a capacity of 11; at 10 the output is empty. The result code is passed through
// unchanged, so callers must test the output for emptiness.
int CopyOut(char* out, size_t capacity, const std::string& path, int result) {
    if (!out || capacity == 0) return result;
    if (path.size() >= capacity) {
        ReleaseConsole->Output("Error! not allowing file operation with filename '%s'.\n", path.c_str());
        out[0] = '\0';
        return result;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return result;
}

// Adds a zero byte after the data so that text can be used as a C string; the reported size leaves
// it out. The block comes from Mem_Alloc and belongs to the caller. When allocation fails, outSize
// is not touched.
uint8_t* ToBlock(const std::string& bytes, int* outSize) {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(bytes.size() + 1));
    if (!block) return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    if (outSize) *outSize = static_cast<int>(bytes.size());
    return block;
}

}  // namespace

// Forgets the save folder so that the next use derives it from the new name. This also discards a
// folder given to LoadSave_SetSaveDirectory, which therefore has to be called after this one and
// after LoadSave_SetRoamingSaveArea.
void LoadSave_SetProjectName(const char* name) {
    Config().projectName = name ? name : "";
    Config().saveDirectoryKnown = false;
    Config().saveDirectoryOpened = false;
}

const std::string& LoadSave_GetProjectName() { return Config().projectName; }

void LoadSave_SetRoamingSaveArea(bool roaming) {
    Config().roaming = roaming;
    Config().saveDirectoryKnown = false;
    Config().saveDirectoryOpened = false;
}

void LoadSave_SetGameDirectory(const char* folder) {
    // The working_directory variable names the same folder, as the loader was given it.
    Config().gameDirectory = NormalisedFolder(folder);
    // Overwrites any earlier working directory, so a different one must be set after the game
    // folder.
    Config().workingDirectory = Config().gameDirectory;
    Config().gameDirectoryCache.clear();
}

void LoadSave_SetWorkingDirectory(const char* folder) { Config().workingDirectory = NormalisedFolder(folder); }
void LoadSave_SetParentSaveDirectory(const char* folder) { Config().parentSaveDirectory = NormalisedFolder(folder); }
// An empty folder clears the known flag, which brings back the folder derived from the project
// name.
void LoadSave_SetSaveDirectory(const char* folder) {
    Config().saveDirectory = NormalisedFolder(folder);
    Config().saveDirectoryKnown = !Config().saveDirectory.empty();
    Config().saveDirectoryOpened = false;
}
void LoadSave_SetSandboxDisabled(bool disabled) { Config().sandboxDisabled = disabled; }

namespace {

// The save area of a project, with a trailing slash; empty for an empty name.
std::string SaveDirectoryOf(const std::string& projectName, bool roaming) {
    if (projectName.empty()) return std::string();
    std::string base = roaming ? XdgBase("XDG_CONFIG_HOME", ".config") : XdgBase("XDG_DATA_HOME", ".local/share");
    // The project name is one folder: separators in it must not add levels.
    std::string folder = projectName;
    // "a/b" becomes "a_b". The names "." and ".." have no separator to replace but would still
    // lead to the base folder or above it, hence the extra test below.
    for (char& c : folder)
        if (c == '/' || c == '\\') c = '_';
    if (folder == "." || folder == "..") folder = "_";
    return FilePath::WithTrailingSlash(FilePath::Normalise(base, "/") + "/" + folder);
}

// The save area without announcing it: the confinement of paths needs it before any script name
// has been resolved (the loader checks the game file first).
const std::string& KnownSaveDirectory() {
    SandboxConfig& config = Config();
    if (!config.saveDirectoryKnown) {
        // Set even when the result is empty, so a project without a name is not worked out again
        // on each call.
        config.saveDirectoryKnown = true;
        config.saveDirectory = SaveDirectoryOf(config.projectName, config.roaming);
    }
    return config.saveDirectory;
}

// The folder that a path in a save area must not leave, or empty.
std::string ConfiningFolder(const std::string& path) {
    const std::string* folders[] = {&KnownSaveDirectory(), &Config().parentSaveDirectory};
    for (const std::string* folder : folders) {
        if (folder->empty()) continue;
        // The stored folders end in a slash; the bare form is what the length comparison and the
        // caller need.
        const std::string bare = folder->substr(0, folder->size() - 1);
        // The folder itself is not confined, only what lies below it. With /s/game, the path
        // /s/game/a.ini gives /s/game, but /s/game gives an empty text, so the save folder can
        // itself be created.
        if (path.size() > bare.size() && FilePath::IsWithin(path, bare)) return bare;
    }
    return std::string();
}

}  // namespace

const std::string& LoadSave_GetSaveDirectory() {
    SandboxConfig& config = Config();
    const std::string& save = KnownSaveDirectory();
    // Announces and sweeps once for each folder set; the setters clear the flag when the folder
    // may have changed.
    if (!config.saveDirectoryOpened) {
        config.saveDirectoryOpened = true;
        if (!save.empty()) {
            DebugConsole->Output("SavePrePend = %s\n", save.c_str());
            // Temporary files of saves that were killed before they could be renamed into place.
            HostFs_RemoveStaleTemporaries(save);
        }
    }
    return save;
}

// Uses the fixed runner name and the non-roaming base, whatever project is currently set.
std::string LoadSave_RunnerSaveDirectory() { return SaveDirectoryOf(kRunnerProjectName, false); }

// Pairs a path with the save folder it must stay in; an empty folder means no such limit applies.
HostFsPlace LoadSave_PlaceOf(const std::string& path) { return HostFsPlace{path, ConfiningFolder(path)}; }

const std::string& LoadSave_GetGameDirectory() {
    SandboxConfig& config = Config();
    if (!config.gameDirectory.empty()) return config.gameDirectory;
    // The current folder is remembered at the first call, so the game folder stays put if the
    // process changes folder later.
    if (config.gameDirectoryCache.empty())
        config.gameDirectoryCache = FilePath::WithTrailingSlash(FilePath::CurrentDirectory());
    return config.gameDirectoryCache;
}

// Returns -1 for a null name and 0 otherwise, even when the path is refused, so an empty output is
// the sign of refusal. With the current folder /home/u and the game in /opt/g, "a.txt" becomes
// /home/u/a.txt and then /opt/g/a.txt.
int LoadSave_ResolveBundlePath(std::string& out, const char* name) {
    out.clear();
    if (!name) return -1;
    const SandboxConfig& config = Config();
    const std::string full = FullPathOf(name);
    if (TooLong(full)) return 0;
    const std::string cwd = FilePath::CurrentDirectory();
    const std::string& game = LoadSave_GetGameDirectory();

    // Tested first because the game folder may lie below the current one: with /home/u and
    // /home/u/g, the path /home/u/g/a would otherwise become /home/u/g/g/a.
    if (FilePath::IsWithin(full, game)) {
        out = full;
    } else if (FilePath::IsWithin(full, cwd)) {
        out = game + FilePath::RelativeTo(full, cwd);
    } else if (!config.workingDirectory.empty() && FilePath::IsWithin(full, config.workingDirectory)) {
        out = game + FilePath::RelativeTo(full, config.workingDirectory);
    } else if (config.sandboxDisabled || FileWhitelist_Allows(g_FileReadWhitelist, full)) {
        // The read whitelist is asked only about paths outside all the folders above.
        out = full;
    }
    return 0;
}

// Has the same results as the bundle version: -1 for null, else 0 with an empty output on refusal.
// The order of the tests decides: save area, current folder, working directory, parent save
// folder, and only then the whitelist or a disabled sandbox.
int LoadSave_ResolveSavePath(std::string& out, const char* name) {
    out.clear();
    if (!name) return -1;
    const SandboxConfig& config = Config();
    const std::string full = FullPathOf(name);
    if (TooLong(full)) return 0;
    const std::string cwd = FilePath::CurrentDirectory();
    const std::string& save = LoadSave_GetSaveDirectory();
    const bool allowed = FileWhitelist_Allows(g_FileWriteWhitelist, full);

    // A path already inside the save area stays as it is. This test comes first so that a save
    // area below the current folder (a game started from the home folder) is not nested again.
    bool mapped = true;
    if (!save.empty() && FilePath::IsWithin(full, save)) {
        out = full;
    } else if (!save.empty() && FilePath::IsWithin(full, cwd)) {
        // With the save area /s/game/ and the current folder /home/u, /home/u/a/b.ini becomes
        // /s/game/a/b.ini, keeping the subfolder.
        out = save + FilePath::RelativeTo(full, cwd);
    } else if (!save.empty() && !config.workingDirectory.empty() && FilePath::IsWithin(full, config.workingDirectory)) {
        out = save + FilePath::RelativeTo(full, config.workingDirectory);
    } else {
        mapped = false;
    }
    if (mapped) {
        // Redirection wins over the whitelist, so a whitelisted path that is moved gets a warning.
        if (allowed) ReleaseConsole->Output("Warning! Save location - redirected to: '%s'\n", out.c_str());
        return 0;
    }
    if (!config.parentSaveDirectory.empty() && FilePath::IsWithin(full, config.parentSaveDirectory)) {
        out = full;
        if (allowed)
            ReleaseConsole->Output("Warning! Save location - redirected to  parent app working dir: '%s'\n",
                                   out.c_str());
        return 0;
    }
    // Reached only by paths that no folder above claimed. Disabling the sandbox therefore does not
    // stop names under the current folder from being redirected while there is a save area.
    if (config.sandboxDisabled || allowed) {
        out = full;
    } else {
        RefuseFileOperation(full);
    }
    return 0;
}

int LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name) {
    std::string path;
    int result = LoadSave_ResolveBundlePath(path, name);
    return CopyOut(out, capacity, path, result);
}

int LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name) {
    std::string path;
    int result = LoadSave_ResolveSavePath(path, name);
    return CopyOut(out, capacity, path, result);
}

bool LoadSave_BundleFileExists(const char* name) {
    std::string path;
    LoadSave_ResolveBundlePath(path, name);
    return !path.empty() && File_ExistsUTF8(path.c_str());
}

bool LoadSave_SaveFileExists(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    return !path.empty() && File_ExistsUTF8(path.c_str());
}

// A copy in the save area hides the bundled file of the same name, so changed settings are read
// back instead of the originals.
bool LoadSave_FindFile(const char* name, std::string& out) {
    out.clear();
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(out, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(out, name);
    }
    return !out.empty();
}

bool LoadSave_ReadWholeFile(const std::string& path, std::string& out) {
    return !path.empty() && HostFs_ReadFile(LoadSave_PlaceOf(path), out);
}

// Expects a path that is already resolved; names are not mapped here.
uint8_t* LoadSave_ReadWholeFile(const char* path, int* outSize) {
    std::string bytes;
    if (!path || !LoadSave_ReadWholeFile(std::string(path), bytes)) return nullptr;
    return ToBlock(bytes, outSize);
}

bool LoadSave_LoadBundleFile(const char* name, std::string& out) {
    std::string path;
    LoadSave_ResolveBundlePath(path, name);
    return LoadSave_ReadWholeFile(path, out);
}

bool LoadSave_LoadSaveFile(const char* name, std::string& out) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    return LoadSave_ReadWholeFile(path, out);
}

// An empty file still gives a block, with size 0 and one zero byte, so null means failure and not
// emptiness.
uint8_t* LoadSave_LoadBundleFile(const char* name, int* outSize) {
    std::string bytes;
    return LoadSave_LoadBundleFile(name, bytes) ? ToBlock(bytes, outSize) : nullptr;
}

uint8_t* LoadSave_LoadSaveFile(const char* name, int* outSize) {
    std::string bytes;
    return LoadSave_LoadSaveFile(name, bytes) ? ToBlock(bytes, outSize) : nullptr;
}

uint8_t* LoadSave_LoadFoundFile(const char* name, int64_t* outSize) {
    std::string path, bytes;
    if (!LoadSave_FindFile(name, path) || !LoadSave_ReadWholeFile(path, bytes)) return nullptr;
    int size = 0;
    // ToBlock counts in int, so larger files are turned down here although outSize has 64 bits.
    uint8_t* block = bytes.size() <= static_cast<size_t>(INT32_MAX) ? ToBlock(bytes, &size) : nullptr;
    if (block && outSize) *outSize = size;
    return block;
}

bool LoadSave_ReplaceFile(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') return false;
    HostFsReplacement replacement;
    // Commit runs only after Begin and Write have succeeded, so a partly written replacement is
    // never put in place.
    const bool ok = replacement.Begin(LoadSave_PlaceOf(path)) && replacement.Write(data, size) && replacement.Commit();
    if (!ok)
        ReleaseConsole->Output("Error! failed to write file '%s': %s\n", path.c_str(), replacement.Error().c_str());
    return ok;
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (path.empty()) return false;
    // LoadSave_ReplaceFile does not make folders itself, so a name such as "a/b.ini" needs its
    // folder first.
    File_CreateDirectoriesForPath(path);
    return LoadSave_ReplaceFile(path, data, size);
}

bool LoadSave_DeleteSaveFile(const char* name) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    // Only a regular file is deleted; a folder or a missing file gives false.
    return !path.empty() && File_Exists(path.c_str()) && HostFs_RemoveFile(LoadSave_PlaceOf(path));
}

// The path is used as given, so the caller must resolve the name first. The caller also closes the
// returned file.
FILE* LoadSave_fopen(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    return std::fopen(path, mode);
}

// Asks whether the path can be read, while File_Exists asks whether it is a regular file.
bool File_ExistsUTF8(const char* path) { return path && *path && HostFs_CanRead(LoadSave_PlaceOf(path)); }

bool File_Exists(const char* path) {
    return path && *path && HostFs_Stat(LoadSave_PlaceOf(path)).kind == HostFsKind::File;
}

bool File_IsDirectory(const char* path) {
    return path && *path && HostFs_Stat(LoadSave_PlaceOf(path)).kind == HostFsKind::Folder;
}

bool File_CreateDirectoryTree(const std::string& path) {
    if (path.empty()) return false;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The loop above stops at one character, so "/" survives it and is accepted here without being
    // created.
    if (folder == "/" || File_IsDirectory(folder.c_str())) return true;
    return HostFs_MakeFolders(LoadSave_PlaceOf(folder));
}

bool File_CreateDirectoriesForPath(const std::string& filePath) {
    std::string_view parent = FilePath::ParentOf(filePath);
    // With no parent to create, "/a.txt" succeeds because the root is there, while a bare "a.txt"
    // fails.
    if (parent.empty()) return filePath.find('/') == 0;
    return File_CreateDirectoryTree(std::string(parent));
}
