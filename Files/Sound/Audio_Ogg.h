#pragma once
// The Ogg manager: decodes compressed sounds whole at load, streams compressed and streamed sounds
// onto the voices' mixer sources from four worker threads ("OggThread"; voice v is served by thread
// v mod 4), plays sync groups (layers mixed in step onto one source of the group's own, by an "Ogg
// Sync Thread" each), and reads an Ogg sound's length, rate and channels. Every operation here is
// called on the main thread; requests reach the workers at their next turn (about 16 ms). Workers
// never print: their lines are printed by the tick, after "(n): ".

#include <cstdint>
#include <string>
#include <vector>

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
// Stops every worker and sync group and frees them.
void Shutdown();
void Tick();
// A voice's channel slot, the position of a sound in a sync group, or -1 when nothing can start
// (0 for an unknown sync group).
int32_t PlaySound(const OggPlayRequest& request);
void StopVoice(int32_t voiceIndex);
void PauseVoice(int32_t voiceIndex);
void ResumeVoice(int32_t voiceIndex);
void SetVoicePosition(int32_t voiceIndex, float seconds);
// A mixer buffer holding the whole decoded sound, 0 when decoding failed.
int32_t DecompressOgg(CAudioAsset* asset);
// Fills rate, channels, length and total frames of the asset.
void ReadInfo(CAudioAsset* asset);
// A streamed voice's buffers played since its start or last seek and the position it started or
// was last seeked to; false when no channel plays it.
bool ChannelPosition(int32_t voiceIndex, double* buffersPlayed, double* startSeconds);

// Sync groups, named by their slot.
int32_t CreateSyncGroup(bool loop);
void DestroySyncGroup(int32_t group);
void StartSyncGroup(int32_t group);
void StopSyncGroup(int32_t group);
void PauseSyncGroup(int32_t group);
void ResumeSyncGroup(int32_t group);
bool SyncGroupIsPlaying(int32_t group);
float GetSyncGroupTrackPos(int32_t group);
void SetDebugGroup(int32_t group);
int32_t DebugGroup();

// The sync-group debug view of the chosen group, in overlay pixels with a line height: outlined
// texts and filled boxes (colours 0xAARRGGBB), empty while no group is chosen.
struct OggDebugText {
    int x, y;
    uint32_t colour;
    std::string text;
};
struct OggDebugBox {
    float x, y, width, height;
    uint32_t colour;
};
struct OggDebugView {
    std::vector<OggDebugText> texts;
    std::vector<OggDebugBox> boxes;
};
OggDebugView DebugView(int lineHeight);
// Draws the view through the debug overlay's drawing calls.
void DrawDebug();

// Back to program start: every worker stopped, no sync groups, turn mode off.
void Reset();
}  // namespace COggAudio

// For tests: with turn mode on, workers made from then on start no thread; each call of
// COggAudio_RunTestTurns runs one turn of every stream thread and sync group on the calling thread.
// Under the fixed clock the mixer device makes that call before each block it mixes.
void COggAudio_SetTestTurnMode(bool on);
void COggAudio_RunTestTurns();
