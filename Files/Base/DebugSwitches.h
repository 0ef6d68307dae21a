#pragma once
// Switches that debug_event and the command line set for the interpreter and the debugger link.
// The debug area (Files/Debug/DebugAids.cpp) sets them; they are defined here, so that any floor
// may read them.

#include <cstdint>

struct DebugSwitches {
    bool vmTrace = false;          // instruction trace (-vmtrace, "VMTraceOn"); nothing reads it
    bool vmBadRefsIgnore = false;  // unresolvable references read as undefined ("VMBadRefsIgnore")
};
extern DebugSwitches g_DebugSwitches;
