/*
 * Gathers the sound area's chunk receivers, install step, reset, hooks and constants into the one
 * record that describes the area to the program.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Debug/DebugAids.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Module.h"

namespace {

// Fits Sound_Install, which takes no options, to the record's install signature.
void Install(const StartOptions&) { Sound_Install(); }

const ChunkRow kChunks[] = {
    {"SOND", Sound_LoadSoundsChunk},
    {"AUDO", Sound_LoadWavesChunk},
    {"AGRP", AudioGroup_LoadChunk},
};
const HookSlot kHooks[] = {
    AREA_HOOK(g_RoomDrawServices.debugOverlay),
    AREA_HOOK(g_DebugAudioEmitterCount),
};

}  // namespace

const AreaModule Sound_Module = {"Sound", kChunks, Install, Sound_Reset, kHooks, &Sound_Constants};
