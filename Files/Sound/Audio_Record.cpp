// Recording: the capture devices the mixer offers, recorders opened on them, and once a frame the
// samples captured so far delivered in a new buffer with the audio recording event. Capture is
// always 16000 samples a second, mono, signed 16-bit.
#include <cstring>
#include <iterator>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"

namespace {

// Keeps two tables in g_Audio: the names of the capture devices and the recorders opened on them.
// Audio_GetRecorderCount fills the name table, so it has to run before a device index means
// anything to Audio_GetRecorderInfo or Audio_StartRecording. Starting opens a device and returns a
// slot in the recorder table; that slot, not the device index, is what Audio_StopRecording takes
// and what the event reports as channel_index. Audio_TickRecorders then polls the running
// recorders and hands their samples to the async queue.
constexpr int32_t kCaptureRate = 16000;
// Room for 32000 / 16000 = 2 seconds of sound, which is how long a device can go unread before it
// has no space for new samples.
constexpr int32_t kCaptureBufferFrames = 32000;
// A recorder has to hold more than this much sound before an event is sent, so short frames do not
// each produce a tiny buffer.
constexpr float kDeliverAfterSeconds = 0.1f;

// The device table's name at d; null outside the table or for an empty entry.
const std::string* DeviceName(int32_t device) {
    if (device < 0 || device >= static_cast<int32_t>(g_Audio.captureDevices.size())) return nullptr;
    const std::string& name = g_Audio.captureDevices[device];
    return name.empty() ? nullptr : &name;
}

// Matches by name and not by index, since the device table is rebuilt on each count and an index
// may then mean another device. Two devices with the same name therefore share one recorder.
CAudioRecorder* FindRecorderByDevice(int32_t device) {
    const std::string* name = DeviceName(device);
    if (!name) return nullptr;
    for (auto& recorder : g_Audio.recorders) {
        if (recorder && recorder->deviceName == *name) return recorder.get();
    }
    return nullptr;
}

int32_t SlotOf(const CAudioRecorder* recorder) {
    for (size_t slot = 0; slot < g_Audio.recorders.size(); ++slot) {
        if (g_Audio.recorders[slot].get() == recorder) return static_cast<int32_t>(slot);
    }
    return -1;
}

// Takes what the device has captured so far, once it is more than a tenth of a second. At 16000
// samples a second, 1600 waiting samples are still left alone, while 1601 go out as 3202 bytes.
void Deliver(int32_t slot, CAudioRecorder& recorder) {
    // Stays -1 if the query writes nothing; the negative length then fails the test below and
    // nothing is delivered.
    int32_t waiting = -1;
    alcGetIntegerv(recorder.device, ALC_CAPTURE_SAMPLES, 1, &waiting);
    if (static_cast<float>(waiting) / static_cast<float>(recorder.sampleRate) <= kDeliverAfterSeconds) return;
    // Two bytes for a 16-bit mono sample, computed in 64 bits so that doubling a large count
    // cannot overflow before the check.
    const int64_t bytes = static_cast<int64_t>(waiting) * 2;
    if (bytes > INT32_MAX) return;
    const int32_t index = Buffer_Create(static_cast<int>(bytes), eBuffer_Fast, 0);
    IBuffer* buffer = Buffer_Get(index);
    // Leaving here, before the samples are read, keeps them in the device for a later tick.
    if (!buffer) return;
    alcCaptureSamples(recorder.device, buffer->m_pData, waiting);
    buffer->m_UsedSize = static_cast<int>(bytes < buffer->m_Size ? bytes : buffer->m_Size);
    const DsMapPair pairs[] = {
        {"buffer_id", static_cast<double>(index), nullptr},
        {"channel_index", static_cast<double>(slot), nullptr},
        {"data_len", static_cast<double>(bytes), nullptr},
    };
    // The queue frees the buffer once the event has run.
    Async_PostEventEx(DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs), index,
                      kAsyncAudioRecording);
}

}  // namespace

