// The room-flow built-ins of the "Game.." group: going to another room, ending and restarting the
// game, and its speed. Each only requests the change; the frame carries it out at its end.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/FunctionResult.h"
#include "Files/Object/RoomChangeCommands.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/RunState.h"

namespace {

void F_GameEnd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { Game_End(argc, args); }

void F_GameRestart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Game_Restart(); }

void F_GameGetSpeed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Game_GetSpeed(VLGetInt32(args, 0)));
}

void F_GameSetSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Game_SetSpeed(VLGetReal(args, 0), VLGetInt32(args, 1));
}

void F_RoomGoto(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Room_Goto(VLGetInt32(args, 0)); }
void F_RoomGotoNext(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_GotoNext(); }
void F_RoomGotoPrevious(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_GotoPrevious(); }
void F_RoomRestart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_Restart(); }
void F_RoomNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Room_Next(VLGetInt32(args, 0)));
}
void F_RoomPrevious(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Room_Previous(VLGetInt32(args, 0)));
}

}  // namespace

void Function_Game_Register() {
    Function_Add("room_goto", F_RoomGoto, 1);
    Function_Add("room_goto_previous", F_RoomGotoPrevious, 0);
    Function_Add("room_goto_next", F_RoomGotoNext, 0);
    Function_Add("room_previous", F_RoomPrevious, 1);
    Function_Add("room_next", F_RoomNext, 1);
    Function_Add("room_restart", F_RoomRestart, 0);
    Function_Add("game_end", F_GameEnd, -1);
    Function_Add("game_restart", F_GameRestart, 0);
    Function_SavedGame_Register();
    Function_Add("game_get_speed", F_GameGetSpeed, 1);
    Function_Add("game_set_speed", F_GameSetSpeed, 2);
}
