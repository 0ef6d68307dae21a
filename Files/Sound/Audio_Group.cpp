// The audio group manager: the AGRP names, which sounds each group holds, and loading and
// unloading the groups whose data lies in "audiogroup%d.dat" beside the game data. Group 0 lives in
// the game data file and is always loaded. A load reads the file on the main thread, prepares the
// sounds on an "Audio group load thread", and the tick turns a finished load into "Loaded" and an
// asynchronous event; an unload waits until no voice of the group plays, then frees the data.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/File/GameFileReader.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_OggChannel.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

constexpr uint32_t kGroupFileHeader = 16;  // form tag, form size, "AUDO", chunk size
// Indexed by CAudioGroup::state, so the order must match the state numbers.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

// Carries the group number into LoadThreadMain, which casts its Thread back to this type; that
// function must not be started on any other kind of thread.
struct GroupLoadThread : Thread {
    int32_t group = 0;
};

struct CAudioGroup {
    ~CAudioGroup() {
        if (thread) thread->WaitForExit();  // it prepares this group's sounds
        delete thread;
        // Freed only after the wait above, because the sounds being prepared point into this
        // block.
        if (fileData) Mem_Free(fileData);
    }

    int32_t state = 0;  // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t id = 0;
    int32_t soundCount = 0;
    // Both counters are atomic because the load thread advances them while the main thread reads
    // the progress.
    std::atomic<int32_t> soundsPrepared{0};
    std::atomic<int32_t> progress{0};
    // Owned by the group. The data pointers of its sounds lead into it, so they must be cleared
    // before it is freed.
    uint8_t* fileData = nullptr;
    int32_t fileSize = 0;
    // Tells a group with no name entry from one whose name is an empty text.
    bool named = false;
    std::string name;
    GroupLoadThread* thread = nullptr;
    bool turnLoad = false;  // the tests' turn mode prepares one sound a turn
    // Index of the next sound to prepare in turn mode; the load is finished once it reaches the
    // end of the list.
    size_t nextSound = 0;
    // Borrowed pointers; g_Audio.assets owns the sounds.
    std::vector<CAudioAsset*> sounds;
};

// Held by pointer because the atomic members make a group immovable, and so that its address stays
// the same when the list grows.
std::vector<std::unique_ptr<CAudioGroup>>& Groups() {
    static std::vector<std::unique_ptr<CAudioGroup>> groups;
    return groups;
}

