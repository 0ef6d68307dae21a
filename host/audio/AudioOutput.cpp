/*
 * Wraps one SDL playback device behind an opaque handle. Opening settles on a channel count the
 * mixer can handle and reports the resulting format; once resumed, SDL's audio thread calls
 * Callback, which silences each block and hands it to the caller's fill function. That thread
 * reads the handle, so the handle must exist before the device opens and outlive it.
 */
#include "host/audio/AudioOutput.h"

#include <SDL.h>

#include <cstring>

#include "host/audio/QuietAudioLibrary.h"

struct HostAudioOutput {
    SDL_AudioDeviceID device = 0;
    HostAudioFill fill = nullptr;
    void* user = nullptr;
};

namespace {

constexpr int kWantedFrequency = 48000;
constexpr Uint16 kWantedFrames = 1024;

void Callback(void* userdata, Uint8* stream, int length) {
    auto* output = static_cast<HostAudioOutput*>(userdata);
    // SDL does not promise a cleared block, so a fill function that writes only part of it, or
    // nothing, still leaves silence.
    std::memset(stream, 0, static_cast<size_t>(length));
    output->fill(output->user, stream, length);
}

// Channel counts the mixer has a speaker layout for. Seven opens only when the device insists.
bool MixableChannels(int channels) {
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 7 || channels == 8;
}

SDL_AudioDeviceID OpenDevice(HostAudioOutput* output, int allowed, SDL_AudioSpec* have) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kWantedFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kWantedFrames;
    want.callback = Callback;
    want.userdata = output;
    return SDL_OpenAudioDevice(nullptr, 0, &want, have, allowed);
}

}  // namespace

HostAudioOutput* HostAudioOutput_Open(HostAudioFill fill, void* user, HostAudioFormat* obtained) {
    HostAudio_QuietTheSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto* output = new HostAudioOutput{0, fill, user};
    SDL_AudioSpec have;
    // Format changes are not allowed, so SDL converts for the device and the fill function gets
    // 32-bit float either way.
    output->device = OpenDevice(output, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE, &have);
    if (output->device != 0 && !MixableChannels(have.channels)) {
        // A layout the mixer cannot place sounds on: let the host convert from stereo instead.
        SDL_CloseAudioDevice(output->device);
        // Without the channel flag SDL keeps the two channels asked for, so no second check is
        // needed.
        output->device = OpenDevice(output, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, &have);
    }
    if (output->device == 0) {
        delete output;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    obtained->frequency = have.freq;
    obtained->channels = have.channels;
    obtained->bitsPerSample = SDL_AUDIO_BITSIZE(have.format);
    obtained->isFloat = SDL_AUDIO_ISFLOAT(have.format);
    return output;
}

void HostAudioOutput_Pause(HostAudioOutput* output) {
    if (output) SDL_PauseAudioDevice(output->device, 1);
}

void HostAudioOutput_Resume(HostAudioOutput* output) {
    if (output) SDL_PauseAudioDevice(output->device, 0);
}

void HostAudioOutput_Lock(HostAudioOutput* output) {
    if (output) SDL_LockAudioDevice(output->device);
}

void HostAudioOutput_Unlock(HostAudioOutput* output) {
    if (output) SDL_UnlockAudioDevice(output->device);
}

void HostAudioOutput_Close(HostAudioOutput* output) {
    if (!output) return;
    // Closing waits for a running Callback; deleting the handle first would leave that call with a
    // dangling pointer.
    SDL_CloseAudioDevice(output->device);
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
