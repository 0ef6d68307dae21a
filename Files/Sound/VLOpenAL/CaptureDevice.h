#pragma once
// Capture devices as the alc entry points reach them.

class ALCdevice_struct;

// The names of the capture devices: each ended by a zero byte, the list by an empty name.
const char* CaptureDevice_Enumerate();
// Opens the capture device of that exact name; none when no device has it.
ALCdevice_struct* CaptureDevice_OpenByName(const char* name);
