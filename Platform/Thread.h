#pragma once
// Worker threads with a cooperative stop flag, and the main-thread mark.
//
// Stopping a thread (each owner, in this order): lock the terminate mutex, set stopRequested,
// unlock; WaitForExit; then delete the Thread (which deletes its terminate mutex). A looping
// thread body checks stopRequested under the terminate mutex once per round.

#include <cstdint>

#include "Platform/Mutex.h"

class Thread;
using ThreadFunction = int32_t (*)(Thread* thread);

enum ThreadPriority : int {
    THREAD_PRIORITY_BELOW_NORMAL_KIND = 0,
    THREAD_PRIORITY_NORMAL_KIND = 1,
    THREAD_PRIORITY_TIME_CRITICAL_KIND = 2,
};

class Thread {
public:
    Thread();
    // Owners keep their own kind of thread (one that carries what its body needs) as a Thread*.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body at once with this object as its argument. The name is given to the system
    // thread (its first 15 bytes), where debuggers and the process's task list show it. Priority kind 0 asks for a
    // lower priority; other kinds keep the default (a time-critical priority cannot be had without privileges). False
    // when the thread could not be made: running is then 0 and lastError holds the system error code.
    bool Start(ThreadFunction function, int32_t argument, const char* name, int priorityKind);
    // Waits without time-out until the thread has ended. Does nothing when none was started.
    void WaitForExit();

    // True from a successful start until WaitForExit has joined the thread.
    bool HasHandle() const { return m_joinable; }

    int32_t lastError = 0;
    volatile uint8_t stopRequested = 0;  // read and written under terminateMutex
    volatile uint8_t running = 0;        // written by the thread; a hint for owners
    int32_t argument = 0;
    ThreadFunction function = nullptr;
    Mutex* terminateMutex = nullptr;  // "TermMutex"
    int32_t exitCode = 0;             // the body's result once it has returned

private:
    static void* StartRoutine(void* parameter);

    unsigned long m_thread = 0;  // the host's thread handle
    bool m_joinable = false;
    bool m_lowerPriority = false;
};

// Sleeps the calling thread.
void Thread_Sleep(int milliseconds);

// Marks the calling thread as the main thread (start-up does this once).
void Thread_MarkMainThread();
// True on the thread that start-up marked; false on every thread that Thread starts.
bool Thread_IsMainThread();
// True on every thread that Thread starts.
bool Thread_IsWorkerThread();
