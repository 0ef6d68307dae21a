// The audio core's assets: the SOND, AUDO and AGRP chunks, start-up, the frame's tick in its fixed
// order of steps, stopping everything, shutdown and the asset queries.
#include "Files/Sound/Audio_Main.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Option/Options.h"
#include "Files/File/ChunkReceiver.h"
#include "Files/Base/CommandLineSettings.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Mixer/AL.h"
#include "Files/Sound/Mixer/ALu.h"
#include "Files/Sound/Mixer/WavReader.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

// Turns the sound chunks of the game file into asset records, drives the audio state once a frame
// and tears it down again. Audio_Load builds the asset and name tables, Audio_WAVs then points
// those assets at their bytes, Audio_Init makes the mixer sources, and Audio_Prepare readies the
// sounds of group 0 for playing. Audio_Tick passes one time value through groups, listener, fades,
// voices, emitters, recorders and queues. All of it shares g_Audio, where an asset's slot number
// is also its public id, so empty slots are kept rather than closed up.
AudioState g_Audio;

namespace {

// The last field read from an entry is the four-byte data index at offset 32, so 32 + 4 = 36 bytes
// must lie inside the file.
constexpr uint32_t kSoundEntrySize = 36;
AudioClock g_clock = Timing_Time;

// The copy includes the terminator and comes from Mem_Alloc, so it has to go back through
// Mem_Free, as FreeText does. Null stays null.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void FreeText(char*& text) {
    if (text) Mem_Free(text);
    text = nullptr;
}

// Storage kind to (streamed, compressed, decompress on load).
void ApplyStorageKind(CAudioAsset& asset, int32_t kind) {
    bool streamed = false, compressed = false, decompress = false;
    // Kinds 1 to 100 all set both flags. A kind that matches no branch, such as 0 or 102, leaves
    // all three false, and Audio_PrepareAsset then treats the data as a WAV.
    if ((kind > 0 && kind < 100) || kind == 100) {
        streamed = compressed = true;
    } else if (kind == 101) {
        compressed = true;
    } else if (kind == 103) {
        decompress = true;
    }
    asset.streamed = streamed;
    asset.compressed = compressed;
    asset.decompressOnLoad = decompress;
}

// Null means either a slot outside the table or an empty one; callers can't tell the two apart.
template <typename Table>
CAudioAsset* SlotOf(Table& table, int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(table.size())) return nullptr;
    return table[slot].get();
}

void FreeNames() {
    for (char*& name : g_Audio.names) FreeText(name);
    g_Audio.names.clear();
}

