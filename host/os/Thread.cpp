#include "host/os/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <type_traits>

static_assert(std::is_same_v<pthread_t, HostThreadHandle>, "a thread handle is a pthread_t");

int HostThread_Start(HostThreadRoutine routine, void* argument, HostThreadHandle* handle) {
    pthread_t id;
    int error = pthread_create(&id, nullptr, routine, argument);
    if (error == 0) *handle = id;
    return error;
}

void HostThread_Join(HostThreadHandle handle) { pthread_join(handle, nullptr); }

void HostThread_SetName(HostThreadHandle handle, const char* name) {
    if (!name || !*name) return;
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(handle, shortName);
}

// Threads on Linux carry their own nice value; raising it lowers only the calling thread.
void HostThread_LowerOwnPriority() {
    auto tid = static_cast<id_t>(syscall(SYS_gettid));
    int current = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, current + 1);
}

int64_t HostClock_Microseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void HostClock_SleepMilliseconds(int64_t milliseconds) {
    timespec duration{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, &duration) == EINTR) {
    }
}

void HostClock_Yield() { sched_yield(); }
