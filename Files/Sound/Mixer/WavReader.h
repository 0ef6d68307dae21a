#pragma once
// Mixer buffers from RIFF/WAVE images. The buffer points into the image, which must stay in memory
// as long as the buffer exists.

#include <cstdint>

struct WavReader {
    uint32_t remaining = 0;
    const uint8_t* position = nullptr;
};

// A buffer name, or 0 when the image is no uncompressed 8- or 16-bit mono or stereo WAV.
int32_t VLOpenAL_CreateBufferFromWav(const void* image, uint32_t size);
int32_t Wav_Parse(WavReader* reader);
bool Wav_ReadUInt32(WavReader* reader, uint32_t* out);
// A buffer over raw samples, or 0 for a channel and bit count without a format.
int32_t VLOpenAL_CreateBufferFromPcm(const void* samples, int32_t size, int32_t channels, int32_t bitsPerSample,
                                     float frequency);
