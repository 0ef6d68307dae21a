#include "Platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The lock excludes other threads, lets its holder take it again, and wakes a thread that waits
// for it when the holder gives it back for the last time.
TEST(Mutex, ExcludesOtherThreadsAndLetsItsHolderTakeItAgain) {
    Mutex mutex("test");
    int64_t counter = 0;  // plain: only the lock keeps the increments whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                MutexLock outer(mutex);
                MutexLock inner(mutex);  // taken again by its holder
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 4 * 50000);

    // A holder that took the lock twice keeps it until its second release.
    std::atomic<bool> taken{false};
    mutex.Lock();
    mutex.Lock();
    std::thread waiter([&] {
        MutexLock lock(mutex);
        taken = true;
    });
    mutex.Unlock();
    std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(taken.load());
}
