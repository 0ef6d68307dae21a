// The software mixer's cost: 64, 128 and 256 playing sources (mono and stereo 16-bit buffers at
// 44100 and 48000 Hz, mixed pitches, gains and positions, a quarter of them changing gain every
// block so that the ramp runs) mixed into a 48 kHz stereo device in 1600-frame blocks, for float
// and 16-bit output. Prints microseconds a block and the share of one core that real-time
// playback costs (block time ÷ 33.3 ms).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Files/Sound/Mixer/ALu.h"
#include "Files/Sound/Mixer/MixTypes.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kBlockFrames = 1600;
constexpr double kBlockMicroseconds = 1e6 * kBlockFrames / 48000;
constexpr int kWarmUpBlocks = 20;
constexpr int kMeasuredBlocks = 300;

std::vector<int16_t> Tone(int frames, int channels, double hertz, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(12000 * std::sin(2 * M_PI * hertz * (c + 1) * i / rate));
        }
    }
    return samples;
}

double MeasureBlock(int sourceCount, int32_t outputFormat) {
    VLOpenAL_Reset();
    ALCdevice_struct device;
    device.format = outputFormat;
    Device_InitPanning(&device);
    MixContext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);

    // Four sounds of two seconds: mono and stereo at 44100 and 48000 Hz, looping.
    struct Sound {
        int channels, rate;
        std::vector<int16_t> samples;
        int32_t name = 0;
    };
    std::vector<Sound> sounds = {{1, 44100, {}}, {2, 44100, {}}, {1, 48000, {}}, {2, 48000, {}}};
    for (Sound& s : sounds) {
        s.samples = Tone(2 * s.rate, s.channels, 220 + 110 * s.channels, s.rate);
        alGenBuffers(1, &s.name);
        alBufferData(s.name, s.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, s.samples.data(),
                     static_cast<int32_t>(s.samples.size() * 2), s.rate);
    }
    std::vector<int32_t> sources(static_cast<size_t>(sourceCount));
    alGenSources(sourceCount, sources.data());
    for (int i = 0; i < sourceCount; ++i) {
        int32_t s = sources[static_cast<size_t>(i)];
        alSourcei(s, AL_BUFFER, sounds[static_cast<size_t>(i) % sounds.size()].name);
        alSourcei(s, AL_LOOPING, 1);
        alSourcef(s, AL_PITCH, 0.5f + 0.01f * static_cast<float>(i % 100));
        alSourcef(s, AL_GAIN, 0.2f + 0.003f * static_cast<float>(i % 200));
        float angle = static_cast<float>(i) * 0.7f;
        alSource3f(s, AL_POSITION, 5 * std::cos(angle), 0, 5 * std::sin(angle));
        alSourcePlay(s);
    }

    std::vector<float> output(kBlockFrames * 2);
    std::vector<double> times;
    for (int block = 0; block < kWarmUpBlocks + kMeasuredBlocks; ++block) {
        for (int i = 0; i < sourceCount; i += 4) {  // a quarter change gain: their ramps run
            alSourcef(sources[static_cast<size_t>(i)], AL_GAIN, (block % 2) ? 0.3f : 0.6f);
        }
        auto start = std::chrono::steady_clock::now();
        ALu_MixData(&device, output.data(), kBlockFrames);
        ALu_UpdateSources(&device, kBlockFrames);
        auto end = std::chrono::steady_clock::now();
        if (block >= kWarmUpBlocks) times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_audio_mixer")) return 0;
    std::printf("software mixer: 1600-frame blocks into a 48000 Hz stereo device (median of %d blocks)\n",
                kMeasuredBlocks);
    std::printf("%-8s %-8s %14s %18s\n", "output", "sources", "us a block", "share of a core");
    const struct {
        const char* name;
        int32_t format;
    } outputs[] = {{"float", AL_FORMAT_STEREO_FLOAT32}, {"16-bit", AL_FORMAT_STEREO16}};
    bool met = true;
    for (const auto& output : outputs) {
        for (int count : {64, 128, 256}) {
            double micros = MeasureBlock(count, output.format);
            double share = micros / kBlockMicroseconds;
            std::printf("%-8s %-8d %14.1f %17.2f%%\n", output.name, count, micros, share * 100);
            if (count == 256 && share >= 0.10) met = false;
        }
    }
    std::printf("target: 256 sources under 10%% of one core: %s\n", met ? "met" : "NOT met");
    return 0;
}
