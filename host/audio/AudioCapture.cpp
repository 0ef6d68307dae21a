/*
 * Captures sound from either an SDL device or a test device, behind one handle type. Whether
 * g_testDevices holds a list decides which kind listing and opening use, and a handle stays of the
 * kind it was opened as. SDL packets reach the caller's feed through Callback, while test packets
 * go to it straight from the feeding thread. g_testMutex guards the test list and the open test
 * handles.
 */
#include "host/audio/AudioCapture.h"

#include <SDL.h>

#include <mutex>
#include <optional>

#include "host/audio/QuietAudioLibrary.h"

struct HostAudioCapture {
    SDL_AudioDeviceID device = 0;  // 0 for a test device
    std::string testName;
    HostCaptureFeed feed = nullptr;
    void* user = nullptr;
    // Callback divides by this, so it must hold the obtained count before the device starts.
    int32_t channels = 1;
};

namespace {

constexpr int kWantedFrequency = 16000;
constexpr Uint16 kWantedFrames = 512;

std::mutex g_testMutex;
// No value means the host's devices are used; an empty vector still counts as set and yields no
// devices.
std::optional<std::vector<HostCaptureTestDevice>> g_testDevices;
std::vector<HostAudioCapture*> g_openTestDevices;

void Callback(void* userdata, Uint8* stream, int length) {
    auto* capture = static_cast<HostAudioCapture*>(userdata);
    // SDL gives the length in bytes: 4096 bytes of stereo floats at 8 bytes a frame make 512
    // frames.
    const int32_t frameBytes = static_cast<int32_t>(sizeof(float)) * capture->channels;
    capture->feed(capture->user, reinterpret_cast<const float*>(stream), length / frameBytes);
}

// The static runs its initialiser once, so a failed start is remembered and not retried.
bool AudioReady() {
    // Kept up for the rest of the program once capture has been asked for.
    static const bool ready = (HostAudio_QuietTheSoundLibrary(), SDL_InitSubSystem(SDL_INIT_AUDIO) == 0);
    return ready;
}

}  // namespace

std::vector<std::string> HostAudioCapture_List() {
    {
        std::lock_guard<std::mutex> hold(g_testMutex);
        if (g_testDevices) {
            std::vector<std::string> names;
            for (const HostCaptureTestDevice& device : *g_testDevices) names.push_back(device.name);
            return names;
        }
    }
    std::vector<std::string> names;
    if (!AudioReady()) return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name) names.emplace_back(name);
    }
    return names;
}

HostAudioCapture* HostAudioCapture_Open(const char* name, HostCaptureFeed feed, void* user,
                                        HostCaptureFormat* obtained) {
    if (!name || !feed) return nullptr;
    {
        std::lock_guard<std::mutex> hold(g_testMutex);
        if (g_testDevices) {
            for (const HostCaptureTestDevice& device : *g_testDevices) {
                if (device.name != name) continue;
                auto* capture = new HostAudioCapture{0, device.name, feed, user, device.format.channels};
                g_openTestDevices.push_back(capture);
                if (obtained) *obtained = device.format;
                return capture;
            }
            // With a test list set, an unknown name fails here and does not fall through to the
            // host's devices.
            return nullptr;
        }
    }
    if (!AudioReady()) return nullptr;
    auto* capture = new HostAudioCapture{0, "", feed, user, 1};
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kWantedFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kWantedFrames;
    want.callback = Callback;
    want.userdata = capture;
    SDL_AudioSpec have;
    capture->device =
        SDL_OpenAudioDevice(name, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (capture->device != 0 && have.channels > 2) {
        // More channels than the converter reads: let the host mix them down to one.
        SDL_CloseAudioDevice(capture->device);
        // Without the channels flag SDL converts to the one channel wanted, and have is filled
        // anew; the rate may still differ from 16000.
        capture->device = SDL_OpenAudioDevice(name, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (capture->device == 0) {
        delete capture;
        return nullptr;
    }
    capture->channels = have.channels;
    if (obtained) *obtained = HostCaptureFormat{have.freq, have.channels};
    // SDL opens devices paused, so no callback can run before channels and obtained are filled in.
    SDL_PauseAudioDevice(capture->device, 0);
    return capture;
}

void HostAudioCapture_Close(HostAudioCapture* capture) {
    if (!capture) return;
    if (capture->device != 0) {
        SDL_CloseAudioDevice(capture->device);
    } else {
        // Taking the lock waits for a test feed in progress, so the handle is not deleted under
        // it.
        std::lock_guard<std::mutex> hold(g_testMutex);
        std::erase(g_openTestDevices, capture);
    }
    delete capture;
}

void HostAudioCapture_UseTestDevices(std::vector<HostCaptureTestDevice> devices) {
    std::lock_guard<std::mutex> hold(g_testMutex);
    g_testDevices = std::move(devices);
}

void HostAudioCapture_UseHostDevices() {
    std::lock_guard<std::mutex> hold(g_testMutex);
    g_testDevices.reset();
}

bool HostAudioCapture_FeedTestDevice(const char* name, const float* samples, int32_t frames) {
    std::lock_guard<std::mutex> hold(g_testMutex);
    // If a name is open twice, the handle opened first gets the packet. The feed runs with the
    // mutex held, so it must not open, list or close test devices itself.
    for (HostAudioCapture* capture : g_openTestDevices) {
        if (capture->testName != name) continue;
        capture->feed(capture->user, samples, frames);
        return true;
    }
    return false;
}
