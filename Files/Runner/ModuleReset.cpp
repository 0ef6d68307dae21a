// The run state, run hooks and command line of a fresh program.
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/TestRoute.h"
#include "Platform/StartUpValue.h"

void Runner_Reset() {
    RunHooks_Reset();
    RESTORE_START_UP(g_RunState);
    CommandLine_ResetForTests();
    TestRoute_Reset();
}

void Runner_ResetAll() {
    // Owners of game state first: freeing a table may still call into the services reset after it.
    // Worlds go before the rooms and instances whose bodies they clear.
    // Sockets first: their events reach into the maps and instances reset below.
    Networking_Reset();
    Physics_Reset();
    Steam_Reset();
    Extension_Reset();
    Particle_Reset();
    Sound_Reset();
    Buffer_Reset();
    DataStructures_Reset();
    Path_Reset();
    Run_Reset();
    Runner_Reset();
    Room_Reset();
    Object_Reset();
    JavaScript_Reset();
    Code_Reset();
    Script_Reset();
    Variable_Reset();
    Sprite_Reset();
    Font_Reset();
    Graphics_Reset();
    IO_Reset();
    Dialog_Reset();
    Motion_Reset();
    Option_Reset();
    OS_Reset();
    File_Reset();
    Support_Reset();
    Debug_Reset();
    Base_Reset();
    Platform_Reset();
}
