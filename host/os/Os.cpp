#include "host/os/Os.h"

#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

int HostOs_ProcessId() { return static_cast<int>(getpid()); }

size_t HostMemory_InUse() { return mallinfo2().uordblks; }

std::string HostOs_ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void HostOs_ExitNow(int code) { _exit(code); }

namespace {
HostFaultHandler g_faultHandler = nullptr;

void OnFault(int signal, siginfo_t* info, void*) {
    if (g_faultHandler) g_faultHandler(signal, info ? info->si_addr : nullptr);
}
}  // namespace

void HostOs_InstallFaultHandler(HostFaultHandler handler) {
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    g_faultHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
}
