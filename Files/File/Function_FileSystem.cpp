// Files, folders, the file search, file names, programs, parameters and the environment; and
// zip_unzip, which the group registers after the ini built-ins.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/File/CommandLineParameters.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/FileName.h"
#include "Files/File/FileSystem.h"
#include "Files/File/Function_File.h"
#include "Files/File/Process.h"
#include "Files/File/Zip.h"

namespace {

// Files bundled with the game count as well as those in the save area; a name that climbs out,
// such as "../outside.txt", gives 0.
void F_FileExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, FileSystem_Exists(VLGetString(args, 0)));
}

// Removes files of the save area only, so a bundled file that file_exists finds still gives 0
// here.
void F_FileDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, FileSystem_Delete(VLGetString(args, 0)));
}

// Success gives 1. A source that lies only among the bundled files leaves the result undefined, so
// a script cannot count on a 0 for each failure.
void F_FileRename(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* oldName = VLGetString(args, 0);
    const char* newName = VLGetString(args, 1);
    Result_SetBool(result, FileSystem_Rename(oldName, newName));
}

// The result is a code and not a truth value: 0 means copied and -1 a missing source, the reverse
// of what file_rename suggests. A missing target folder is made on the way, as for
// "copies/one.txt".
void F_FileCopy(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* source = VLGetString(args, 0);
    const char* destination = VLGetString(args, 1);
    Result_SetReal(result, FileSystem_Copy(source, destination));
}

void F_DirectoryExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Directory_Exists(VLGetString(args, 0)));
}

// Missing parents are made too, so "made/deep" needs one call.
void F_DirectoryCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Directory_Create(VLGetString(args, 0)));
}

// Takes the folder with its contents and sets no result; a script learns the outcome by asking
// directory_exists.
void F_DirectoryDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Directory_Destroy(VLGetString(args, 0));
}

void F_FileFindFirst(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* mask = VLGetString(args, 0);
    int attributes = VLGetInt32(args, 1);
    Result_SetString(result, FileFind_First(mask, attributes));
}

// No handle passes between the search built-ins: FileFind_ keeps the state, so next continues what
// the last file_find_first began, until file_find_close.
void F_FileFindNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, FileFind_Next());
}

void F_FileFindClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { FileFind_Close(); }

// The second argument (the attributes to test) is ignored.
void F_FileAttributes(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The number is made of the fa_ bits: an ordinary file in the save area gives 32 (fa_archive),
    // and a missing one gives 0.
    Result_SetReal(result, FileSystem_Attributes(VLGetString(args, 0)));
}

void F_FilenameName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Filename_Name(VLGetString(args, 0)));
}

// Keeps the trailing separator and turns backslashes round: "saves\slot.ini" gives "saves/".
void F_FilenamePath(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Filename_Path(VLGetString(args, 0)));
}

// Drops the trailing separator: "saves/deep/slot.ini" gives "saves/deep".
void F_FilenameDir(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Filename_Dir(VLGetString(args, 0)));
}

void F_FilenameDrive(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Filename_Drive(VLGetString(args, 0)));
}

// The dot belongs to the result, so "slot.ini" gives ".ini".
void F_FilenameExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Filename_Ext(VLGetString(args, 0)));
}

// The new extension may come with or without its dot: "a" with "ini" or ".ini" gives "a.ini". The
// old one is cut at a dot anywhere in the path, so "dir.v2\a" with ".ini" gives "dir.ini".
void F_FilenameChangeExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* path = VLGetString(args, 0);
    const char* extension = VLGetString(args, 1);
    Result_SetString(result, Filename_ChangeExt(path, extension));
}

// With wait set, a program that ends well gives 0; one that cannot be started gives -1 and a
// message. The argument text is split into separate arguments, with quotes holding one together.
void F_ExecuteProgram(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* program = VLGetString(args, 0);
    const char* arguments = VLGetString(args, 1);
    bool wait = VLGetBool(args, 2);
    Result_SetReal(result, Process_ExecuteProgram(program, arguments, wait));
}

void F_ExecuteShell(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* file = VLGetString(args, 0);
    const char* arguments = VLGetString(args, 1);
    Result_SetReal(result, Process_ExecuteShell(file, arguments));
}

// Entry 0 is the program itself, so "runner -game data.win" counts as 3.
void F_ParameterCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, static_cast<double>(CommandLine_Parameters().size()));
}

void F_ParameterString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int index = VLGetInt32(args, 0);
    const auto& parameters = CommandLine_Parameters();
    // With three parameters the indices 0 to 2 are valid; 3 and -1 give an empty string and no
    // error.
    bool inRange = index >= 0 && static_cast<size_t>(index) < parameters.size();
    Result_SetString(result, inRange ? parameters[index] : std::string());
}

// A variable that is not set reads as an empty string, so a script cannot tell it from one set to
// nothing.
void F_EnvironmentGetVariable(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Environment_GetVariable(VLGetString(args, 0)));
}

// An archive that is missing gives 0 and a message.
void F_ZipUnzip(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* archive = VLGetString(args, 0);
    const char* destination = VLGetString(args, 1);
    Result_SetReal(result, Zip_Unzip(archive, destination));
}

}  // namespace

// Row order is index order once registered, so a new row in the middle shifts all later built-ins
// of the group.
constexpr BuiltinRow kFileSystemBuiltins[] = {
    {"file_exists", F_FileExists, 1},
    {"file_delete", F_FileDelete, 1},
    {"file_rename", F_FileRename, 2},
    {"file_copy", F_FileCopy, 2},
    {"directory_exists", F_DirectoryExists, 1},
    {"directory_create", F_DirectoryCreate, 1},
    {"directory_destroy", F_DirectoryDestroy, 1},
    {"file_find_first", F_FileFindFirst, 2},
    {"file_find_next", F_FileFindNext, 0},
    {"file_find_close", F_FileFindClose, 0},
    {"file_attributes", F_FileAttributes, 2},
    {"filename_name", F_FilenameName, 1},
    {"filename_path", F_FilenamePath, 1},
    {"filename_dir", F_FilenameDir, 1},
    {"filename_drive", F_FilenameDrive, 1},
    {"filename_ext", F_FilenameExt, 1},
    {"filename_change_ext", F_FilenameChangeExt, 2},
    {"execute_program", F_ExecuteProgram, 3},
    {"execute_shell", F_ExecuteShell, 2},
    {"parameter_count", F_ParameterCount, 0},
    {"parameter_string", F_ParameterString, 1},
    {"environment_get_variable", F_EnvironmentGetVariable, 1},
};
const BuiltinTable FileSystem_Builtins = kFileSystemBuiltins;

// One table is registered as a block, so this single row needs a table of its own to come later
// than the rows above.
constexpr BuiltinRow kFileArchiveBuiltins[] = {
    {"zip_unzip", F_ZipUnzip, 2},
};
const BuiltinTable FileArchive_Builtins = kFileArchiveBuiltins;
