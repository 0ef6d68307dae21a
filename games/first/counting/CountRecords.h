#pragma once
// Force-included into every source of the counting build of the first game's code: each compiled
// function's debug frame also counts a run of its record, so a run of the game can tell which
// records never ran. The ordinary build never sees this header.

#include "Files/Compiled/CompiledKit.h"

// Adds one run to the record of this name (a function-table name or a helper's own frame name).
void FirstGame_CountRecord(const char* name);

class CountedDebugFrameGuard : public DebugFrameGuard {
public:
    explicit CountedDebugFrameGuard(const char* name, int32_t line = 0) : DebugFrameGuard(name, line) {
        FirstGame_CountRecord(name);
    }
};

#define DebugFrameGuard CountedDebugFrameGuard
