#pragma once
// The output devices: the null device, which mixes in real time and throws the result away; the
// WAV-file device, which mixes the same way into a file (for tests); and the host device, which
// plays on the sound card through the host's audio output.

#include <cstdio>
#include <string>

#include "Files/Sound/VLOpenAL/MixTypes.h"

struct HostAudioOutput;

// Mixes blocks of updateSize frames on a thread of its own, one block every updateSize ÷
// frequency seconds of Timing_Time, catching up in a burst after a stall.
class ALCdevice_null : public ALCdevice_struct {
public:
    ALCdevice_null();
    ~ALCdevice_null() override;
    void StartPlayback() override;
    void StopPlayback() override;

    // The thread's body.
    void RunMixLoop(Thread* thread);

protected:
    // Called on the device thread with every block mixed.
    virtual void BlockMixed(const void* /*block*/, size_t /*bytes*/) {}
    // Asks the thread to stop and waits for it.
    void JoinThread();
};

// The null device's pacing, with every block appended to a WAV file. The file is written beside
// its name and takes the name when the device closes.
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
