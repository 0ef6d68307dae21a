// The legacy sound table: the legacy SOND and AUDO layouts, sounds from files, and each sound's
// way into the sound hardware.
#include "Files/Sound/Sound_Main.h"

#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/File/GameFileReader.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/LegacySound.h"
#include "Platform/MemoryManager.h"

namespace {

// Nine fields of 4 bytes, at offsets 0 to 32 from the entry's start, so the last one ends at 32 +
// 4 = 36. Sound_ParseLegacy checks this whole span once and then reads the fields.
constexpr uint32_t kLegacyEntrySize = 36;

// Slots parallel to their names; a null slot names no sound.
std::vector<std::unique_ptr<CSound>> g_sounds;
// Grows and shrinks together with g_sounds; the lookups use one index for both, so a change to the
// length of one must be made to the other.
std::vector<std::string> g_names;

std::string TextOrEmpty(const char* text) { return text ? text : ""; }

// The extension of a file name with its dot ("" when the last part has none).
std::string ExtensionOf(const std::string& name) {
    // A dot before the last separator belongs to a folder: "music.old/theme" gives "",
    // "music/theme.ogg" gives ".ogg".
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return name.substr(dot);
}

std::string LastPart(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// The chunk holds a count and then one file offset per sound; the offsets lead to entries anywhere
// in the file. On false, `out` may be partly filled.
bool Sound_ParseLegacy(ChunkReader& chunk, std::vector<LegacySoundEntry>& out) {
    const uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "sound offsets")) return false;
    out.assign(count, LegacySoundEntry{});
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * i);
        // A zero offset is an unused index. Its entry stays in `out` as not present, so the
        // entries after it keep their numbers.
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, kLegacyEntrySize, "a sound entry")) return false;
        LegacySoundEntry& entry = out[i];
        entry.present = true;
        entry.name = chunk.Name(chunk.FileU32(at), "sound name");
        entry.kind = chunk.FileI32(at + 4);
        entry.extension = chunk.Text(chunk.FileU32(at + 8));
        entry.fileName = chunk.Text(chunk.FileU32(at + 12));
        entry.effects = chunk.FileI32(at + 16);
        // The two floats are stored as raw bits, so they are copied bytewise; a cast would turn
        // the bits 0x3F800000 into 1065353216 instead of 1.0.
        const uint32_t volumeBits = chunk.FileU32(at + 20), panBits = chunk.FileU32(at + 24);
        std::memcpy(&entry.volume, &volumeBits, sizeof(float));
        std::memcpy(&entry.pan, &panBits, sizeof(float));
        entry.preload = chunk.FileU32(at + 28) != 0;
        entry.waveIndex = chunk.FileI32(at + 32);
        if (chunk.Failed()) return false;
    }
    return true;
}

// ---- one sound ---------------------------------------------------------------------------------------

void CSound::Reset() {
    kind = -1;
    extension.clear();
    fileName.clear();
    volume = 1.0;
    effects = 0;
    pan = 0.0;
    preload = true;
    fileData.clear();
    // clear() keeps the capacity; this asks for the memory back as well.
    fileData.shrink_to_fit();
    HardwareSound_Free(hardwareHandle);
    hardwareHandle = -1;
}

// Copies the texts into strings of its own and leaves the hardware alone; loading waits for
// Sound_Prepare or Prepare, after Wave_Init has turned waveIndex into data.
bool CSound::ReadFromChunk(const LegacySoundEntry& entry) {
    Reset();
    kind = entry.kind;
    extension = TextOrEmpty(entry.extension);
    fileName = TextOrEmpty(entry.fileName);
    effects = entry.effects;
    volume = entry.volume;
    pan = entry.pan;
    preload = entry.preload;
    waveIndex = entry.waveIndex;
    return true;
}

bool CSound::LoadFromFile(const char* name, int32_t newKind, bool newPreload) {
    Reset();
    if (!name) return false;
    // The save area's copy first, then the bundle's; the name never leaves those two places.
    int64_t size = 0;
    uint8_t* bytes = LoadSave_LoadFoundFile(name, &size);
    if (!bytes) return false;
    fileData.assign(bytes, bytes + size);
    // The loaded buffer belongs to this method, and fileData has its own copy by now.
    Mem_Free(bytes);
    extension = ExtensionOf(name);
    fileName = LastPart(name);
    kind = newKind;
    preload = newPreload;
    if (preload) LoadIntoHardware();
    return true;
}

// The result is still negative when loading fails, and the next call then tries again.
int32_t CSound::Prepare() {
    if (hardwareHandle < 0) LoadIntoHardware();
    return hardwareHandle;
}

void CSound::Discard() {
    HardwareSound_Free(hardwareHandle);
    hardwareHandle = -1;
}