CAudioGroup* GroupAt(int32_t index) {
    auto& groups = Groups();
    return index >= 0 && index < static_cast<int32_t>(groups.size()) ? groups[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

void PrintState(const CAudioGroup& group) {
    OutputConsole->Output("Audio group %d -> %s\n", group.id, kStateNames[group.state]);
}

// Uses the value its own increment returned, so the percentage matches this step. One of three
// sounds gives 33; whole-number division rounds down.
void AdvanceProgress(CAudioGroup& group) {
    const int32_t prepared = ++group.soundsPrepared;
    group.progress = group.soundCount > 0 ? prepared * 100 / group.soundCount : 100;
}

int32_t LoadThreadMain(Thread* thread) {
    Audio_PrepareGroup(static_cast<GroupLoadThread*>(thread)->group);
    return 0;
}

// Reads the lowest byte first, one byte at a time, so any alignment works. The caller must make
// sure that four bytes are there.
uint32_t WordAt(const uint8_t* data, uint32_t at) {
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// Points the group's sounds at their entries in the group file. Every offset and length is checked
// against the file first; a sound whose entry is missing or damaged gets no data (and stays
// silent), with one line naming the entry.
void AssignGroupData(CAudioGroup& group, const char* fileName, uint32_t chunkSize) {
    const uint8_t* file = group.fileData;
    const uint64_t size = static_cast<uint64_t>(group.fileSize);
    // The sum is 64-bit so that a huge chunk size cannot wrap round to a small end.
    const uint64_t chunkEnd = std::min<uint64_t>(size, kGroupFileHeader + static_cast<uint64_t>(chunkSize));
    uint32_t count = 0;
    if (kGroupFileHeader + 4 <= chunkEnd) count = WordAt(file, kGroupFileHeader);
    if (kGroupFileHeader + 4 + 4 * static_cast<uint64_t>(count) > chunkEnd) {
        OutputConsole->Output("Audio group %d: the sound data table of %s runs past its end\n", group.id, fileName);
        count = 0;
    }
    // Old data is cleared before any check, so a sound that fails one below is left without data
    // rather than with a pointer from an earlier load.
    for (CAudioAsset* asset : group.sounds) {
        asset->data = nullptr;
        asset->dataLength = 0;
        const int32_t index = asset->audioDataIndex;
        if (index < 0 || static_cast<uint32_t>(index) >= count) continue;
        const uint32_t at = WordAt(file, kGroupFileHeader + 4 + 4 * static_cast<uint32_t>(index));
        // An offset of 0 means that there is no entry, which is not reported.
        if (at == 0) continue;
        // The order matters: the length word is read only once its own four bytes are known to lie
        // inside the file.
        if (static_cast<uint64_t>(at) + 4 > size || static_cast<uint64_t>(at) + 4 + WordAt(file, at) > size) {
            OutputConsole->Output("Audio group %d: sound data entry %d lies outside %s\n", group.id, index, fileName);
            continue;
        }
        // The pointer stays on the length word, four bytes before the sound itself, while
        // dataLength leaves those four bytes out.
        asset->data = file + at;
        asset->dataLength = WordAt(file, at);
    }
}

void PostLoaded(int32_t group) {
    const DsMapPair pairs[] = {
        {"type", 0, "audiogroup_load"},
        {"group_id", static_cast<double>(group), nullptr},
    };
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kAsyncSaveLoad);
}

// In turn mode no thread is involved, so the position in the list decides; otherwise the thread
// must exist and have ended.
bool LoadFinished(const CAudioGroup& group) {
    if (group.turnLoad) return group.nextSound >= group.sounds.size();
    return group.thread && !group.thread->running;
}

}  // namespace

bool AudioGroup_ParseChunk(ChunkReader& chunk, std::vector<const char*>& names) {
    const uint32_t count = chunk.U32(0);
    // Checked before the list is sized, so a damaged count cannot ask for a huge allocation.
    if (!chunk.CheckCount(4, count, 4, "audio group offsets")) return false;
    names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * i);
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, 4, "an audio group entry")) return false;
        // Two steps: the table gives the place of an entry, and the entry holds the place of the
        // name.
        names[i] = chunk.Text(chunk.FileU32(at));
        if (chunk.Failed()) return false;
    }
    return true;
}

bool AudioGroup_Load(ChunkReader& chunk) {
    std::vector<const char*> names;
    if (!AudioGroup_ParseChunk(chunk, names)) return false;
    if (!Audio_IsNewSystem()) return true;
    DebugConsole->Output("AudioGroup_Load()\n");
    if (names.empty()) return true;
    // Old groups go only after the new chunk has parsed, so a damaged chunk leaves them as they
    // were.
    AudioGroup_Destroy();
    for (size_t i = 0; i < names.size(); ++i) {
        auto group = std::make_unique<CAudioGroup>();
        group->id = static_cast<int32_t>(i);
        group->named = names[i] != nullptr;
        group->name = names[i] ? names[i] : "";
        Groups().push_back(std::move(group));
    }
    return true;
}

bool AudioGroup_HasGroups() { return !Groups().empty(); }

bool AudioGroup_IsLoaded(int32_t group) {
    if (group == 0) return true;
    CAudioGroup* record = GroupAt(group);
    return record && record->state == 2;
}

const char* AudioGroup_GetName(int32_t group) {
    CAudioGroup* record = GroupAt(group);
    return record && record->named ? record->name.c_str() : "<undefined>";
}

double AudioGroup_GetLoadProgress(int32_t group) {
    if (group == 0) return 100.0;
    CAudioGroup* record = GroupAt(group);
    if (!record) return 0.0;
    if (record->state == 2) return 100.0;
    if (record->state == 1) return record->progress.load();
    return 0.0;
}

// Adds to the counts and lists without clearing them, so it must run once, after both groups and
// sounds exist. A sound whose group number is out of range joins no list.
void AudioGroup_AssignSounds() {
    for (auto& asset : g_Audio.assets) {
        if (!asset) continue;
        if (CAudioGroup* record = GroupAt(asset->group)) {
            ++record->soundCount;
            record->sounds.push_back(asset.get());
        }
    }
}

