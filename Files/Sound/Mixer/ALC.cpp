// The alc entry points: opening the output device (the sound card, else the null device),
// contexts, the two queries, capture, and the start and stop of the whole mixer.
#include <atomic>

#include "Files/Base/Console.h"
#include "Files/Sound/Mixer/ALCdevices.h"
#include "Files/Sound/Mixer/CaptureDevice.h"
#include "Files/Sound/Mixer/MixTypes.h"
#include "host/os/RunSeams.h"

namespace {

// Brings the mixer up as one device and one context, and takes it down in the reverse order.
// VLOpenAL_Init opens a device, falling back to the null device when a start step fails, wraps it
// in a context, makes that current and records it here. The frame's step then reaches the device
// through the recorded context until VLOpenAL_Exit. Capture calls go straight to the device they
// are given, and a null device is tolerated.
std::atomic<bool> g_started{false};
// Kept apart from the current context, so the frame's step and the exit still find the started
// device if another context has been made current.
std::atomic<MixContext*> g_startedContext{nullptr};

// Open, speaker set-up, resume and start, as far as no step fails.
bool StartDevice(ALCdevice_struct* device) {
    // The steps report failure through the mixer's error word, which reading also clears, so it is
    // checked after each one. It should be clear on entry, or an older error would count against
    // the opening.
    device->OpenPlayback("null");
    if (alGetError() != AL_NO_ERROR) return false;
    Device_InitPanning(device);
    if (alGetError() != AL_NO_ERROR) return false;
    device->ResumePlayback();
    if (alGetError() != AL_NO_ERROR) return false;
    device->StartPlayback();
    return alGetError() == AL_NO_ERROR;
}

ALCdevice_struct* OpenNullDevice() {
    ALCdevice_struct* device = new ALCdevice_null();
    // The same steps in the same order, but unchecked: this device is the last resort, with
    // nothing left to fall back to.
    device->OpenPlayback("null");
    Device_InitPanning(device);
    device->ResumePlayback();
    device->StartPlayback();
    return device;
}

}  // namespace

// Just forgets the started state; nothing is closed or freed.
void VLOpenAL_ResetStart() {
    g_started.store(false);
    g_startedContext.store(nullptr);
}

ALCdevice_struct* alcOpenDevice(const char* name) {
    // The test settings alone choose the kind of device; the name passed in is not used.
    const HostTestSeams& seams = HostTestSeams_Get();
    if (seams.audio == HostAudioSeam::Null) return OpenNullDevice();
    // The cast gives both branches a common type, which the conditional operator needs for two
    // unrelated pointer classes.
    ALCdevice_struct* device = seams.audio == HostAudioSeam::WavFile
                                   ? static_cast<ALCdevice_struct*>(new ALCdevice_wav(seams.audioFile))
                                   : new ALCdevice_host();
    if (StartDevice(device)) return device;
    delete device;
    ReleaseConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    return OpenNullDevice();
}

bool alcCloseDevice(ALCdevice_struct* device) {
    if (!device) return true;
    device->StopPlayback();
    device->PausePlayback();
    delete device;
    return true;
}

MixContext* alcCreateContext(ALCdevice_struct* device, const int32_t* attributes) {
    auto* context = new MixContext();
    context->device = device;
    return context;
}

void alcDestroyContext(MixContext* context) {
    if (!context) return;
    // A destroyed context must not stay current, nor be freed under a call still using it.
    MixContext* expected = context;
    // Swaps in null just when the slot still holds this context, so destroying another one leaves
    // the current context in place.
    Mix_CurrentContextSlot().compare_exchange_strong(expected, nullptr);
    // Must follow the clearing of the slot: new calls then no longer pick the context up, and
    // those already running finish before it is freed.
    Mix_WaitForCallsInFlight();
    delete context;
}

ALCdevice_struct* alcGetContextsDevice(MixContext* context) { return context ? context->device : nullptr; }

MixContext* alcGetCurrentContext() { return Mix_CurrentContext(); }

bool alcMakeContextCurrent(MixContext* context) {
    Mix_CurrentContextSlot().store(context);
    return true;
}

void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out) {
    if (parameter != ALC_CAPTURE_SAMPLES) {
        OutputConsole->Output("VLOpenAl alcGetIntegerv currently does not support parameter %d\n", parameter);
        return;
    }
    // With no room or no device, the caller's value stays as it was.
    if (out && size > 0 && device) out[0] = device->AvailableSamples();
}

const char* alcGetString(ALCdevice_struct* device, int32_t parameter) {
    switch (parameter) {
        case ALC_CAPTURE_DEVICE_SPECIFIER:
            // With no device the query lists the capture devices; naming a particular one is not
            // supported and gives null.
            if (!device) return CaptureDevice_Enumerate();
            OutputConsole->Output("VLOpenAl alcGetString currently does not support getting the name of a device\n");
            return nullptr;
        case ALC_DEVICE_SPECIFIER: return device ? "VLOpenAL Device" : nullptr;
        default:
            OutputConsole->Output("VLOpenAl alcGetString currently does not support parameter %d\n", parameter);
            return nullptr;
    }
}

ALCdevice_struct* alcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format, int32_t bufferSize) {
    // Every capture device opens at 16000 Hz mono 16-bit; what is asked is not passed on.
    return CaptureDevice_OpenByName(name);
}

bool alcCaptureCloseDevice(ALCdevice_struct* device) {
    if (!device) return true;
    device->StopCapture();
    device->CloseCapture();
    // Closed, the device receives nothing more; keeping the record would only leak it.
    delete device;
    return true;
}

void alcCaptureStart(ALCdevice_struct* device) {
    if (device) device->StartCapture();
}

void alcCaptureStop(ALCdevice_struct* device) {
    if (device) device->StopCapture();
}

void alcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples) {
    if (device) device->CaptureSamples(destination, samples);
}

bool VLOpenAL_Init(int* argumentCount, char** arguments) {
    if (g_started.load()) return false;
    // The two arguments must be both given or both null; beyond that they are not read.
    if ((argumentCount == nullptr) != (arguments == nullptr)) return false;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    if (!device) return false;
    MixContext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    // Stored before the flag, so whoever sees the mixer started also finds its context.
    g_startedContext.store(context);
    g_started.store(true);
    return true;
}

bool VLOpenAL_Exit() {
    if (!g_started.load()) return false;
    alcMakeContextCurrent(nullptr);
    MixContext* context = g_startedContext.exchange(nullptr);
    // Fetched before the context is destroyed, because the context holds the pointer to the
    // device.
    ALCdevice_struct* device = alcGetContextsDevice(context);
    alcDestroyContext(context);
    alcCloseDevice(device);
    // Cleared last, so a start attempted during the shutdown is turned away.
    g_started.store(false);
    return true;
}

bool VLOpenAL_MixesOnFrames() {
    if (!g_started.load()) return false;
    ALCdevice_struct* device = alcGetContextsDevice(g_startedContext.load());
    return device && device->MixesOnFrames();
}

void VLOpenAL_Update() {
    if (!g_started.load()) return;
    // The device decides what the step does; one that does not mix on the frames gets the call
    // too.
    if (ALCdevice_struct* device = alcGetContextsDevice(g_startedContext.load())) device->Update();
}
