#pragma once
// Tests call Runner_ResetAll() before every case, so that no case depends on the one before it.
// Each area's own reset is declared with its module record in Files/Base/AreaModule.h.

#include "Files/Base/AreaModule.h"

// Every area's reset, in the order of the module table (the areas that own game state first).
void Runner_ResetAll();
