// The host's audio output on SDL: it opens on the dummy driver in the format the mixer asks for,
// pulls silent blocks for the fill function while resumed, and opens nothing without a driver.
#include "host/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Platform/Thread.h"

namespace {

struct FillLog {
    std::atomic<int> calls{0};
    std::atomic<bool> allSilent{true};
    std::atomic<int> bytes{0};
};

void Fill(void* user, uint8_t* block, int32_t bytes) {
    auto* log = static_cast<FillLog*>(user);
    for (int32_t i = 0; i < bytes; ++i) {
        if (block[i] != 0) log->allSilent = false;
    }
    std::memset(block, 0x7F, static_cast<size_t>(bytes));  // the next block must come back silent
    log->bytes = bytes;
    ++log->calls;
}

TEST(HostAudioOutput, OpensOnTheDummyDriverAndPullsSilentBlocks) {
    FillLog log;
    HostAudioFormat format;
    HostAudioOutput* output = HostAudioOutput_Open(Fill, &log, &format);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(format.frequency, 48000);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 32);
    EXPECT_TRUE(format.isFloat);

    Thread_Sleep(20);
    EXPECT_EQ(log.calls.load(), 0);  // opens paused
    HostAudioOutput_Resume(output);
    for (int waited = 0; log.calls.load() < 3 && waited < 5000; ++waited) Thread_Sleep(1);
    ASSERT_GE(log.calls.load(), 3);
    EXPECT_TRUE(log.allSilent.load());
    EXPECT_EQ(log.bytes.load() % 8, 0);  // whole stereo float frames

    HostAudioOutput_Pause(output);
    HostAudioOutput_Lock(output);
    int calls = log.calls.load();
    HostAudioOutput_Unlock(output);
    Thread_Sleep(50);
    EXPECT_EQ(log.calls.load(), calls);  // nothing after a pause once the lock was passed
    HostAudioOutput_Close(output);
}

TEST(HostAudioOutput, UnknownDriverOpensNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    FillLog log;
    HostAudioFormat format;
    format.frequency = -1;
    EXPECT_EQ(HostAudioOutput_Open(Fill, &log, &format), nullptr);
    EXPECT_EQ(format.frequency, -1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
