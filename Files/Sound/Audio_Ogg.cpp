// The Ogg manager's entry points as the audio core calls them, until Ogg decoding is built: no
// channel ever plays and nothing is decoded.
#include "Files/Sound/Audio_Ogg.h"

namespace COggAudio {

void Init(int32_t, int32_t) {}
void Shutdown() {}
void Tick() {}
int32_t PlaySound(const OggPlayRequest&) { return -1; }
void StopVoice(int32_t) {}
void PauseVoice(int32_t) {}
void ResumeVoice(int32_t) {}
void SetVoicePosition(int32_t, float) {}
int32_t DecompressOgg(CAudioAsset*) { return 0; }
void ReadInfo(CAudioAsset*) {}
bool ChannelPosition(int32_t, double*, double*) { return false; }

}  // namespace COggAudio
