#pragma once
// For the audio core's tests: the module state at program start, the game's new-audio option on,
// the core started on a mixer context of the test's own (a device that mixes only when the test
// asks), a clock the test moves, and sounds made from tones.

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Option/Options.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/MixTesting.h"
#include "Files/Sound/Mixer/WavReader.h"
#include "tests/support/RunnerTest.h"
#include "tools/gamedata/Tone.h"

inline int64_t g_audioTestNow = 1000000;
inline int64_t AudioTestClock() { return g_audioTestNow; }

class AudioCoreTest : public RunnerTest {
protected:
    static constexpr int32_t kRate = 44100;

    void SetUp() override {
        RunnerTest::SetUp();
        g_Options.newAudio = true;
        g_audioTestNow = 1000000;
        Audio_SetClock(AudioTestClock);
        device = MakeTestDevice(AL_FORMAT_STEREO_FLOAT32, kRate);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        BeforeAudioInit();
        Audio_Init();
        Audio_Tick();
    }
    // Settings that must hold before the audio system starts its workers.
    virtual void BeforeAudioInit() {}
    void TearDown() override {
        Audio_ResetState(true);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        VLOpenAL_Reset();
        g_CommandLine.noAudio = false;
    }

    // A sound asset at the next index made from a tone (plain WAV data).
    int32_t AddTone(const ToneSpec& tone, float gain = 1.0f) {
        images.push_back(std::make_unique<std::vector<uint8_t>>(Tone_Wav(tone)));
        auto asset = std::make_unique<CAudioAsset>();
        asset->gain = gain;
        asset->length = -1.0f;
        asset->mixerBuffer =
            VLOpenAL_CreateBufferFromWav(images.back()->data(), static_cast<uint32_t>(images.back()->size()));
        g_Audio.assets.push_back(std::move(asset));
        g_Audio.names.push_back(nullptr);
        return static_cast<int32_t>(g_Audio.assets.size() - 1);
    }
    int32_t AddSine(float gain = 1.0f, double seconds = 1.0) {
        ToneSpec tone;
        tone.frequency = 441;
        tone.seconds = seconds;
        tone.rate = kRate;
        tone.amplitude = 1.0;
        return AddTone(tone, gain);
    }

    // The mixer's view of a voice's source after one block has been mixed.
    float SourceGain(int32_t voiceId) {
        float gain = -1;
        alGetSourcef(SourceOf(voiceId), AL_GAIN, &gain);
        return gain;
    }
    float SourcePitch(int32_t voiceId) {
        float pitch = -1;
        alGetSourcef(SourceOf(voiceId), AL_PITCH, &pitch);
        return pitch;
    }
    int32_t SourceOf(int32_t voiceId) {
        for (auto& voice : g_Audio.voices) {
            if (voice->voiceId == voiceId) return Audio_VoiceSource(voice.get());
        }
        return 0;
    }
    // Mixes one block from the test's clock and notes the block's end on that clock, as a device
    // does on the clock plays are stamped with. Left on the real clock, a stream moving onto its
    // next buffer, once the program had run about as long as the test's clock reads, would be
    // taken for a sound played partway into the block and get a gap of silence.
    std::vector<float> Mix(int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        ALu_MixData(device, out.data(), frames);
        ALu_UpdateSources(device, frames);
        ALu_SetLastMixTime(g_audioTestNow + frames * 1000000LL / device->frequency);
        return out;
    }
    static float Peak(const std::vector<float>& samples, size_t from = 0) {
        float peak = 0;
        for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    void Tick(int64_t microseconds) {
        g_audioTestNow += microseconds;
        Audio_Tick();
    }

    ALCdevice_struct* device = nullptr;
    MixContext* context = nullptr;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> images;
};
