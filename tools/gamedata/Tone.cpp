/*
 * Turns a ToneSpec into a complete WAV image in memory: a 44-byte header followed by the samples.
 * Tone_Wav works out the sizes first, because the header carries them ahead of the data, then
 * evaluates the wave once per frame and repeats that value for each channel. Ranges are the
 * caller's business: rate must be above 0, bits 8 or 16, and amplitude at most 1 so that the
 * samples fit.
 */
#include "tools/gamedata/Tone.h"

#include <cmath>

namespace {

// Least significant byte first, as RIFF stores numbers: value 0x1234 in 2 bytes becomes 34 12.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}

// The wave's value at frame i, from -1 to 1.
double WaveAt(const ToneSpec& tone, uint32_t i) {
    if (tone.wave == "silence") return 0;
    const double phase = tone.frequency * i / tone.rate;
    if (tone.wave == "square") return phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
    return std::sin(2 * M_PI * phase);
}

}  // namespace

bool Tone_KnownWave(const std::string& wave) { return wave == "sine" || wave == "square" || wave == "silence"; }

std::vector<uint8_t> Tone_Wav(const ToneSpec& tone) {
    const uint32_t frames = static_cast<uint32_t>(std::lround(tone.seconds * tone.rate));
    const uint32_t bytesPerSample = static_cast<uint32_t>(tone.bits / 8);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(tone.channels) * bytesPerSample;
    std::vector<uint8_t> out;
    PutText(out, "RIFF");
    // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the samples.
    Put(out, 36 + dataBytes, 4);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, static_cast<uint32_t>(tone.channels), 2);
    Put(out, static_cast<uint32_t>(tone.rate), 4);
    Put(out, static_cast<uint32_t>(tone.rate) * static_cast<uint32_t>(tone.channels) * bytesPerSample, 4);
    Put(out, static_cast<uint32_t>(tone.channels) * bytesPerSample, 2);
    Put(out, static_cast<uint32_t>(tone.bits), 2);
    PutText(out, "data");
    Put(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = tone.amplitude * WaveAt(tone, i);
        for (int c = 0; c < tone.channels; ++c) {
            if (tone.bits == 8) {
                // 8-bit samples are unsigned around 128, so -1 becomes 1 and 1 becomes 255.
                out.push_back(static_cast<uint8_t>(std::lround(128 + 127 * value)));
            } else {
                Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * value))), 2);
            }
        }
    }
    return out;
}
