#pragma once
// Lexical path handling for the save area and the sandbox: every name a script gives is turned
// into one absolute, normalised form before any prefix test, so ".." or a backslash can never
// carry a name out of the folder it appears to be in.

#include <string>
#include <string_view>

namespace FilePath {

// Every backslash becomes a slash (scripts written for other systems use backslashes).
std::string ToSlashes(std::string_view path);

// The absolute form of a path: relative names are taken against base (an absolute folder),
// backslashes become slashes, "." and empty components vanish and ".." removes the component
// before it (never climbing above the root). No file-system access, no link resolution.
std::string Normalise(std::string_view path, std::string_view base);

// The process's current folder, without a trailing slash ("/" for the root).
std::string CurrentDirectory();

// A folder path with exactly one trailing slash.
std::string WithTrailingSlash(std::string_view folder);

// True when path is the folder itself or lies below it. Whole components only: "/a/game" does
// not contain "/a/gamedata/x". Both are normalised absolute paths; a trailing slash on folder is
// optional. Case-sensitive.
bool IsWithin(std::string_view path, std::string_view folder);

// The part of path after folder, without a leading slash (path must be IsWithin folder).
std::string RelativeTo(std::string_view path, std::string_view folder);

// The text before the last slash or backslash (empty when there is none).
std::string_view ParentOf(std::string_view path);

}  // namespace FilePath
