#pragma once
// The save area and the file sandbox. Every file name a script gives is resolved here before it
// is opened: reads come from the save area or the game's bundle (the folder of the game data
// file), writes always land in the save area ($XDG_DATA_HOME/<project name>/), and names outside
// both places are refused unless a whitelist or the game's "open file access" option allows them.
// Names are normalised lexically first (backslashes become slashes, "." and ".." collapse).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/fs/HostFiles.h"

// Configuration, set by the loader once the game data file is known. Each setter drops what was
// computed from the old value.
void LoadSave_SetProjectName(const char* name);  // default "runner"
const std::string& LoadSave_GetProjectName();
void LoadSave_SetRoamingSaveArea(bool roaming);            // $XDG_CONFIG_HOME instead of $XDG_DATA_HOME
void LoadSave_SetGameDirectory(const char* folder);        // default: the current folder; also
                                                           // sets the working directory
void LoadSave_SetWorkingDirectory(const char* folder);     // the working_directory variable
void LoadSave_SetParentSaveDirectory(const char* folder);  // save area of a game that started us
void LoadSave_SetSaveDirectory(const char* folder);        // the save area a starting game chose
void LoadSave_SetSandboxDisabled(bool disabled);           // the "open file access" option

// The save area with a trailing slash, computed once; "SavePrePend = %s" is printed when it is.
// Empty while the project name is empty.
const std::string& LoadSave_GetSaveDirectory();
// The runner's own save area, $XDG_DATA_HOME/runner/, which is the save area until a header names
// the game's project.
std::string LoadSave_RunnerSaveDirectory();
// The bundle folder with a trailing slash.
const std::string& LoadSave_GetGameDirectory();

// A resolved path as the host resolves it: a path below the save area (or the save area of the
// game that started us) is confined to it, so that no symbolic link inside can lead out.
HostFsPlace LoadSave_PlaceOf(const std::string& path);

// Resolutions: 0 when done (out empty means refused), -1 for a null name. The buffer forms
// refuse (empty result) a path that does not fit the caller's capacity.
int LoadSave_ResolveBundlePath(std::string& out, const char* name);
int LoadSave_ResolveSavePath(std::string& out, const char* name);
int LoadSave_ResolveBundlePath(char* out, size_t capacity, const char* name);
int LoadSave_ResolveSavePath(char* out, size_t capacity, const char* name);

bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);
// The lookup order of every reader: the save area's copy when it exists, else the bundle's.
// False (out empty) when the file is in neither place.
bool LoadSave_FindFile(const char* name, std::string& out);

// Whole-file helpers. The string forms hold the bytes; the block forms return a block from the
// memory manager with a NUL after the data (the caller frees it with Mem_Free), null when the
// file cannot be read.
bool LoadSave_ReadWholeFile(const std::string& path, std::string& out);
uint8_t* LoadSave_ReadWholeFile(const char* path, int* outSize);
bool LoadSave_LoadBundleFile(const char* name, std::string& out);
bool LoadSave_LoadSaveFile(const char* name, std::string& out);
uint8_t* LoadSave_LoadBundleFile(const char* name, int* outSize);
uint8_t* LoadSave_LoadSaveFile(const char* name, int* outSize);
// The whole file the lookup order finds, as a memory-manager block; the reader that
// CStream_SetFileReader takes for CStream::LoadFile.
uint8_t* LoadSave_LoadFoundFile(const char* name, int64_t* outSize);

// Resolves the name into the save area, creates its folders and replaces the file as a whole.
// The new contents are written beside the old file and renamed over it, so a failed write (full
// disk, killed process) leaves the old file in place; a failure prints one console line.
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size);
// The same replacement for a path that is already resolved.
bool LoadSave_ReplaceFile(const std::string& path, const void* data, size_t size);
bool LoadSave_DeleteSaveFile(const char* name);

// Opens a path as given (no resolution).
FILE* LoadSave_fopen(const char* path, const char* mode);

// True when the path can be opened for reading.
bool File_ExistsUTF8(const char* path);
// True when the path names something that is neither a folder nor a device.
bool File_Exists(const char* path);
bool File_IsDirectory(const char* path);
// Creates a folder and its missing parents; true when it exists afterwards.
bool File_CreateDirectoryTree(const std::string& path);
// Creates the folders of a file path (everything before its last slash).
bool File_CreateDirectoriesForPath(const std::string& filePath);
