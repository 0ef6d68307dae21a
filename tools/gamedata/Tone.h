#pragma once
// Placeholder sounds: tones made by the tool, stored as RIFF/WAVE images (PCM), for test fixtures
// and the games' stand-in data files (which may hold no sound taken from anywhere).

#include <cstdint>
#include <string>
#include <vector>

struct ToneSpec {
    std::string wave = "sine";  // "sine", "square" or "silence"
    double frequency = 440;     // Hz
    double seconds = 0.25;
    int32_t rate = 44100;    // samples a second
    int32_t channels = 1;    // 1 or 2; both channels carry the same wave
    int32_t bits = 16;       // 8 or 16
    double amplitude = 0.5;  // of full scale, 0 to 1
};

// True for a wave kind that Tone_Wav knows.
bool Tone_KnownWave(const std::string& wave);
// The tone as a whole WAV image; round(seconds × rate) frames. A sine starts at 0 going up.
std::vector<uint8_t> Tone_Wav(const ToneSpec& tone);
