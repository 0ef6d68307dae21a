#pragma once
// Sound output on the host: one playback device that pulls blocks of samples from a fill function
// on the host's own audio thread.

#include <cstdint>

struct HostAudioFormat {
    int32_t frequency = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    bool isFloat = false;
};

// Called on the audio thread with a block of bytes bytes, already silent, to be filled.
using HostAudioFill = void (*)(void* user, uint8_t* block, int32_t bytes);

struct HostAudioOutput;

// Opens the default playback device asking for 48000 Hz, 32-bit float, stereo, in blocks of 1024
// frames; the device may choose another rate and a channel count of 1, 2, 4, 6, 7 or 8. It starts
// paused. Null when there is no audio system or no device (obtained is then left alone).
HostAudioOutput* HostAudioOutput_Open(HostAudioFill fill, void* user, HostAudioFormat* obtained);
void HostAudioOutput_Pause(HostAudioOutput* output);
void HostAudioOutput_Resume(HostAudioOutput* output);
// While locked, no fill call runs.
void HostAudioOutput_Lock(HostAudioOutput* output);
void HostAudioOutput_Unlock(HostAudioOutput* output);
// Closes the device once any fill call in progress has returned.
void HostAudioOutput_Close(HostAudioOutput* output);
