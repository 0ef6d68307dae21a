#pragma once
// A break for a native debugger that never ends the process: the trap is raised only when a tracer
// is attached, since without one the trap signal would end the program.

// True when the system reports a tracer (a debugger) attached to this process.
bool HostOs_TracerAttached();
// Stops in the attached debugger; does nothing without one.
void HostOs_BreakIfTraced();
