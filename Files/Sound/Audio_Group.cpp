// The audio group manager as far as the game data names groups: the AGRP chunk, names, the sound
// counts, and which groups are loaded. Group 0 lives in the game data file and is always loaded;
// loading the other groups from their own files is not built yet, so they stay unloaded.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Sound/Audio_Main.h"

namespace {

struct CAudioGroup {
    int32_t state = 0;  // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t soundCount = 0;
    bool named = false;
    std::string name;
};

std::vector<CAudioGroup>& Groups() {
    static std::vector<CAudioGroup> groups;
    return groups;
}

CAudioGroup* GroupAt(int32_t index) {
    auto& groups = Groups();
    return index >= 0 && index < static_cast<int32_t>(groups.size()) ? &groups[index] : nullptr;
}

}  // namespace

bool AudioGroup_ParseChunk(ChunkReader& chunk, std::vector<const char*>& names) {
    const uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "audio group offsets")) return false;
    names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * i);
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, 4, "an audio group entry")) return false;
        names[i] = chunk.Text(chunk.FileU32(at));
        if (chunk.Failed()) return false;
    }
    return true;
}

bool AudioGroup_Load(ChunkReader& chunk) {
    std::vector<const char*> names;
    if (!AudioGroup_ParseChunk(chunk, names)) return false;
    if (!Audio_IsNewSystem()) return true;
    ReleaseConsole->Output("AudioGroup_Load()\n");
    if (names.empty()) return true;
    std::vector<CAudioGroup> groups(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        groups[i].named = names[i] != nullptr;
        groups[i].name = names[i] ? names[i] : "";
    }
    Groups() = std::move(groups);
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
    return record && record->state == 2 ? 100.0 : 0.0;
}

void AudioGroup_AssignSounds() {
    for (auto& asset : g_Audio.assets) {
        if (!asset) continue;
        if (CAudioGroup* record = GroupAt(asset->group)) ++record->soundCount;
    }
}

void AudioGroup_Tick() {}

void AudioGroup_Destroy() { Groups().clear(); }

void Audio_GroupStopAll(int32_t group) {
    if (!Audio_On()) return;
    for (auto& voice : g_Audio.voices) {
        if (!voice->active) continue;
        CAudioAsset* asset = Audio_GetSound(voice->soundId);
        if (asset && asset->group == group) Audio_StopVoice(voice.get(), false);
    }
}
