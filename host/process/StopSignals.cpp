/*
 * Turns SIGINT and SIGTERM into an orderly end of the process and its registered children. The
 * first signal is recorded and arms a one-shot timer; a second signal, the timer, or the lack of a
 * timer leads to killing the children and exiting. The handlers share the file's globals with
 * normal code, so the child table is an array of lock-free atomics that is claimed and freed by
 * compare-and-swap.
 */
#include "host/process/StopSignals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

volatile sig_atomic_t g_signal = 0;
std::atomic<int> g_graceMilliseconds{0};
std::atomic<bool> g_installed{false};
timer_t g_timer{};
bool g_haveTimer = false;

// Process ids; a negative one names a process group; 0 is a free place.
constexpr int kWatched = 32;
std::atomic<int64_t> g_children[kWatched];
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler reads the children without a lock");

[[noreturn]] void EndNow(int signal) {
    for (std::atomic<int64_t>& child : g_children) {
        const int64_t id = child.load();
        if (id != 0) kill(static_cast<pid_t>(id), SIGKILL);
    }
    // _exit skips atexit handlers and static destructors, which are not safe to run inside a
    // signal handler.
    _exit(128 + signal);
}

void OnStop(int signal) {
    if (g_signal != 0) EndNow(g_signal);
    g_signal = signal;
    const int grace = g_graceMilliseconds.load();
    if (grace <= 0 || !g_haveTimer) EndNow(signal);
    itimerspec when{};
    // A grace of 1500 gives 1 second and 500000000 nanoseconds; tv_nsec has to stay below one
    // second.
    when.it_value.tv_sec = grace / 1000;
    when.it_value.tv_nsec = static_cast<long>(grace % 1000) * 1000000L;
    if (timer_settime(g_timer, 0, &when, nullptr) != 0) EndNow(signal);
}

void OnGraceOver(int) { EndNow(g_signal != 0 ? g_signal : SIGTERM); }

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void HostStop_EndOnSignals(int graceMilliseconds) {
    // HostProcess_RunCapture calls this with 0, so a program that wants a grace period has to call
    // it before its first RunCapture.
    if (g_installed.exchange(true)) return;
    g_graceMilliseconds.store(graceMilliseconds);
    struct sigaction alarm {};
    sigaction(SIGALRM, nullptr, &alarm);
    // SIGALRM is taken over only when nobody else handles it; otherwise there is no timer and the
    // first stop signal ends the process at once, whatever the grace.
    if (graceMilliseconds > 0 && alarm.sa_handler == SIG_DFL) {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        g_haveTimer = timer_create(CLOCK_MONOTONIC, &event, &g_timer) == 0;
        if (g_haveTimer) Handle(SIGALRM, OnGraceOver);
    }
    // These handlers go in last because OnStop reads the grace and the timer set up above.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) Handle(signal, OnStop);
    }
}

int HostStop_Signal() { return g_signal; }

int HostStop_ExitCode(int code) { return g_signal != 0 ? 128 + g_signal : code; }

void HostStop_WatchChild(int64_t process, bool group) {
    if (process <= 0) return;
    const int64_t id = group ? -process : process;
    for (std::atomic<int64_t>& child : g_children) {
        // A failed exchange overwrites `free` with the id it found, so it has to start from 0
        // again for each place.
        int64_t free = 0;
        if (child.compare_exchange_strong(free, id)) return;
    }
}

void HostStop_ForgetChild(int64_t process) {
    if (process <= 0) return;
    for (std::atomic<int64_t>& child : g_children) {
        int64_t id = process;
        if (child.compare_exchange_strong(id, 0)) return;
        id = -process;
        if (child.compare_exchange_strong(id, 0)) return;
    }
}
