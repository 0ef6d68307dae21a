// A program that waits for a child ends, with the child, on SIGTERM or SIGINT: exit code 128 + the
// signal's number, and the child does not outlive it.
#include "host/process/StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/process/HostProcess.h"
#include "host/testing/ProcessTesting.h"

namespace {

namespace fs = std::filesystem;

// True once the process is gone (or a zombie nobody has collected yet).
bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    stat >> id >> name >> state;
    return state == "Z" || state == "X";
}

// Waits, up to a generous bound, for the condition.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(StopSignals, AProgramWaitingForAChildEndsWithItOnEitherSignal) {
    const fs::path dir = fs::temp_directory_path() / ("stop-signals-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): it stays so
        const std::string pidFile = (dir / ("child-" + std::to_string(signal))).string();
        // The program (a copy of this one) waits for a child that names itself and sleeps.
        const int64_t program = HostTest_StartChild([&] {
            std::string output;
            HostProcess_RunCapture(
                "sh",
                {"-c", "echo $$ > '" + pidFile + ".part'; mv '" + pidFile + ".part' '" + pidFile + "'; exec sleep 600"},
                output);
        });
        ASSERT_GT(program, 0);
        pid_t child = 0;
        ASSERT_TRUE(WaitFor([&] {
            std::ifstream in(pidFile);
            return static_cast<bool>(in >> child);
        })) << "the child never started";
        kill(static_cast<pid_t>(program), signal);
        int status = 0;
        ASSERT_EQ(waitpid(static_cast<pid_t>(program), &status, 0), static_cast<pid_t>(program));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_TRUE(WaitFor([&] { return Gone(child); })) << "the child outlived the program";
        if (!Gone(child)) kill(child, SIGKILL);
    }
    fs::remove_all(dir);
}

}  // namespace
