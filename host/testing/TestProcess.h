#pragma once
// Process helpers for tests: running a program as a child and waiting for it, this process's
// environment, and the few process settings that death tests change in their child.

#include <cstddef>
#include <string>
#include <vector>

struct HostChildRun {
    std::vector<std::string> arguments;    // [0] is the program
    std::vector<std::string> environment;  // "NAME=value" entries, the child's whole environment
    std::string folder;                    // the child's working folder; empty: this process's
    std::string outputFile;                // standard output and error both go here (truncated first)
    std::string errorFile;                 // when given, standard error goes here instead (truncated first)
    bool searchPath = false;               // look the program up on PATH
    bool ownGroup = false;                 // the child leads a process group of its own
    int timeoutSeconds = 0;                // 0: wait for the end; else the child (its group) is killed
};

struct HostChildResult {
    int startError = 0;   // the system error code when the program could not be started
    bool exited = false;  // the child ended by itself, with exitCode
    int exitCode = -1;
    int signal = 0;         // the signal that ended it, when it did not exit
    bool timedOut = false;  // killed after timeoutSeconds
};

// Starts the child and waits until it ends (or its time is up). The child starts with no signal
// blocked and SIGINT and SIGTERM at their defaults; while this program waits, a SIGINT or SIGTERM
// ends it and the child (HostStop_EndOnSignals).
HostChildResult HostTest_RunChild(const HostChildRun& run);

// The same in steps, for a test that acts on the child while it runs: start it (its id, or -1 with
// the system error in *startError), ask whether it has ended (without collecting it), send it a
// signal, and wait for its end (up to run.timeoutSeconds, then it is killed).
int64_t HostTest_StartProgram(const HostChildRun& run, int* startError);
bool HostTest_ProgramEnded(int64_t child);
enum class HostTestSignal { Interrupt, Terminate, Fault };  // SIGINT, SIGTERM, SIGSEGV
void HostTest_SignalProgram(int64_t child, HostTestSignal signal);
HostChildResult HostTest_WaitProgram(int64_t child, const HostChildRun& run);

// This process's environment, "NAME=value" entries.
std::vector<std::string> HostTest_Environment();

// Standard output goes where standard error goes from now on (death tests match on standard error).
void HostTest_SendOutputToErrors();
// Caps the address space of this process, so that a large allocation fails.
void HostTest_LimitAddressSpace(size_t bytes);
// Sets how many files this process may hold open (up to the hard limit); returns the limit before.
size_t HostTest_SetOpenFileLimit(size_t files);

// Memory that starts right after a page that cannot be read: reading one byte before the returned
// address faults. Returns null when the system refuses; release with HostTest_FreeAfterGuardPage.
void* HostTest_AllocAfterGuardPage(size_t* usableBytes);
void HostTest_FreeAfterGuardPage(void* block);
