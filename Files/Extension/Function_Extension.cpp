/*
 * Answers the script call extension_get_string from the game's options ini: the first argument
 * picks the section, the second the key. Scripts reach the handler through the builtin table at
 * the end, and a failed check reports an error and leaves the string set at the start.
 */
#include "Files/Extension/Function_Extension.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/IniFile.h"
#include "Files/File/LoadedGame.h"

namespace {

void F_ExtensionGetString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Set before the checks, so that each early return below still hands the script a string.
    ScriptValue_SetString(&result, "");
    if (argc != 2) {
        Error_Report("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = VLGetString(args, 0);
    IniFile* options = Game_OptionsIni();
    if (!options || !options->FindSection(extension)) {
        Error_Report("extension_get_string() - Extension not found, extension name not listed with options", false);
        return;
    }
    const char* text = options->ReadString(extension, VLGetString(args, 1), "<none>");
    if (!text) {
        Error_Report("extension_get_string() - Option name not found, option name not listed with options", false);
        return;
    }
    ScriptValue_SetString(&result, text);
}

constexpr BuiltinRow kExtensionBuiltins[] = {
    {"extension_get_string", F_ExtensionGetString, 2},
};

}  // namespace

const BuiltinTable Extension_Builtins = kExtensionBuiltins;
