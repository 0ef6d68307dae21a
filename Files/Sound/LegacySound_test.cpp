// The legacy sound system with the new-audio option off: sounds from the legacy SOND and AUDO
// layouts, plays on four rotating sources, fades counted in frames, music as device commands, and
// the sound built-ins; and what those built-ins do when the game uses the new audio system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/LoadSave.h"
#include "Files/Run/Asset.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Base/CurrentRoom.h"
#include "Files/File/Folders.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Sound/DeviceCommandTesting.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sound/LegacySound.h"
#include "Files/Sound/Mp3Decode.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Platform/MemoryManager.h"
#include "host/fs/HostFiles.h"
#include "host/testing/TestSeams.h"
#include "tools/gamedata/GameData.h"
#include "Files/Sound/Sound_Module.h"

namespace {

// Drives the legacy sound built-ins by looking up their table rows by name and running them
// directly, then checks the sound table, the samples and the mixer sources behind them. The
// LegacySound fixture builds a device and a context by hand, loads a small game into them, and
// moves time in two separate ways: SoundTick for the game's frame and Mix for the device's output.
// A second fixture runs the same built-ins with the audio core in charge. The recording fixture
// takes the start-up path instead, letting frames under a fixed clock write a WAV file that is
// read back and measured.
ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args) {
    ScriptValue result;  // undefined, as the registry's call path leaves it
    // A row is told it has nine arguments however few the test gave; the slots added here are
    // default values. This lets a built-in read an optional argument without running past the
    // array.
    args.resize(9);
    for (BuiltinTable table : {SoundLegacy_Builtins, SoundResource_Builtins}) {
        for (const BuiltinRow& row : table) {
            if (std::strcmp(row.name, name) != 0) continue;
            row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            return result;
        }
    }
    // The failure is recorded without stopping the test, and the caller gets the undefined result
    // back.
    ADD_FAILURE() << name << " is not a sound built-in";
    return result;
}

ScriptValue R(double value) { return ScriptValue::Real(value); }
ScriptValue S(const char* text) {
    ScriptValue value;
    ScriptValue_SetString(&value, text);
    return value;
}
// Consumes the value: the characters are copied out before the free, so the argument must not be
// used again afterwards. A value of another kind fails the expectation and gives an empty text
// instead of being read as a string.
std::string Text(ScriptValue value) {
    EXPECT_EQ(value.kind, VALUE_STRING);
    std::string text = value.kind == VALUE_STRING ? ScriptValue_GetCString(&value) : "";
    ScriptValue_Free(&value);
    return text;
}

// Lives outside the fixture because the captureless lambda in SetUp reads it. SetUp puts 30 back,
// so a test that changes the speed does not affect the next one.
int32_t g_roomSpeed = 30;

