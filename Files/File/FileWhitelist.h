#pragma once
// Paths outside the save area that the player or the platform allowed explicitly: a file chosen
// in an open or save dialog, a workshop item's folder, a temporary folder a game names. Entries
// are added, never removed.

#include <string>
#include <vector>

struct FileWhitelistEntry {
    std::string path;  // normalised absolute path
    bool folder;
};

struct FileWhitelist {
    std::vector<FileWhitelistEntry> entries;  // newest first
};

// Normalises the path (against the current folder) and puts it in front of the list.
void FileWhitelist_Add(FileWhitelist& list, const char* path, bool folder);

// A folder entry allows every path within it (whole components); a file entry allows exactly its
// own path. Case-sensitive, as the file system is. path must be normalised.
bool FileWhitelist_Allows(const FileWhitelist& list, const std::string& path);
// True when a folder entry holds the path (file entries are not looked at): a producer that adds
// folders asks it first, so that one folder is listed once.
bool FileWhitelist_Contains(const FileWhitelist& list, const std::string& path);

extern FileWhitelist g_FileReadWhitelist;
extern FileWhitelist g_FileWriteWhitelist;
