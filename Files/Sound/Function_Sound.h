#pragma once
// The "Sound.." group: the legacy sound built-ins, the CD built-ins with MCI_command, then the
// audio built-ins, in their registration order.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable SoundLegacy_Builtins;
extern const BuiltinTable Cd_Builtins;
extern const BuiltinTable Audio_Builtins;
// The sound family of the "Resource.." group.
extern const BuiltinTable SoundResource_Builtins;
