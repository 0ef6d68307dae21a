// Compressed sound through the Ogg manager, with the workers' turns run by the test one at a time:
// whole-sound decoding, streaming onto voices (ends, loops, seeks, pauses), streams made by scripts,
// sync groups, and damaged Ogg data. The fixtures are 441 Hz sines at 44100 Hz (tests/fixtures/audio).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Sound/Audio_OggChannel.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Runner/ModuleReset.h"
#include "host/testing/TestSeams.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/fs/HostFiles.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(RUNNER_SOURCE_DIR) + "/tests/fixtures/audio/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int SignChanges(const std::vector<float>& left) {
    int changes = 0;
    for (size_t i = 1; i < left.size(); ++i) changes += (left[i] < 0) != (left[i - 1] < 0);
    return changes;
}

// A sound of the game data holding Ogg bytes (kind 101 compressed, 103 decoded at load); the image
// lives in `images`.
int32_t AddOggSound(std::vector<std::unique_ptr<std::vector<uint8_t>>>& images, const std::vector<uint8_t>& ogg,
                    int32_t kind, const char* name) {
    const uint32_t length = static_cast<uint32_t>(ogg.size());
    auto image = std::make_unique<std::vector<uint8_t>>(4 + ogg.size());
    for (int i = 0; i < 4; ++i) (*image)[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    std::copy(ogg.begin(), ogg.end(), image->begin() + 4);
    auto asset = std::make_unique<CAudioAsset>();
    asset->data = image->data();
    asset->dataLength = length;
    asset->compressed = kind == 101;
    asset->decompressOnLoad = kind == 103;
    asset->length = -1.0f;
    asset->mixerBuffer = 0;
    images.push_back(std::move(image));
    g_Audio.assets.push_back(std::move(asset));
    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(Mem_Alloc(size));
    std::memcpy(copy, name, size);
    g_Audio.names.push_back(copy);
    const int32_t id = static_cast<int32_t>(g_Audio.assets.size() - 1);
    Audio_PrepareAsset(g_Audio.assets.back().get(), 0);
    return id;
}

class OggTest : public AudioCoreTest {
protected:
    // The decoding workers take their turns when the test runs them, so what is mixed never depends
    // on how fast another thread ran.
    void BeforeAudioInit() override { COggAudio_SetTestTurnMode(true); }
    void SetUp() override {
        AudioCoreTest::SetUp();
        root = HostFs_MakeUniqueFolder("/tmp/ogg-test-");
        ASSERT_FALSE(root.empty());
        game = root + "/game";
        fs::create_directories(game);
        fs::create_directories(root + "/data");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        LoadSave_SetProjectName("OggTest");
        LoadSave_SetGameDirectory(game.c_str());
    }
    void TearDown() override {
        AudioCoreTest::TearDown();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A sound of the game data holding Ogg bytes (kind 101 compressed, 103 decoded at load).
    int32_t AddOgg(const std::vector<uint8_t>& ogg, int32_t kind, const char* name = "snd_ogg") {
        return AddOggSound(images, ogg, kind, name);
    }

    // Runs the workers, mixes, and ticks, for about `seconds`; the left channel of what was mixed.
    std::vector<float> Play(double seconds, int32_t block = 2048) {
        std::vector<float> left;
        const int32_t blocks = static_cast<int32_t>(std::ceil(seconds * kRate / block));
        for (int32_t b = 0; b < blocks; ++b) {
            COggAudio_RunTestTurns();
            std::vector<float> mixed = Mix(block);
            for (size_t i = 0; i < mixed.size(); i += 2) left.push_back(mixed[i]);
            Tick(block * 1000000LL / kRate);
        }
        return left;
    }
    CAudioVoice* VoiceOf(int32_t voiceId) {
        for (auto& voice : g_Audio.voices) {
            if (voice->voiceId == voiceId) return voice.get();
        }
        return nullptr;
    }
    int32_t SourceState(int32_t voiceId) {
        int32_t state = 0;
        alGetSourcei(SourceOf(voiceId), AL_SOURCE_STATE, &state);
        return state;
    }
    void WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(game + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string root, game;
};

// ---- whole-sound decoding -------------------------------------------------------------------------

TEST_F(OggTest, DecodedAtLoadASoundBecomesOneBufferOfItsFramesAndKeepsItsTone) {
    struct Case {
        const char* fixture;
        int32_t bytesPerFrame;
    };
    for (const Case& c : {Case{"tone_mono_441.ogg", 2}, Case{"tone_stereo_441.ogg", 4}}) {
        RecordedConsole output(OutputConsole);
        const int32_t sound = AddOgg(Fixture(c.fixture), 103, c.fixture);
        EXPECT_EQ(output.text, std::string("Decoding ogg ") + c.fixture + " ...\n");
        const int32_t buffer = g_Audio.assets[static_cast<size_t>(sound)]->mixerBuffer;
        ASSERT_GT(buffer, 0) << c.fixture;
        int32_t size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(size, 44100 * c.bytesPerFrame) << c.fixture;
        ASSERT_GT(Audio_PlaySound(sound, 1, 0), 0);
        std::vector<float> mixed = Mix(44100);
        std::vector<float> left;
        for (size_t i = 0; i < mixed.size(); i += 2) left.push_back(mixed[i]);
        EXPECT_NEAR(SignChanges(left), 882, 9) << c.fixture;
        Audio_StopAll(true);
    }
}

// ---- streaming onto voices -------------------------------------------------------------------------

TEST_F(OggTest, ACompressedVoicePlaysToItsEndOnItsThreadAndIsReleasedAtTheNextTick) {
    const int32_t sound = AddOgg(Fixture("tone_mono_441.ogg"), 101);
    const int32_t voiceId = Audio_PlaySound(sound, 1, 0);
    ASSERT_GT(voiceId, 0);
    EXPECT_EQ(SourceState(voiceId), AL_INITIAL) << "the thread takes the request up at its next turn";
    std::vector<float> left;
    CAudioVoice* voice = VoiceOf(voiceId);
    int32_t turns = 0;
    while (voice->active && turns++ < 200) {
        COggAudio_RunTestTurns();
        if (!voice->active) break;
        int32_t state = SourceState(voiceId);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            // The channel has ended: the voice is released by the tick, not before.
            EXPECT_TRUE(Audio_IsPlaying(voiceId));
            Tick(1000);
            EXPECT_FALSE(voice->active);
            break;
        }
        std::vector<float> mixed = Mix(2048);
        for (size_t i = 0; i < mixed.size(); i += 2) left.push_back(mixed[i]);
        Tick(2048 * 1000000LL / kRate);
    }
    EXPECT_FALSE(voice->active);
    // Every frame of the second was played, with its tone.
    size_t last = left.size();
    while (last > 0 && left[last - 1] == 0) --last;
    EXPECT_NEAR(static_cast<double>(last), 44100, 64);
    left.resize(last);
    EXPECT_NEAR(SignChanges(left), 882, 9);
}

TEST_F(OggTest, ALoopingVoiceGoesOnFromTheStartWithoutAGap) {
    const int32_t sound = AddOgg(Fixture("tone_loop_2s.ogg"), 101);
    ASSERT_GT(Audio_PlaySound(sound, 1, 1), 0);
    std::vector<float> left = Play(5.0);
    // The loop point lies inside a 16 KB fill: no jump larger than the tone's own steps.
    const double toneStep = 2 * M_PI * 441.0 / 44100.0 * 0.5;
    float largest = 0;
    for (size_t i = 1; i < left.size(); ++i) largest = std::max(largest, std::fabs(left[i] - left[i - 1]));
    EXPECT_LT(largest, toneStep * 1.2);
    EXPECT_NEAR(SignChanges(left), 441 * 2 * 5, 20);
}

TEST_F(OggTest, PositionsFollowStartsSeeksAndLoops) {
    const int32_t sound = AddOgg(Fixture("tone_loop_2s.ogg"), 101);
    EXPECT_NEAR(Audio_GetLength(sound), 2.0f, 1e-4f);

    // A voice started 1.5 s into the sound begins there.
    Audio_SetTrackPos(sound, 1.5f);
    int32_t voice = Audio_PlaySound(sound, 1, 0);
    COggAudio_RunTestTurns();
    EXPECT_NEAR(Audio_GetTrackPos(voice), 1.5f, 1e-3f);
    Play(0.25);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 1.75f, 0.05f);
    Audio_StopAll(true);
    Play(0.05);
    Audio_SetTrackPos(sound, 0);

    // A looping voice 2.5 s into the 2 s sound is 0.5 s in.
    voice = Audio_PlaySound(sound, 1, 1);
    Play(2.5, 2205);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.5f, 0.06f);

    // Seeking a paused voice leaves it paused at the new place.
    Audio_PauseSound(voice);
    EXPECT_EQ(SourceState(voice), AL_PAUSED);
    Audio_SetTrackPos(voice, 1.25f);
    COggAudio_RunTestTurns();
    EXPECT_EQ(SourceState(voice), AL_PAUSED);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 1.25f, 1e-3f);
    Audio_ResumeSound(voice);
    EXPECT_EQ(SourceState(voice), AL_PLAYING);
}

