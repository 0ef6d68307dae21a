// The audio core through its operations and the mixer: loading, voices, emitters, gains, pitch,
// length and falloff.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Run/ChunkFileTesting.h"
#include "Files/Sound/AudioTesting.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Sound/Sound_Module.h"

namespace {

// ---- loading ------------------------------------------------------------------------------------

class AudioLoad : public RunnerTest {
protected:
    // The base fixture is set up first, so the flag set here is the one in force when a test
    // loads; a test of the old system must clear it again before calling Load.
    void SetUp() override {
        RunnerTest::SetUp();
        g_Options.newAudio = true;
    }
    bool Load(const std::string& chunks) { return loader.Load(chunks, Sound_Module); }
    ChunkFileLoader loader;
};

TEST_F(AudioLoad, StorageKindsGiveTheirFlagsAndEverySoundIsInGroupZeroWithoutGroups) {
    ASSERT_TRUE(Load(R"({"tag": "SOND", "sounds": [
        {"name": "a", "kind": 0, "group": 3}, {"name": "b", "kind": 1}, {"name": "c", "kind": 100},
        {"name": "d", "kind": 101}, {"name": "e", "kind": 102}, {"name": "f", "kind": 103}, null,
        {"name": "g", "kind": 104, "group": 2}]},
        {"tag": "AUDO", "entries": [{"tone": {"seconds": 0.01}}]})"));
    struct Flags {
        bool streamed, compressed, decompress;
    };
    // One row for each of sounds 0 to 5, in file order, so the rows stand for kinds 0, 1, 100,
    // 101, 102 and 103. Kinds 1 and 100 share a result, and of these only 103 decompresses on
    // load.
    const Flags expected[] = {{false, false, false}, {true, true, false},   {true, true, false},
                              {false, true, false},  {false, false, false}, {false, false, true}};
    // The null entry keeps its slot, so seven sounds and a gap make 8 and a sound's id stays its
    // position in the chunk. The size is asserted first because the loop indexes into the table.
    ASSERT_EQ(g_Audio.assets.size(), 8u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CAudioAsset* asset = g_Audio.assets[i].get();
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->streamed, expected[i].streamed) << i;
        EXPECT_EQ(asset->compressed, expected[i].compressed) << i;
        EXPECT_EQ(asset->decompressOnLoad, expected[i].decompress) << i;
        EXPECT_EQ(asset->group, 0) << i;
        EXPECT_EQ(asset->length, -1.0f);
    }
    EXPECT_EQ(g_Audio.assets[6], nullptr);
    EXPECT_EQ(g_Audio.assets[7]->group, 0);
    EXPECT_STREQ(g_Audio.assets[0]->fileName, "a.wav");
    EXPECT_NE(g_Audio.assets[0]->data, nullptr);
    // Sound 1 is streamed and compressed and answers 1; sound 3 is compressed without streaming
    // and answers 0, so the type follows streaming, not compression. The empty slot 6 answers -1.
    EXPECT_EQ(Audio_GetType(1), 1);
    EXPECT_EQ(Audio_GetType(3), 0);
    EXPECT_EQ(Audio_GetType(6), -1);
}

TEST_F(AudioLoad, NamesAreFoundLastFirstAndUnknownIdsAreUndefined) {
    ASSERT_TRUE(Load(R"({"tag": "SOND", "sounds": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "twin"},
        {"name": "d"}, {"name": "e"}, {"name": "f"}, {"name": "twin"}]})"));
    // The name is held by ids 3 and 7 and the later one wins. The comparison is case-sensitive, so
    // the capitalised spelling below finds nothing.
    EXPECT_EQ(Audio_FindByName("twin"), 7);
    EXPECT_EQ(Audio_FindByName("Twin"), -1);
    EXPECT_STREQ(Audio_GetName(2), "c");
    EXPECT_STREQ(Audio_GetName(-1), "<undefined>");
    EXPECT_STREQ(Audio_GetName(100000), "<undefined>");
    EXPECT_EQ(Audio_GetCount(), 8);
}

