// "SOND" (sounds), "AUDO" (their data) and "AGRP" (audio groups).
//
//     {"tag": "SOND", "sounds": [{"name": "snd_tone", "kind": 0, "file": "snd_tone.wav", "gain": 1.0,
//                                 "group": 0, "data_index": 0}, null]}
//     {"tag": "SOND", "legacy": true, "sounds": [{"name": "snd_tone", "kind": 0, "extension": ".wav",
//                                 "file": "snd_tone.wav", "effects": 0, "volume": 1.0, "pan": 0.0,
//                                 "preload": true, "wave_index": 0}]}
//   (the legacy layout, which games with the new-audio option off read)
//     {"tag": "AUDO", "entries": [{"tone": {"wave": "sine", "frequency": 440, "seconds": 0.5}},
//                                 {"path": "sounds/step.wav"}, {"hex": "..."}, null]}
//     {"tag": "AGRP", "groups": ["audiogroup_default", "music"]}
//
// and the audio group files beside the data file, from the description's "audio_group_files":
//
//     {"group": 2, "entries": [{"path": "music.ogg"}, {"tone": {...}}]}

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "Files/Sound/Audio_Main.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/Tone.h"

namespace {

// Writes the count, one pointer per slot, then the records. The pointers go through labels because
// the records' places are not known yet. A null sound keeps its slot as a 0 pointer, so the sounds
// after it keep their index.
void WriteSounds(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    const bool legacy = entry.Bool("legacy", false);
    auto sounds = entry.Objects("sounds");
    entry.Finish();
    blob.U32(static_cast<uint32_t>(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i])
            blob.Ref(AtLabel("SOND#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (!sounds[i]) continue;
        DescObject& sound = *sounds[i];
        const std::string name = sound.RequiredString("name");
        blob.Label("SOND#" + std::to_string(i));
        blob.TextRef(name);
        blob.I32(static_cast<int32_t>(sound.Int("kind", 0)));
        blob.TextRef(sound.String("extension", ".wav"));
        blob.TextRef(sound.String("file", name + ".wav"));
        blob.U32(static_cast<uint32_t>(sound.Int("effects", 0)));
        // Both layouts hold this number in the same place; only the description's key differs.
        blob.F32(static_cast<float>(sound.Number(legacy ? "volume" : "gain", 1.0)));
        blob.F32(static_cast<float>(sound.Number("pan", 0.0)));
        // The record's last two words depend on the layout. Either way the data index defaults to
        // the sound's own position, so sound 3 uses entry 3 unless the description says otherwise.
        if (legacy) {
            blob.I32(sound.Bool("preload", true) ? 1 : 0);
            blob.I32(static_cast<int32_t>(sound.Int("wave_index", static_cast<int64_t>(i))));
        } else {
            blob.I32(static_cast<int32_t>(sound.Int("group", 0)));
            blob.I32(static_cast<int32_t>(sound.Int("data_index", static_cast<int64_t>(i))));
        }
        sound.Finish();
    }
}

// Spaces are dropped before the digits are paired, so they may stand anywhere: "4 8 49" gives the
// two bytes 48 49.
std::vector<uint8_t> HexBytes(DescObject& item, const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (c == ' ') continue;
        // The cast matters: isxdigit is undefined for a negative char other than EOF, which a
        // non-ASCII byte can be where char is signed.
        if (!std::isxdigit(static_cast<unsigned char>(c))) item.Fail("\"hex\" holds a character that is no hex digit");
        digits += c;
    }
    if (digits.size() % 2) item.Fail("\"hex\" needs two hex digits per byte");
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Keys that are left out keep the defaults of ToneSpec's own initializers. The checks here set up
// what Tone_Wav takes for granted, so they must run before the spec is returned.
ToneSpec ReadTone(DescObject& tone) {
    ToneSpec spec;
    spec.wave = tone.String("wave", spec.wave);
    if (!Tone_KnownWave(spec.wave)) tone.Fail("\"wave\" must be \"sine\", \"square\" or \"silence\"");
    spec.frequency = tone.Number("frequency", spec.frequency);
    spec.seconds = tone.Number("seconds", spec.seconds);
    spec.rate = static_cast<int32_t>(tone.Int("rate", spec.rate));
    spec.channels = static_cast<int32_t>(tone.Int("channels", spec.channels));
    spec.bits = static_cast<int32_t>(tone.Int("bits", spec.bits));
    spec.amplitude = tone.Number("amplitude", spec.amplitude);
    if (spec.channels != 1 && spec.channels != 2) tone.Fail("\"channels\" must be 1 or 2");
    if (spec.bits != 8 && spec.bits != 16) tone.Fail("\"bits\" must be 8 or 16");
    // Together these limits keep the sizes within the WAV header's 32 bits: 384000 frames a second
    // × 600 seconds × 2 channels × 2 bytes is 921,600,000.
    if (spec.rate < 1 || spec.rate > 384000) tone.Fail("\"rate\" must be 1 to 384000");
    // Written as "not inside the range" so that a NaN, for which every comparison is false, fails
    // too.
    if (!(spec.seconds >= 0 && spec.seconds <= 600)) tone.Fail("\"seconds\" must be 0 to 600");
    if (!(spec.amplitude >= 0 && spec.amplitude <= 1)) tone.Fail("\"amplitude\" must be 0 to 1");
    tone.Finish();
    return spec;
}

std::vector<uint8_t> ReadFileBytes(DescObject& item, const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends in text mode.
    std::ifstream in(path, std::ios::binary);
    if (!in) item.Fail("cannot read the sound file \"" + path + "\"");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry images of an "entries" list (null for a hole).
std::vector<std::optional<std::vector<uint8_t>>> ReadEntries(DescObject& entry) {
    auto items = entry.Objects("entries");
    // Sized up front, so a null item simply stays an empty optional at its own index.
    std::vector<std::optional<std::vector<uint8_t>>> images(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        DescObject& item = *items[i];
        // Each bool counts as 0 or 1, so none of the keys (0) and two at once (2) both fail. After
        // this check just one of the three branches below fills the image.
        const int kinds = item.Has("tone") + item.Has("path") + item.Has("hex");
        if (kinds != 1) item.Fail("an entry is one of \"tone\", \"path\" (a sound file) or \"hex\" (bytes)");
        if (auto tone = item.Object("tone")) images[i] = Tone_Wav(ReadTone(*tone));
        if (item.Has("path")) images[i] = ReadFileBytes(item, item.String("path", ""));
        if (item.Has("hex")) images[i] = HexBytes(item, item.String("hex", ""));
        item.Finish();
    }
    return images;
}

// Lays the chunk out as WriteSounds does: count, pointer table, entries. An entry is a length word
// and then the image's bytes.
void WriteWaves(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto images = ReadEntries(entry);
    entry.Finish();
    blob.U32(static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i])
            blob.Ref(AtLabel("AUDO#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) continue;
        // The padding goes in before the label is set, so the pointer lands on the length word and
        // not on the padding.
        blob.Align(4);
        blob.Label("AUDO#" + std::to_string(i));
        blob.U32(static_cast<uint32_t>(images[i]->size()));
        blob.Bytes(images[i]->data(), images[i]->size());
    }
}

// The group files are built as a plain byte vector and not through a ChunkBlob, so they need their
// own little-endian helpers: this one appends a word, SetWord fills in one that was reserved.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes that must already exist: at + 4 may not pass the end of out.
void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Unlike the other lists, a null name here still gets a pointer and a record; only the text
// reference inside the record is null.
void WriteGroups(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto names = entry.OptionalStrings("groups");
    entry.Finish();
    blob.U32(static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) blob.Ref(AtLabel("AGRP#" + std::to_string(i)));
    for (size_t i = 0; i < names.size(); ++i) {
        blob.Label("AGRP#" + std::to_string(i));
        blob.OptionalTextRef(names[i] ? &*names[i] : nullptr);
    }
}

// Kinds 1 to 100 are streamed, 101 is compressed and 103 decompress-on-load. 102 and whatever lies
// outside 1 to 103 count as plain, so the last line only ever sees 101 or 103.
const char* KindName(int32_t kind) {
    if (kind <= 0 || kind == 102 || kind > 103) return "plain";
    if (kind <= 100) return "streamed";
    return kind == 101 ? "compressed" : "decompress-on-load";
}

// Reads through Audio_ParseSounds, so the dump shows what that parser makes of the chunk and not
// the raw words. A failed parse returns false before a line is written.
bool DumpSounds(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<SoundChunkEntry> sounds;
    if (!Audio_ParseSounds(chunk, sounds)) return false;
    out.Line("sounds %zu", sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundChunkEntry& s = sounds[i];
        if (!s.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s kind %d (%s) file %s gain %g group %d data %d", i, DumpText::Quote(s.name).c_str(), s.kind,
                 KindName(s.kind), DumpText::Quote(s.fileName).c_str(), s.gain, s.group, s.dataIndex);
    }
    return true;
}

// "RIFF" images show their format; anything else only its length.
std::string WaveFormat(const uint8_t* bytes, uint32_t length) {
    // Little-endian reads with no bounds check of their own; the length test below must pass
    // before either is called.
    auto u16 = [&](uint32_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](uint32_t at) { return static_cast<unsigned>(u16(at) | u16(at + 2) << 16); };
    // At least 44 bytes keeps the reads below, which end at byte 35, inside the image. "fmt " must
    // stand right at byte 12, or the fixed offsets would read other data; an image with another
    // chunk first shows only its length.
    if (length < 44 || std::string(reinterpret_cast<const char*>(bytes), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(bytes + 12), 4) != "fmt ") {
        return "";
    }
    char text[96];
    std::snprintf(text, sizeof text, " wav tag %u channels %u rate %u bits %u", u16(20), u16(22), u32(24), u16(34));
    return text;
}

bool DumpWaves(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<WaveChunkEntry> waves;
    if (!Audio_ParseWaves(chunk, waves)) return false;
    out.Line("entries %zu", waves.size());
    const uint8_t* file = chunk.Chunk().file->Data();
    for (size_t i = 0; i < waves.size(); ++i) {
        // Offset 0 marks a hole, matching the 0 pointer that WriteWaves stores.
        if (waves[i].offset == 0) {
            out.Line("%zu (none)", i);
            continue;
        }
        // The offset counts from the start of the whole file and points at the length word, so the
        // image itself begins 4 bytes later.
        out.Line("%zu bytes %u%s", i, waves[i].length, WaveFormat(file + waves[i].offset + 4, waves[i].length).c_str());
    }
    return true;
}

bool DumpGroups(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<const char*> names;
    if (!AudioGroup_ParseChunk(chunk, names)) return false;
    out.Line("groups %zu", names.size());
    for (size_t i = 0; i < names.size(); ++i) out.Line("%zu %s", i, DumpText::Quote(names[i]).c_str());
    return true;
}

}  // namespace

// Builds the whole file in memory: both sizes and the entry table start as zeros and are filled in
// once the positions are known.
AudioGroupFile AudioGroupFile_Write(DescObject& entry) {
    const int64_t group = entry.RequiredInt("group");
    if (group < 1 || group > 100000) entry.Fail("\"group\" must be 1 or more (group 0 lives in the data file)");
    auto images = ReadEntries(entry);
    entry.Finish();
    // "FORM", its size, "AUDO", the chunk's size, then the entry table and the entries, every
    // offset counted from the start of this file.
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O', 0, 0, 0, 0};
    PutWord(file, static_cast<uint32_t>(images.size()));
    const size_t table = file.size();
    // The new bytes are zero, so a hole needs no more work: its table word stays 0.
    file.resize(file.size() + 4 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) continue;
        while (file.size() % 4) file.push_back(0);
        // With two entries the table starts at 20 and the first entry at 28. If that one holds 5
        // bytes it ends at 37, and the next starts at 40 after three bytes of padding.
        SetWord(file, table + 4 * i, static_cast<uint32_t>(file.size()));
        PutWord(file, static_cast<uint32_t>(images[i]->size()));
        file.insert(file.end(), images[i]->begin(), images[i]->end());
    }
    // Each size counts only what follows it: a file of 40 bytes stores 32 for "FORM" and 24 for
    // "AUDO".
    SetWord(file, 4, static_cast<uint32_t>(file.size() - 8));
    SetWord(file, 12, static_cast<uint32_t>(file.size() - 16));
    return AudioGroupFile{"audiogroup" + std::to_string(group) + ".dat", std::move(file)};
}

// A const at namespace scope is private to its source file in C++; extern makes these tables
// visible to the rest of the tool, while the functions they point at stay in the unnamed
// namespace.
extern const ChunkModule kSoundsModule = {{"SOND", nullptr}, WriteSounds, DumpSounds};
extern const ChunkModule kWavesModule = {{"AUDO", nullptr}, WriteWaves, DumpWaves};
extern const ChunkModule kAudioGroupsModule = {{"AGRP", nullptr}, WriteGroups, DumpGroups};