// Rebuilds the device table from scratch, so indices handed out earlier may name other devices
// afterwards. Returns 0 with an empty table when there is no list.
int32_t Audio_GetRecorderCount() {
    g_Audio.captureDevices.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (!list) return 0;
    // The list is a run of zero-terminated names closed by an empty one: after "Mic" the pointer
    // moves on 3 + 1 bytes to the next name, and a zero byte there ends the loop.
    for (const char* name = list; *name; name += std::strlen(name) + 1) g_Audio.captureDevices.emplace_back(name);
    return static_cast<int32_t>(g_Audio.captureDevices.size());
}

int32_t Audio_GetRecorderInfo(int32_t device) {
    const int32_t count = static_cast<int32_t>(g_Audio.captureDevices.size());
    if (device < 0 || device > count) {
        OutputConsole->Output("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    const std::string* name = DeviceName(device);
    if (!name) {
        OutputConsole->Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    const DsMapPair pairs[] = {
        {"name", 0, name->c_str()},
        {"index", static_cast<double>(device), nullptr},
        {"data_format", static_cast<double>(eBuffer_S16), nullptr},
        {"sample_rate", static_cast<double>(kCaptureRate), nullptr},
        {"channels", 0, nullptr},
    };
    return DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs);
}

// Returns the recorder's slot, or -1 on failure. A device has at most one recorder, so starting it
// again while it records is refused.
int32_t Audio_StartRecording(int32_t device) {
    const int32_t count = static_cast<int32_t>(g_Audio.captureDevices.size());
    if (device < 0 || device > count) {
        OutputConsole->Output("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    const std::string* name = DeviceName(device);
    if (!name) {
        OutputConsole->Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    CAudioRecorder* recorder = FindRecorderByDevice(device);
    if (!recorder) {
        ALCdevice_struct* capture =
            alcCaptureOpenDevice(name->c_str(), kCaptureRate, AL_FORMAT_MONO16, kCaptureBufferFrames);
        Audio_CheckError("alcCaptureOpenDevice");
        if (!capture) {
            OutputConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name->c_str());
            return -1;
        }
        auto made = std::make_unique<CAudioRecorder>();
        made->sampleRate = kCaptureRate;
        made->format = AL_FORMAT_MONO16;
        made->deviceName = *name;
        made->device = capture;
        // The plain pointer is taken before ownership moves into the table. It stays good
        // afterwards, because moving a unique_ptr, or growing the table, does not move the
        // recorder itself.
        recorder = made.get();
        auto& table = g_Audio.recorders;
        bool placed = false;
        // The first empty slot is reused, so the slots of running recorders never shift: with
        // slots 0 and 2 in use, a new recorder gets 1.
        for (auto& slot : table) {
            if (!slot) {
                slot = std::move(made);
                placed = true;
                break;
            }
        }
        if (!placed) table.push_back(std::move(made));
    } else if (recorder->recording) {
        OutputConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    const int32_t slot = SlotOf(recorder);
    if (slot < 0) OutputConsole->Output("audio_start_recording: error finding recording device\n");
    return slot;
}

CAudioRecorder* Audio_GetRecorder(int32_t recorder) {
    if (recorder < 0 || recorder >= static_cast<int32_t>(g_Audio.recorders.size())) return nullptr;
    return g_Audio.recorders[recorder].get();
}

// Closes the device and empties the slot, but leaves the table's length alone so that other
// recorder indices stay valid. Samples captured since the last delivery are dropped with the
// device.
int32_t Audio_StopRecording(int32_t index) {
    CAudioRecorder* recorder = Audio_GetRecorder(index);
    if (!recorder || !recorder->recording) {
        OutputConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    alcCaptureStop(recorder->device);
    alcCaptureCloseDevice(recorder->device);
    g_Audio.recorders[index].reset();
    return 0;
}

// Meant to run once a frame. Empty slots left by stopped recorders are skipped, and the slot
// number travels with the samples so that a listener can tell recorders apart.
void Audio_TickRecorders() {
    for (size_t slot = 0; slot < g_Audio.recorders.size(); ++slot) {
        CAudioRecorder* recorder = g_Audio.recorders[slot].get();
        if (recorder && recorder->recording) Deliver(static_cast<int32_t>(slot), *recorder);
    }
}
