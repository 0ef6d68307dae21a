// file_text_ built-ins: text files by handle.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/Function_File.h"
#include "Files/File/TextFile.h"

namespace {

void F_FileTextOpenFromString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Only a string is read; anything else is refused by the open ("wrong type for filename").
    const char* text = args[0].IsString() ? VLGetString(args, 0) : nullptr;
    // The handle is an index from 1 to 31, the lowest free one in practice: after closing 7 of a
    // full table, the next open gives 7.
    Result_SetReal(result, TextFile_OpenFromString(text));
}

void F_FileTextOpenRead(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, TextFile_OpenRead(VLGetString(args, 0)));
}

// A name that cannot be opened, such as one that is too long or climbs out of the save area, gives
// -1 here, before the script has written anything.
void F_FileTextOpenWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, TextFile_OpenWrite(VLGetString(args, 0)));
}

void F_FileTextOpenAppend(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, TextFile_OpenAppend(VLGetString(args, 0)));
}

// Written text reaches the disk here. If that fails, the failure is reported and the older file
// keeps its content, but the script gets no result to test.
void F_FileTextClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextFile_Close(VLGetInt32(args, 0));
}

// Stops in front of the line end and leaves it unread, so file_text_eoln is then 1 and a script
// needs file_text_readln to go on to the next line. On a closed handle the result stays undefined.
void F_FileTextReadString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, TextFile_ReadString(VLGetInt32(args, 0)));
}

// Stops right behind the number: after reading "1.5 " the blank is still there for the next read.
void F_FileTextReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, TextFile_ReadReal(VLGetInt32(args, 0)));
}

// Gives the rest of the line with its line end, "\r\n" alone when the text was already read.
void F_FileTextReadLn(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, TextFile_ReadLn(VLGetInt32(args, 0)));
}

void F_FileTextEof(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, TextFile_Eof(VLGetInt32(args, 0)));
}

void F_FileTextEoln(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, TextFile_Eoln(VLGetInt32(args, 0)));
}

// A "\n" in the text reaches the file as "\r\n", and a number is written as its text, 42 as "42".
void F_FileTextWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    TextFile_WriteString(handle, VLGetString(args, 1));
}

// A blank follows the number, 1.5 becoming "1.5 ", which keeps numbers written one after another
// apart.
void F_FileTextWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int handle = VLGetInt32(args, 0);
    TextFile_WriteReal(handle, VLGetReal(args, 1));
}

void F_FileTextWriteLn(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextFile_WriteLn(VLGetInt32(args, 0));
}

}  // namespace

// Each count must match the highest args index its function reads; file_text_write_string reads
// args[1] and so needs 2.
constexpr BuiltinRow kFileTextBuiltins[] = {
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_readln", F_FileTextReadLn, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteLn, 1},
};
const BuiltinTable FileText_Builtins = kFileTextBuiltins;
