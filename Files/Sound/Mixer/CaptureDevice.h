#pragma once
// Capture devices as the alc entry points reach them: the host's capture devices, each packet they
// deliver converted to 16000 Hz mono signed 16-bit and passed through a byte ring buffer from the
// host's audio thread to the reader on the main thread.

#include <cstdint>

#include "Platform/Mutex.h"

class ALCdevice_struct;

// The names of the capture devices (at most 1024 bytes): each ended by a zero byte, the list by an
// empty name. A name that no longer fits prints "out of space for device string %d" and ends it.
const char* CaptureDevice_Enumerate();
// Opens the capture device of that exact name at 16000 Hz mono 16-bit (capturing off: silence
// until started); none, with "could not find device %s", when no listed device has it.
ALCdevice_struct* CaptureDevice_OpenByName(const char* name);

// Bytes from one writer thread to one reader; it never blocks. One byte always stays free, so it
// holds at most size - 1 bytes; a full buffer drops what does not fit.
class RingBuffer {
public:
    explicit RingBuffer(uint32_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    uint32_t Available();
    // Bytes copied out (at most what is available), wrapping at the end of the store.
    uint32_t Read(void* destination, uint32_t count);
    // Bytes stored (at most the free space).
    uint32_t Write(const void* source, uint32_t count);

private:
    Mutex m_mutex;
    uint8_t* m_store = nullptr;
    uint32_t m_size = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
};

// Turns captured packets into 16000 Hz mono signed 16-bit samples: nearest lower sample at a step of
// rate / 16000 in 14-bit fixed point; mono floats scaled by 32767, stereo floats averaged; mono
// 16-bit copied as it is. Packets of any length are converted in pieces of at most kOutputSamples.
class CaptureConverter {
public:
    static constexpr int32_t kOutputSamples = 2048;
    // Converts one packet into the ring; silent packets (or capture off) give zeros of the same
    // count. False (nothing written) for a format it does not read.
    bool Convert(const void* packet, int32_t frames, int32_t channels, int32_t bitsPerSample, int32_t rate, bool silent,
                 RingBuffer& ring);

private:
    int16_t m_output[kOutputSamples] = {};
};
