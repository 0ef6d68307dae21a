/*
 * Turns room changes, restarts and the end of the game into a code stored in
 * g_RunState.pendingRoom; no room is switched here. A later request overwrites an earlier one, so
 * the last one made before the code is read decides. Moves that cannot be made share one error
 * path, which asks to quit instead. Ending the game first runs the registered end scripts, guarded
 * by two flags. Setting a sprite and saving the screen stand apart and act at once.
 */
#include "Files/Base/RunHooks.h"
#include "Files/Room/RoomChangeCommands.h"

#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

int32_t g_TransitionKind = 0;
GameRestartSettings g_GameRestartSettings;
bool g_DebuggerRestarting = false;

namespace {

std::vector<int32_t> g_endScripts;
bool g_endScriptsDone = false;  // the list's count is -1 once they ran
// True only while the end scripts run, so a script that asks for the end again returns at once
// instead of starting the list anew.
bool g_ending = false;

// A fatal room-flow error: reported, and the game quits at the end of the phase unless a later
// request in the same phase replaces the code.
void RefuseRoomChange(const std::string& message) {
    Error_Report(message.c_str(), true);
    g_RunState.pendingRoom = ROOM_CODE_QUIT;
}

}  // namespace

void Room_Goto(int32_t room) {
    // Stored before the check: for a room that does not exist, the refusal overwrites this value
    // with ROOM_CODE_QUIT, so the bad number does not stay pending.
    g_RunState.pendingRoom = room;
    g_TransitionKind = 0;
    if (!Room_Exists(room)) RefuseRoomChange("Unexisting room number: " + std::to_string(room));
}

void Room_Restart() { Room_Goto(Room_CurrentIndex()); }

void Room_GotoNext() {
    int32_t current = Room_CurrentIndex();
    if (current == Room_Last()) {
        RefuseRoomChange("Moving to next room after the last room.");
        return;
    }
    Room_Goto(Room_Next(current));
}

void Room_GotoPrevious() {
    int32_t current = Room_CurrentIndex();
    if (current == Room_First()) {
        RefuseRoomChange("Moving to previous room before the first room.");
        return;
    }
    Room_Goto(Room_Previous(current));
}

void ZSL_room_goto_next() { Room_GotoNext(); }

void Game_Restart() {
    g_RunState.pendingRoom = ROOM_CODE_RESTART;
    if (g_GameRestartSettings.newerModel && !g_GameRestartSettings.debugBuild && g_GameRestartSettings.debugMessage) {
        g_GameRestartSettings.debugMessage(2, "Game restarted");
    }
}

void Game_SetEndScripts(const std::vector<int32_t>& codeIndices) {
    g_endScripts = codeIndices;
    g_endScriptsDone = false;
    g_ending = false;
}

void Game_RequestEnd() {
    if (g_ending || g_DebuggerRestarting) return;
    g_ending = true;
    if (!g_endScriptsDone) {
        for (int32_t codeIndex : g_endScripts) {
            CCode code(codeIndex, 0);
            ScriptValue result;
            Code_ExecuteChecked(g_GlobalObject, g_GlobalObject, &code, &result, 0);
            ScriptValue_Free(&result);
        }
        g_endScriptsDone = true;
    }
    g_ending = false;
    // Set after the scripts, so a room change requested by one of them is overwritten and the game
    // still ends.
    g_RunState.pendingRoom = ROOM_CODE_END_GAME;
}

void Instance_SetSprite(CInstance* instance, int32_t sprite) {
    if (!instance) return;
    if (Sprite_Exists(sprite)) {
        instance->SetSpriteIndex(sprite);
        return;
    }
    std::string message = "Setting instance to non-existing sprite: " + std::to_string(sprite);
    Error_Report(message.c_str(), false);
}

void Screen_Save(const char* fileName) {
    if (!fileName || !*fileName) {
        Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    int width = g_D3DDisplay.backBufferWidth, height = g_D3DDisplay.backBufferHeight;
    if (width < 1 || height < 1) return;
    // Width and height go in as the wanted size and may come back changed; the PNG writer needs
    // the values as returned. The buffer is this function's to free.
    uint8_t* pixels = GR_D3D_ReadScreenPixels(width, height, 0, 0, &width, &height);
    if (!pixels) return;
    // Our read-back already gives bytes red, green, blue, alpha: the order the PNG writer takes.
    write_png_file(fileName, pixels, width, height);
    Mem_Free(pixels);
}
