// file_bin_ built-ins: byte-wise files by handle.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/File/BinaryFile.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/Function_File.h"

namespace {

// Gives the script a handle, or -1 when the name is refused, as for "../x".
void F_FileBinOpen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    int mode = VLGetInt32(args, 1);
    Result_SetReal(result, BinaryFile_Open(name, mode));
}

// The result is left untouched, so a script that uses it sees undefined.
void F_FileBinRewrite(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryFile_Rewrite(VLGetInt32(args, 0));
}

void F_FileBinClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryFile_Close(VLGetInt32(args, 0));
}

// On a closed handle the result stays undefined and "File is not opened." is reported.
void F_FileBinPosition(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, BinaryFile_Position(VLGetInt32(args, 0)));
}

void F_FileBinSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, BinaryFile_Size(VLGetInt32(args, 0)));
}

void F_FileBinSeek(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Fetched into a local first because C++ does not fix the order in which call arguments are
    // evaluated; this way the handle is converted before the position.
    int handle = VLGetInt32(args, 0);
    BinaryFile_Seek(handle, VLGetInt32(args, 1));
}

// A read past the end reports "Error reading byte." and gives 0, the same value as a real zero
// byte.
void F_FileBinReadByte(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, BinaryFile_ReadByte(VLGetInt32(args, 0)));
}

// The low eight bits are stored: 300 becomes 44 (0x2C) and -1 becomes 255.
void F_FileBinWriteByte(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    BinaryFile_WriteByte(handle, VLGetInt32(args, 1));
}

}  // namespace

constexpr BuiltinRow kFileBinaryBuiltins[] = {
    {"file_bin_open", F_FileBinOpen, 2},          {"file_bin_rewrite", F_FileBinRewrite, 1},
    {"file_bin_close", F_FileBinClose, 1},        {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},          {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_read_byte", F_FileBinReadByte, 1}, {"file_bin_write_byte", F_FileBinWriteByte, 2},
};
// A namespace-scope const is private to its file unless declared extern before, so the include of
// Function_File.h is what lets other files link to this table.
const BuiltinTable FileBinary_Builtins = kFileBinaryBuiltins;
