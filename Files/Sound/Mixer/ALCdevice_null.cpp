// The null and WAV-file devices: real-time mixing on a thread of their own, or, under the tests'
// fixed clock, mixing on the game's frames.
#include <cstring>

#include "Files/Sound/Mixer/AL.h"
#include "Files/Sound/Mixer/ALCdevices.h"
#include "Files/Sound/Mixer/ALu.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/os/RunSeams.h"

namespace {

// A device thread knows its device.
struct DeviceThread : Thread {
    // StartPlayback sets this before it starts the thread, so NullThreadProc finds it filled in.
    ALCdevice_null* device = nullptr;
};

int32_t NullThreadProc(Thread* thread) {
    static_cast<DeviceThread*>(thread)->device->RunMixLoop(thread);
    return 0;
}

// Reads the flag under the same mutex StopPlayback holds to set it, so the request passes between
// the threads without a race.
bool StopRequested(Thread* thread) {
    MutexLock lock(*thread->terminateMutex);
    return thread->stopRequested != 0;
}

// Writes the lowest byte first whatever the machine's own byte order: 48000 (0xBB80) in 4 bytes
// becomes 80 BB 00 00.
void PutWord(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ALCdevice_struct::ALCdevice_struct() = default;
ALCdevice_struct::~ALCdevice_struct() = default;

// The clock seam is read once here, so a device keeps one way of mixing for life. The thread
// object is made either way but started only when not mixing on frames.
ALCdevice_null::ALCdevice_null() : m_mixOnFrames(HostTestSeams_Get().fixedClock) { thread = new DeviceThread(); }

ALCdevice_null::~ALCdevice_null() {
    // The loop uses both the thread object and mixBuffer, so it must have ended before either is
    // freed.
    if (!m_mixOnFrames) JoinThread();
    delete thread;
    MemoryManager::Free(mixBuffer);
}

void ALCdevice_null::StartPlayback() {
    if (m_mixOnFrames) {
        // When the block can't be allocated this stays false and Update mixes nothing.
        m_mixing = PrepareMixing();
        return;
    }
    static_cast<DeviceThread*>(thread)->device = this;
    thread->Start(NullThreadProc, 0, "ALCdevice_null thread", THREAD_PRIORITY_NORMAL_KIND);
}

// Only asks: on a thread, a burst already begun still runs to its end after this returns, and
// JoinThread does the waiting. On frames, clearing m_mixing is enough, since Update checks it
// before mixing.
void ALCdevice_null::StopPlayback() {
    m_mixing = false;
    if (m_mixOnFrames) return;
    MutexLock lock(*thread->terminateMutex);
    thread->stopRequested = 1;
}

void ALCdevice_null::Update() {
    if (m_mixing) MixBlocksDue(Timing_Time(), true);
}

void ALCdevice_null::JoinThread() {
    StopPlayback();
    thread->WaitForExit();
}

bool ALCdevice_null::PrepareMixing() {
    MemoryManager::Free(mixBuffer);
    mixBuffer = MemoryManager::Alloc(BlockBytes(), __FILE__, __LINE__, true);
    // Counting from now means the time before the start is never owed as blocks.
    m_mixedUntil = Timing_Time();
    return mixBuffer != nullptr;
}

size_t ALCdevice_null::BlockBytes() const {
    return static_cast<size_t>(Format_BytesPerSample(format)) * Format_ChannelCount(format) * updateSize;
}

void ALCdevice_null::MixBlocksDue(int64_t now, bool blockTimesAreExact) {
    const size_t bytes = BlockBytes();
    // Elapsed microseconds become whole frames: 50000 at 48000 Hz gives 2400, so one block of 1600
    // is mixed and 800 frames wait for a later call.
    int64_t due = (now - m_mixedUntil) * frequency / 1000000;
    while (due >= updateSize) {
        if (m_mixOnFrames) VLOpenAL_RunFrameFeeder();
        std::memset(mixBuffer, 0, bytes);  // no current context leaves the block as it was
        ALu_MixData(this, mixBuffer, updateSize);
        ALu_UpdateSources(this, updateSize);
        BlockMixed(mixBuffer, bytes);
        // Moves on by the block's length, not to now, so lateness doesn't add up and the unmixed
        // remainder stays due. 1600 frames at 48000 Hz count as 33333 microseconds, the fraction
        // dropped.
        m_mixedUntil +=
            static_cast<int64_t>(static_cast<uint64_t>(updateSize) * 1000000u / static_cast<uint64_t>(frequency));
        // A sound played later than the next block's start begins partway into it.
        if (blockTimesAreExact) ALu_SetLastMixTime(m_mixedUntil);
        due -= updateSize;
    }
}

void ALCdevice_null::RunMixLoop(Thread* self) {
    if (!PrepareMixing()) return;
    while (!StopRequested(self)) {
        // Sleeps until a whole block is due, using the same sum as MixBlocksDue.
        if ((Timing_Time() - m_mixedUntil) * frequency / 1000000 < updateSize) {
            Thread_Sleep(1);
            continue;
        }
        MixBlocksDue(Timing_Time(), false);
    }
}

// Built from m_path because the parameter has been moved from; this relies on m_path being
// declared before m_partPath.
ALCdevice_wav::ALCdevice_wav(std::string path) : m_path(std::move(path)), m_partPath(m_path + ".part") {}

ALCdevice_wav::~ALCdevice_wav() {
    // The thread must stop writing before the file closes.
    if (!m_mixOnFrames) JoinThread();
    if (!m_file) return;
    // The header's sizes are known only now.
    uint8_t sizes[4];
    // The RIFF size leaves out the file's first 8 bytes, hence 36 of the 44 header bytes plus the
    // data: one 6400-byte block gives 6436 here and 6400 at offset 40.
    PutWord(sizes, static_cast<uint32_t>(36 + m_dataBytes), 4);
    bool written = std::fseek(m_file, 4, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, m_file) == 4;
    PutWord(sizes, static_cast<uint32_t>(m_dataBytes), 4);
    written = written && std::fseek(m_file, 40, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, m_file) == 4;
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts because it flushes what is still buffered.
    written = std::fclose(m_file) == 0 && written;
    if (written)
        std::rename(m_partPath.c_str(), m_path.c_str());
    else
        std::remove(m_partPath.c_str());
}

void ALCdevice_wav::OpenPlayback(const char* name) {
    m_file = std::fopen(m_partPath.c_str(), "wb");
    if (!m_file) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    int32_t bytesPerSample = Format_BytesPerSample(format);
    int32_t channels = Format_ChannelCount(format);
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutWord(header + 16, 16, 4);
    // WAV format tag 3 means floating-point samples and 1 means integer PCM.
    PutWord(header + 20, bytesPerSample == 4 ? 3 : 1, 2);
    PutWord(header + 22, static_cast<uint32_t>(channels), 2);
    PutWord(header + 24, static_cast<uint32_t>(frequency), 4);
    PutWord(header + 28, static_cast<uint32_t>(frequency * channels * bytesPerSample), 4);
    PutWord(header + 32, static_cast<uint32_t>(channels * bytesPerSample), 2);
    PutWord(header + 34, static_cast<uint32_t>(bytesPerSample * 8), 2);
    std::memcpy(header + 36, "data", 4);
    if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
        std::fclose(m_file);
        // With no file, BlockMixed writes nothing and the destructor leaves the disk alone.
        m_file = nullptr;
        std::remove(m_partPath.c_str());
        Mix_SetError(AL_INVALID_VALUE);
    }
}

void ALCdevice_wav::BlockMixed(const void* block, size_t bytes) {
    if (m_file && std::fwrite(block, 1, bytes, m_file) == bytes) m_dataBytes += bytes;
}
