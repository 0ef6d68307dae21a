/*
 * Exercises the sleep and clock, the re-entrant lock and the worker threads against the real
 * system clock and scheduler. Timing checks therefore use bounds instead of exact values. The
 * looping thread tests share one body, which runs until the owner sets stopRequested, and every
 * such test must set it before joining.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

std::atomic<int> g_pumps{0};
void CountingPump() { ++g_pumps; }

class TimingSleep : public testing::Test {
protected:
    void SetUp() override {
        g_pumps = 0;
        Timing_SetMessagePump(CountingPump);
    }
    // The pump pointer is global to the process, so it is taken out again for the tests that
    // follow.
    void TearDown() override { Timing_SetMessagePump(nullptr); }
};

TEST_F(TimingSleep, NothingToWaitReturnsAtOnceWithoutPumping) {
    for (int64_t microseconds : {int64_t{0}, int64_t{-5}}) {
        Timing_Sleep(microseconds);
        EXPECT_EQ(g_pumps.load(), 0) << microseconds;
    }
}

// Each wait lasts at least as long as asked and pumps the window messages while it polls.
TEST_F(TimingSleep, WaitsAtLeastTheTimeAskedAndPumpsMessages) {
    // With the load-time margin of 10 ms, 300 and 8000 microseconds leave no coarse sleep and are
    // polled throughout; 25000 sleeps 15 ms first and polls the rest.
    for (int64_t microseconds : {int64_t{300}, int64_t{8000}, int64_t{25000}}) {
        g_pumps = 0;
        int64_t start = Timing_Time();
        Timing_Sleep(microseconds);
        EXPECT_GE(Timing_Time() - start, microseconds);
        EXPECT_GE(g_pumps.load(), 1) << microseconds;
    }
}

TEST_F(TimingSleep, LongWaitsAreCutToThreeSeconds) {
    int64_t start = Timing_Time();
    Timing_Sleep(5000000);
    int64_t waited = Timing_Time() - start;
    EXPECT_GE(waited, 3000000);
    // The cut makes 3 s of the 5 s asked. The upper bound leaves 1.9 s for a busy machine and
    // still fails if the cut is missing.
    EXPECT_LT(waited, 4900000);
}

TEST(Timing, ClockStartsAtItsBaseAndNeverGoesBack) {
    Timing_Init();
    int64_t base = Timing_Base();
    Timing_Init();  // a second initialisation keeps the base
    EXPECT_EQ(Timing_Base(), base);
    int64_t previous = Timing_Time();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 1000; ++i) {
        int64_t now = Timing_Time();
        // Equal readings pass, as two calls can fall within the same microsecond.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Mutex, IsReentrantAndExcludesOtherThreads) {
    Mutex mutex("TestMutex");
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());  // the holder enters again
    mutex.Unlock();
    // Both releases are needed: with one left out this thread would still hold the lock, and the
    // joins below would never return.
    mutex.Unlock();

    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                MutexLock lock(mutex);
                counter = counter + 1;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 80000);
}

// Gives 21 * 2 + 0 = 42 on a worker, and 43 if the main-thread mark leaked into it.
int32_t ReportArgument(Thread* thread) { return thread->argument * 2 + (Thread_IsMainThread() ? 1 : 0); }

TEST(Thread, RunsItsBodyOffTheMainThreadWithAnyPriorityKind) {
    Thread_MarkMainThread();
    EXPECT_TRUE(Thread_IsMainThread());
    // Kind 3 is outside the enum and runs at the default priority, since only kind 0 lowers it.
    for (int priorityKind : {0, 1, 2, 3}) {
        Thread thread;
        ASSERT_TRUE(thread.Start(ReportArgument, 21, "Test Thread", priorityKind)) << priorityKind;
        thread.WaitForExit();
        EXPECT_EQ(thread.exitCode, 42);  // argument kept, and not marked as the main thread
        EXPECT_EQ(thread.running, 0);
        EXPECT_FALSE(thread.HasHandle());
    }
}

std::atomic<int32_t> g_loopRounds{0};  // rounds done by the latest looping body

int32_t LoopUntilStopped(Thread* thread) {
    int32_t rounds = 0;
    g_loopRounds = 0;
    for (;;) {
        thread->terminateMutex->Lock();
        bool stop = thread->stopRequested != 0;
        // Released before the sleep, so the owner can take the mutex to set the flag between
        // rounds.
        thread->terminateMutex->Unlock();
        if (stop) return rounds;
        g_loopRounds = ++rounds;
        Thread_Sleep(1);
    }
}

TEST(Thread, StopsAtTheOwnersRequest) {
    auto* thread = new Thread();
    // Cleared here as well as in the body: a count left by an earlier loop would end the wait
    // below before this body has run.
    g_loopRounds = 0;
    ASSERT_TRUE(thread->Start(LoopUntilStopped, 0, "Looping Thread", 1));
    while (g_loopRounds == 0) Thread_Sleep(1);  // the body has started looping
    EXPECT_EQ(thread->running, 1);
    thread->terminateMutex->Lock();
    thread->stopRequested = 1;
    thread->terminateMutex->Unlock();
    thread->WaitForExit();
    EXPECT_EQ(thread->running, 0);
    // The wait above saw a counted round, so the body returns at least 1.
    EXPECT_GE(thread->exitCode, 1);
    delete thread;
}

// The names the system shows for this process's threads.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    // Linux keeps one directory here per live thread, and its comm file holds the thread's name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names.push_back(name);
    }
    return names;
}

TEST(Thread, CarriesItsNameCutToWhatTheSystemKeeps) {
    struct Case {
        const char* given;
        const char* shown;
    };
    // The second name has 21 characters, of which the system keeps the first 15.
    const Case cases[] = {{"GC Thread", "GC Thread"}, {"Ogg Sync Thread Extra", "Ogg Sync Thread"}};
    for (const Case& c : cases) {
        Thread thread;
        ASSERT_TRUE(thread.Start(LoopUntilStopped, 0, c.given, 1));
        std::vector<std::string> names = ThreadNames();
        // EXPECT and not ASSERT: leaving here early would skip the stop request, and the Thread
        // destructor would wait forever for the looping body.
        EXPECT_NE(std::find(names.begin(), names.end(), c.shown), names.end()) << c.given;
        thread.terminateMutex->Lock();
        thread.stopRequested = 1;
        thread.terminateMutex->Unlock();
        thread.WaitForExit();
    }
}

}  // namespace