bool AudioGroup_LoadGroup(int32_t group) {
    CAudioGroup* record = GroupAt(group);
    if (group == 0 || !record || record->soundCount == 0 || record->state != 0) return false;
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", group);
    int size = 0;
    uint8_t* data = LoadSave_LoadBundleFile(fileName, &size);
    if (!data) {
        OutputConsole->Output("Failed to load %s\n", fileName);
        return false;
    }
    // The size test comes first because the other two read bytes 8 to 15.
    if (size < static_cast<int>(kGroupFileHeader) || std::memcmp(data + 8, "AUDO", 4) != 0 || WordAt(data, 12) == 0) {
        OutputConsole->Output("Format error loading %s\n", fileName);
        Mem_Free(data);
        return false;
    }
    if (record->fileData) Mem_Free(record->fileData);
    record->fileData = data;
    record->fileSize = size;
    if (record->state != 1) {
        record->state = 1;
        PrintState(*record);
    }
    record->soundsPrepared = 0;
    record->progress = 0;
    AssignGroupData(*record, fileName, WordAt(data, 12));
    record->nextSound = 0;
    record->turnLoad = OggWorkers_InTurnMode();
    if (record->turnLoad) return true;
    // The thread object is used again for later loads, so its previous run must be over before it
    // gets a new group number.
    if (record->thread) record->thread->WaitForExit();
    if (!record->thread) record->thread = new GroupLoadThread();
    record->thread->group = group;
    if (!record->thread->Start(LoadThreadMain, group, "Audio group load thread", THREAD_PRIORITY_NORMAL_KIND)) {
        // No thread: the sounds are prepared here instead.
        Audio_PrepareGroup(group);
    }
    return true;
}

// Runs on the load thread, or on the calling thread when none could be started. The state is left
// alone: the tick alone moves a group to loaded.
void Audio_PrepareGroup(int32_t group) {
    CAudioGroup* record = GroupAt(group);
    if (!record) return;
    for (CAudioAsset* asset : record->sounds) {
        Audio_PrepareAsset(asset, group);
        AdvanceProgress(*record);
    }
}

void AudioGroup_RunTestTurns() {
    for (auto& record : Groups()) {
        if (!record || record->state != 1 || !record->turnLoad || record->nextSound >= record->sounds.size()) continue;
        Audio_PrepareAsset(record->sounds[record->nextSound++], record->id);
        AdvanceProgress(*record);
    }
}

// True means only that unloading has begun. The data stays until AudioGroup_Tick finds the group
// silent, and state 3 refuses both a new load and a second unload until then.
bool AudioGroup_UnloadGroup(int32_t group) {
    CAudioGroup* record = GroupAt(group);
    if (group == 0 || !record || record->state != 2) return false;
    record->state = 3;
    PrintState(*record);
    Audio_GroupStopAll(group);
    return true;
}

void AudioGroup_Tick() {
    auto& groups = Groups();
    // Starts at 1 because group 0 is never loaded or unloaded here.
    for (size_t i = 1; i < groups.size(); ++i) {
        CAudioGroup* record = groups[i].get();
        if (!record) continue;
        if (record->state == 3 && Audio_GroupIsSilent(record->id)) {
            // Every pointer into the file block is dropped before the block itself is freed.
            for (CAudioAsset* asset : record->sounds) {
                asset->FreeMixerBuffer();
                asset->data = nullptr;
                asset->dataLength = 0;
                asset->compressedData = nullptr;
                asset->compressedLength = 0;
            }
            if (record->fileData) Mem_Free(record->fileData);
            record->fileData = nullptr;
            record->state = 0;
            PrintState(*record);
        } else if (record->state == 1 && LoadFinished(*record)) {
            record->state = 2;
            PrintState(*record);
            if (record->thread) record->thread->WaitForExit();
            PostLoaded(record->id);
        }
    }
}

// Each group's destructor waits for its load thread, so this must run while the sounds being
// prepared still exist.
void AudioGroup_Destroy() { Groups().clear(); }

void Audio_GroupStopAll(int32_t group) {
    if (!Audio_On()) return;
    for (auto& voice : g_Audio.voices) {
        if (!voice->active) continue;
        CAudioAsset* asset = Audio_GetSound(voice->soundId);
        if (asset && asset->group == group) Audio_StopVoice(voice.get(), false);
    }
}

// A voice that is still stopping counts as active, which is what holds back the unload.
bool Audio_GroupIsSilent(int32_t group) {
    for (auto& voice : g_Audio.voices) {
        if (!voice->active) continue;
        CAudioAsset* asset = Audio_GetSound(voice->soundId);
        if (asset && asset->group == group) return false;
    }
    return true;
}