// A game with the new-audio option off, its sounds loaded from a legacy data file, on a mixer
// context of the test's own.
class LegacySound : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        g_Options.newAudio = false;
        device = MakeTestDevice(AL_FORMAT_STEREO_FLOAT32, 44100);
        context = alcCreateContext(device, nullptr);
        // The al calls work on the current context, so it is in place before the sound code is
        // installed and before sounds are loaded.
        alcMakeContextCurrent(context);
        Sound_Install();
        GameFile_InstallChunks(Sound_Module.chunks);
        g_roomSpeed = 30;
        g_CurrentRoomServices.index = [] { return 0; };
        g_CurrentRoomServices.speed = [] { return g_roomSpeed; };
    }
    void TearDown() override {
        // The reset comes first, while the context is still current for whatever the sound code
        // releases. The context goes before the device because it holds a pointer to it.
        Runner_ResetAll();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        VLOpenAL_Reset();
    }

    // Sounds: 0 "snd_beep" (a tone, preloaded), 1 a hole, 2 "snd_broken" (no WAV), 3 "snd_theme" (music
    // file theme.mid), 4 "snd_late" (a tone, not preloaded).
    void LoadGame() {
        std::vector<uint8_t> bytes;
        std::string error;
        // Wave entry 0 serves snd_beep, snd_theme and snd_late, and entry 1 serves snd_broken
        // alone. A failed ASSERT leaves just this function, which is why it returns void and hands
        // its texts over in members.
        ASSERT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8"},
            {"tag": "SOND", "legacy": true, "sounds": [
                {"name": "snd_beep", "volume": 0.75, "wave_index": 0},
                null,
                {"name": "snd_broken", "wave_index": 1},
                {"name": "snd_theme", "kind": 1, "extension": ".mid", "file": "theme.mid", "wave_index": 0},
                {"name": "snd_late", "preload": false, "wave_index": 0}]},
            {"tag": "AUDO", "entries": [{"tone": {"seconds": 0.5, "rate": 44100}}, {"hex": "52 49 46 46 00"}]}]})",
                                   bytes, error))
            << error;
        file = GameFileBlock::Copy(bytes.data(), bytes.size());
        RecordedConsole release(ReleaseConsole);
        // Listening starts before the chunks are processed, so prepareText would also show
        // anything the chunk pass wrote to this console.
        RecordedConsole output(OutputConsole);
        ASSERT_TRUE(GameFile_ProcessChunks(file, GameFile_ScanInfo(file)));
        loadText = release.text;
        ASSERT_TRUE(Sound_Prepare());
        prepareText = output.text;
    }

    // Follows the sound's hardware handle to its entry and borrows the sample that entry owns.
    // Null means either no entry or an entry without a sample. The index must name a sound that
    // exists, as Sound_Get's result is used unchecked.
    HardwareSample* SampleOf(int32_t sound) {
        HardwareSound* entry = HardwareSound_Get(Sound_Get(sound)->hardwareHandle);
        return entry ? entry->sample.get() : nullptr;
    }
    static int32_t State(int32_t source) {
        // 0 is none of the source states, so a query that wrote nothing cannot pass for one.
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    static int32_t Offset(int32_t source) {
        // Starts at -1 because 0 is a real answer: a source that has just been restarted stands
        // there.
        int32_t offset = -1;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    static float Gain(int32_t source) {
        float gain = -1;
        alGetSourcef(source, AL_GAIN, &gain);
        return gain;
    }
    void Mix(int32_t frames) {
        // Two floats a frame, to match the stereo float device: 1000 frames need 2000 values. The
        // output itself is dropped, since the tests look at source state, offset and gain.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        ALu_MixData(device, out.data(), frames);
        ALu_UpdateSources(device, frames);
    }

    ALCdevice_struct* device = nullptr;
    MixContext* context = nullptr;
    GameFileBlock file;
    std::string loadText, prepareText;
};

TEST_F(LegacySound, TheLegacyLayoutLoadsAndABrokenWaveOnlySaysSo) {
    LoadGame();
    EXPECT_NE(loadText.find("Sound_Init()\n"), std::string::npos) << loadText;
    EXPECT_NE(loadText.find("Wave_Init()\n"), std::string::npos) << loadText;
    // Comparing the whole text shows that snd_broken alone complains; the hole, the music entry
    // and the sound that is not preloaded add no line.
    EXPECT_EQ(prepareText, "error on loading sfx\n");

    // The hole counts, so the sounds after it keep the indices they have in the data file.
    EXPECT_EQ(Sound_Count(), 5);
    EXPECT_EQ(Text(CallBuiltin("sound_name", {R(0)})), "snd_beep");
    // The answer for a hole is a string with this text, not an undefined value; Text would fail on
    // the latter.
    EXPECT_EQ(Text(CallBuiltin("sound_get_name", {R(1)})), "<undefined>");
    EXPECT_EQ(CallBuiltin("sound_exists", {R(1)}).real, 0);
    EXPECT_EQ(CallBuiltin("sound_get_kind", {R(3)}).real, 1);
    EXPECT_EQ(CallBuiltin("sound_get_preload", {R(4)}).real, 0);
    EXPECT_EQ(Sound_Get(0)->volume, 0.75);
    ScriptValue index;
    Asset_FindIndex("snd_late", &index);
    EXPECT_EQ(index.real, 4);

    EXPECT_NE(SampleOf(0), nullptr);
    EXPECT_EQ(Sound_Get(4)->hardwareHandle, -1) << "not preloaded";
    EXPECT_EQ(SampleOf(2), nullptr) << "the broken sound keeps an entry without sample";
    EXPECT_EQ(SampleOf(3), nullptr) << "background music from a WAV entry gets no sample";
    // Recording starts after the load, so the expectation below sees just what the play writes.
    RecordedConsole output(OutputConsole);
    CallBuiltin("sound_play", {R(2)});
    EXPECT_EQ(CallBuiltin("sound_isplaying", {R(2)}).real, 0);
    EXPECT_EQ(output.text, "") << "a sound without sample plays nothing, quietly";
}

TEST_F(LegacySound, PlaysRotateOverFourSourcesAndTheFifthRestartsTheFirst) {
    LoadGame();
    HardwareSample* sample = SampleOf(0);
    ASSERT_NE(sample, nullptr);
    SoundTick();  // the stored volume reaches the sample in the first frame
    CallBuiltin("sound_play", {R(0)});
    Mix(1000);
    EXPECT_EQ(State(sample->sources[0]), AL_PLAYING);
    EXPECT_GT(Offset(sample->sources[0]), 0);
    // Three more plays take sources 1, 2 and 3, so all four sound at once.
    for (int i = 1; i < 4; ++i) CallBuiltin("sound_play", {R(0)});
    for (int32_t source : sample->sources) EXPECT_EQ(State(source), AL_PLAYING);
    Mix(500);
    EXPECT_EQ(Gain(sample->sources[3]), 0.75f) << "the sound's volume times the master volume";
    // Read just before the fifth play, with no mixing in between, so an unchanged value proves
    // that the play touched source 0 and left this one alone.
    const int32_t second = Offset(sample->sources[1]);
    CallBuiltin("sound_play", {R(0)});
    EXPECT_EQ(Offset(sample->sources[0]), 0) << "the fifth play restarts the oldest source";
    EXPECT_EQ(Offset(sample->sources[1]), second);
    EXPECT_EQ(CallBuiltin("sound_isplaying", {R(0)}).real, 1);
    CallBuiltin("sound_stop", {R(0)});
    EXPECT_EQ(CallBuiltin("sound_isplaying", {R(0)}).real, 0);

    CallBuiltin("sound_global_volume", {R(0.5)});
    CallBuiltin("sound_loop", {R(0)});
    int32_t looping = 0;
    // The five plays used sources 0, 1, 2, 3 and 0, so the loop lands on source 1. Stopping the
    // sound did not send the rotation back to the start.
    alGetSourcei(sample->sources[1], AL_LOOPING, &looping);
    EXPECT_EQ(looping, 1);
    Mix(64);
    // The stored volume 0.75 times the new master volume 0.5 gives 0.375.
    EXPECT_FLOAT_EQ(Gain(sample->sources[1]), 0.375f);
}

TEST_F(LegacySound, AFadeLastsTheFramesOfItsTimeAtTheRoomSpeed) {
    LoadGame();
    HardwareSample* sample = SampleOf(0);
    CallBuiltin("sound_volume", {R(0), R(0.9)});
    // sound_volume changes the stored volume; the sample takes it over in the tick, and the fade
    // below starts from that value.
    SoundTick();
    ASSERT_FLOAT_EQ(sample->volume, 0.9f);
    CallBuiltin("sound_loop", {R(0)});
    CallBuiltin("sound_fade", {R(0), R(0), R(1000)});
    // In whole numbers 1000 / 30 gives 33 ms a frame, and 1000 / 33 gives 30 steps.
    EXPECT_EQ(sample->fadeSteps, 30) << "1000 ms at 33 ms a frame";
    EXPECT_FLOAT_EQ(sample->fadeDelta, -0.9f / 30);
    // Runs 29 of the 30 steps of -0.03 each, leaving 0.9 - 0.87 = 0.03. The comparison allows a
    // small error because the steps add up in floats.
    for (int frame = 1; frame < 30; ++frame) SoundTick();
    EXPECT_NEAR(sample->volume, 0.03f, 1e-5);
    Mix(64);
    EXPECT_NEAR(Gain(sample->sources[0]), 0.03f, 1e-5) << "a playing source follows the fade";
    // The thirtieth step reaches the target and uses up the count.
    SoundTick();
    EXPECT_NEAR(sample->volume, 0.0f, 1e-6);
    EXPECT_EQ(sample->fadeSteps, 0);
    EXPECT_EQ(Sound_Get(0)->volume, 0.9) << "a fade leaves the stored volume";

    CallBuiltin("sound_play", {R(0)});
    SoundTick();
    EXPECT_FLOAT_EQ(sample->volume, 0.9f) << "the next play goes back to the stored volume in one frame";

    g_roomSpeed = 1000;  // 1 ms a frame
    // The step count is read before a tick can use it up. Without a minimum of one, a time of 0
    // would leave no frame in which to reach the target.
    CallBuiltin("sound_fade", {R(0), R(0.5), R(0)});
    EXPECT_EQ(sample->fadeSteps, 1) << "a time of 0 gives one frame";
}

TEST_F(LegacySound, ADiscardedSoundLoadsAgainAtItsNextPlay) {
    LoadGame();
    // Kept from before the discard, to tell a fresh table entry from the old one.
    const int32_t first = Sound_Get(0)->hardwareHandle;
    CallBuiltin("sound_discard", {R(0)});
    EXPECT_EQ(Sound_Get(0)->hardwareHandle, -1);
    CallBuiltin("sound_play", {R(0)});
    const int32_t again = Sound_Get(0)->hardwareHandle;
    EXPECT_GE(again, 0);
    EXPECT_NE(again, first) << "table entries are not reused";
    // The reloaded sample starts its own rotation, so its first play is on source 0.
    EXPECT_EQ(State(SampleOf(0)->sources[0]), AL_PLAYING);

    CallBuiltin("sound_play", {R(4)});
    EXPECT_GE(Sound_Get(4)->hardwareHandle, 0) << "a sound that was not preloaded loads at its first play";
    // An index past the table must simply be accepted without a crash; there is no result to
    // check.
    CallBuiltin("sound_discard", {R(99)});
    CallBuiltin("sound_restore", {R(99)});
}

TEST_F(LegacySound, MusicOpensItsFileAsADeviceAndAMissingFileFailsToOpen) {
    LoadGame();
    // Collects the command strings meant for the music device, so the test can compare them word
    // for word.
    RecordedDevices devices;
    RecordedConsole output(OutputConsole);
    CallBuiltin("sound_play", {R(3)});
    // The sound names a .mid file, yet the .mp3 of the same name is opened, from the game's
    // folder.
    const std::string path = Platform_GetGameDirectory() + "theme.mp3";
    ASSERT_FALSE(devices.commands.empty());
    EXPECT_EQ(devices.commands[0], "open \"" + path + "\" type mpegvideo alias MediaFile1");
    EXPECT_EQ(devices.commands[1], "set MediaFile1 time format milliseconds");
    EXPECT_EQ(devices.commands[3], "play MediaFile1");
    // rfind with position 0 is a starts-with test, so more output may follow this line.
    EXPECT_EQ(output.text.rfind("error opening mp3 file " + path + " - The file cannot be played.\n", 0), 0u)
        << output.text;
    EXPECT_EQ(CallBuiltin("sound_isplaying", {R(3)}).real, 0);

    // Each name: the file the music device is asked to open, or the reason nothing is sent.
    const struct {
        std::string name;
        std::string opened;  // empty: refused
        // Set just for the refused names, and expected at the end of an error line after a dash.
        const char* reason;
    } cases[] = {
        {"theme.midi", "theme.mp3", nullptr},
        {"music/song.mid", "music/song.mp3", nullptr},
        {"/abs/track.mp3", "/abs/track.mp3", nullptr},
        {"evil\" type x alias y\" wait.mp3", "", "the name holds a quotation mark"},
        {"song $(rm -rf ~); x.mp3", "song $(rm -rf ~); x.mp3", nullptr},
        {std::string(300, 'a') + ".mp3", "", "name too long"},
        {std::string(280, 'b') + ".mid", "", "name too long"},
    };
    // A quotation mark is refused because the name stands between quotation marks in the open
    // command, while other punctuation passes unchanged. The two long names have 304 and 284
    // characters before any folder is added, and both are refused.
    for (const auto& c : cases) {
        // Both records are emptied so that a case cannot pass on what an earlier one left behind.
        devices.commands.clear();
        output.text.clear();
        Sound_Get(3)->fileName = c.name;
        CallBuiltin("sound_play", {R(3)});
        const std::vector<std::string> opens = devices.Starting("open");
        if (c.opened.empty()) {
            EXPECT_TRUE(opens.empty()) << c.name;
            EXPECT_NE(output.text.find(std::string(" - ") + c.reason + "\n"), std::string::npos) << output.text;
        } else {
            // An absolute name is used as it stands; any other gets the game's folder put in
            // front.
            const std::string full = c.opened[0] == '/' ? c.opened : Platform_GetGameDirectory() + c.opened;
            ASSERT_EQ(opens.size(), 1u) << c.name;
            // Cuts the command before its type word, leaving the verb and the quoted path to
            // compare.
            EXPECT_EQ(opens[0].substr(0, opens[0].find(" type ")), "open \"" + full + "\"") << c.name;
        }
    }
}

TEST_F(LegacySound, AddingReplacingAndDeletingSoundsFromFiles) {
    const std::string root = HostFs_MakeUniqueFolder("/tmp/legacy-sound-");
    ASSERT_FALSE(root.empty());
    // Remembered because the test puts the process's working folder back before it ends.
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    LoadSave_SetGameDirectory(root.c_str());
    ToneSpec tone;
    tone.seconds = 0.1;
    const std::vector<uint8_t> wav = Tone_Wav(tone);
    std::ofstream(root + "/beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));

    EXPECT_EQ(CallBuiltin("sound_add", {S("missing.wav"), R(0), R(1)}).real, -1);
    EXPECT_EQ(Sound_Count(), 1) << "the slot stays";
    EXPECT_EQ(CallBuiltin("sound_add", {S("../../etc/passwd"), R(0), R(1)}).real, -1);
    const double added = CallBuiltin("sound_add", {S("beep.wav"), R(0), R(1)}).real;
    // Both failed adds used up a slot, 0 and 1, so the first one that succeeds gets index 2.
    ASSERT_EQ(added, 2);
    EXPECT_EQ(Text(CallBuiltin("sound_name", {R(2)})), "beep.wav");
    EXPECT_EQ(Sound_Get(2)->extension, ".wav");
    CallBuiltin("sound_play", {R(2)});
    EXPECT_EQ(State(SampleOf(2)->sources[0]), AL_PLAYING);
    // The source's number is taken now because the sample can no longer be reached through the
    // table once the sound is deleted.
    const int32_t source = SampleOf(2)->sources[0];

    // A missing file and an index outside the table are both answered with 0, and the sound in
    // slot 2 survives for the replacement that works.
    EXPECT_EQ(CallBuiltin("sound_replace", {R(2), S("missing.wav"), R(0), R(1)}).real, 0);
    EXPECT_EQ(CallBuiltin("sound_replace", {R(7), S("beep.wav"), R(0), R(1)}).real, 0);
    EXPECT_EQ(CallBuiltin("sound_replace", {R(2), S("beep.wav"), R(0), R(0)}).real, 1);
    EXPECT_EQ(CallBuiltin("sound_delete", {R(2)}).real, 1);
    // 2000 frames at 44100 Hz are about 45 ms, less than the tone's 100 ms, so the source should
    // still be playing and not have run out.
    Mix(2000);  // the sample that plays on keeps its own copy of the file
    EXPECT_EQ(State(source), AL_PLAYING);

    // Emptied first, so that the text found below must come from this call.
    g_LastError.clear();
    ScriptValue missing = CallBuiltin("audio_delete", {R(2)});
    EXPECT_EQ(missing.kind, VALUE_REAL);
    EXPECT_EQ(missing.real, 0);
    EXPECT_NE(g_LastError.find("Trying to delete non-existing sound."), std::string::npos) << g_LastError;
    g_LastError.clear();
    CallBuiltin("sound_volume", {R(42), R(1)});
    EXPECT_NE(g_LastError.find("Sound does not exist."), std::string::npos) << g_LastError;
    // Leaves the temporary folder before removing it.
    std::filesystem::current_path(previousFolder);
    std::filesystem::remove_all(root);
}

// With the new audio system the sound family answers from the audio core's assets, and the rest
// leave the legacy table and the result alone.
class LegacySoundUnderNewAudio : public AudioCoreTest {};

TEST_F(LegacySoundUnderNewAudio, QueriesAnswerForAssetsAndTheRestDoNothing) {
    const int32_t s = AddSine();
    // Eight bytes hold the seven letters of the name and its closing zero.
    g_Audio.names[static_cast<size_t>(s)] = static_cast<char*>(Mem_Alloc(8));
    std::strcpy(g_Audio.names[static_cast<size_t>(s)], "snd_one");
    EXPECT_EQ(CallBuiltin("sound_exists", {R(s)}).real, 1);
    EXPECT_EQ(Text(CallBuiltin("sound_name", {R(s)})), "snd_one");
    EXPECT_EQ(Text(CallBuiltin("sound_name", {R(s + 1)})), "<undefined>");
    EXPECT_EQ(CallBuiltin("sound_get_kind", {R(s + 1)}).real, -1);
    for (const char* name : {"sound_play", "sound_delete", "audio_delete", "sound_add", "sound_replace"}) {
        g_LastError.clear();
        ScriptValue result = CallBuiltin(name, {R(s), S("beep.wav"), R(0), R(1)});
        // CallBuiltin starts with an undefined result, so this kind shows that the built-in left
        // it untouched.
        EXPECT_EQ(result.kind, VALUE_UNDEFINED) << name;
        EXPECT_EQ(g_LastError, "") << name;
    }
    EXPECT_EQ(Sound_Count(), 0);
    EXPECT_EQ(g_Audio.voices.size(), 0u) << "sound_play starts no voice";

    g_LastError.clear();
    // Velocity still reports an unknown sound here, unlike position below, so the two cannot share
    // one expectation.
    CallBuiltin("sound_3d_set_sound_velocity", {R(99), R(1), R(2), R(3)});
    EXPECT_NE(g_LastError.find("Sound does not exist."), std::string::npos) << g_LastError;
    g_LastError.clear();
    CallBuiltin("sound_3d_set_sound_position", {R(99), R(1), R(2), R(3)});
    EXPECT_EQ(g_LastError, "") << "position does nothing at all under the new system";
}

// Legacy music through the real start-up path under the fixed clock, recorded by the WAV device: an
// MP3 (and a MIDI name, which plays the MP3 of the same name) is heard for its decoded length.
class LegacyMusicRecording : public RunnerTest {
protected:
    void TearDown() override {
        Runner_ResetAll();
        // The variables go before the reload, which then reads the settings without them;
        // otherwise later tests would inherit the fixed clock and the WAV device.
        unsetenv("RUNNER_TEST_CLOCK");
        unsetenv("RUNNER_TEST_AUDIO");
        HostTestSeams_Reload();
        // Passing an error code keeps a failed removal from throwing out of the tear-down.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The left channel of what the game's frames mixed while `name` played, for `frames` frames.
    std::vector<int16_t> Record(const std::string& name, int frames, bool* playedToTheEnd) {
        // One test records twice, so the state of the earlier run has to go first.
        Runner_ResetAll();
        root = HostFs_MakeUniqueFolder("/tmp/legacy-music-");
        const std::string path = root + "/capture.wav";
        // The copy is called tone.mp3 whatever name is played. For tone.mid no MIDI file exists,
        // so sound can come just from the MP3 beside it.
        std::filesystem::copy_file(std::string(RUNNER_SOURCE_DIR) + "/tests/fixtures/audio/tone_441_half_second.mp3",
                                   root + "/tone.mp3");
        setenv("RUNNER_TEST_CLOCK", "fixed", 1);
        setenv("RUNNER_TEST_AUDIO", ("wav:" + path).c_str(), 1);
        // The settings must be read again after the variables are set and before
        // SoundHardware_Create, which would otherwise start with the old ones.
        HostTestSeams_Reload();
        g_Options.newAudio = false;
        Sound_Install();
        SoundHardware_Create();
        RecordedConsole output(OutputConsole);
        const std::string file = root + "/" + name;
        if (name.find(".mp3") != std::string::npos) {
            SoundHardware_PlayMP3(file.c_str(), false);
        } else {
            SoundHardware_PlayMIDI(file.c_str(), false);
        }
        EXPECT_EQ(output.text, "");
        EXPECT_TRUE(SoundHardware_PlayingMP3());
        for (int frame = 0; frame < frames; ++frame) {
            // The clock moves before the tick, so that the tick finds a frame's worth of sound
            // due. Sixty steps of 16667 microseconds make about one second.
            HostTestClock_Advance(16667);
            SoundTick();
        }
        *playedToTheEnd = !SoundHardware_PlayingMP3();
        // Whether the music ended is noted before this call, and the WAV file is read after it,
        // once the hardware has shut down.
        SoundHardware_Quit();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        // Skips the 44-byte WAV header, then takes the first two of every four bytes, the left
        // half of a 16-bit stereo frame, low byte first: 34 12 gives 0x1234. The bound drops an
        // incomplete last frame.
        for (size_t at = 44; at + 3 < bytes.size(); at += 4)
            left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
        return left;
    }

    std::string root;
};

TEST_F(LegacyMusicRecording, AnMp3AndAMidiOfTheSameNamePlayTheDecodedTone) {
    // Decoding the file directly gives the length that the recordings are measured against.
    DecodedMusic decoded;
    std::string error;
    ASSERT_TRUE(Mp3_DecodeFile(std::string(RUNNER_SOURCE_DIR) + "/tests/fixtures/audio/tone_441_half_second.mp3",
                               &decoded, &error))
        << error;
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 1);
    // The tolerance of 1152 samples is one MPEG-1 Layer III frame, as an MP3 holds whole frames
    // and so rarely matches the source length exactly.
    EXPECT_NEAR(static_cast<double>(decoded.samples.size()), 22050, 1152) << "half a second";

    for (const char* name : {"tone.mp3", "tone.mid"}) {
        bool ended = false;
        const std::vector<int16_t> left = Record(name, 60, &ended);
        EXPECT_TRUE(ended) << name;
        // Silence is trimmed from both ends, so the delay before the music and the idle frames
        // after it do not count towards its length.
        size_t first = 0, last = left.size();
        while (first < left.size() && left[first] == 0) ++first;
        while (last > first && left[last - 1] == 0) --last;
        // An all-zero recording leaves both marks at the end, and the test stops here.
        ASSERT_LT(first, last) << name << ": silence";
        int peak = 0, changes = 0;
        for (size_t i = first; i < last; ++i) {
            // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(left[i])));
            // Zero counts as positive. The first sample is skipped because its neighbour lies
            // outside the trimmed range.
            if (i > first) changes += (left[i] < 0) != (left[i - 1] < 0);
        }
        EXPECT_GT(peak, 4000) << name;
        // The decoded length at the device's 48000 Hz, and the tone's 882 sign changes a second.
        const double expected = decoded.samples.size() * 48000.0 / decoded.rate;
        // For exactly 22050 samples this is 22050 * 48000 / 44100 = 24000 frames; the 96 allowed
        // either way are 2 ms.
        EXPECT_NEAR(static_cast<double>(last - first), expected, 96) << name;
        // Half a second should show about 441 sign changes, so a tone resampled to the wrong pitch
        // fails even when its length is right.
        EXPECT_NEAR(changes, 882.0 * expected / 48000, 4) << name;
    }
}

}  // namespace