// Each source lets go of its buffer before it is deleted, because OpenAL refuses to delete a
// buffer that is still attached to a source. The flag turns a repeated call into a no-op.
void DeleteSources() {
    if (!g_Audio.sourcesCreated) return;
    for (int32_t source : g_Audio.sources) alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(static_cast<int32_t>(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
    g_Audio.sourcesCreated = false;
}

}  // namespace

// Runs from the destructor too, so every step must bear repeating. The data and compressedData
// pointers lead into memory the asset does not own and are left alone.
void CAudioAsset::Free() {
    FreeText(fileName);
    FreeText(streamPath);
    FreeMixerBuffer();
}

// Both 0 and -1 stand for no buffer here. The mixer is asked first because it may no longer know
// the name.
void CAudioAsset::FreeMixerBuffer() {
    if (mixerBuffer > 0 && alIsBuffer(mixerBuffer)) alDeleteBuffers(1, &mixerBuffer);
    mixerBuffer = -1;
}

// A null clock brings back Timing_Time, so g_clock can be called without a test.
void Audio_SetClock(AudioClock clock) { g_clock = clock ? clock : Timing_Time; }
int64_t Audio_Now() { return g_clock(); }

bool Audio_NoAudio() { return g_CommandLine.noAudio; }
bool Audio_IsNewSystem() { return g_Options.newAudio; }
bool Audio_On() { return !Audio_NoAudio() && Audio_IsNewSystem(); }

// ---- game data ----------------------------------------------------------------------------------

bool Audio_ParseSounds(ChunkReader& chunk, std::vector<SoundChunkEntry>& out) {
    const uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "sound offsets")) return false;
    out.assign(count, SoundChunkEntry{});
    for (uint32_t i = 0; i < count; ++i) {
        // The offset table follows the four-byte count: entry 2, for example, has its offset at 4
        // + 4 * 2 = 12.
        const uint32_t at = chunk.U32(4 + 4 * i);
        // A zero offset marks an unused slot. The entry stays with present false, so later entries
        // keep their index and with it their sound id.
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, kSoundEntrySize, "a sound entry")) return false;
        SoundChunkEntry& entry = out[i];
        entry.present = true;
        entry.name = chunk.Name(chunk.FileU32(at), "sound name");
        entry.kind = chunk.FileI32(at + 4);
        entry.fileName = chunk.Text(chunk.FileU32(at + 12));
        // The gain is stored as the raw bits of a float; memcpy moves them over without an
        // aliasing cast.
        const uint32_t gainBits = chunk.FileU32(at + 20);
        std::memcpy(&entry.gain, &gainBits, sizeof(float));
        entry.group = chunk.FileI32(at + 28);
        entry.dataIndex = chunk.FileI32(at + 32);
        // The name and text reads above report trouble through the reader's failed state, so it is
        // tested once per entry.
        if (chunk.Failed()) return false;
    }
    return true;
}

bool Audio_ParseWaves(ChunkReader& chunk, std::vector<WaveChunkEntry>& out) {
    const uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "sound data offsets")) return false;
    out.assign(count, WaveChunkEntry{});
    // Every entry must lie inside its file, whether or not a sound uses it.
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = chunk.U32(4 + 4 * k);
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, 4, "a sound data entry")) return false;
        const uint32_t length = chunk.FileU32(at);
        if (!chunk.CheckFileRange(at + 4, length, "the bytes of a sound data entry")) return false;
        // The offset kept is that of the length word, not of the first sound byte; the length does
        // not count those four bytes.
        out[k] = WaveChunkEntry{at, length};
    }
    return true;
}

bool Audio_Load(ChunkReader& chunk) {
    std::vector<SoundChunkEntry> entries;
    // Parsing goes into a local list, so a damaged chunk returns before the present tables are
    // touched.
    if (!Audio_ParseSounds(chunk, entries)) return false;
    // The chunk is checked whichever sound system the game uses; only the audio system keeps it.
    if (!Audio_IsNewSystem()) return true;
    DebugConsole->Output("Audio_Load()\n");
    g_Audio.assets.clear();
    FreeNames();
    // Both tables get the full entry count, absent entries included, because one id indexes assets
    // and names alike.
    g_Audio.assets.resize(entries.size());
    g_Audio.names.assign(entries.size(), nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        const SoundChunkEntry& entry = entries[i];
        if (!entry.present) continue;
        auto asset = std::make_unique<CAudioAsset>();
        asset->fileName = CopyText(entry.fileName);
        asset->gain = entry.gain;
        asset->pitch = 1.0f;
        asset->group = entry.group;
        asset->audioDataIndex = entry.dataIndex;
        ApplyStorageKind(*asset, entry.kind);
        asset->mixerBuffer = 0;
        asset->length = -1.0f;
        g_Audio.assets[i] = std::move(asset);
        g_Audio.names[i] = CopyText(entry.name);
    }
    return true;
}

