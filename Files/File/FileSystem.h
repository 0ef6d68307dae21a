#pragma once
// The file and folder operations under the File built-ins. Every name goes through the save-area
// rules: reads by the lookup order (save area, then bundle), changes only inside the save area.

#include <optional>
#include <string>

// Attribute bits as scripts see them.
enum : int {
    eFileAttr_ReadOnly = 1,
    eFileAttr_Hidden = 2,
    eFileAttr_System = 4,
    eFileAttr_Directory = 16,
    eFileAttr_Archive = 32,
};

bool FileSystem_Exists(const char* name);
bool FileSystem_Delete(const char* name);  // only a file in the save area
// Both names resolved into the save area; nullopt when old is not in the save area.
std::optional<bool> FileSystem_Rename(const char* oldName, const char* newName);
// 0 when copied into the save area, -1 otherwise.
int FileSystem_Copy(const char* source, const char* destination);
int FileSystem_Attributes(const char* name);  // 0 when the file is in neither place

bool Directory_Exists(const char* name);
bool Directory_Create(const char* name);
// Removes a folder of the save area with everything in it. Symbolic links inside are removed,
// never followed, and a path that reaches its folder through a link is refused.
void Directory_Destroy(const char* name);
// Deletes a folder tree without following symbolic links; false at the first failure, with the
// system's error number in `error` when given.
bool File_DeleteDirectory(const std::string& path, int* error = nullptr);

// file_find_first: lists the names matching the mask in the save area, then in the bundle, each
// once; folders only when the attributes ask for them. The first name, or the empty text.
std::string FileFind_First(const char* mask, int attributes);
std::string FileFind_Next();
void FileFind_Close();

// The temporary folder: $TMPDIR, $TEMP or $TMP, else "/tmp".
void File_InitTempDirectory();
std::string File_GetTempDirectory();

// The variable's value, the empty text when it is not set.
std::string Environment_GetVariable(const char* name);