TEST_F(OggTest, AVoicePausedBeforeItsThreadTookThePlayStartsPaused) {
    const int32_t sound = AddOgg(Fixture("tone_mono_441.ogg"), 101);
    const int32_t voice = Audio_PlaySound(sound, 1, 0);
    Audio_PauseSound(voice);
    COggAudio_RunTestTurns();
    EXPECT_EQ(SourceState(voice), AL_PAUSED);
    Audio_ResumeSound(voice);
    EXPECT_EQ(SourceState(voice), AL_PLAYING);
}

// With 6 sources only voices 0 to 3 can stream (four threads of one channel each): a voice above
// them is refused instead of writing past its thread's channels.
TEST_F(OggTest, VoicesBeyondTheStreamableCountAreRefused) {
    Audio_SetChannelCount(5);
    ASSERT_EQ(g_Audio.sourceCount, 6);
    const int32_t sound = AddOgg(Fixture("tone_mono_441.ogg"), 101);
    std::vector<int32_t> voices;
    for (int i = 0; i < 6; ++i) voices.push_back(Audio_PlaySound(sound, 1, 1));
    int32_t streaming = 0;
    for (auto& voice : g_Audio.voices) streaming += voice->active ? 1 : 0;
    EXPECT_EQ(streaming, 4);
    COggAudio::StopVoice(5);
    COggAudio::SetVoicePosition(4, 1.0f);
    COggAudio::PauseVoice(5);
    COggAudio_RunTestTurns();
    double played = 0, start = 0;
    EXPECT_FALSE(COggAudio::ChannelPosition(4, &played, &start));
}

