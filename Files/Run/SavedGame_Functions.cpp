// The saved-game built-ins: game_save and game_load with a file of the save area, and their
// buffer forms.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Run/SavedGame.h"

namespace {

// The outcome of the save is not passed on to the script, unlike in the buffer form.
void F_GameSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Game_Save(VLGetString(args, 0)); }

void F_GameSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Bool(Game_SaveBuffer(VLGetInt32(args, 0)));
}

void F_GameLoad(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // A value that is not a string becomes null instead of being converted, so Game_Load warns and
    // queues nothing.
    const char* name = args[0].Kind() == VALUE_STRING ? VLGetString(args, 0) : nullptr;
    Game_Load(name);
}

// True tells the script that the load is queued, not that it has been carried out.
void F_GameLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Bool(Game_LoadBuffer(VLGetInt32(args, 0)));
}

}  // namespace

// The 1 in each row is the argument count; the functions read argument 0 without looking at argc.
constexpr BuiltinRow kSavedGameBuiltins[] = {
    {"game_load", F_GameLoad, 1},
    {"game_save", F_GameSave, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
};
const BuiltinTable SavedGame_Builtins = kSavedGameBuiltins;
