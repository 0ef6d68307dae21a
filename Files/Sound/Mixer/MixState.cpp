// The mixer's program-wide state: the current context, the one error word, the audio tick's time,
// and the sample-format table.
#include <atomic>

#include "Files/Sound/Mixer/ALu.h"
#include "Files/Sound/Mixer/MixTypes.h"
#include "Platform/Thread.h"
#include "host/audio/AudioCapture.h"

namespace {

std::atomic<int32_t> g_error{AL_NO_ERROR};
std::atomic<int64_t> g_tickTime{0};
// Counts open MixContextLock scopes on every thread, including those that found no current
// context.
std::atomic<int32_t> g_callsInFlight{0};
void (*g_frameFeeder)() = nullptr;  // main thread only

// The count goes up before the current context is read. The other way round, a thread could hold a
// context pointer while Mix_WaitForCallsInFlight still saw zero, and the context could be freed
// before its lock was taken.
MixContext* EnterCall() {
    g_callsInFlight.fetch_add(1);
    MixContext* context = Mix_CurrentContext();
    if (context) context->mutex.Lock();
    return context;
}

}  // namespace

std::atomic<MixContext*>& Mix_CurrentContextSlot() {
    static std::atomic<MixContext*> current{nullptr};
    return current;
}

MixContextLock::MixContextLock() : context(EnterCall()) {}

// Unlocks before lowering the count: once the count is zero a waiting thread may free the context,
// and its mutex with it.
MixContextLock::~MixContextLock() {
    if (context) context->mutex.Unlock();
    g_callsInFlight.fetch_sub(1);
}

// Replace the current context before waiting, or new calls keep entering with the old one. A
// thread that itself holds a MixContextLock would wait here forever.
void Mix_WaitForCallsInFlight() {
    while (g_callsInFlight.load() != 0) Thread_Sleep(0);
}

// The device thread, stream workers and the main thread all report here; a later failure
// replaces a code nobody has read.
void Mix_SetError(int32_t code) { g_error.store(code); }

// Reads and clears in one atomic step, so a code stored by another thread meanwhile is either
// returned now or kept for the next call.
int32_t alGetError() { return g_error.exchange(AL_NO_ERROR); }

void VLOpenAL_SetTickTime(int64_t microseconds) { g_tickTime.store(microseconds); }
int64_t VLOpenAL_TickTime() { return g_tickTime.load(); }

void VLOpenAL_SetFrameFeeder(void (*feeder)()) { g_frameFeeder = feeder; }
void VLOpenAL_RunFrameFeeder() {
    if (g_frameFeeder) g_frameFeeder();
}

// An unknown format gives 0, which makes the frame size in MixBuffer::SetData 0 and the data
// refused. AL_FORMAT_51CHN16 gives 2 here and 6 channels below: 12 bytes a frame.
int32_t Format_BytesPerSample(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_STEREO8:
        case AL_FORMAT_QUAD8:
        case AL_FORMAT_51CHN8:
        case AL_FORMAT_61CHN8:
        case AL_FORMAT_71CHN8:
        case AL_FORMAT_QUAD8_LOKI: return 1;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO16:
        case AL_FORMAT_QUAD16:
        case AL_FORMAT_51CHN16:
        case AL_FORMAT_61CHN16:
        case AL_FORMAT_71CHN16:
        case AL_FORMAT_QUAD16_LOKI: return 2;
        case AL_FORMAT_QUAD32:
        case AL_FORMAT_51CHN32:
        case AL_FORMAT_61CHN32:
        case AL_FORMAT_71CHN32:
        case AL_FORMAT_MONO_FLOAT32:
        case AL_FORMAT_STEREO_FLOAT32: return 4;
        case AL_FORMAT_MONO_DOUBLE:
        case AL_FORMAT_STEREO_DOUBLE: return 8;
        default: return 0;
    }
}

// Keep the cases in step with Format_BytesPerSample: a format listed in only one of them has a
// frame size of 0.
int32_t Format_ChannelCount(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_MONO16:
        case AL_FORMAT_MONO_FLOAT32:
        case AL_FORMAT_MONO_DOUBLE: return 1;
        case AL_FORMAT_STEREO8:
        case AL_FORMAT_STEREO16:
        case AL_FORMAT_STEREO_FLOAT32:
        case AL_FORMAT_STEREO_DOUBLE: return 2;
        case AL_FORMAT_QUAD8:
        case AL_FORMAT_QUAD16:
        case AL_FORMAT_QUAD32:
        case AL_FORMAT_QUAD8_LOKI:
        case AL_FORMAT_QUAD16_LOKI: return 4;
        case AL_FORMAT_51CHN8:
        case AL_FORMAT_51CHN16:
        case AL_FORMAT_51CHN32: return 6;
        case AL_FORMAT_61CHN8:
        case AL_FORMAT_61CHN16:
        case AL_FORMAT_61CHN32: return 7;
        case AL_FORMAT_71CHN8:
        case AL_FORMAT_71CHN16:
        case AL_FORMAT_71CHN32: return 8;
        default: return 0;
    }
}

void VLOpenAL_ResetStart();

void VLOpenAL_Reset() {
    // Only forgets the context; destroying it stays with its owner.
    Mix_CurrentContextSlot().store(nullptr);
    g_error.store(AL_NO_ERROR);
    g_tickTime.store(0);
    g_frameFeeder = nullptr;
    VLOpenAL_ResetStart();
    ALu_Reset();
    HostAudioCapture_UseHostDevices();
}
