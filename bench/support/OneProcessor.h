#pragma once
// Keeps a benchmark on one processor. On a shared machine one processor can run slower than
// another for a while, so a ratio of two figures taken on two processors says more about the
// machine than about the code.

#include <sched.h>

namespace bench {

// Keeps this process, and the programs it starts afterwards, on the processor it runs on now. The
// processor's number, or -1 when the system does not say which it is.
inline int StayOnThisProcessor() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

}  // namespace bench
