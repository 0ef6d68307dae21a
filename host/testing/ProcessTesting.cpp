/*
 * Lowers the soft file-size limit for the lifetime of an object, and forks children that a test
 * can kill and collect.
 */
#include "host/testing/ProcessTesting.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

HostTestFileSizeLimit::HostTestFileSizeLimit(uint64_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    m_previous = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // Stays false when the system refuses, so that the destructor leaves the limit alone.
    m_changed = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

HostTestFileSizeLimit::~HostTestFileSizeLimit() {
    if (!m_changed) return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}

int64_t HostTest_StartChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    return child > 0 ? static_cast<int64_t>(child) : -1;
}

void HostTest_KillChild(int64_t child) {
    if (child <= 0) return;
    kill(static_cast<pid_t>(child), SIGKILL);
    // Collects the child so that no zombie stays, and waits again when a signal interrupts the
    // wait.
    while (waitpid(static_cast<pid_t>(child), nullptr, 0) < 0 && errno == EINTR) {}
}
