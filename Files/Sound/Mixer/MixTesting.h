#pragma once
// Helpers for the mixer tests: a context of the test's own on a device that never mixes by itself,
// a console that records what is printed, WAV images and rendering blocks into memory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Sound/Mixer/ALu.h"
#include "Files/Sound/Mixer/MixTypes.h"

// Records the lines printed on one of the consoles while it lives.
class RecordedConsole : public tagIConsole {
public:
    explicit RecordedConsole(tagIConsole*& slot) : m_slot(slot), m_previous(slot) { slot = this; }
    ~RecordedConsole() override { m_slot = m_previous; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        char line[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;

private:
    tagIConsole*& m_slot;
    tagIConsole* m_previous;
};

// A device of a given format with its speakers set up; it starts no thread.
inline ALCdevice_struct* MakeTestDevice(int32_t format, int32_t frequency = 48000) {
    auto* device = new ALCdevice_struct();
    device->format = format;
    device->frequency = frequency;
    Device_InitPanning(device);
    return device;
}

// Every test starts with the mixer at its start-up state and a current context of its own.
class MixTest : public ::testing::Test {
protected:
    void SetUp() override {
        VLOpenAL_Reset();
        UseDevice(AL_FORMAT_STEREO_FLOAT32);
    }
    void TearDown() override {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        VLOpenAL_Reset();
    }
    void UseDevice(int32_t format, int32_t frequency = 48000) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        device = MakeTestDevice(format, frequency);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
    }
    int32_t NewSource() {
        int32_t name = 0;
        alGenSources(1, &name);
        return name;
    }
    int32_t NewBuffer(int32_t format, const void* data, int32_t bytes, int32_t frequency) {
        int32_t name = 0;
        alGenBuffers(1, &name);
        alBufferData(name, format, data, bytes, frequency);
        return name;
    }
    // Mixes frames frames (one mixer call pair) and returns the float output.
    std::vector<float> MixFloat(int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * Format_ChannelCount(device->format));
        ALu_MixData(device, out.data(), frames);
        ALu_UpdateSources(device, frames);
        return out;
    }
    int32_t State(int32_t source) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    ALCdevice_struct* device = nullptr;
    MixContext* context = nullptr;
};

inline void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF/WAVE image: the "fmt " chunk, then any extra chunks given, then "data".
inline std::vector<uint8_t> WavImage(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                     const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
    PutLittleEndian(image, static_cast<uint32_t>(36 + samples.size()), 4);
    for (char c : std::string("WAVEfmt ")) image.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(image, 16, 4);
    PutLittleEndian(image, tag, 2);
    PutLittleEndian(image, channels, 2);
    PutLittleEndian(image, rate, 4);
    PutLittleEndian(image, rate * channels * bits / 8, 4);
    PutLittleEndian(image, channels * bits / 8, 2);
    PutLittleEndian(image, bits, 2);
    for (char c : std::string("data")) image.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(image, static_cast<uint32_t>(samples.size()), 4);
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

// Signed 16-bit samples of a sine, little-endian.
inline std::vector<uint8_t> SineSamples16(double hertz, uint32_t rate, uint32_t frames, double amplitude) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / rate)));
        PutLittleEndian(out, static_cast<uint16_t>(v), 2);
    }
    return out;
}

// Sign changes of one channel of interleaved samples.
inline int SignChanges(const std::vector<float>& samples, int channels, int channel) {
    int changes = 0;
    bool negative = samples[channel] < 0;
    for (size_t i = channel + channels; i < samples.size(); i += channels) {
        bool now = samples[i] < 0;
        if (now != negative) ++changes;
        negative = now;
    }
    return changes;
}