bool Audio_WAVs(ChunkReader& chunk, int32_t group) {
    std::vector<WaveChunkEntry> waves;
    if (!Audio_ParseWaves(chunk, waves)) return false;
    if (!Audio_IsNewSystem()) return true;
    DebugConsole->Output("Audio_WAVs()\n");
    // Assets keep pointers into this memory instead of copies, so the file data must outlive their
    // use of it.
    const uint8_t* file = chunk.Chunk().file->Data();
    for (auto& asset : g_Audio.assets) {
        if (!asset) continue;
        // Without groups every sound is moved to group 0, so a call for group 0 reaches them all
        // whatever group number the file gave.
        if (!AudioGroup_HasGroups()) asset->group = 0;
        if (asset->group != group) continue;
        const int32_t index = asset->audioDataIndex;
        // An index outside this chunk's table leaves the asset's data pointer as it was.
        if (index < 0 || static_cast<size_t>(index) >= waves.size()) continue;
        const WaveChunkEntry& wave = waves[static_cast<size_t>(index)];
        asset->data = wave.offset == 0 ? nullptr : file + wave.offset;
        asset->dataLength = wave.length;
    }
    return true;
}

bool AudioGroup_LoadChunk(ChunkReader& chunk, const GameFileInfo&) { return AudioGroup_Load(chunk); }

// ---- start-up -----------------------------------------------------------------------------------

void Audio_PrepareAsset(CAudioAsset* asset, int32_t group) {
    if (Audio_NoAudio() || !asset || !asset->data) return;
    if (AudioGroup_HasGroups()) {
        if (asset->group != group) return;
    } else {
        asset->group = 0;
    }
    // A streamed sound gets no mixer buffer here; only an old stream path is dropped.
    if (asset->streamed) {
        if (asset->streamPath) Mem_Free(asset->streamPath);
        asset->streamPath = nullptr;
        return;
    }
    // Steps over the u32 length in front of the bytes.
    const uint8_t* bytes = asset->data + 4;
    const uint32_t length = asset->dataLength;
    if (asset->decompressOnLoad) {
        // DecompressOgg is handed only the asset, so the compressed range is filled in before the
        // call.
        asset->compressedData = bytes;
        asset->compressedLength = static_cast<int32_t>(length);
        asset->mixerBuffer = COggAudio::DecompressOgg(asset);
        if (asset->mixerBuffer > 0) VLOpenAL_SetBufferOwnsData(asset->mixerBuffer);
        return;
    }
    // The data stays compressed in memory, and only its range is recorded.
    if (asset->compressed) {
        asset->compressedData = bytes;
        asset->compressedLength = static_cast<int32_t>(length);
        return;
    }
    const int32_t buffer = VLOpenAL_CreateBufferFromWav(bytes, length);
    // On failure mixerBuffer keeps its earlier value, which is 0 after Audio_Load.
    if (alGetError() == AL_NO_ERROR && buffer != 0) asset->mixerBuffer = buffer;
}

void Audio_CreateSources(int32_t count) {
    g_Audio.sourceCount = count;
    g_Audio.maxVoices = count;
    // The list is sized first because alGenSources writes count names straight into it.
    g_Audio.sources.assign(static_cast<size_t>(count), 0);
    alGenSources(count, g_Audio.sources.data());
    g_Audio.sourcesCreated = true;
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("Error creating audio sources %d\n", error);
    COggAudio::Init(4, count);
    Audio_CheckError("Audio_CreateSources");
}