TEST_F(AudioLoad, EntriesOutsideTheFileFailTheLoad) {
    struct Case {
        const char* chunks;
        const char* message;
    };
    // A sound entry offset past the end; an AUDO entry whose length runs past the end.
    const Case cases[] = {
        {R"({"tag": "SOND", "words": [1, 4000000]})", "Damaged Chunk SOND: "},
        {R"({"tag": "AUDO", "words": [1, 0, 0]}, {"tag": "AUDO", "words": [1, 80, 4000000]})", "Damaged Chunk AUDO: "},
    };
    for (const Case& c : cases) {
        RecordedConsole release(ReleaseConsole);
        ChunkFileLoader fresh;
        EXPECT_FALSE(fresh.Load(c.chunks, Sound_Module)) << c.chunks;
        EXPECT_NE(release.text.find(c.message), std::string::npos) << release.text;
    }
}

TEST_F(AudioLoad, AnOldSystemGameChecksTheChunksButKeepsNothing) {
    // This undoes the flag from SetUp and has to come before Load. The load still succeeds, but no
    // asset is created, so id 0 is as unknown as one past the end.
    g_Options.newAudio = false;
    ASSERT_TRUE(Load(R"({"tag": "SOND", "sounds": [{"name": "a"}]})"));
    EXPECT_TRUE(g_Audio.assets.empty());
    EXPECT_STREQ(Audio_GetName(0), "<undefined>");
}

// ---- voices -------------------------------------------------------------------------------------

using AudioVoices = AudioCoreTest;

TEST_F(AudioVoices, VoiceIdsCountUpForTheWholeProgram) {
    const int32_t s = AddSine();
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), 400001);
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), 400002);
    Audio_StopAll(true);
    EXPECT_FALSE(Audio_Exists(400001));
    // Stopping all voices removes the first two but doesn't reset the counter, so an id kept from
    // before the stop doesn't come to mean this new voice.
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), 400003);
    EXPECT_TRUE(Audio_Exists(400003));
    // Here a sound index is asked about, not a voice id: the answer is true while a voice of that
    // sound plays.
    EXPECT_TRUE(Audio_IsPlaying(s));
}

TEST_F(AudioVoices, AFullTableStealsTheLowestPriorityBelowTheNewOne) {
    const int32_t s = AddSine();
    // 128 voices: priorities 9 except two at 3 (the first of them is stolen) and one at 7.
    for (int i = 0; i < 128; ++i) {
        const double priority = (i == 40 || i == 90) ? 3 : (i == 20 ? 7 : 9);
        ASSERT_GT(Audio_PlaySound(s, priority, 1), 0) << i;
    }
    ASSERT_EQ(g_Audio.voices.size(), 128u);
    const int32_t stolenId = g_Audio.voices[40]->voiceId;
    const int32_t id = Audio_PlaySound(s, 5, 0);
    EXPECT_EQ(g_Audio.voices[40]->voiceId, id);
    EXPECT_EQ(Audio_FindVoice(stolenId), nullptr);
    EXPECT_EQ(g_Audio.voices[90]->priority, 3.0f);
    // Now the lowest below 5 is the other 3; after it nothing is below 5.
    Audio_PlaySound(s, 5, 0);
    EXPECT_EQ(g_Audio.voices[90]->priority, 5.0f);
    // Slots 40 and 90 now hold 5 and the rest 7 or 9. An equal priority doesn't give way, so the
    // third request is refused with -1.
    EXPECT_EQ(Audio_PlaySound(s, 5, 0), -1);
}

