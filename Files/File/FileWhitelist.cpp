/*
 * Two program-wide lists, one for reading and one for writing, hold paths in normalised form, so a
 * lookup needs no more than comparing text or folder components.
 */
#include "Files/File/FileWhitelist.h"

#include "Files/File/FilePath.h"

FileWhitelist g_FileReadWhitelist;
FileWhitelist g_FileWriteWhitelist;

void FileWhitelist_Add(FileWhitelist& list, const char* path, bool folder) {
    // A null or empty path adds no entry.
    if (!path || !*path) return;
    std::string full = FilePath::Normalise(path, FilePath::CurrentDirectory());
    list.entries.insert(list.entries.begin(), FileWhitelistEntry{std::move(full), folder});
}

bool FileWhitelist_Allows(const FileWhitelist& list, const std::string& path) {
    for (const FileWhitelistEntry& entry : list.entries) {
        // A file entry "/a/b" allows "/a/b" alone, while a folder entry "/a" also allows "/a/b/c".
        if (entry.folder ? FilePath::IsWithin(path, entry.path) : path == entry.path) return true;
    }
    return false;
}

bool FileWhitelist_Contains(const FileWhitelist& list, const std::string& path) {
    for (const FileWhitelistEntry& entry : list.entries) {
        if (entry.folder && FilePath::IsWithin(path, entry.path)) return true;
    }
    return false;
}