void Audio_Init() {
    if (Audio_NoAudio()) {
        // Clearing the option matters beyond this call: Audio_Tick and Audio_Quit test only
        // Audio_IsNewSystem, so this is what keeps them idle under -noaudio.
        g_Options.newAudio = false;
        return;
    }
    if (!Audio_IsNewSystem()) return;
    if (!g_Audio.listener) g_Audio.listener = std::make_unique<CAudioListener>();
    // With the default of 127 voices this asks for 128 sources, and Audio_CreateSources then sets
    // sourceCount and maxVoices both to 128.
    Audio_CreateSources(g_Audio.maxVoices + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    CAudioListener& listener = *g_Audio.listener;
    listener.x = listener.y = listener.z = 0;
    // Facing +z with +y up replaces the struct's own defaults. The mixer hears of it at the next
    // Apply, in Audio_Tick.
    listener.lookX = 0, listener.lookY = 0, listener.lookZ = 1;
    listener.upX = 0, listener.upY = 1, listener.upZ = 0;
    Audio_CheckError("Audio_Init");
}

void Audio_Prepare() {
    if (!Audio_On()) return;
    // Sounds are assigned to their groups first, since the loop below prepares only those in group
    // 0 when groups exist.
    AudioGroup_AssignSounds();
    for (auto& asset : g_Audio.assets) Audio_PrepareAsset(asset.get(), 0);
}

// ---- the frame ----------------------------------------------------------------------------------

void Audio_Tick() {
    if (!Audio_IsNewSystem()) return;
    // A last mix time of zero means none has been set yet, so it starts at the present instead of
    // at the clock's origin.
    if (ALu_LastMixTime() == 0) ALu_SetLastMixTime(Audio_Now());
    // Read once and handed on, so the mixer, the fades and the voices all work from the same
    // moment within a frame.
    const int64_t now = Audio_Now();
    g_Audio.tickTime = now;
    VLOpenAL_SetTickTime(now);
    AudioGroup_Tick();
    if (g_Audio.listener) g_Audio.listener->Apply();
    Audio_CheckError("Audio_Tick Start");
    COggAudio::Tick();
    for (auto* table : {&g_Audio.assets, &g_Audio.bufferSounds, &g_Audio.playQueues}) {
        for (auto& asset : *table) {
            // Asset gains move before Audio_TickVoices sets the source gains, so both happen in
            // the same frame.
            if (asset) Audio_StepFade(asset->fade, asset->gain, now);
        }
    }
    Audio_TickVoices(now);
    Audio_TickEmitters();
    Audio_TickRecorders();
    Audio_TickQueues();
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) OutputConsole->Output("OpenAL error: %d (%s)\n", error, "Audio_Tick End");
}

void Audio_StopAll(bool immediate) {
    if (!Audio_On()) return;
    for (auto& voice : g_Audio.voices) Audio_StopVoice(voice.get(), immediate);
}

// The order matters: recordings and voices stop while their records still exist, the Ogg manager
// and the groups go next, and the sources release their buffers before the assets delete them.
void Audio_Quit() {
    if (!Audio_IsNewSystem()) return;
    for (int32_t slot = 0; slot < static_cast<int32_t>(g_Audio.recorders.size()); ++slot) Audio_StopRecording(slot);
    Audio_StopAll(true);
    COggAudio::Shutdown();
    AudioGroup_Destroy();
    for (auto& emitter : g_Audio.emitters) {
        // The emitters outlive the voices cleared below, so their borrowed pointers are nulled,
        // which also marks the slots free.
        if (emitter) std::fill(emitter->voices.begin(), emitter->voices.end(), nullptr);
    }
    DeleteSources();
    g_Audio.assets.clear();
    g_Audio.voices.clear();
    FreeNames();
    g_Audio.bufferSounds.clear();
    g_Audio.playQueues.clear();
    g_Audio.streams.clear();
}

void Audio_ResetState(bool everything) {
    // Workers use the records: they stop first.
    COggAudio::Reset();
    AudioGroup_Destroy();
    for (auto& emitter : g_Audio.emitters) {
        if (emitter) emitter->voices.clear();
    }
    // The mixer may already be gone: records free their buffers only when it still knows them.
    if (alcGetCurrentContext()) DeleteSources();
    // A recorder record does not close its device when destroyed, so this must happen before the
    // tables are replaced.
    for (auto& recorder : g_Audio.recorders) {
        if (recorder && recorder->device) alcCaptureCloseDevice(recorder->device);
    }
    const int32_t nextVoiceId = g_Audio.nextVoiceId;
    // The names are raw pointers; assigning a fresh state would drop them without freeing the
    // text.
    FreeNames();
    g_Audio = AudioState{};
    if (!everything) g_Audio.nextVoiceId = nextVoiceId;
    AudioGroup_Destroy();
    g_clock = Timing_Time;
}