void CSound::LoadIntoHardware() {
    // The label borrows fileName's characters for the length of the load. It is set back to null
    // below on success and failure alike, so it can't outlast the string.
    g_LegacyHardware.label = fileName.c_str();
    int32_t handle = -1;
    // Compares only the first four characters, case included: ".mp3" matches, ".MP3" does not. A
    // match of a kind other than 0 is loaded without data, as multimedia sounds are; a normal
    // sound with this extension takes the next branch and is loaded from its bytes.
    if (kind != 0 && extension.compare(0, 4, ".mp3") == 0) {
        handle = HardwareSound_LoadFromWave(nullptr, 0, kind);
    } else if (kind >= 0 && kind != kSoundMultimedia) {
        // Bytes from the game data file go before a file read at run time. With neither, the
        // handle stays -1 and nothing is stored.
        if (waveData) {
            handle = HardwareSound_LoadFromWave(waveData, waveLength, kind);
        } else if (!fileData.empty()) {
            handle = HardwareSound_LoadFromStream(fileData, kind);
        }
    } else if (kind == kSoundMultimedia) {
        handle = HardwareSound_LoadFromWave(nullptr, 0, kSoundMultimedia);
    }
    g_LegacyHardware.label = nullptr;
    if (handle < 0) return;
    hardwareHandle = handle;
    // Effects and pan have no hardware behind them; the volume is applied.
    LegacySound_SetVolume(handle, volume, 0);
}

// ---- the table ---------------------------------------------------------------------------------------

bool Sound_Init(ChunkReader& chunk) {
    // Parsing into a local list first means that a bad chunk leaves the present table as it was.
    std::vector<LegacySoundEntry> entries;
    if (!Sound_ParseLegacy(chunk, entries)) return false;
    ReleaseConsole->Output("Sound_Init()\n");
    Sound_ClearAll();
    g_sounds.resize(entries.size());
    g_names.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        g_sounds[i] = std::make_unique<CSound>();
        g_sounds[i]->ReadFromChunk(entries[i]);
        g_names[i] = entries[i].name;
    }
    return true;
}

// Needs Sound_Init to have filled the table. The sounds keep pointers into the file's data rather
// than copies, so that data must outlive them.
bool Wave_Init(ChunkReader& chunk) {
    std::vector<WaveChunkEntry> waves;
    if (!Audio_ParseWaves(chunk, waves)) return false;
    ReleaseConsole->Output("Wave_Init()\n");
    const uint8_t* file = chunk.Chunk().file->Data();
    for (auto& sound : g_sounds) {
        if (!sound) continue;
        const int32_t index = sound->waveIndex;
        // An index outside the chunk's entries is a sound without data.
        const bool known = index >= 0 && static_cast<size_t>(index) < waves.size() && waves[index].offset != 0;
        // The bytes begin 4 past the entry's offset: an offset of 1000 gives file + 1004.
        sound->waveData = known ? file + waves[index].offset + 4 : nullptr;
        sound->waveLength = known ? waves[index].length : 0;
    }
    return true;
}

// Destroys the sounds, so pointers handed out by Sound_Get end here.
void Sound_ClearAll() {
    g_sounds.clear();
    g_names.clear();
}

void Sound_FreeAll() { Sound_ClearAll(); }

bool Sound_Prepare() {
    for (auto& sound : g_sounds) {
        if (sound && sound->preload) sound->LoadIntoHardware();
    }
    return true;
}

int32_t Sound_Count() { return static_cast<int32_t>(g_sounds.size()); }

// Null for an index out of range and for an empty slot alike. The pointer survives growth of the
// table, but not the deletion or replacement of its sound.
CSound* Sound_Get(int32_t index) {
    if (index < 0 || index >= Sound_Count()) return nullptr;
    return g_sounds[static_cast<size_t>(index)].get();
}

bool Sound_Exists(int32_t index) { return Sound_Get(index) != nullptr; }

const char* Sound_GetName(int32_t index) {
    return Sound_Exists(index) ? g_names[static_cast<size_t>(index)].c_str() : "<undefined>";
}

// Case-sensitive, and the lowest index wins among equal names. Empty slots are passed over, so ""
// doesn't find a deleted sound.
int32_t Sound_FindByName(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < Sound_Count(); ++i) {
        if (g_sounds[static_cast<size_t>(i)] && g_names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

// The slot is taken before the file is read: with 5 sounds, a failed call returns -1 and the next
// one gets index 6.
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload) {
    const int32_t index = Sound_Count();
    g_sounds.push_back(std::make_unique<CSound>());
    g_names.push_back(TextOrEmpty(fileName));
    return g_sounds.back()->LoadFromFile(fileName, kind, preload) ? index : -1;
}

// The slot is emptied, not removed, so higher indices stay valid.
bool Sound_Delete(int32_t index) {
    if (!Sound_Exists(index)) return false;
    g_sounds[static_cast<size_t>(index)].reset();
    g_names[static_cast<size_t>(index)].clear();
    return true;
}

// Only the range is checked, so an empty slot can be filled again. The old sound is gone even when
// the new file can't be read.
bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Count()) return false;
    auto& slot = g_sounds[static_cast<size_t>(index)];
    slot = std::make_unique<CSound>();
    return slot->LoadFromFile(fileName, kind, preload);
}
