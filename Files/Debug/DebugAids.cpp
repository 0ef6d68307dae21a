/*
 * Turns script values into console text, carries out debug command words and counts the resources
 * in use. A shown value becomes text, goes to OutputConsole, and is passed to Debug_AddMessage as
 * well when ForDebugger holds; the text of a debug event is forwarded under the same condition.
 * Command words are matched against kCommands, whose entries flip switches shared with the rest of
 * the runtime or start a report. Debug_PrintResourceCounts can be reached through that table or
 * called directly, and it writes to DebugConsole.
 */
#include "Files/Debug/DebugAids.h"

#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ValueText.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/Debug/ErrorDialog.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Surface.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Instance.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Path/Path_Table.h"
#include "Files/Room/RoomTable.h"
#include "Files/File/LoadedGame.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"

int32_t (*g_DebugAudioEmitterCount)() = nullptr;

namespace {

// A text of 1024 characters still goes out in one call; one of 1025 is split into 1023 and 2.
constexpr size_t kWholeLine = 1024;  // longer texts are printed in pieces
constexpr size_t kPiece = 1023;

// Messages reach a debugger in the newer model when the game was built for debugging.
bool ForDebugger() { return Game_IsNewerModel() && Game_DebugFlag() == 0; }

// Destroyed structures leave null slots below table.count, so the slots have to be tested one by
// one. The lock is held for one table at a time, so the counts of different tables are not a
// single snapshot.
template <typename T>
int32_t CountInUse(const DsTable<T>& table) {
    DsMutexHold hold;
    int32_t inUse = 0;
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.slots[i]) ++inUse;
    }
    return inUse;
}

int32_t CountFonts() {
    int32_t fonts = 0;
    for (int i = 0; i < Font_Count(); ++i) fonts += Font_Exists(i) ? 1 : 0;
    return fonts;
}

int32_t CountParticleSystems() {
    int32_t systems = 0;
    for (int32_t s = 0; s < ParticleSystem_Count(); ++s) systems += ParticleSystem_Exists(s) ? 1 : 0;
    return systems;
}

// Walks the emitters of each system, skipping system slots that are empty, and counts those that
// still exist; the size of the emitter list alone would include removed ones.
int32_t CountParticleEmitters() {
    int32_t emitters = 0;
    for (int32_t s = 0; s < ParticleSystem_Count(); ++s) {
        const ParticleSystem* system = ParticleSystem_Get(s);
        if (!system) continue;
        for (int32_t e = 0; e < static_cast<int32_t>(system->emitters.size()); ++e) {
            emitters += ParticleEmitter_Exists(s, e) ? 1 : 0;
        }
    }
    return emitters;
}

// An entry matches when the first compared characters of the text equal those of word, so a length
// below the full word accepts other endings: "DumpMe" is enough for the first entry.
struct Command {
    const char* word;
    size_t compared;
    void (*act)();
};

// Tried in this order; each compares only its leading characters, so "MultithreadGCOf..." reaches
// the eighth entry through the seventh's 15 characters.
const Command kCommands[] = {
    {"DumpMemory", 6, [] { MemoryManager_PrintUsage(); }},
    {"VMTraceOn", 9, [] { g_DebugSwitches.vmTrace = true; }},
    {"VMTraceOff", 10, [] { g_DebugSwitches.vmTrace = false; }},
    {"VMBadRefsIgnore", 15, [] { g_DebugSwitches.vmBadRefsIgnore = true; }},
    {"VMBadRefsCrash", 14, [] { g_DebugSwitches.vmBadRefsIgnore = false; }},
    {"MultithreadGCOn", 15, [] { GC_SetThreaded(true); }},
    {"MultithreadGCOff", 15, [] { GC_SetThreaded(false); }},
    {"OutputDebugOn", 13, [] { g_OutputDebugString = true; }},
    {"OutputDebugOff", 14, [] { g_OutputDebugString = false; }},
    {"BreakOnError", 12, [] { ErrorDialog_SetBreakOnError(true); }},
    {"ResourceCounts", 14, Debug_PrintResourceCounts},
};

}  // namespace

void Debug_ShowMessage(const ScriptValue& value) {
    // Declared outside the branch because text may point into this buffer until the end of the
    // function.
    std::unique_ptr<TextBuffer> built;
    const char* text = nullptr;
    if (value.kind == VALUE_STRING) {
        text = ScriptValue_GetCString(&value);
    } else {
        built = std::make_unique<TextBuffer>(256);
        ScriptValue_AppendText(*built, value);
        text = built->Text();
    }
    if (!text) text = "";
    // The output console: what a game prints for its player goes to the -output file with its
    // error lines, not into the runner's own trace.
    const size_t length = std::strlen(text);
    if (length <= kWholeLine) {
        // The text is an argument and not the format, so a percent sign in it is printed as it
        // stands.
        OutputConsole->Output("%s\n", text);
    } else {
        size_t at = 0;
        // Subtracting 1 leaves a non-empty rest for the final call. With 3000 characters two
        // pieces cover 2046 and the last call prints 954; with exactly 2046, one piece goes out
        // here and 1023 remain.
        for (size_t pieces = (length - 1) / kPiece; pieces > 0; --pieces, at += kPiece) {
            OutputConsole->Output("%.*s", static_cast<int>(kPiece), text + at);
        }
        OutputConsole->Output("%s\n", text + at);
    }
    if (ForDebugger()) Debug_AddMessage(1, text);
}

void Debug_Event(const char* text) {
    if (!text) text = "";
    for (const Command& command : kCommands) {
        if (std::strncmp(text, command.word, command.compared) == 0) {
            command.act();
            // Stops at the first match, so at most one command runs for each event.
            break;
        }
    }
    // Forwarded whether or not a command matched, so the debugger also sees free text.
    if (ForDebugger()) Debug_AddMessage(1, text);
}

void Debug_PrintResourceCounts() {
    tagIConsole* out = DebugConsole;
    out->Output("Resource Counts\n");
    out->Output("DS Lists: %d\n", CountInUse(g_DsLists));
    out->Output("DS Maps: %d\n", CountInUse(g_DsMaps));
    out->Output("DS Queues: %d\n", CountInUse(g_DsQueues));
    out->Output("DS Grids: %d\n", CountInUse(g_DsGrids));
    out->Output("DS Priority: %d\n", CountInUse(g_DsPriorities));
    out->Output("DS Stacks: %d\n", CountInUse(g_DsStacks));
    out->Output("MP Grids: %d\n", MotionGrid_Count());
    // Without a current room there is no instance list to read, and the count is 0.
    out->Output("Instances: %d\n", g_CurrentRoomInstances ? g_CurrentRoomInstances->active.count : 0);
    out->Output("Sprites: %d\n", Sprite_CountExisting());
    out->Output("Surfaces: %d\n", static_cast<int>(g_Surfaces.map.size()));
    out->Output("Paths: %d\n", Path_CountPresent());
    out->Output("Buffers: %d\n", Buffer_CountLive());
    out->Output("Fonts: %d\n", CountFonts());
    out->Output("Rooms: %d\n", Room_Count());
    out->Output("Timelines: %d\n", TimeLine_CountExisting());
    out->Output("Audio Emitters: %d\n", g_DebugAudioEmitterCount ? g_DebugAudioEmitterCount() : 0);
    out->Output("Particle Systems: %d\n", CountParticleSystems());
    out->Output("Particle Types: %d\n", ParticleType_Count());
    out->Output("Particle Emitters: %d\n", CountParticleEmitters());
}