// ---- damaged data -----------------------------------------------------------------------------------

TEST_F(OggTest, DamagedOggDataLeavesTheSoundSilentWithOneLine) {
    std::vector<uint8_t> truncated = Fixture("tone_mono_441.ogg");
    truncated.resize(200);
    std::vector<uint8_t> garbage(600, 0x5a);
    // The pages up to the third "OggS": the headers and no sound, so no length to read.
    std::vector<uint8_t> headersOnly = Fixture("tone_mono_441.ogg");
    int pages = 0;
    for (size_t i = 0; i + 4 <= headersOnly.size(); ++i) {
        if (std::memcmp(headersOnly.data() + i, "OggS", 4) == 0 && ++pages == 3) {
            headersOnly.resize(i);
            break;
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;  // streamed, it opens and its first fill is empty (which is no error)
    };
    for (const Case& c : {Case{"truncated", truncated, false}, Case{"not ogg", garbage, false},
                          Case{"headers only", headersOnly, true}}) {
        RecordedConsole output(OutputConsole);
        const int32_t decoded = AddOgg(c.bytes, 103, "snd_bad");
        EXPECT_LE(g_Audio.assets[static_cast<size_t>(decoded)]->mixerBuffer, 0) << c.what;
        EXPECT_NE(output.text.find("Error "), std::string::npos) << c.what << ": " << output.text;
        EXPECT_NE(output.text.find(" opening ogg stream for snd_bad\n"), std::string::npos) << c.what;

        // Streamed, the thread reports it at the next tick and the voice is released.
        output.text.clear();
        const int32_t streamed = AddOgg(c.bytes, 101, "snd_bad");
        const int32_t voice = Audio_PlaySound(streamed, 1, 0);
        COggAudio_RunTestTurns();
        Tick(1000);
        EXPECT_EQ(output.text.find("): ov_open_callbacks error ") != std::string::npos, !c.opens)
            << c.what << ": " << output.text;
        EXPECT_FALSE(Audio_IsPlaying(voice)) << c.what;
        EXPECT_EQ(Peak(Mix(4096)), 0.0f) << c.what;
    }
}

TEST_F(OggTest, MoreThanTwoChannelsAreRefusedWithALineNamingTheSound) {
    RecordedConsole output(OutputConsole);
    const int32_t sound = AddOgg(Fixture("tone_three_channels.ogg"), 103, "snd_surround");
    EXPECT_LE(g_Audio.assets[static_cast<size_t>(sound)]->mixerBuffer, 0);
    EXPECT_NE(output.text.find("Ogg stream snd_surround has 3 channels; only mono and stereo can play\n"),
              std::string::npos)
        << output.text;
}

// The in-memory reader never moves outside the data: such a seek fails and changes nothing.
TEST_F(OggTest, TheMemoryReaderRefusesSeeksOutsideItsData) {
    CAudioAsset asset;
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    asset.compressedData = bytes;
    asset.compressedLength = 10;
    SOggChannel channel;
    channel.openAsset = &asset;
    struct Case {
        int64_t offset;
        int whence;
        int result;
        int64_t position;  // after the seek, from position 4
    };
    const Case cases[] = {{-5, SEEK_CUR, -1, 4},  {-4, SEEK_CUR, 0, 0}, {7, SEEK_CUR, -1, 4}, {6, SEEK_CUR, 0, 10},
                          {-11, SEEK_END, -1, 4}, {-3, SEEK_END, 0, 7}, {1, SEEK_END, -1, 4}, {-1, SEEK_SET, -1, 4},
                          {10, SEEK_SET, 0, 10},  {2, 99, -1, 4}};
    for (const Case& c : cases) {
        channel.readPos = 4;
        EXPECT_EQ(kOggMemoryCallbacks.seek_func(&channel, c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        EXPECT_EQ(channel.readPos, c.position) << c.offset << " " << c.whence;
    }
    uint8_t into[8] = {};
    channel.readPos = 7;
    EXPECT_EQ(kOggMemoryCallbacks.read_func(into, 1, 8, &channel), 3u);
    EXPECT_EQ(into[0], 7);
    EXPECT_EQ(kOggMemoryCallbacks.read_func(into, 1, 8, &channel), 0u);
    EXPECT_EQ(kOggMemoryCallbacks.tell_func(&channel), 10);
    channel.openAsset = nullptr;
}

// ---- streams -----------------------------------------------------------------------------------------

TEST_F(OggTest, StreamsComeFromTheSaveAreaFirstAndTheirIdsAreReused) {
    WriteGameFile("music.ogg", Fixture("tone_mono_441.ogg"));
    RecordedConsole output(OutputConsole);
    const int32_t stream = Audio_CreateStream("music.ogg");
    EXPECT_EQ(stream, 300000);
    EXPECT_EQ(output.text, "create stream 300000\n");
    EXPECT_EQ(std::string(g_Audio.streams[0]->streamPath), LoadSave_GetGameDirectory() + "music.ogg");

    // It plays like any sound, decoded from its file.
    const int32_t voice = Audio_PlaySound(stream, 1, 0);
    std::vector<float> left = Play(0.5);
    EXPECT_NEAR(SignChanges(left), 882.0 * left.size() / 44100, 8);

    output.text.clear();
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_DestroyStream(stream), 1) << "destroying it again answers 1 too";
    EXPECT_EQ(Audio_DestroyStream(399999), -1);
    EXPECT_EQ(Audio_DestroyStream(12), -1);
    EXPECT_EQ(output.text, "audio_destroy_stream : Invalid stream id: 12\n");
    Play(0.05);
    EXPECT_EQ(g_Audio.streams[0], nullptr) << "freed by the tick once its channel stopped";

    // The save area's copy wins; missing files and names that climb out are refused.
    std::vector<uint8_t> bytes = Fixture("tone_stereo_441.ogg");
    ASSERT_TRUE(LoadSave_WriteSaveFile("music.ogg", bytes.data(), bytes.size()));
    output.text.clear();
    EXPECT_EQ(Audio_CreateStream("music.ogg"), 300000);
    EXPECT_EQ(std::string(g_Audio.streams[0]->streamPath), LoadSave_GetSaveDirectory() + "music.ogg");
    EXPECT_EQ(Audio_CreateStream("nowhere.ogg"), -1);
    EXPECT_NE(output.text.find("audio_create_stream : could not file file 'nowhere.ogg'\n"), std::string::npos);
    EXPECT_EQ(Audio_CreateStream("../game/music.ogg"), -1);
}

// ---- sync groups ---------------------------------------------------------------------------------------

TEST_F(OggTest, SyncGroupLayersPlayInStepOnOneSource) {
    WriteGameFile("layer.ogg", Fixture("tone_loop_2s.ogg"));
    const int32_t compressed = AddOgg(Fixture("tone_loop_2s.ogg"), 101, "snd_layer");
    const int32_t plain = AddSine();
    WriteGameFile("gone.ogg", Fixture("tone_mono_441.ogg"));
    RecordedConsole output(OutputConsole);

    const int32_t group = Audio_CreateSyncGroup(true);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, plain), -1);
    EXPECT_EQ(output.text, "Error: cannot play uncompressed sounds in a sync group\n");
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group)) << "a group without sounds does not start";

    // Two layers of the same tone at half gain: in step they add up to its whole level (the group's
    // source is neither placed nor attenuated).
    g_Audio.assets[static_cast<size_t>(compressed)]->gain = 0.5f;
    EXPECT_EQ(Audio_PlayInSyncGroup(group, compressed), 0);
    const int32_t stream = Audio_CreateStream("layer.ogg");
    Audio_GetSound(stream)->gain = 0.5f;
    EXPECT_EQ(Audio_PlayInSyncGroup(group, stream), 1);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    std::vector<float> left = Play(3.0);
    EXPECT_NEAR(Peak(left, left.size() / 2), 0.5f, 0.02f);
    EXPECT_NEAR(SignChanges(std::vector<float>(left.begin() + 20000, left.end())),
                441.0 * 2 * (left.size() - 20000) / 44100, 12);
    EXPECT_GT(Audio_SyncGroupGetTrackPos(group), 2.9f);
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(7), -1.0f);

    // A second start while it plays is refused by its thread, and printed at the tick.
    output.text.clear();
    Audio_StartSyncGroup(group);
    Play(0.05);
    EXPECT_NE(output.text.find("(0): OggSyncThread already playing, ignoring new play request\n"), std::string::npos)
        << output.text;
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Play(0.1);
    EXPECT_EQ(Peak(Mix(2048)), 0.0f);

    // A group whose file has gone is destroyed at the next tick.
    const int32_t other = Audio_CreateSyncGroup(false);
    const int32_t goneStream = Audio_CreateStream("gone.ogg");
    fs::remove(game + "/gone.ogg");
    EXPECT_EQ(Audio_PlayInSyncGroup(other, goneStream), 0);
    Audio_StartSyncGroup(other);
    Play(0.05);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(other));
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(other), -1.0f);
    EXPECT_NE(output.text.find("failed to open stream file!"), std::string::npos);
    Audio_DestroySyncGroup(group);
}

