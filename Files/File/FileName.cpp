/*
 * Cuts file names, folders and extensions out of path text, reading the file system only for a
 * bare name. Filename_Path and Filename_Dir then ask FolderOfFoundFile, which gives the folder of
 * the copy that the lookup finds, or empty text.
 */
#include "Files/File/FileName.h"

#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"

namespace {

// The folder of the file the lookup order finds for a bare name.
std::string FolderOfFoundFile(const char* name) {
    std::string found;
    if (!LoadSave_FindFile(name, found)) return std::string();
    return std::string(FilePath::ParentOf(found));
}

}  // namespace

std::string Filename_Name(const char* path) {
    if (!path) return std::string();
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // The later separator wins, so "a/b\c.txt" gives "c.txt".
    const char* last = slash > backslash ? slash : backslash;
    return last ? std::string(last + 1) : std::string(path);
}

std::string Filename_Path(const char* path) {
    if (!path) {
        Error_Fatal("null string passed to filename_path");
        return std::string();
    }
    std::string folder = FilePath::ToSlashes(FilePath::ParentOf(path));
    // "/x" also has an empty parent, but its separator keeps it out of the lookup and the result
    // is "/".
    if (folder.empty() && !std::strpbrk(path, "/\\")) {
        folder = FolderOfFoundFile(path);
        if (folder.empty()) return std::string();
    }
    return folder + "/";
}

std::string Filename_Dir(const char* path) {
    if (!path) {
        Error_Fatal("null string passed to filename_dir");
        return std::string();
    }
    std::string text = path;
    // One trailing separator goes first, so "saves/deep/" gives "saves"; the size test keeps a
    // lone "/" whole.
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    if (!std::strpbrk(text.c_str(), "/\\")) return FolderOfFoundFile(path);
    return FilePath::ToSlashes(FilePath::ParentOf(text));
}

std::string Filename_Drive(const char*) { return std::string(); }

std::string Filename_Ext(const char* path) {
    if (!path) return std::string();
    const char* dot = std::strrchr(path, '.');
    return dot ? std::string(dot) : std::string();
}

std::string Filename_ChangeExt(const char* path, const char* extension) {
    if (!path) return std::string();
    const std::string ext = extension ? extension : "";
    const char* dot = std::strrchr(path, '.');
    // The last full stop counts even inside a folder name: "dir.v2\a" with ".ini" gives "dir.ini".
    if (dot) return std::string(path, dot) + ext;
    if (!ext.empty() && ext[0] != '.') return std::string(path) + "." + ext;
    return std::string(path) + ext;
}
