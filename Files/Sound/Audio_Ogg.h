#pragma once
// What the audio core asks of the Ogg manager, which decodes compressed and streamed sounds on its
// own threads. Ogg decoding is not built yet: no Ogg channel ever plays, decompression gives no
// buffer and nothing about an Ogg sound is known, so such sounds stay silent.

#include <cstdint>

struct CAudioAsset;
struct CAudioVoice;

struct OggPlayRequest {
    int32_t voiceIndex;
    CAudioAsset* asset;
    bool loop;
    float startOffset;
    uint32_t listenerMask;
    int32_t syncGroup;
};

namespace COggAudio {
void Init(int32_t threads, int32_t sources);
void Shutdown();
void Tick();
// -1 when the sound could not start.
int32_t PlaySound(const OggPlayRequest& request);
void StopVoice(int32_t voiceIndex);
void PauseVoice(int32_t voiceIndex);
void ResumeVoice(int32_t voiceIndex);
void SetVoicePosition(int32_t voiceIndex, float seconds);
// A mixer buffer holding the whole decoded sound, 0 when decoding failed.
int32_t DecompressOgg(CAudioAsset* asset);
// Fills rate, channels, length and total frames of the asset.
void ReadInfo(CAudioAsset* asset);
// The track position of an Ogg voice; false when no channel plays it.
bool ChannelPosition(int32_t voiceIndex, double* framesPlayed, double* startSeconds);
}  // namespace COggAudio
