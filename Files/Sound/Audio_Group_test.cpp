// Audio groups: loading a group's file from the bundle, its sounds prepared one turn at a time (or
// on the real load thread), the "Loaded" event, unloading once no voice plays, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/Run/ChunkFileTesting.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/fs/HostFiles.h"
#include "tools/gamedata/GameData.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Sound/Sound_Module.h"

namespace {

namespace fs = std::filesystem;

// Appends the lowest byte first, as WordAt in the loader reads it: 0x01020304 becomes 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Overwrites four bytes that must already exist; it does not grow the vector.
void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// "FORM", size, "AUDO", chunk size, then the entry table (offsets from the file's start) and the
// entries, each a u32 length and a WAV image.
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& entries) {
    // The two sizes start as zeros and are filled in at the end, when the length is known.
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O', 0, 0, 0, 0};
    PutWord(file, static_cast<uint32_t>(entries.size()));
    const size_t table = file.size();
    // The whole table is reserved before the first entry, so offsets taken from the file's size
    // are final. With two entries the table covers bytes 20 to 27 and the first entry starts at
    // 28.
    file.resize(file.size() + 4 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SetWord(file, table + 4 * i, static_cast<uint32_t>(file.size()));
        PutWord(file, static_cast<uint32_t>(entries[i].size()));
        file.insert(file.end(), entries[i].begin(), entries[i].end());
    }
    // The form size leaves out the first 8 bytes and the chunk size the first 16, the headers
    // before each body.
    SetWord(file, 4, static_cast<uint32_t>(file.size() - 8));
    SetWord(file, 12, static_cast<uint32_t>(file.size() - 16));
    return file;
}

// Gives a map's value as text, numbers cut to whole ones, so one comparison serves both kinds. A
// missing map or key gives an empty text, which lets CountLoadEvents probe ids that may not exist.
std::string MapText(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return "";
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    if (!entry) return "";
    if (entry->value.kind == VALUE_STRING) return ScriptValue_GetCString(&entry->value);
    return std::to_string(static_cast<int>(entry->value.real));
}

