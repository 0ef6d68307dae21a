// The legacy one-file built-ins (file_open_read … file_writeln). They go through the same save
// area and sandbox as every other file.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/Function_File.h"
#include "Files/File/LegacyFile.h"

namespace {

// No handle is returned, since the file is kept behind the LegacyFile_ functions. A refused open
// gives the script no result either; it shows when a later read comes back undefined.
void F_FileOpenRead(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    LegacyFile_OpenRead(VLGetString(args, 0));
}

void F_FileOpenWrite(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    LegacyFile_OpenWrite(VLGetString(args, 0));
}

// Existing text is kept and new text follows it: a file ending in "2" ends in "2\r\n" after one
// file_writeln.
void F_FileOpenAppend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    LegacyFile_OpenAppend(VLGetString(args, 0));
}

void F_FileClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { LegacyFile_Close(); }

// The text comes without its line end, unlike that of file_readln, which includes the "\r\n".
void F_FileReadString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, LegacyFile_ReadString());
}

void F_FileReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, LegacyFile_ReadReal());
}

void F_FileReadLn(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, LegacyFile_ReadLn());
}

// The script receives a real, 1 or 0, not a separate boolean kind.
void F_FileEof(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, LegacyFile_Eof());
}

void F_FileWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    LegacyFile_WriteString(VLGetString(args, 0));
}

// 1.5 is written as "    1.5000", ten characters wide with four decimals, where
// file_text_write_real writes "1.5 " for the same number.
void F_FileWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    LegacyFile_WriteReal(VLGetReal(args, 0));
}

void F_FileWriteLn(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { LegacyFile_WriteLn(); }

}  // namespace

// The last column is the argument count. The functions read args by index without checking the
// count themselves, so it must cover the highest index each one uses.
constexpr BuiltinRow kFileLegacyBuiltins[] = {
    {"file_open_read", F_FileOpenRead, 1},
    {"file_open_write", F_FileOpenWrite, 1},
    {"file_open_append", F_FileOpenAppend, 1},
    {"file_close", F_FileClose, 0},
    {"file_read_string", F_FileReadString, 0},
    {"file_read_real", F_FileReadReal, 0},
    {"file_readln", F_FileReadLn, 0},
    {"file_eof", F_FileEof, 0},
    {"file_write_string", F_FileWriteString, 1},
    {"file_write_real", F_FileWriteReal, 1},
    {"file_writeln", F_FileWriteLn, 0},
};
const BuiltinTable FileLegacy_Builtins = kFileLegacyBuiltins;
