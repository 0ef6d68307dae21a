/*
 * Answers questions about the running process and reports its fatal signals. Installing a fault
 * handler stores it in one process-wide pointer, which the signal callback reads when a fault
 * arrives. The exit and raw output functions go straight to system calls, so a handler can use
 * them.
 */
#include "host/os/Os.h"

#include "host/os/LargeMemory.h"

#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

int HostOs_ProcessId() { return static_cast<int>(getpid()); }

size_t HostMemory_InUse() { return mallinfo2().uordblks + HostLargeMemory_InUse(); }

void HostMemory_GiveBack() { malloc_trim(0); }

std::string HostOs_ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void HostOs_ExitNow(int code) { _exit(code); }

void HostOs_WriteOutputNow(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, length);
        // One write may take only part of the text, so the loop resumes after it; an error drops
        // the rest.
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

namespace {
HostFaultHandler g_faultHandler = nullptr;

void OnFault(int signal, siginfo_t* info, void*) {
    // An abort carries no address: its signal information names the sender instead.
    void* address = info && signal != SIGABRT ? info->si_addr : nullptr;
    if (g_faultHandler) g_faultHandler(signal, address);
}
}  // namespace

void HostOs_InstallFaultHandler(HostFaultHandler handler) {
    // Static because the kernel keeps using this memory after the function returns.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    // Set before any signal is hooked, so that OnFault finds it from the first fault.
    g_faultHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

void HostOs_IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }
