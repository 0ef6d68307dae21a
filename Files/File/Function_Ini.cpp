// ini_ built-ins: the one current ini file.
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueText.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/File/Function_File.h"
#include "Files/File/Ini.h"
#include "Platform/MemoryManager.h"

namespace {

// Unpacks script arguments, passes them to the Ini_ functions and stores what comes back in the
// script result. Scripts reach a handler through its row in kIniBuiltins. The handlers keep no
// state and pass no file handle, so which file a read, write or delete applies to is settled
// inside the Ini_ functions. The open, write and delete handlers leave the result argument
// untouched.
void F_IniOpenFromString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Ini_OpenFromString(VLGetString(args, 0));
}

void F_IniOpen(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Ini_OpenFile(VLGetString(args, 0)); }

void F_IniClose(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, Ini_Close());
}

// The default may be any value; it is read as its text form (an undefined default reads as
// "undefined", a number as the script prints it).
void F_IniReadString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    // The text is a new buffer that this function must release. Ini_ReadString is handed that
    // pointer, so the buffer has to live until Result_SetString has taken the answer.
    char* fallback = ScriptValue_ToNewText(args[2], 16);
    Result_SetString(result, Ini_ReadString(section, key, fallback));
    Mem_Free(fallback);
}

void F_IniReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    // Here the default goes through VLGetReal, not through a text form, so there is no buffer to
    // free.
    double fallback = VLGetReal(args, 2);
    Result_SetReal(result, Ini_ReadReal(section, key, fallback));
}

void F_IniWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Separate statements fix the order in which the arguments are fetched: 0, 1, then 2. Inside
    // one call C++ would leave that order open.
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    Ini_WriteString(section, key, VLGetString(args, 2));
}

void F_IniWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    Ini_WriteReal(section, key, VLGetReal(args, 2));
}

void F_IniKeyExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    Result_SetBool(result, Ini_KeyExists(section, key));
}

void F_IniSectionExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetBool(result, Ini_SectionExists(VLGetString(args, 0)));
}

void F_IniKeyDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* section = VLGetString(args, 0);
    const char* key = VLGetString(args, 1);
    Ini_KeyDelete(section, key);
}

void F_IniSectionDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Ini_SectionDelete(VLGetString(args, 0));
}

}  // namespace

// The number in a row is how many arguments its handler reads. Handlers ignore the count they are
// passed and index args directly, so a number set too low would let one read past the arguments
// given.
constexpr BuiltinRow kIniBuiltins[] = {
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_open", F_IniOpen, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
};
const BuiltinTable Ini_Builtins = kIniBuiltins;
