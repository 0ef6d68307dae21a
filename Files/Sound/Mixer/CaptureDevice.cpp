// Capture devices on the host's capture service. The host's audio thread delivers packets of float
// samples; the device converts each into the ring buffer, which the main thread reads.
#include "Files/Sound/Mixer/CaptureDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Sound/Mixer/MixTypes.h"
#include "Platform/MemoryManager.h"
#include "host/audio/AudioCapture.h"

namespace {

constexpr size_t kListBytes = 1024;
// Samples a second in the ring, whatever rate the host delivers.
constexpr int32_t kCaptureRate = 16000;
// Two seconds of sound at the capture rate.
constexpr int32_t kBufferSamples = 32000;
// Positions in a packet carry 14 fraction bits, so one frame is 16384.
constexpr int32_t kFixedShift = 14;

// Names laid end to end, each with its zero byte, closed by an empty name. Enumerating overwrites
// it, also for holders of the pointer returned earlier.
char g_list[kListBytes];

// Two threads meet here: Feed runs on the host's audio thread and writes the ring, while the main
// thread reads it and switches m_capturing. The ring has its own lock and the flag is atomic.
class ALCdevice_capture_host : public ALCdevice_struct {
public:
    explicit ALCdevice_capture_host(std::string name) : m_name(std::move(name)) {}
    // Closes before the members are destroyed, because Feed uses the ring and the converter.
    ~ALCdevice_capture_host() override { CloseCapture(); }

    void OpenCapture(int32_t frequency, int32_t bufferSamples) override {
        // Made before the host is opened, since Feed uses the ring without checking that it
        // exists. A sample takes two bytes.
        m_ring = std::make_unique<RingBuffer>(static_cast<uint32_t>(bufferSamples) * 2);
        HostCaptureFormat format;
        m_capture = HostAudioCapture_Open(m_name.c_str(), Feed, this, &format);
        if (!m_capture) return;
        // The host's own rate wins; the requested one serves only when the host names none.
        m_rate = format.frequency > 0 ? format.frequency : frequency;
        m_channels = format.channels;
    }
    void CloseCapture() override {
        // Once closed, no feed call runs any more.
        HostAudioCapture_Close(m_capture);
        m_capture = nullptr;
    }
    // Only flips the flag. Packets keep coming while stopped and enter the ring as zeros, so
    // AvailableSamples grows in that state too.
    void StartCapture() override { m_capturing.store(true, std::memory_order_release); }
    void StopCapture() override { m_capturing.store(false, std::memory_order_release); }
    void CaptureSamples(void* destination, int32_t samples) override {
        // Read copies no more than is waiting and its count is dropped here, so with too few
        // samples the end of destination stays as it was. AvailableSamples tells beforehand how
        // many there are.
        if (m_ring && samples > 0) m_ring->Read(destination, static_cast<uint32_t>(samples) * 2);
    }
    int32_t AvailableSamples() override { return m_ring ? static_cast<int32_t>(m_ring->Available() / 2) : 0; }

    bool IsOpen() const { return m_capture != nullptr; }

private:
    // The user pointer is the device that OpenCapture handed to the host.
    static void Feed(void* user, const float* samples, int32_t frames) {
        auto* device = static_cast<ALCdevice_capture_host*>(user);
        const bool silent = !device->m_capturing.load(std::memory_order_acquire);
        if (!device->m_converter.Convert(samples, frames, device->m_channels, 32, device->m_rate, silent,
                                         *device->m_ring) &&
            !device->m_reportedFormat) {
            // Reported once per device, as the same format would otherwise fill the console with
            // every packet.
            device->m_reportedFormat = true;
            OutputConsole->Output("Unhandled input format : %d channels, %d bits per sample\n", device->m_channels, 32);
        }
    }

    std::string m_name;
    std::unique_ptr<RingBuffer> m_ring;
    HostAudioCapture* m_capture = nullptr;
    CaptureConverter m_converter;
    std::atomic<bool> m_capturing{false};
    bool m_reportedFormat = false;
    int32_t m_rate = kCaptureRate;
    int32_t m_channels = 1;
};

}  // namespace

// ---- the ring buffer --------------------------------------------------------------------------------

RingBuffer::RingBuffer(uint32_t size) : m_mutex("VLRingBufferMutex"), m_size(size) {
    // Asks for at least one byte; a ring of size 0 reads and writes nothing.
    m_store = static_cast<uint8_t*>(Mem_Alloc(size > 0 ? size : 1));
    if (m_store) std::memset(m_store, 0, size);
}

RingBuffer::~RingBuffer() {
    if (m_store) Mem_Free(m_store);
}

uint32_t RingBuffer::Available() {
    MutexLock hold(m_mutex);
    if (m_size == 0) return 0;
    // Equal positions mean empty. Adding the size first keeps the unsigned difference from
    // wrapping: size 8, read 6, write 1 gives (1 + 8 - 6) % 8 = 3.
    return (m_write + m_size - m_read) % m_size;
}

