#include "Files/Runner/Modules.h"

#include "Files/Base/ErrorHooks.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/File/Process.h"
#include "Files/IO/IO_Services.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/TestRoute.h"
#include "Platform/StartUpValue.h"
#include "Platform/Timing.h"
#include "host/os/RunSeams.h"
#include "Files/Background/Background_Module.h"
#include "Files/Base/Base_Module.h"
#include "Files/Buffer/Buffer_Module.h"
#include "Files/Code/Code_Module.h"
#include "Files/Collision/Collision_Module.h"
#include "Files/DataStructures/DataStructures_Module.h"
#include "Files/Debug/Debug_Module.h"
#include "Files/Dialog/Dialog_Module.h"
#include "Files/Extension/Extension_Module.h"
#include "Files/File/File_Module.h"
#include "Files/Font/Font_Module.h"
#include "Files/Function/Function_Module.h"
#include "Files/Graphics/Graphics_Module.h"
#include "Files/IO/IO_Module.h"
#include "Files/Interpreter/Interpreter_Module.h"
#include "Files/Motion/Motion_Module.h"
#include "Files/Networking/Networking_Module.h"
#include "Files/OS/OS_Module.h"
#include "Files/Object/Object_Module.h"
#include "Files/Option/Option_Module.h"
#include "Files/Particle/Particle_Module.h"
#include "Files/Path/Path_Module.h"
#include "Files/Physics/Physics_Module.h"
#include "Files/Room/Room_Module.h"
#include "Files/Run/Run_Module.h"
#include "Files/Script/Script_Module.h"
#include "Files/Sound/Sound_Module.h"
#include "Files/Sprite/Sprite_Module.h"
#include "Files/Steam/Steam_Module.h"
#include "Files/Support/Support_Module.h"
#include "Files/Variable/Function_VariableModule.h"
#include "Files/Variable/Variable_Module.h"
#include "Files/javascript/JavaScript_Module.h"
#include "Files/timeline/TimeLine_Module.h"

// The run state, run hooks and command line of a fresh program.
void Runner_Reset() {
    RunHooks_Reset();
    RESTORE_START_UP(g_RunState);
    CommandLine_ResetForTests();
    TestRoute_Reset();
}

namespace {

// Errors that abort the game end it at the end of the frame.
void RequestQuit() {
    g_RunState.pendingRoom = -400;
    Window_PostQuit();
}

bool IsLaunchedGame() { return g_CommandLine.launched; }

// The input built-ins' pump (io_clear, keyboard_wait): a quit met there still ends the game.
bool PumpForInput() {
    Window_ProcessMessages();
    return g_RunState.quitReceived;
}

// What waits inside an area (the clock, a child process, the interpreter) keeps the window's
// messages flowing through the runner's pump.
void InstallRunner(const StartOptions&) {
    Timing_SetMessagePump(Window_ProcessMessages);
    Process_SetWaitPump(Window_ProcessMessages);
    VM_SetMessagePump(Window_ProcessMessages);
    g_ErrorHooks.requestQuit = RequestQuit;
    g_ErrorHooks.isLaunchedGame = IsLaunchedGame;
    g_InputServices.pumpMessages = PumpForInput;
    if (HostTestSeams_Get().collectEveryAllocation) g_ObjectAllocationProbe = GC_CollectBeforeAllocation;
}

const HookSlot kRunnerHooks[] = {
    AREA_HOOK(g_ErrorHooks.requestQuit),
    AREA_HOOK(g_ErrorHooks.isLaunchedGame),
    AREA_HOOK(g_InputServices.pumpMessages),
    AREA_HOOK(g_RunHooks.registerBuiltins),
};

const AreaModule Runner_Module = {"Runner", {}, InstallRunner, Runner_Reset, kRunnerHooks};
const AreaModule Platform_Module = {"Platform", {}, nullptr, Platform_Reset, {}};

// Sockets first: their events reach into the maps and instances reset below. Worlds go before the
// rooms and instances whose bodies they clear; the collision tree after the rooms whose instances
// leave it.
// clang-format off
const AreaModule* const kModules[] = {
    &Networking_Module,
    &Physics_Module,
    &Steam_Module,
    &Extension_Module,
    &Particle_Module,
    &Sound_Module,
    &Buffer_Module,
    &DataStructures_Module,
    &Path_Module,
    &Run_Module,
    &Runner_Module,
    &Room_Module,
    &Collision_Module,
    &Object_Module,
    &JavaScript_Module,
    &Code_Module,
    &Interpreter_Module,
    &Script_Module,
    &Variable_Module,
    &Sprite_Module,
    &Font_Module,
    &Background_Module,
    &TimeLine_Module,
    &Graphics_Module,
    &IO_Module,
    &Dialog_Module,
    &Motion_Module,
    &Option_Module,
    &OS_Module,
    &File_Module,
    &Support_Module,
    &Debug_Module,
    &Base_Module,
    &Platform_Module,
    &Function_Module,
    &VariableBindings_Module,
};
// clang-format on

}  // namespace

std::span<const AreaModule* const> Runner_Modules() { return kModules; }

StartOptions Runner_StartOptions() {
    StartOptions options;
    options.noDirectInput = g_CommandLine.noDirectInput;
    options.networkDebug = g_CommandLine.networkDebug;
    options.httpTimeLimitSeconds = g_CommandLine.httpTimeLimitSeconds;
    return options;
}

void Runner_InstallModules(const StartOptions& options) {
    for (const AreaModule* module : kModules) GameFile_InstallChunks(module->chunks);
    for (const AreaModule* module : kModules) {
        if (module->install) module->install(options);
    }
}

void Runner_RegisterConstants(bool newerModel, bool steam) {
    for (const AreaModule* module : kModules) {
        if (module->constants) Constant_AddRows(*module->constants, newerModel, steam);
    }
}

void Runner_ResetAll() {
    for (const AreaModule* module : kModules) {
        if (module->reset) module->reset();
    }
}
