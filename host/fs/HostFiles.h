#pragma once
// Files and folders on the host. Paths are absolute and use '/'.
//
// A place may be confined to a folder that its path lies strictly below (the save area). Then
// everything after that folder is resolved without ever leaving it: a symbolic link is followed
// only while it stays inside, a link to an absolute path and a ".." that climbs above the folder
// are refused, and the last component is opened without following a link that was planted after
// the check. The folder itself may be reached through links (a data folder that lives on another
// disk). Without a root the path is used as the system resolves it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HostFsPlace {
    std::string path;
    std::string root;  // empty: not confined
};

enum class HostFsKind { Missing, File, Folder, Other };

struct HostFsInfo {
    HostFsKind kind = HostFsKind::Missing;
    uint64_t size = 0;
    bool writable = false;  // the process may write to it
};

// What the place names, following links (inside the root when confined).
HostFsInfo HostFs_Stat(const HostFsPlace& place);
// True when the place names something other than a folder that can be opened for reading.
bool HostFs_CanRead(const HostFsPlace& place);
// The whole file; false for a folder or when it cannot be read (out is then unchanged).
bool HostFs_ReadFile(const HostFsPlace& place, std::string& out);

// Replaces a file as a whole: the bytes go to a temporary file ".runner-save-XXXXXXXXXXXX" beside it
// (keeping the old file's permissions), which is flushed to the disk and renamed over the old
// file on Commit. Until then, and whenever something fails, the old file stays as it was; an
// unfinished replacement removes its temporary file.
class HostFsReplacement {
public:
    HostFsReplacement() = default;
    HostFsReplacement(const HostFsReplacement&) = delete;
    HostFsReplacement& operator=(const HostFsReplacement&) = delete;
    ~HostFsReplacement();

    bool Begin(const HostFsPlace& place);
    bool Write(const void* data, size_t size);
    bool Commit();
    void Abort();
    // Why the last step failed, as the system words it.
    const std::string& Error() const { return m_error; }

private:
    bool Fail(int error);
    int m_folder = -1;
    int m_file = -1;
    std::string m_name, m_temporary, m_error;
};

// False when the file system would refuse the name as too long (a component or the whole path).
bool HostFs_NameFits(const HostFsPlace& place);
// Creates one folder (its parent must exist); true when a folder is there afterwards.
bool HostFs_MakeFolder(const HostFsPlace& place);
// Creates the folder and every missing folder above it (the root too) in one walk down the path;
// true when a folder is there afterwards.
bool HostFs_MakeFolders(const HostFsPlace& place);
// Removes the entry itself (a link is removed, never followed); false for a folder.
bool HostFs_RemoveFile(const HostFsPlace& place);
// Renames the entry itself; both places are resolved under their own roots.
bool HostFs_Rename(const HostFsPlace& from, const HostFsPlace& to);
// Removes a folder with everything in it. No link is followed on the way to it or inside it
// (links inside are removed as entries); a confined place may not name its root. Without a root
// the whole path from "/" must be free of links. It holds a few files open whatever the depth.
// On failure `error`, when given, gets the system's error number (what was removed stays removed).
bool HostFs_RemoveTree(const HostFsPlace& place, int* error = nullptr);
// The names in a folder, without "." and "..". False when it cannot be listed.
bool HostFs_ListFolder(const HostFsPlace& place, std::vector<std::string>& names);

// True when the name matches a mask of '*', '?' and '[...]', ignoring case.
bool HostFs_MatchesMask(const std::string& mask, const std::string& name);
// True for names that a replacement leaves behind when it is killed: ".runner-save-" and twelve
// letters or digits, or an older runner's ".<name>.runner-save-" and six. No other name is the
// runner's to remove.
bool HostFs_IsTemporaryName(const std::string& name);
// Removes every temporary file of a replacement in the folder and the folders below it, never
// following links. Returns how many went.
int HostFs_RemoveStaleTemporaries(const std::string& folder);

// The longest path, in bytes, that the system opens.
size_t HostFs_MaxPathLength();

// The process's current folder, without a trailing slash ("/" for the root).
std::string HostFs_CurrentFolder();
// Creates a new empty folder "<prefix>XXXXXX" and returns its path; empty when it cannot.
std::string HostFs_MakeUniqueFolder(const std::string& prefix);