// Each test gets its own game folder, three sounds and turn mode. The two sounds of group 2 use
// the file's entries in reverse order, so confusing a sound's place with its entry would show in
// the damaged-file cases.
class AudioGroups : public AudioCoreTest {
protected:
    // The decoding workers take their turns when the test runs them, so what is mixed never depends
    // on how fast another thread ran.
    void BeforeAudioInit() override { COggAudio_SetTestTurnMode(true); }
    void SetUp() override {
        AudioCoreTest::SetUp();
        root = HostFs_MakeUniqueFolder("/tmp/audio-group-test-");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root + "/data");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        LoadSave_SetProjectName("GroupTest");
        // Group files are looked up beside the game data, so this must be the folder that
        // WriteGroup writes to.
        LoadSave_SetGameDirectory(root.c_str());
        // Sound 0 in the game data; sounds 1 and 2 in group 2's file, entries 1 and 0.
        ASSERT_TRUE(loader.Load(R"({"tag": "AGRP", "groups": ["audiogroup_default", "effects", "music"]},
            {"tag": "SOND", "sounds": [{"name": "snd_base"},
            {"name": "snd_music", "group": 2, "data_index": 1}, {"name": "snd_drums", "group": 2, "data_index": 0}]},
            {"tag": "AUDO", "entries": [{"tone": {"seconds": 0.5}}]})",
                                Sound_Module));
        // Sound 0 belongs to group 0 and needs no group file. The sounds of group 2 get their data
        // only when a test loads that group.
        Audio_Prepare();
        ToneSpec tone;
        tone.frequency = 441;
        tone.seconds = 2;
        tone.rate = kRate;
        wav = Tone_Wav(tone);
    }
    // Audio shuts down before the folder is removed. The error code keeps a failed removal from
    // throwing out of the teardown.
    void TearDown() override {
        AudioCoreTest::TearDown();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a load reads it.
    void WriteGroup(const std::vector<uint8_t>& bytes) {
        std::ofstream(root + "/audiogroup2.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Looks at the maps with ids 0 to 63 and counts those describing a load of this group. Maps
    // from earlier ticks count as long as they exist, so an unchanged count means no second event.
    int CountLoadEvents(int32_t group) {
        int seen = 0;
        for (int32_t map = 0; map < 64; ++map) {
            if (MapText(map, "type") == "audiogroup_load" && MapText(map, "group_id") == std::to_string(group)) ++seen;
        }
        return seen;
    }

    std::string root;
    ChunkFileLoader loader;
    std::vector<uint8_t> wav;
};

TEST_F(AudioGroups, LoadingReportsProgressThenLoadedAndTheEventAndUnloadingWaitsForTheVoices) {
    // The group file as the data-file tool writes it beside the data file.
    std::vector<uint8_t> unused;
    std::vector<GameDataSideFile> sideFiles;
    std::string error;
    ASSERT_TRUE(GameData_Build(R"({"chunks": [], "audio_group_files": [{"group": 2, "entries": [
        {"tone": {"frequency": 441, "seconds": 2, "rate": 44100}}, {"tone": {"frequency": 441, "seconds": 2, "rate": 44100}}]}]})",
                               unused, sideFiles, error))
        << error;
    ASSERT_EQ(sideFiles.size(), 1u);
    EXPECT_EQ(sideFiles[0].name, "audiogroup2.dat");
    WriteGroup(sideFiles[0].bytes);
    RecordedConsole output(OutputConsole);
    // Playing from a group that is not loaded is refused with -1 and a message naming the sound
    // and the group.
    EXPECT_EQ(Audio_PlaySound(1, 1, 0), -1);
    EXPECT_EQ(output.text, "snd_music: Audio Group 2 is not loaded\n");
    EXPECT_EQ(AudioGroup_GetLoadProgress(0), 100.0);
    EXPECT_FALSE(AudioGroup_LoadGroup(0));
    EXPECT_FALSE(AudioGroup_LoadGroup(1)) << "a group without sounds";

    output.text.clear();
    ASSERT_TRUE(AudioGroup_LoadGroup(2));
    EXPECT_EQ(output.text, "Audio group 2 -> Loading...\n");
    EXPECT_FALSE(AudioGroup_LoadGroup(2)) << "already loading";
    EXPECT_EQ(AudioGroup_GetLoadProgress(2), 0.0);
    // The decoder's turns do not prepare group sounds; only the group's own turn moves its
    // progress.
    COggAudio_RunTestTurns();
    AudioGroup_RunTestTurns();
    // One of two sounds is prepared: 1 * 100 / 2 = 50.
    EXPECT_EQ(AudioGroup_GetLoadProgress(2), 50.0);
    // A tick halfway through must leave the group loading, since nextSound is 1 and the list holds
    // 2.
    Tick(1000);
    EXPECT_FALSE(AudioGroup_IsLoaded(2));
    AudioGroup_RunTestTurns();
    // Full progress is not yet a loaded group: the state and the event wait for the next tick.
    EXPECT_EQ(AudioGroup_GetLoadProgress(2), 100.0);
    EXPECT_EQ(CountLoadEvents(2), 0);
    output.text.clear();
    Tick(1000);
    EXPECT_EQ(output.text, "Audio group 2 -> Loaded\n");
    EXPECT_TRUE(AudioGroup_IsLoaded(2));
    EXPECT_EQ(CountLoadEvents(2), 1);
    // The event belongs to the step from loading to loaded, so a further tick must not post it
    // again.
    Tick(1000);
    EXPECT_EQ(CountLoadEvents(2), 1);

    const int32_t voice = Audio_PlaySound(1, 1, 1);
    ASSERT_GT(voice, 0);
    EXPECT_GT(Peak(Mix(2048)), 0.3f);

    output.text.clear();
    ASSERT_TRUE(AudioGroup_UnloadGroup(2));
    EXPECT_EQ(output.text, "Audio group 2 -> Unloading...\n");
    Tick(1000);  // the voice's stop fade takes three ticks
    EXPECT_EQ(output.text, "Audio group 2 -> Unloading...\n");
    Tick(1000);
    Tick(1000);
    Tick(1000);
    EXPECT_EQ(output.text, "Audio group 2 -> Unloading...\nAudio group 2 -> Unloaded\n");
    EXPECT_FALSE(AudioGroup_IsLoaded(2));
    // Unloading has to release the mixer's copy of the sound as well as the file data.
    EXPECT_LE(g_Audio.assets[1]->mixerBuffer, 0);
    EXPECT_EQ(Audio_PlaySound(2, 1, 0), -1);

    // It loads again.
    ASSERT_TRUE(AudioGroup_LoadGroup(2));
    AudioGroup_RunTestTurns();
    AudioGroup_RunTestTurns();
    Tick(1000);
    EXPECT_TRUE(AudioGroup_IsLoaded(2));
    EXPECT_GT(Audio_PlaySound(2, 1, 0), 0);
}

