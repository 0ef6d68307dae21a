#pragma once
// The output devices: the null device, which mixes in real time and throws the result away; the
// WAV-file device, which mixes the same way into a file (for tests); and the host device, which
// plays on the sound card through the host's audio output.

#include <cstdio>
#include <string>

#include "Files/Sound/Mixer/MixTypes.h"

struct HostAudioOutput;

// Mixes blocks of updateSize frames on a thread of its own, one block every updateSize ÷
// frequency seconds of Timing_Time, catching up in a burst after a stall. Under the tests' fixed
// clock it mixes on the game's frames instead (Update): every block due by the frame's start, so
// that a sound lasts the same number of frames on every run. There the frame feeder runs before each
// block, so sources filled by workers are filled as if the workers had kept pace.
class ALCdevice_null : public ALCdevice_struct {
public:
    ALCdevice_null();
    ~ALCdevice_null() override;
    void StartPlayback() override;
    void StopPlayback() override;
    void Update() override;
    bool MixesOnFrames() const override { return m_mixOnFrames; }

    // The thread's body.
    void RunMixLoop(Thread* thread);

protected:
    // Called with every block mixed, on the thread that mixed it.
    virtual void BlockMixed(const void* /*block*/, size_t /*bytes*/) {}
    // Asks the thread to stop and waits for it.
    void JoinThread();
    // Allocates the block and starts the block times at now; false when out of memory.
    bool PrepareMixing();
    // Mixes every whole block whose time has passed by now. With exact block times, the mixer's
    // last-mix time becomes each block's end, so a sound played between two steps starts in the
    // next block exactly as late as it was played.
    void MixBlocksDue(int64_t now, bool blockTimesAreExact);

    bool m_mixOnFrames;     // mixing on the frames instead of a thread of its own
    bool m_mixing = false;  // started and not stopped, when mixing on the frames

private:
    size_t BlockBytes() const;
    int64_t m_mixedUntil = 0;  // Timing_Time up to which blocks are mixed
};

// The null device's pacing, with every block appended to a WAV file. The file is written beside
// its name and takes the name when the device closes. Under the tests' fixed clock, game time moves
// with the main loop's frames, so a mixing thread that lags would mix blocks of past game time after
// a later play call: there the device mixes on the main thread instead, in each frame's audio step
// (Update), every block due by the frame's start, before the frame's events can start sounds.
class ALCdevice_wav : public ALCdevice_null {
public:
    explicit ALCdevice_wav(std::string path);
    ~ALCdevice_wav() override;
    // Creates the file; failing, sets AL_INVALID_VALUE.
    void OpenPlayback(const char* name) override;

protected:
    void BlockMixed(const void* block, size_t bytes) override;

private:
    std::string m_path;
    std::string m_partPath;
    FILE* m_file = nullptr;
    uint64_t m_dataBytes = 0;
};

// The sound card, through the host's audio output; its audio thread calls the mixer.
class ALCdevice_host : public ALCdevice_struct {
public:
    ALCdevice_host() = default;
    ~ALCdevice_host() override;
    // Opens the host output; failing, sets AL_INVALID_VALUE.
    void OpenPlayback(const char* name) override;
    void PausePlayback() override;
    void ResumePlayback() override;
    void StopPlayback() override;

private:
    static void Fill(void* user, uint8_t* block, int32_t bytes);
    HostAudioOutput* m_output = nullptr;
};
