#include "Files/Sound/SoundHardware.h"

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Runner/RunState.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/VLOpenAL/AL.h"

namespace {

// The mixer device is open from the game's preparation to its shutdown.
bool g_hardwareStarted = false;

void CheckMixerError() {
    if (const int32_t error = alGetError()) OutputConsole->Output("AL Error : %08x(%d)\n", error, error);
}

bool PrepareSounds() {
    SoundHardware_Create();
    Audio_Prepare();
    return true;
}

}  // namespace

void Sound_Install() {
    Audio_RegisterChunks();
    g_RunHooks.prepareSounds = PrepareSounds;
    g_RunHooks.freeSounds = SoundHardware_Quit;
    g_FrameServices.audioTick = SoundTick;
    g_FrameServices.asyncResults = Async_ProcessRequests;
}

bool SoundHardware_Create() {
    if (!Audio_NoAudio() && !g_hardwareStarted) {
        int argumentCount = 0;
        char* noArguments[] = {nullptr};
        VLOpenAL_Init(&argumentCount, noArguments);
        g_hardwareStarted = true;
        CheckMixerError();
    }
    Audio_Init();
    return true;
}

void SoundTick() {
    if (Audio_NoAudio()) return;
    ProfileScope section(kProfileSection, kSectionSoundTick);
    if (g_hardwareStarted) VLOpenAL_Update();
    Audio_Tick();
}

void SoundHardware_Quit() {
    if (Audio_NoAudio() || !g_hardwareStarted) return;
    Audio_Quit();
    VLOpenAL_Exit();
    g_hardwareStarted = false;
}

void Audio_PostSystemStatus() {
    const DsMapPair pairs[] = {
        {"event_type", 0, "audio_system_status"},
        {"status", 0, "available"},
    };
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kAsyncSystem);
}

// The audio core and its mixer device back at program start.
void Sound_Reset() {
    Audio_ResetState(true);
    if (g_hardwareStarted) VLOpenAL_Exit();
    g_hardwareStarted = false;
    VLOpenAL_Reset();
}
