/*
 * Starts child programs with posix_spawn, waits for them, and changes limits and memory protection
 * of the calling process. HostTest_RunChild is the start and the wait in one; a test that acts on
 * a running child calls the two steps itself. Between them the child is registered with the
 * stop-signal code, so a successful start must be followed by a wait, which collects the child and
 * takes it off again. The wait needs the same run description, because the time limit and the
 * group choice come from it.
 */
#include "host/testing/TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "host/process/StopSignals.h"

extern char** environ;

namespace {

// The pointers lead into the given strings, so the vector must outlive the result and stay
// unchanged. The null marks the end of the list for the spawn call: two texts give three pointers.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// When a signal ended the child, exitCode stays -1; when it exited, signal stays 0.
void Fill(HostChildResult* result, int status) {
    if (WIFEXITED(status)) {
        result->exited = true;
        result->exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result->signal = WTERMSIG(status);
    }
}

// Waits for the child to end, or kills it (its group) once its time is up.
HostChildResult Wait(pid_t pid, const HostChildRun& run) {
    HostChildResult result;
    int status = 0;
    if (run.timeoutSeconds <= 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        Fill(&result, status);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // A negative id signals the whole process group. The group's id is the child's own,
            // because the child was started as its leader.
            kill(run.ownGroup ? -pid : pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            // The status is not passed on: a timed-out result keeps exited false and signal 0.
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Fill(&result, status);
    return result;
}

}  // namespace

int64_t HostTest_StartProgram(const HostChildRun& run, int* startError) {
    // Copies, because the spawn call takes pointers to non-const characters. They must live until
    // it has returned.
    std::vector<std::string> arguments = run.arguments;
    std::vector<std::string> environment = run.environment;
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    if (!run.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, run.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order they are added: standard error first follows the output
        // file, then an error file opened below replaces it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (!run.errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, run.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no signal blocked and SIGINT and SIGTERM at their defaults, whatever
    // this program was started with.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (run.ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 asks for a new group that carries the child's own id.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    // A stop signal that ends this program while it waits ends the child (its group) too.
    HostStop_EndOnSignals(0);
    pid_t pid = 0;
    int spawned = run.searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                                 : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (startError) *startError = spawned;
    if (spawned != 0) return -1;
    HostStop_WatchChild(pid, run.ownGroup);
    return pid;
}

bool HostTest_ProgramEnded(int64_t child) {
    siginfo_t info{};
    // WNOWAIT leaves the child for HostTest_WaitProgram to collect. While it still runs, the call
    // succeeds and si_pid stays 0. An error, such as a child already collected, counts as ended.
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid != 0;
}

void HostTest_SignalProgram(int64_t child, HostTestSignal signal) {
    const int number = signal == HostTestSignal::Interrupt   ? SIGINT
                       : signal == HostTestSignal::Terminate ? SIGTERM
                                                             : SIGSEGV;
    kill(static_cast<pid_t>(child), number);
}

HostChildResult HostTest_WaitProgram(int64_t child, const HostChildRun& run) {
    HostChildResult result = Wait(static_cast<pid_t>(child), run);
    // Once collected, the id can be given to another process, so it must not stay registered.
    HostStop_ForgetChild(child);
    return result;
}

HostChildResult HostTest_RunChild(const HostChildRun& run) {
    HostChildResult result;
    const int64_t child = HostTest_StartProgram(run, &result.startError);
    if (child < 0) return result;
    return HostTest_WaitProgram(child, run);
}

std::vector<std::string> HostTest_Environment() {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.push_back(*e);
    return entries;
}

void HostTest_SendOutputToErrors() { dup2(STDERR_FILENO, STDOUT_FILENO); }

void HostTest_LimitAddressSpace(size_t bytes) {
    // Sets the hard limit as well, so an unprivileged process cannot raise it again.
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

size_t HostTest_SetOpenFileLimit(size_t files) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const size_t before = static_cast<size_t>(limit.rlim_cur);
    // Only the soft limit moves, so passing the returned value back restores it. Asking for 5000
    // under a hard limit of 4096 sets 4096.
    limit.rlim_cur = std::min<rlim_t>(files, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    return before;
}

// Maps two pages and closes the first. With pages of 4096 bytes the result is the start of the
// mapping plus 4096, with 4096 usable bytes.
void* HostTest_AllocAfterGuardPage(size_t* usableBytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    if (mprotect(pages, page, PROT_NONE) != 0) {
        munmap(pages, 2 * page);
        return nullptr;
    }
    if (usableBytes) *usableBytes = page;
    return static_cast<char*>(pages) + page;
}

// Needs exactly the address that HostTest_AllocAfterGuardPage returned, as it steps back one page
// to find the mapping.
void HostTest_FreeAfterGuardPage(void* block) {
    if (!block) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    munmap(static_cast<char*>(block) - page, 2 * page);
}