TEST_F(AudioGroups, DamagedGroupFilesChangeNothingElse) {
    // In these files the count is at byte 16, table slot i at 20 + 4 * i, and the first entry at
    // 28. Each case starts from a good file and changes one word.
    std::vector<uint8_t> notAudo = GroupFile({wav, wav});
    std::memcpy(notAudo.data() + 8, "AUDX", 4);
    std::vector<uint8_t> emptyChunk = GroupFile({wav, wav});
    SetWord(emptyChunk, 12, 0);
    std::vector<uint8_t> longTable = GroupFile({wav, wav});
    // A count of 1000000 needs a table ending at 16 + 4 + 4000000 bytes, far past the end, so the
    // loader treats the count as 0 and both sounds stay without data.
    SetWord(longTable, 16, 1000000);
    std::vector<uint8_t> longEntry = GroupFile({wav, wav});
    SetWord(longEntry, 24, 4000000);  // the length of entry 1 (snd_music)
    std::vector<uint8_t> pastEnd = GroupFile({wav, wav});
    SetWord(pastEnd, 20, 90000000);  // the offset of entry 0 (snd_drums)
    // The loads field is what AudioGroup_LoadGroup returns. A bad header refuses the whole file,
    // while a bad table or entry still loads and silences only the sounds concerned.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
        const char* line;
        bool musicPlays, drumsPlay;
    };
    const Case cases[] = {
        {"third word not AUDO", notAudo, false, "Format error loading audiogroup2.dat\n", false, false},
        {"chunk size 0", emptyChunk, false, "Format error loading audiogroup2.dat\n", false, false},
        {"table past the end", longTable, true,
         "Audio group 2: the sound data table of audiogroup2.dat runs past its end\n", false, false},
        {"entry length past the end", longEntry, true,
         "Audio group 2: sound data entry 1 lies outside audiogroup2.dat\n", false, true},
        {"entry offset past the end", pastEnd, true, "Audio group 2: sound data entry 0 lies outside audiogroup2.dat\n",
         true, false},
    };
    for (const Case& c : cases) {
        WriteGroup(c.bytes);
        RecordedConsole output(OutputConsole);
        EXPECT_EQ(AudioGroup_LoadGroup(2), c.loads) << c.what;
        // A search, not an exact match, because a load that goes ahead also prints its change of
        // state.
        EXPECT_NE(output.text.find(c.line), std::string::npos) << c.what << ": " << output.text;
        if (!c.loads) {
            // A refused file prints its one line and nothing about the state, which stays unloaded
            // for the next case.
            EXPECT_EQ(output.text, c.line) << c.what;
            continue;
        }
        // One turn for each of the group's two sounds, then a tick to turn the finished load into
        // loaded.
        AudioGroup_RunTestTurns();
        AudioGroup_RunTestTurns();
        Tick(1000);
        ASSERT_TRUE(AudioGroup_IsLoaded(2)) << c.what;
        const int32_t music = Audio_PlaySound(1, 1, 0);
        EXPECT_EQ(Peak(Mix(1024)) > 0, c.musicPlays) << c.what;
        (void)music;
        // The first sound is stopped before the second plays, so each peak comes from one sound
        // alone.
        Audio_StopAll(true);
        const int32_t drums = Audio_PlaySound(2, 1, 0);
        EXPECT_EQ(Peak(Mix(1024)) > 0, c.drumsPlay) << c.what;
        (void)drums;
        Audio_StopAll(true);
        ASSERT_TRUE(AudioGroup_UnloadGroup(2));
        // Enough ticks for the unload to finish; the next case can load only from the unloaded
        // state.
        for (int i = 0; i < 5; ++i) Tick(1000);
        ASSERT_FALSE(AudioGroup_IsLoaded(2)) << c.what;
    }
    fs::remove(root + "/audiogroup2.dat");
    RecordedConsole output(OutputConsole);
    EXPECT_FALSE(AudioGroup_LoadGroup(2));
    EXPECT_EQ(output.text, "Failed to load audiogroup2.dat\n");
    EXPECT_EQ(AudioGroup_GetLoadProgress(2), 0.0);
}

// The real load thread: the tick sees it end, and shutdown waits for one still running.
TEST_F(AudioGroups, TheLoadThreadPreparesTheGroupAndShutdownWaitsForIt) {
    // Must come before the load, because each load notes the mode when it starts.
    COggAudio_SetTestTurnMode(false);
    WriteGroup(GroupFile({wav, wav}));
    ASSERT_TRUE(AudioGroup_LoadGroup(2));
    const int64_t start = Timing_Time();
    // The time limit turns a thread that never ends into a failed test instead of a hang.
    while (!AudioGroup_IsLoaded(2) && Timing_Time() - start < 10000000) {
        Thread_Sleep(1);
        // Only a tick can notice that the thread has ended, so waiting without ticking would never
        // see the group loaded.
        Tick(1000);
    }
    ASSERT_TRUE(AudioGroup_IsLoaded(2));
    EXPECT_GT(g_Audio.assets[1]->mixerBuffer, 0);
    ASSERT_TRUE(AudioGroup_UnloadGroup(2));
    // No voice was played, so the group is already silent and the first tick unloads it.
    for (int i = 0; i < 2; ++i) Tick(1000);
    // A second load also covers reusing the thread object of the first.
    ASSERT_TRUE(AudioGroup_LoadGroup(2));
    // Shutdown may meet the thread at any point of its work; destroying the group has to wait for
    // it before the sounds go away.
    Audio_Quit();  // with the thread possibly still preparing
    EXPECT_TRUE(g_Audio.assets.empty());
}

}  // namespace