// The sync-group debug view: nothing while no group is chosen, the count alone for an unknown one,
// and for the chosen group its line, its source's queue and one line a layer coloured by state.
TEST_F(OggTest, TheSyncGroupDebugViewDescribesTheChosenGroup) {
    const int32_t sound = AddOgg(Fixture("tone_loop_2s.ogg"), 101, "snd_layer");
    CAudioAsset& asset = *g_Audio.assets[static_cast<size_t>(sound)];
    asset.gain = 0.5f;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, sound), 0);
    COggAudio::SetDebugGroup(-1);
    EXPECT_TRUE(COggAudio::DebugView(12).texts.empty());
    COggAudio::SetDebugGroup(5);
    COggAudio::OggDebugView view = COggAudio::DebugView(12);
    ASSERT_EQ(view.texts.size(), 1u);
    EXPECT_EQ(view.texts[0].text, "Audio Sync Count 1");
    EXPECT_EQ(view.texts[0].y, 100);

    COggAudio::SetDebugGroup(group);
    view = COggAudio::DebugView(12);
    ASSERT_EQ(view.texts.size(), 3u);
    EXPECT_EQ(view.texts[0].text, "Audio Sync Count 1 Debug 0, 1 channels, 0 fails");
    EXPECT_EQ(view.texts[1].text, "0 buffers queued");
    EXPECT_EQ(view.texts[1].y, 124);
    EXPECT_EQ(view.texts[2].text.rfind("Channel 0 : snd_layer : 0 bytes ", 0), 0u) << view.texts[2].text;
    EXPECT_EQ(view.texts[2].y, 148);
    EXPECT_EQ(view.texts[2].colour, 0xFF00FFFFu) << "the source has not started";
    EXPECT_TRUE(view.boxes.empty());

    Audio_StartSyncGroup(group);
    Play(0.5);
    view = COggAudio::DebugView(12);
    ASSERT_EQ(view.texts.size(), 3u);
    int32_t queued = 0;
    ASSERT_EQ(std::sscanf(view.texts[1].text.c_str(), "%d buffers queued", &queued), 1);
    EXPECT_GT(queued, 0);
    EXPECT_EQ(view.boxes.size(), static_cast<size_t>(queued) + 1) << "a box a buffer and the play marker";
    EXPECT_EQ(view.boxes[1].colour, 0xFF0000FFu);
    EXPECT_EQ(view.boxes[1].width, 1);
    char expected[256];
    std::snprintf(expected, sizeof expected, "Channel 0 : snd_layer : %lld bytes %d channels %d hz synclen %lld",
                  static_cast<long long>(asset.totalFrames), asset.channels, asset.sampleRate,
                  static_cast<long long>(asset.totalFrames));
    EXPECT_EQ(view.texts[2].text.rfind(expected, 0), 0u) << view.texts[2].text << " / " << expected;
    EXPECT_EQ(view.texts[2].colour, 0xFF00FF00u) << "playing and audible";
    asset.gain = 0.0f;
    EXPECT_EQ(COggAudio::DebugView(12).texts[2].colour, 0xFF0000FFu) << "playing and silent";
    Audio_PauseSyncGroup(group);
    Play(0.05);
    EXPECT_EQ(COggAudio::DebugView(12).texts[2].colour, 0xFFFF0000u) << "paused";
    COggAudio::SetDebugGroup(-1);
    Audio_DestroySyncGroup(group);
}

