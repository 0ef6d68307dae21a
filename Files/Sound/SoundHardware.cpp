/*
 * Starts, steps and shuts down the game's audio, and sends sound data to one of two systems.
 * Preparing a game opens the mixer device and then prepares either the new or the legacy system,
 * as the game's option says; the chunk loaders ask the same question, so data and playback agree.
 * A shared flag records whether the device is open, which keeps repeated starts and stops from
 * opening or closing it twice.
 */
#include "Files/Sound/SoundHardware.h"

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Debug/DebugAids.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Base/AreaModule.h"
#include "Files/Base/RunHooks.h"
#include "Files/File/ChunkReceiver.h"
#include "Files/Sound/Audio_DebugOverlay.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/LegacySound.h"
#include "Files/Sound/MusicDevice.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sound/Mixer/AL.h"
#include "host/audio/DeviceCommand.h"
#include "Files/Sound/Sound_Module.h"

namespace {

// The mixer device is open from the game's preparation to its shutdown.
bool g_hardwareStarted = false;

// Prints the pending error in hex and decimal, and nothing when there is none.
void CheckMixerError() {
    if (const int32_t error = alGetError()) OutputConsole->Output("AL Error : %08x(%d)\n", error, error);
}

}  // namespace

bool SoundHardware_PrepareGame() {
    SoundHardware_Create();
    if (Audio_IsNewSystem()) {
        Audio_Prepare();
    } else {
        DebugConsole->Output("Sound_Prepare() \n");
        Sound_Prepare();
    }
    return true;
}

void SoundHardware_FreeGame() {
    SoundHardware_Quit();
    // Runs even when the quit above returned early, so sounds are freed with audio turned off too.
    Sound_FreeAll();
}

// The game's new-audio option chooses the layout of SOND and AUDO and the system that keeps them.
bool Sound_LoadSoundsChunk(ChunkReader& chunk, const GameFileInfo&) {
    return Audio_IsNewSystem() ? Audio_Load(chunk) : Sound_Init(chunk);
}
bool Sound_LoadWavesChunk(ChunkReader& chunk, const GameFileInfo&) {
    return Audio_IsNewSystem() ? Audio_WAVs(chunk, 0) : Wave_Init(chunk);
}

void Sound_Install() {
    // The lines after this hand out function pointers, through which room drawing and the debug
    // aids reach the audio code.
    MusicDevice_Install();
    g_RoomDrawServices.debugOverlay = DebugOverlay_DrawViews;
    g_DebugAudioEmitterCount = Audio_CountEmitters;
}

bool SoundHardware_Create() {
    if (!Audio_NoAudio() && !g_hardwareStarted) {
        // An empty command line: no arguments, and a list that holds just its closing null.
        int argumentCount = 0;
        char* noArguments[] = {nullptr};
        VLOpenAL_Init(&argumentCount, noArguments);
        g_hardwareStarted = true;
        CheckMixerError();
    }
    // Done on every call, also when the device was already open or audio is off.
    SoundHardware_FreeTable();
    Audio_Init();
    return true;
}

void SoundTick() {
    if (Audio_NoAudio()) return;
    // The scope lasts until the function returns, so it times both ticks.
    ProfileScope section(kProfileSection, kSectionSoundTick);
    // The legacy system's step also runs the mixer's frame step.
    SoundHardware_Tick();
    Audio_Tick();
}

void SoundHardware_Quit() {
    if (Audio_NoAudio() || !g_hardwareStarted) return;
    SoundHardware_FreeTable();
    Audio_Quit();
    VLOpenAL_Exit();
    MP3_Stop();
    MusicDevice_CloseAll();
    // Lets the next create open the device again.
    g_hardwareStarted = false;
}

void Audio_PostSystemStatus() {
    const DsMapPair pairs[] = {
        {"event_type", 0, "audio_system_status"},
        {"status", 0, "available"},
    };
    // The count must match the number of pairs above.
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kAsyncSystem);
}

// The audio core and its mixer device back at program start.
void Sound_Reset() {
    LegacySound_Reset();
    Sound_ClearAll();
    HostDeviceCommand_SetHook({});
    MusicDevice_CloseAll();
    Audio_ResetState(true);
    // The exit depends on the flag, while the mixer reset below runs either way.
    if (g_hardwareStarted) VLOpenAL_Exit();
    g_hardwareStarted = false;
    VLOpenAL_Reset();
}
