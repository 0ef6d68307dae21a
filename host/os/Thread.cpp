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
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, &duration) == EINTR) {}
}

void HostClock_Yield() { sched_yield(); }

namespace {

// The lowest address of the calling thread's stack, found once per thread.
uintptr_t StackLowEnd() {
    thread_local uintptr_t low = 0;
    thread_local bool known = false;
    if (known) return low;
    known = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
        low = reinterpret_cast<uintptr_t>(address);
        // The main thread's reported size follows the current rlimit, which the kernel may grow
        // into later; trust the bound only as far as the limit reaches.
        size_t guard = 0;
        if (pthread_attr_getguardsize(&attributes, &guard) == 0) low += guard;
    }
    pthread_attr_destroy(&attributes);
    return low;
}

}  // namespace

int64_t HostThread_StackRemaining() {
    uintptr_t low = StackLowEnd();
    if (low == 0) return INT64_MAX;
    // The frame itself, not a local's address: a checked build may keep locals on a heap-allocated
    // side stack, far from the thread's own.
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > low ? static_cast<int64_t>(here - low) : 0;
}