TEST_F(OggTest, ASyncGroupTakesAsManySoundsAsAThreadHasChannels) {
    const int32_t sound = AddOgg(Fixture("tone_mono_441.ogg"), 101);
    const int32_t group = Audio_CreateSyncGroup(false);
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(group, sound), i);
    RecordedConsole output(OutputConsole);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, sound), 32);
    EXPECT_EQ(output.text, "Too many sounds added to sync group, not adding this one.\n");
    EXPECT_EQ(Audio_PlayInSyncGroup(5, sound), 0) << "an unknown group takes nothing";
}

// The real workers: a stream thread and a sync group thread keep their sources fed while the main
// thread mixes, a stop reaches the stream thread, and shutdown joins them.
class OggRealWorkersTest : public OggTest {
protected:
    void BeforeAudioInit() override {}
};

TEST_F(OggRealWorkersTest, RealWorkerThreadsFeedTheirSourcesWhileTheMixerPlays) {
    const int32_t sound = AddOgg(Fixture("tone_loop_2s.ogg"), 101);
    const int32_t voice = Audio_PlaySound(sound, 1, 1);
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, sound), 0);
    Audio_StartSyncGroup(group);
    std::vector<float> left;
    // Waits for a sign of progress, giving up after a generous time.
    auto mixUntil = [&](auto done) {
        const int64_t start = Timing_Time();
        while (!done() && Timing_Time() - start < 10000000) {
            std::vector<float> mixed = Mix(512);
            for (size_t i = 0; i < mixed.size(); i += 2) left.push_back(mixed[i]);
            Tick(512 * 1000000LL / kRate);
            Thread_Sleep(1);
        }
        return done();
    };
    EXPECT_TRUE(mixUntil([&] { return Audio_GetTrackPos(voice) > 1.0f && Audio_SyncGroupGetTrackPos(group) > 1.0f; }));
    EXPECT_GT(Peak(left, left.size() / 2), 0.1f);
    Audio_StopSound(voice);
    EXPECT_TRUE(mixUntil([&] { return !VoiceOf(voice)->active; }));
    Audio_Quit();
}

