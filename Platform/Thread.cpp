/*
 * Runs a ThreadFunction on a host thread and keeps its result in the Thread object. Start fills in
 * the fields before the host thread is made, because StartRoutine reads them on the new thread.
 * The owner joins through WaitForExit and can then read exitCode. Two thread-local marks tell
 * workers and the main thread apart.
 */
#include "Platform/Thread.h"

#include <type_traits>

#include "host/os/Thread.h"

static_assert(std::is_same_v<HostThreadHandle, unsigned long>, "the thread handle is kept as an unsigned long");

namespace {

thread_local int t_mainThreadMark = 0;
thread_local bool t_workerThread = false;

}  // namespace

Thread::Thread() : terminateMutex(new Mutex("TermMutex")) {}

Thread::~Thread() {
    WaitForExit();  // a body still running would use this object after it is gone
    delete terminateMutex;
}

void* Thread::StartRoutine(void* parameter) {
    auto* thread = static_cast<Thread*>(parameter);
    t_mainThreadMark = 0;
    t_workerThread = true;
    if (thread->m_lowerPriority) HostThread_LowerOwnPriority();
    thread->exitCode = thread->function(thread);
    thread->running = 0;
    return nullptr;
}

bool Thread::Start(ThreadFunction body, int32_t arg, const char* name, int priorityKind) {
    argument = arg;
    function = body;
    // Set before the thread exists: a short body may clear it before HostThread_Start returns, and
    // setting it later would overwrite that 0.
    running = 1;
    m_lowerPriority = priorityKind == THREAD_PRIORITY_BELOW_NORMAL_KIND;
    HostThreadHandle id = 0;
    int error = HostThread_Start(&Thread::StartRoutine, this, &id);
    if (error != 0) {
        lastError = error;
        running = 0;
        return false;
    }
    m_thread = id;
    m_joinable = true;
    HostThread_SetName(id, name);
    return true;
}

void Thread::WaitForExit() {
    if (!m_joinable) return;
    HostThread_Join(m_thread);
    // A handle can be joined once, so the destructor's call after an owner's returns at once.
    m_joinable = false;
}

void Thread_Sleep(int milliseconds) {
    if (milliseconds <= 0) {
        HostClock_Yield();
        return;
    }
    HostClock_SleepMilliseconds(milliseconds);
}

void Thread_MarkMainThread() { t_mainThreadMark = 1; }
bool Thread_IsMainThread() { return t_mainThreadMark == 1; }
bool Thread_IsWorkerThread() { return t_workerThread; }
