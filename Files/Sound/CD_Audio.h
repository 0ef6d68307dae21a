#pragma once
// Audio CD playback as device commands to "cdaudio". Each operation sends its fixed series of
// commands and reads the text replies; on a machine without a drive or disc the presence test
// answers false and every operation guarded by it does nothing and answers 0 or false. Main thread
// only.

#include <cstdint>
#include <string>

bool CD_Present();
void CD_Init();
void CD_OpenDoor();
void CD_CloseDoor();
int32_t CD_Number();
bool CD_Playing();
bool CD_Paused();
int32_t CD_Length();
int32_t CD_Position();
int32_t CD_Track();
int32_t CD_TrackPosition();
int32_t CD_TrackLength(int32_t track);
void CD_Play(int32_t first, int32_t last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int32_t milliseconds);
void CD_SetTrackPosition(int32_t milliseconds);

// Sends a script's command text as it stands and gives the reply ("" when there is none or the
// command failed).
std::string MCI_Command(const char* text);