// ---- the fixed clock -------------------------------------------------------------------------------

// Under the tests' fixed clock the device started the real way mixes into a WAV file on the frames,
// and the decoding workers take their turns before each block it mixes: whatever the real clock
// does, the recording is the same on every run, starts on time and has no gaps.
class OggFixedClockTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        root = HostFs_MakeUniqueFolder("/tmp/ogg-clock-test-");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override {
        Runner_ResetAll();
        unsetenv("RUNNER_TEST_CLOCK");
        unsetenv("RUNNER_TEST_AUDIO");
        HostTestSeams_Reload();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Starts the sound system, plays the sound the frame after, runs `frames` frames of 1/60 s with
    // real time passing between them, and shuts down; the left channel of the file.
    std::vector<int16_t> Record(const std::vector<uint8_t>& ogg, int frames, const std::string& name) {
        Runner_ResetAll();
        const std::string path = root + "/" + name + ".wav";
        setenv("RUNNER_TEST_CLOCK", "fixed", 1);
        setenv("RUNNER_TEST_AUDIO", ("wav:" + path).c_str(), 1);
        HostTestSeams_Reload();
        g_Options.newAudio = true;
        SoundHardware_Create();
        const int32_t sound = AddOggSound(images, ogg, 101, "snd_tone");
        SoundTick();
        Audio_PlaySound(sound, 1, 0);
        for (int frame = 0; frame < frames; ++frame) {
            Thread_Sleep(1);  // a worker on the real clock would fall behind here
            HostTestClock_Advance(16667);
            SoundTick();
        }
        SoundHardware_Quit();
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        for (size_t at = 44; at + 3 < bytes.size(); at += 4)
            left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
        return left;
    }

    std::string root;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> images;
};

TEST_F(OggFixedClockTest, AStreamedSoundRecordsTheSameOnEveryRunOnTimeAndWhole) {
    const std::vector<uint8_t> tone = Fixture("tone_mono_441.ogg");  // 1 s of 441 Hz
    const std::vector<int16_t> first = Record(tone, 80, "first");
    ASSERT_GT(first.size(), 48000u);
    size_t onset = 0;
    while (onset < first.size() && first[onset] == 0) ++onset;
    EXPECT_LT(onset, 2400u) << "it starts within the next three frames";
    std::vector<float> left(first.begin() + static_cast<std::ptrdiff_t>(std::min(onset, first.size())), first.end());
    while (!left.empty() && left.back() == 0) left.pop_back();
    EXPECT_NEAR(SignChanges(left), 882, 2) << "a whole second of the tone, without gaps";
    EXPECT_NEAR(static_cast<double>(left.size()), 48000, 100);

    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Record(tone, 80, "again" + std::to_string(run)), first) << "run " << run;
    }
}

}  // namespace