uint32_t RingBuffer::Read(void* destination, uint32_t count) {
    MutexLock hold(m_mutex);
    if (m_size == 0 || !destination) return 0;
    const uint32_t available = (m_write + m_size - m_read) % m_size;
    const uint32_t n = std::min(count, available);
    // The bytes up to the end of the store come first, the rest from its start. With size 8, read
    // 6 and n 3, that is two bytes and then one.
    const uint32_t first = std::min(n, m_size - m_read);
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_store + m_read, first);
    std::memcpy(out + first, m_store, n - first);
    m_read = (m_read + n) % m_size;
    return n;
}

uint32_t RingBuffer::Write(const void* source, uint32_t count) {
    MutexLock hold(m_mutex);
    if (m_size == 0 || !source) return 0;
    // One byte always stays free, since a full ring would otherwise look empty: an empty ring of 8
    // takes 7. What does not fit is dropped and unread data is kept.
    const uint32_t space = (m_read + m_size - m_write - 1) % m_size;
    const uint32_t n = std::min(count, space);
    const uint32_t first = std::min(n, m_size - m_write);
    const auto* in = static_cast<const uint8_t*>(source);
    std::memcpy(m_store + m_write, in, first);
    std::memcpy(m_store, in + first, n - first);
    m_write = (m_write + n) % m_size;
    return n;
}

// ---- the converter ------------------------------------------------------------------------------------

bool CaptureConverter::Convert(const void* packet, int32_t frames, int32_t channels, int32_t bitsPerSample,
                               int32_t rate, bool silent, RingBuffer& ring) {
    // An empty packet counts as handled, or Feed would report its format as unknown.
    if (frames <= 0) return true;
    const bool mono16 = channels == 1 && bitsPerSample == 16;
    const bool float32 = bitsPerSample == 32 && (channels == 1 || channels == 2);
    if (!mono16 && !float32) return false;
    int32_t filled = 0;
    // Passes the samples on in batches of at most kOutputSamples, so the ring is not locked for
    // each one. The call after each loop delivers the remainder.
    auto flush = [&] {
        ring.Write(m_output, static_cast<uint32_t>(filled) * 2);
        filled = 0;
    };
    if (mono16) {
        // Copied sample for sample, without a change of rate.
        const auto* samples = static_cast<const int16_t*>(packet);
        for (int32_t i = 0; i < frames; ++i) {
            m_output[filled++] = silent ? 0 : samples[i];
            if (filled == kOutputSamples) flush();
        }
        flush();
        return true;
    }
    const auto* samples = static_cast<const float*>(packet);
    // Input frames per output sample in fixed point: 48000 Hz gives 3 * 16384 = 49152, and 44100
    // Hz gives 45158 after truncation.
    const int64_t step = static_cast<int64_t>(static_cast<double>(rate) / kCaptureRate * (1 << kFixedShift));
    // With a step of 0 the loop below would never end.
    if (step <= 0) return false;
    // Takes the frame at or before each position, without interpolation. At 48000 Hz a packet of
    // 480 frames uses frames 0, 3, 6 and so on, 160 samples in all.
    for (int64_t position = 0; (position >> kFixedShift) < frames; position += step) {
        const int64_t at = position >> kFixedShift;
        float value = 0.0f;
        if (!silent) {
            if (channels == 1) {
                value = samples[at] * 32767.0f;
            } else {
                // Stereo becomes mono as the mean of both channels.
                value = (samples[at * 2 + 1] * 32767.0f + samples[at * 2] * 32767.0f) * 0.5f;
            }
        }
        // Host samples may exceed 1.0: 1.5 scales to 49150.5, which does not fit 16 bits and is
        // held at 32767.
        m_output[filled++] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
        if (filled == kOutputSamples) flush();
    }
    flush();
    return true;
}

// ---- the device list -------------------------------------------------------------------------------------

const char* CaptureDevice_Enumerate() {
    // Clearing it all provides the closing empty name, wherever the last entry ends.
    std::memset(g_list, 0, sizeof g_list);
    size_t used = 0;
    const std::vector<std::string> names = HostAudioCapture_List();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // The name, its zero byte and the list's closing empty name must all fit.
        if (used + name.size() + 2 > sizeof g_list) {
            OutputConsole->Output("out of space for device string %d\n", static_cast<int>(i));
            // Ends the list at the first name that does not fit, even if a later one is shorter.
            // With 1000 bytes used, 22 characters still fit and 23 do not.
            break;
        }
        std::memcpy(g_list + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    return g_list;
}

// Finds only names from the last CaptureDevice_Enumerate, so that must run first; before it the
// list is empty. The device returned is not kept here and belongs to the caller.
ALCdevice_struct* CaptureDevice_OpenByName(const char* name) {
    if (!name) return nullptr;
    bool listed = false;
    // Steps from name to name over the zero bytes and stops at the empty one, so an empty name is
    // never found.
    for (const char* entry = g_list; *entry; entry += std::strlen(entry) + 1) {
        if (std::strcmp(entry, name) == 0) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        OutputConsole->Output("could not find device %s\n", name);
        return nullptr;
    }
    auto* device = new ALCdevice_capture_host(name);
    device->OpenCapture(kCaptureRate, kBufferSamples);
    if (!device->IsOpen()) {
        // The host refused, so the half-made device goes and the caller has nothing to free.
        delete device;
        return nullptr;
    }
    return device;
}
