#pragma once
// Threads and time of the operating system: starting and joining a thread, lowering the calling
// thread's priority, the monotonic clock, sleeping and yielding.

#include <cstdint>

using HostThreadHandle = unsigned long;
using HostThreadRoutine = void* (*)(void* argument);

// Starts routine(argument) on a new thread. Returns 0 and fills handle, or the system error code.
int HostThread_Start(HostThreadRoutine routine, void* argument, HostThreadHandle* handle);
// Waits until the thread has ended.
void HostThread_Join(HostThreadHandle handle);
// Names the thread for debuggers, profilers and the process's task list. The system keeps at most
// 15 bytes of it; a null or empty name leaves the thread as it is.
void HostThread_SetName(HostThreadHandle handle, const char* name);
// Lowers the priority of the calling thread only, one step.
void HostThread_LowerOwnPriority();

// Microseconds of the monotonic clock since an arbitrary start.
int64_t HostClock_Microseconds();
// Sleeps the calling thread on the monotonic clock, to the end even when a signal wakes it.
void HostClock_SleepMilliseconds(int64_t milliseconds);
// Gives the rest of the calling thread's time slice away.
void HostClock_Yield();

// Bytes of the calling thread's native stack still free below the caller's frame (the stack grows
// downwards); a very large number when the system does not tell the bounds.
int64_t HostThread_StackRemaining();
