#pragma once
// The software mixer: turns the playing sources of the current context into one block of output
// samples in the device's format, then moves the sources on by the block's length. A device calls
// ALu_MixData and ALu_UpdateSources in pairs with the same frame count.

#include <cstdint>

#include "Files/Sound/Mixer/MixTypes.h"

// Mixes frames frames into output; leaves output as it was when no context is current.
void ALu_MixData(ALCdevice_struct* device, void* output, int32_t frames);
// Advances every playing source by frames frames (or by its late start within the last block).
void ALu_UpdateSources(ALCdevice_struct* device, int32_t frames);

// The block's gains (one per output channel slot) and pitch factor of a source.
void ALu_CalcSourceGains(MixSource* source, MixContext* context, ALCdevice_struct* device, float gain, float* gains,
                         float* pitchFactor);
// How much of stereo source channel sourceChannel goes to output channel outputChannel.
float ALu_StereoSpread(int32_t outputChannels, int32_t sourceChannel, int32_t outputChannel);
// Adds the scaled source samples into destination, ramping from previous to next gains over
// rampLength frames.
void ALu_AccumulateGains(int32_t sourceChannels, const float* samples, int32_t outputChannels, float* destination,
                         const float* previous, const float* next, int32_t rampLength, int32_t firstFrame,
                         int32_t frames);

// The reader for a buffer's channels and bytes per sample; null where none exists. A reader
// writes count frames of the source, resampled to the device rate, as interleaved floats and
// returns the frames produced.
using ALuReader = int32_t (*)(float* scratch, int32_t count, MixBuffer* buffer, MixSource* source,
                              ALCdevice_struct* device);
ALuReader ALu_ChooseReader(int32_t channels, int32_t bytesPerSample);

// Position step per output frame in 1/16384 frames.
uint32_t ALu_Step(const MixSource* source, const MixBuffer* buffer, const ALCdevice_struct* device);

// The time the last block was mixed (microseconds of Timing_Time), 0 before the first. The audio
// tick seeds it while it is 0.
int64_t ALu_LastMixTime();
void ALu_SetLastMixTime(int64_t microseconds);

// Frees the mixer's work buffers and forgets the last mix time.
void ALu_Reset();
