// No capture device is known yet: the list is empty and no name opens.
#include "Files/Sound/VLOpenAL/CaptureDevice.h"

const char* CaptureDevice_Enumerate() { return "\0"; }

ALCdevice_struct* CaptureDevice_OpenByName(const char* name) { return nullptr; }