// ---- queries ------------------------------------------------------------------------------------

CAudioAsset* Audio_GetSound(int32_t id) {
    // Each range subtracts its base to get a slot: 200003, for example, becomes slot 3 of the play
    // queues. Voice ids match no range and give null.
    if (id >= 0 && id < static_cast<int32_t>(g_Audio.assets.size())) return g_Audio.assets[id].get();
    if (id >= kBufferSoundBase && id < kPlayQueueBase) return SlotOf(g_Audio.bufferSounds, id - kBufferSoundBase);
    if (id >= kPlayQueueBase && id < kStreamBase) return SlotOf(g_Audio.playQueues, id - kPlayQueueBase);
    if (id >= kStreamBase && id < kVoiceBase) {
        CAudioAsset* stream = SlotOf(g_Audio.streams, id - kStreamBase);
        // A destroyed stream can still have its record in the table, but is answered as missing.
        return stream && !stream->destroyed ? stream : nullptr;
    }
    return nullptr;
}

bool Audio_Exists(int32_t id) {
    if (Audio_NoAudio()) return false;
    // A voice id exists only while its voice is playing, not merely while a record for it can be
    // found.
    if (id >= kVoiceBase) {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceIsPlaying(voice);
    }
    // Queue and stream ids count as existing without a look at their tables.
    if (id >= kPlayQueueBase && id < kVoiceBase) return true;
    return id >= 0 && id < static_cast<int32_t>(g_Audio.assets.size()) && g_Audio.assets[id] != nullptr;
}

int32_t Audio_FindByName(const char* name) {
    if (!name) return -1;
    int32_t found = -1;
    for (size_t i = 0; i < g_Audio.names.size(); ++i) {
        // The search goes on after a match, so with duplicate names the highest id wins: slots 2
        // and 7 sharing a name give 7.
        if (g_Audio.names[i] && std::strcmp(g_Audio.names[i], name) == 0) found = static_cast<int32_t>(i);
    }
    return found;
}

const char* Audio_GetName(int32_t id) {
    static const char kUndefined[] = "<undefined>";
    if (!Audio_IsNewSystem()) return kUndefined;
    if (id >= kVoiceBase) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return kUndefined;
        // A voice answers with the name of the sound it plays, so the id is swapped and then takes
        // the ordinary range test.
        id = voice->soundId;
    }
    if (id < 0 || id >= static_cast<int32_t>(g_Audio.names.size()) || !g_Audio.names[id]) return kUndefined;
    return g_Audio.names[id];
}

// Counts slots, empty ones included, so it is the upper bound for ids rather than the number of
// sounds present.
int32_t Audio_GetCount() { return static_cast<int32_t>(g_Audio.names.size()); }

// Unlike Audio_GetName, this gives null for a bad index or an empty slot.
const char* Audio_GetNameAt(int32_t index) {
    if (index < 0 || index >= Audio_GetCount()) return nullptr;
    return g_Audio.names[index];
}

// Gives 1 for a streamed sound, 0 for any other and -1 when there is none. Voice ids also give -1,
// as Audio_GetSound does not resolve them.
int32_t Audio_GetType(int32_t id) {
    if (Audio_NoAudio()) return -1;
    CAudioAsset* asset = Audio_GetSound(id);
    if (!asset) return -1;
    return asset->streamed ? 1 : 0;
}

// Reading the OpenAL error also clears it, so the code is returned for callers that need it;
// asking alGetError again would not repeat it.
int32_t Audio_CheckError(const char* tag) {
    const int32_t error = alGetError();
    if (error == AL_NO_ERROR) return error;
    if (tag) {
        OutputConsole->Output("OpenAL error: %d (%s)\n", error, tag);
    } else {
        OutputConsole->Output("OpenAL error: %d\n", error);
    }
    return error;
}

void Audio_SetDebug(bool on) { g_DebugOverlayFlags = on ? 16 : 0; }
