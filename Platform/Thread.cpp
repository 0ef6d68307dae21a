#include "Platform/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <type_traits>

static_assert(std::is_same_v<pthread_t, unsigned long>, "pthread_t is kept as an unsigned long");

namespace {

thread_local int t_mainThreadMark = 0;
thread_local bool t_workerThread = false;

// The name shows in debuggers, profilers and the process's task list. The system keeps at most
// 15 bytes of it.
void NameThread(pthread_t id, const char* name) {
    if (!name || !*name) return;
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(id, shortName);
}

// Threads on Linux carry their own nice value; raising it lowers only the calling thread.
void LowerOwnPriority() {
    auto tid = static_cast<id_t>(syscall(SYS_gettid));
    int current = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, current + 1);
}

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
    if (thread->m_lowerPriority) LowerOwnPriority();
    thread->exitCode = thread->function(thread);
    thread->running = 0;
    return nullptr;
}

bool Thread::Start(ThreadFunction body, int32_t arg, const char* name, int priorityKind) {
    argument = arg;
    function = body;
    running = 1;
    m_lowerPriority = priorityKind == THREAD_PRIORITY_BELOW_NORMAL_KIND;
    pthread_t id;
    int error = pthread_create(&id, nullptr, &Thread::StartRoutine, this);
    if (error != 0) {
        lastError = error;
        running = 0;
        return false;
    }
    m_thread = id;
    m_joinable = true;
    NameThread(id, name);
    return true;
}

void Thread::WaitForExit() {
    if (!m_joinable) return;
    pthread_join(m_thread, nullptr);
    m_joinable = false;
}

void Thread_Sleep(int milliseconds) {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec duration{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, &duration) == EINTR) {
    }
}

void Thread_MarkMainThread() { t_mainThreadMark = 1; }
bool Thread_IsMainThread() { return t_mainThreadMark == 1; }
bool Thread_IsWorkerThread() { return t_workerThread; }
