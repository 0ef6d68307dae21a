// The game-state built-ins of the "Game.." group: ending and restarting the game, saving and loading
// it, and its speed. Ending, restarting and loading are requests the frame carries out.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Base/RunHooks.h"

namespace {

void F_GameEnd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { Game_End(argc, args); }

void F_GameRestart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Game_Restart(); }

void F_GameGetSpeed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Game_GetSpeed(VLGetInt32(args, 0)));
}

void F_GameSetSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Game_SetSpeed(VLGetReal(args, 0), VLGetInt32(args, 1));
}

}  // namespace

constexpr BuiltinRow kGameBuiltins[] = {
    {"game_end", F_GameEnd, -1},
    {"game_restart", F_GameRestart, 0},
};
const BuiltinTable Game_Builtins = kGameBuiltins;

constexpr BuiltinRow kGameSpeedBuiltins[] = {
    {"game_set_speed", F_GameSetSpeed, 2},
    {"game_get_speed", F_GameGetSpeed, 2},
};
const BuiltinTable Game_SpeedBuiltins = kGameSpeedBuiltins;
