#pragma once
// The runner's well-known folders and the start-up relocation of files whose names carry folder
// markers.

#include <string>

// The program's own path (cached).
const std::string& Platform_GetExecutablePath();
// The folder of the game file with a trailing '/', computed once per game life.
const std::string& Platform_GetGameDirectory();
// The save area with a trailing '/' (empty while the game has no project name).
const std::string& Platform_GetSaveDirectory();
// Forgets the game directory (a new game life computes it again).
void Platform_ResetGameDirectory();

// The full path of a file name: resolved against the current folder, symbolic links kept apart
// only for names that do not exist yet.
std::string Platform_FullPath(const std::string& name);

// Moves every plain file of `folder` whose name holds '@' markers into the folders the markers
// name: "levels@one@map.dat" becomes levels/one/map.dat. Hidden files (leading '.') are left alone,
// and so is a name with an empty, "." or ".." part, so no file can leave the folder; an existing
// file is never replaced. Returns the number of files moved.
int Platform_MoveFileToFolders(const std::string& folder, const std::string& name);
int Platform_MoveAtFiles(const std::string& folder = ".");
