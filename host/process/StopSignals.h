#pragma once
// SIGINT and SIGTERM (Ctrl+C, kill, timeout): the program ends within a second with exit code
// 128 + the signal's number (130, 143), and the children it waits for end with it.

#include <cstdint>

// From now on the first SIGINT or SIGTERM marks the stop (HostStop_Signal answers it), so that the
// program can end by itself; when it has not ended graceMilliseconds later (a script that never
// returns), or a second signal comes, the watched children are killed and the process ends at once
// with 128 + the first signal's number. With no grace the first signal does that. A signal the
// program was started with ignored (nohup) stays ignored. The first call decides: calling again
// changes nothing.
void HostStop_EndOnSignals(int graceMilliseconds);
// The signal that asked the program to stop, or 0.
int HostStop_Signal();
// 128 + that signal when one came, else `code`.
int HostStop_ExitCode(int code);

// A child the program waits for: killed (with its process group when `group`) when a stop signal
// ends the program. At most 32 at once (more are not watched); forget each once it has ended.
void HostStop_WatchChild(int64_t process, bool group);
void HostStop_ForgetChild(int64_t process);