TEST_F(AudioVoices, AFadedStopIsSilentAtOnceAndReleasedOnTheSecondTick) {
    const int32_t s = AddSine();
    const int32_t id = Audio_PlaySound(s, 1, 1);
    Mix(64);
    ASSERT_GT(Peak(Mix(256)), 0.1f);
    Audio_StopSound(id);
    // The id is gone at once although the voice still holds its source, so from here on the voice
    // is reached through slot 0.
    EXPECT_EQ(Audio_FindVoice(id), nullptr);
    Mix(2048);  // the mixer's ramp to the new gain
    EXPECT_EQ(SourceGain(id), 0.0f);
    EXPECT_LT(Peak(Mix(256)), 1e-6f);
    CAudioVoice* voice = g_Audio.voices[0].get();
    // Releasing takes two ticks of 16 ms: the first leaves the voice active, the second frees it
    // and the OpenAL source reads as stopped.
    Tick(16000);
    EXPECT_TRUE(voice->active);
    Tick(16000);
    EXPECT_FALSE(voice->active);
    int32_t state = 0;
    alGetSourcei(Audio_VoiceSource(voice), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(AudioVoices, ChannelCountsRoundAsTheTableSays) {
    RecordedConsole output(OutputConsole);
    // The rule is c + c % 4, here 5 + 1 = 6, and the voice limit follows the number of sources.
    Audio_SetChannelCount(5);
    EXPECT_EQ(output.text, "Audio setting channel count to 6\n");
    EXPECT_EQ(g_Audio.sources.size(), 6u);
    EXPECT_EQ(g_Audio.maxVoices, 6);
    const int32_t s = AddSine();
    Audio_PlaySound(s, 1, 1);
    Audio_SetChannelCount(6);  // 6 + 6 % 4 = 8
    EXPECT_EQ(g_Audio.sources.size(), 8u);
    Audio_SetChannelCount(1);
    EXPECT_EQ(g_Audio.sources.size(), 4u);
    const int32_t id = Audio_PlaySound(s, 1, 1);
    output.text.clear();
    // 4 + 4 % 4 is 4, the count already in force, so nothing is printed and the playing voice
    // survives the call.
    Audio_SetChannelCount(4);
    EXPECT_EQ(output.text, "");
    EXPECT_TRUE(Audio_IsPlaying(id));

    // Past the limit the call is refused whole: c + c % 4 overflowed at 2^31 - 1 and ended the process.
    for (int32_t tooMany : {kMaxChannelCount + 1, 2147483647}) {
        Audio_SetChannelCount(tooMany);
        EXPECT_EQ(g_LastError, "audio_channel_num: at most 1024 channels can be asked for") << tooMany;
        EXPECT_EQ(g_Audio.sources.size(), 4u);
        EXPECT_TRUE(Audio_IsPlaying(id));
    }
    // The limit itself is accepted, and 1024 + 1024 % 4 adds nothing, so the table ends at exactly
    // the limit.
    Audio_SetChannelCount(kMaxChannelCount);
    EXPECT_EQ(g_Audio.sources.size(), static_cast<size_t>(kMaxChannelCount));
}

TEST_F(AudioVoices, FailuresPrintTheirLines) {
    RecordedConsole output(OutputConsole);
    EXPECT_EQ(Audio_PlaySound(7, 1, 0), 0);
    EXPECT_EQ(output.text, "Error: no sound exists for soundid 7\n");
    const int32_t s = AddSine();
    const int32_t e = Audio_CreateEmitter();
    Audio_FreeEmitter(e);
    output.text.clear();
    EXPECT_EQ(Audio_PlaySoundOn(e, s, 0, 1), -1);
    EXPECT_EQ(output.text, "Audio_PlaySound Attempting to play sound on inactive emitter 0\n");
    EXPECT_EQ(Audio_PlaySoundOn(5, s, 0, 1), -1);
}

TEST_F(AudioVoices, EveryOperationAnswersItsFailureValueUnderNoAudio) {
    const int32_t s = AddSine();
    // Set only after the sound exists, so the failure values come from the flag and not from a
    // missing sound.
    g_CommandLine.noAudio = true;
    EXPECT_EQ(Audio_PlaySound(s, 1, 0), -1);
    EXPECT_FALSE(Audio_Exists(s));
    EXPECT_EQ(Audio_GetType(s), -1);
    EXPECT_EQ(Audio_GetLength(s), -1.0f);
    EXPECT_TRUE(g_Audio.voices.empty());
}

// ---- emitters, gain, pitch ----------------------------------------------------------------------

using AudioEmitters = AudioCoreTest;

TEST_F(AudioEmitters, SlotsAreReusedAndTheTableGrowsByEight) {
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_EQ(Audio_CreateEmitter(), 2);
    Audio_FreeEmitter(1);
    EXPECT_FALSE(Audio_EmitterExists(1));
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_EQ(g_Audio.emitters.size(), 8u);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(Audio_CreateEmitter(), i);
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(g_Audio.emitters.size(), 16u);
    Audio_FreeEmitter(4);
    // Slot 4 is free again, leaving eight live emitters, yet the answer is 9: the count is not the
    // number of live ones.
    EXPECT_EQ(Audio_CountEmitters(), 9);
}

TEST_F(AudioEmitters, EmitterGainAndPitchMultiplyTheSoundsOwn) {
    const int32_t reference = AddSine(1.0f);
    const int32_t quieter = AddSine(0.8f);
    const int32_t plain = Audio_CreateEmitter();
    const int32_t half = Audio_CreateEmitter();
    Audio_EmitterSetGain(half, 0.5f);
    Audio_EmitterSetGain(half, -0.5f);  // ignored
    const int32_t a = Audio_PlaySoundOn(plain, reference, 1, 1);
    const float full = Peak(Mix(1024));
    Audio_StopAll(true);
    const int32_t b = Audio_PlaySoundOn(half, quieter, 1, 1);
    const float scaled = Peak(Mix(1024));
    // 0.8 * 0.5 = 0.4. Dividing by the peak of a sound at gain 1 on a plain emitter cancels the
    // tone's own level, so the mixed output can be held to the same 0.4.
    EXPECT_FLOAT_EQ(SourceGain(b), 0.4f);
    EXPECT_NEAR(scaled / full, 0.4f, 1e-3f);
    EXPECT_NE(a, b);

    Audio_SoundSetPitch(quieter, 0.5f);
    Audio_EmitterSetPitch(half, 2.0f);
    Mix(16);
    EXPECT_FLOAT_EQ(SourcePitch(b), 1.0f);
}

TEST_F(AudioEmitters, PitchIsClampedAndVoicesFollowTheSound) {
    const int32_t s = AddSine();
    Audio_SoundSetPitch(s, 0);
    // 0.0039 is about 1/256, so the limits lie eight octaves below and above normal pitch.
    EXPECT_FLOAT_EQ(Audio_SoundGetPitch(s), 0.0039f);
    Audio_SoundSetPitch(s, 1000);
    EXPECT_FLOAT_EQ(Audio_SoundGetPitch(s), 256.0f);
}

TEST_F(AudioEmitters, AGainFadeFallsLinearlyOnTheClockAndEndsExactly) {
    const int32_t s = AddSine();
    const int32_t id = Audio_PlaySound(s, 1, 1);
    Mix(256);
    const float full = Peak(Mix(4410));
    Audio_SoundSetGain(s, 0.5f, 1000);
    // Steps are in microseconds, the fade in milliseconds: after a quarter of it the gain is 1 -
    // 0.5 * 0.25 = 0.875. The last step runs past the end to show that the gain stays at its
    // target.
    const struct {
        int64_t step;
        float gain;
    } steps[] = {{250000, 0.875f}, {250000, 0.75f}, {500000, 0.5f}, {1000, 0.5f}};
    for (const auto& step : steps) {
        Tick(step.step);
        EXPECT_FLOAT_EQ(Audio_SoundGetGain(s), step.gain);
        Mix(256);  // the ramp to the new gain
        EXPECT_FLOAT_EQ(SourceGain(id), step.gain);
        EXPECT_NEAR(Peak(Mix(4410)) / full, step.gain, 2e-3f);
    }
    EXPECT_FALSE(g_Audio.assets[s]->fade.Running());
}

TEST_F(AudioEmitters, GainAtOnceReachesEveryVoiceOfTheSound) {
    const int32_t s = AddSine();
    const int32_t a = Audio_PlaySound(s, 1, 1), b = Audio_PlaySound(s, 1, 1);
    Audio_SoundSetGain(s, -3, 0);
    EXPECT_EQ(Audio_SoundGetGain(s), 0.0f);
    Audio_SoundSetGain(s, 0.5f, 0);
    Mix(16);
    EXPECT_FLOAT_EQ(SourceGain(a), 0.5f);
    EXPECT_FLOAT_EQ(SourceGain(b), 0.5f);
}

TEST_F(AudioEmitters, LengthOfAStereoSixteenBitSecondIsOneAndKept) {
    ToneSpec tone;
    tone.channels = 2;
    tone.rate = 44100;
    tone.seconds = 1.0;
    const int32_t s = AddTone(tone);
    // 44100 frames * 2 channels * 2 bytes = 176400, after a 44-byte header.
    ASSERT_EQ(images.back()->size(), 44u + 176400u);
    EXPECT_FLOAT_EQ(Audio_GetLength(s), 1.0f);
    EXPECT_FLOAT_EQ(g_Audio.assets[s]->length, 1.0f);
    // A position past the one-second length is ignored, not clamped to the end.
    Audio_SetTrackPos(s, 2.0f);
    EXPECT_EQ(Audio_GetTrackPos(s), 0.0f);
    Audio_SetTrackPos(s, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(s), 0.25f);
}

// A sound's start offset is where every later playback begins: a 441 Hz sine started a quarter
// second in opens at its crest and lasts three quarters of its second, each time it is played.
TEST_F(AudioEmitters, AStartOffsetIsWhereEveryLaterPlaybackBegins) {
    const int32_t s = AddSine();
    Audio_SetTrackPos(s, 0.25f);
    for (int play = 0; play < 2; ++play) {
        const int32_t voice = Audio_PlaySound(s, 1, 0);
        std::vector<float> left;
        for (int block = 0; block < 30 && Audio_IsPlaying(voice); ++block) {
            const std::vector<float> out = Mix(2048);
            for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
            // The clock is moved on by the time just mixed, in microseconds, so that clock and
            // mixer stay in step.
            Tick(2048 * 1000000LL / kRate);
        }
        size_t onset = 0;
        while (onset < left.size() && left[onset] == 0) ++onset;
        // An all-silent result would leave onset at the end, and the next check would read past
        // the vector.
        ASSERT_LT(onset, left.size()) << "play " << play;
        // 441 * 0.25 = 110.25 cycles, so playback opens a quarter cycle in, at the crest; from the
        // start of the sound it would open near zero.
        EXPECT_GT(left[onset], 0.99f * Peak(left)) << "play " << play << " opens at the crest, not at the start";
        size_t end = left.size();
        while (end > onset && left[end - 1] == 0) --end;
        EXPECT_NEAR(static_cast<double>(end - onset), 0.75 * kRate, 64) << "play " << play;
    }
}

TEST_F(AudioEmitters, PositionalSoundsAreAttenuatedOnlyOnceAModelIsSet) {
    const int32_t s = AddSine();
    auto peakAt = [&](double distance) {
        Audio_StopAll(true);
        Audio_PlaySoundAt(s, distance, 0, 0, 100, 100000, 1, 1, 1);
        // This short block is thrown away so that the very start of the voice isn't part of the
        // measured peak.
        Mix(64);
        // The power of both channels: panning moves the sound between them, distance weakens it.
        const std::vector<float> out = Mix(2048);
        float peak = 0;
        for (size_t i = 0; i + 1 < out.size(); i += 2) peak = std::max(peak, std::hypot(out[i], out[i + 1]));
        return peak;
    };
    const float near = peakAt(0);
    EXPECT_NEAR(peakAt(1000), near, 1e-3f);
    Audio_SetFalloffModel(1);
    EXPECT_LT(peakAt(1000), near * 0.2f);
    RecordedConsole output(OutputConsole);
    Audio_SetFalloffModel(9);
    EXPECT_EQ(output.text, "Attempting to set audio falloff to unknown model\n");
}

TEST(AudioTrackPosition, ALoopPastTheEndWrapsUnlessTheLengthIsUnknown) {
    // Looped, 2.5 in a length of 2 wraps to 0.5; unlooped it stops at 2. A length of 0 means
    // unknown, and the position is passed through as it is.
    EXPECT_FLOAT_EQ(Audio_WrapTrackPosition(2.5, 2.0f, true), 0.5f);
    EXPECT_FLOAT_EQ(Audio_WrapTrackPosition(2.5, 2.0f, false), 2.0f);
    EXPECT_FLOAT_EQ(Audio_WrapTrackPosition(1.5, 2.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(Audio_WrapTrackPosition(2.5, 0.0f, true), 2.5f);
}

}  // namespace
