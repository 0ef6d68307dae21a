#pragma once
// The sound system's start-up, frame and shutdown steps, the audio status event and the area's
// reset.

// Installs the music device and the audio debug views.
void Sound_Install();
// The game's preparation of its sounds (opens the mixer device) and their shutdown.
bool SoundHardware_PrepareGame();
void SoundHardware_FreeGame();

class ChunkReader;
struct GameFileInfo;
// The receivers of "SOND" and "AUDO": the game's new-audio option chooses the system that reads them.
bool Sound_LoadSoundsChunk(ChunkReader& chunk, const GameFileInfo& info);
bool Sound_LoadWavesChunk(ChunkReader& chunk, const GameFileInfo& info);

// Game preparation: opens the mixer device (unless -noaudio), starts the audio core and makes the
// sounds of group 0 ready. Always succeeds.
bool SoundHardware_Create();
// The frame's sound step (nothing under -noaudio).
void SoundTick();
// Shutdown: the audio core, then the mixer device.
void SoundHardware_Quit();

// Tells the game once, through the asynchronous system event, that audio is available.
void Audio_PostSystemStatus();
