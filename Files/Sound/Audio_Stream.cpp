// Streams (sounds made at run time from an Ogg file of the save area or the bundle, decoded while
// they play) and the audio core's side of sync groups, which the Ogg manager plays.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/File/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Platform/MemoryManager.h"

namespace {

// Manages a table of stream assets, whose ids are kStreamBase plus their slot, and forwards sync
// group calls to COggAudio while audio is on. Creating a stream resolves its path but decodes
// nothing; the asset it leaves behind is played like other Ogg sounds, by a voice or as a track of
// a sync group. Destroying one stops its voices and marks the asset, which stays in its slot.
char* CopyPath(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Ids are split into ranges by their base: stream ids run from kStreamBase up to, but not
// including, kVoiceBase, where voice ids begin.
bool IsStreamId(int32_t id) { return id >= kStreamBase && id < kVoiceBase; }

}  // namespace

// Looks in the save area first, so a saved file hides a bundled one of the same name. Returns the
// new stream's id, or -1 if neither place has the file.
int32_t Audio_CreateStream(const char* name) {
    char path[2048] = "";
    if (name && LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(path, sizeof path, name);
    } else if (name && LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(path, sizeof path, name);
    }
    // The path starts empty and is filled only for a file that exists, so an empty path also
    // covers a null name.
    if (path[0] == '\0') {
        OutputConsole->Output("audio_create_stream : could not file file '%s'\n", name ? name : "");
        return -1;
    }
    size_t slot = 0;
    while (slot < g_Audio.streams.size() && g_Audio.streams[slot]) ++slot;
    // With no free slot the table grows by one null entry, which is filled below.
    if (slot == g_Audio.streams.size()) g_Audio.streams.emplace_back();
    auto stream = std::make_unique<CAudioAsset>();
    stream->streamed = true;
    stream->compressed = true;
    stream->fileName = CopyPath(path);
    // Setting streamPath now keeps the later play calls from resolving fileName against the
    // bundle; it is already a full path and may lie in the save area. The two fields get separate
    // allocations.
    stream->streamPath = CopyPath(path);
    stream->mixerBuffer = 0;
    stream->channels = 1;
    stream->length = 0;
    g_Audio.streams[slot] = std::move(stream);
    const int32_t id = kStreamBase + static_cast<int32_t>(slot);
    OutputConsole->Output("create stream %d\n", id);
    return id;
}

// Returns 1 on success and -1 for an id outside the stream range or an empty slot.
int32_t Audio_DestroyStream(int32_t id) {
    if (!IsStreamId(id)) {
        OutputConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = static_cast<size_t>(id - kStreamBase);
    if (slot >= g_Audio.streams.size() || !g_Audio.streams[slot]) return -1;
    // The voices are stopped immediately, without the fade, and before the asset is marked:
    // Audio_StopVoice looks the asset up to learn whether the Ogg manager has to stop it.
    for (auto& voice : g_Audio.voices) {
        if (voice->soundId == id) Audio_StopVoice(voice.get(), true);
    }
    g_Audio.streams[slot]->destroyed = true;
    return 1;
}

int32_t Audio_CreateSyncGroup(bool loop) {
    if (!Audio_On()) return -1;
    const int32_t group = COggAudio::CreateSyncGroup(loop);
    Audio_CheckError("Audio_CreateSyncGroup");
    return group;
}

void Audio_DestroySyncGroup(int32_t group) {
    if (Audio_On()) COggAudio::DestroySyncGroup(group);
}

// Adds a sound as a track of the group. Only sounds the Ogg manager decodes are accepted, and
// their audio group must be loaded.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (!Audio_On()) return -1;
    CAudioAsset* asset = Audio_GetSound(soundId);
    if (!asset) {
        OutputConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!asset->UsesOgg()) {
        OutputConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(asset->group)) {
        OutputConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), asset->group);
        return -1;
    }
    // A bundled stream gets its full path on first use and keeps it, so later plays skip this
    // step.
    if (!asset->streamPath && asset->streamed && asset->fileName) {
        char path[1024] = "";
        LoadSave_ResolveBundlePath(path, sizeof path, asset->fileName);
        if (path[0] != '\0' && LoadSave_BundleFileExists(asset->fileName)) asset->streamPath = CopyPath(path);
    }
    // The track has no voice of its own, hence -1 as the source index. Looping is passed as false
    // here because it was chosen for the whole group when that was created.
    return COggAudio::PlaySound(OggPlayRequest{-1, asset, false, 0.0f, 1, group});
}

void Audio_StartSyncGroup(int32_t group) {
    if (Audio_On()) COggAudio::StartSyncGroup(group);
}
void Audio_StopSyncGroup(int32_t group) {
    if (Audio_On()) COggAudio::StopSyncGroup(group);
}
void Audio_PauseSyncGroup(int32_t group) {
    if (Audio_On()) COggAudio::PauseSyncGroup(group);
}
void Audio_ResumeSyncGroup(int32_t group) {
    if (Audio_On()) COggAudio::ResumeSyncGroup(group);
}

bool Audio_SyncGroupIsPlaying(int32_t group) { return Audio_On() && COggAudio::SyncGroupIsPlaying(group); }

// Gives -1 when audio is off, which cannot be mistaken for a position at the start.
float Audio_SyncGroupGetTrackPos(int32_t group) {
    if (!Audio_On()) return -1.0f;
    return COggAudio::GetSyncGroupTrackPos(group);
}

// Passing -1 turns the display off. The overlay flags are replaced as a whole, not merged with
// what was set before.
void Audio_SyncGroupDebug(int32_t group) {
    g_DebugOverlayFlags = group == -1 ? 0 : 32;
    COggAudio::SetDebugGroup(group);
}
