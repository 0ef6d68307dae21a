#include "Platform/Timing.h"

#include <atomic>

#include "Platform/Thread.h"
#include "host/os/Thread.h"
#include "host/os/RunSeams.h"

int Timing_SleepMargin = 10;

namespace {

constexpr int64_t kLongestSleep = 3000000;

std::atomic<int64_t> g_timerBase{0};
std::atomic<TimingMessagePump> g_messagePump{nullptr};

// Microseconds of the monotonic clock; never 0, so that 0 can mean "no base yet".
int64_t MonotonicMicroseconds() { return HostClock_Microseconds() + 1; }

}  // namespace

void Timing_Init() {
    int64_t unset = 0;
    g_timerBase.compare_exchange_strong(unset, MonotonicMicroseconds());
}

int64_t Timing_Base() {
    if (g_timerBase.load(std::memory_order_acquire) == 0) Timing_Init();
    return g_timerBase.load(std::memory_order_acquire);
}

int64_t Timing_Time() {
    // Under the tests' fixed clock, time moves only by sleeping and by finished frames.
    if (HostTestSeams_Get().fixedClock) return HostTestClock_Now();
    return MonotonicMicroseconds() - Timing_Base();
}

void Timing_SetMessagePump(TimingMessagePump pump) { g_messagePump.store(pump); }

void Timing_Sleep(int64_t microseconds) {
    if (microseconds <= 0) return;
    if (microseconds >= kLongestSleep) microseconds = kLongestSleep;
    if (HostTestSeams_Get().fixedClock) {
        // Game time is the main loop's: a worker's wait takes real time and leaves the clock alone.
        if (Thread_IsWorkerThread()) {
            HostClock_SleepMilliseconds((microseconds + 999) / 1000);
            return;
        }
        HostTestClock_Advance(microseconds);
        if (TimingMessagePump pump = g_messagePump.load()) pump();
        return;
    }

    const int64_t start = Timing_Time();
    const int64_t end = start + microseconds;

    int64_t milliseconds = (microseconds - static_cast<int64_t>(Timing_SleepMargin) * 1000) / 1000;
    if (milliseconds < 0) milliseconds = 0;
    if (milliseconds != 0) HostClock_SleepMilliseconds(milliseconds);

    // The pump runs at least once, so a sleep always lets the window answer its messages.
    for (;;) {
        if (TimingMessagePump pump = g_messagePump.load()) pump();
        int64_t now = Timing_Time();
        if (now < start || now >= end) break;
        HostClock_Yield();
    }
}
