#pragma once
// Switches that debug_event and the command line set for the interpreter and the debugger link,
// and the queue of messages for an attached debugger.

#include <cstdint>

struct DebugSwitches {
    bool vmTrace = false;          // instruction trace (-vmtrace, "VMTraceOn"); nothing reads it
    bool vmBadRefsIgnore = false;  // unresolvable references read as undefined ("VMBadRefsIgnore")
};
extern DebugSwitches g_DebugSwitches;

// Queues a text for the debugger link, as plain text (never a format). Nothing is queued while no
// debugger link exists.
void Debug_AddMessage(int32_t type, const char* text);
