// The sound card through the host's audio output. The host's audio thread takes the place of a
// playback thread: each block it asks for is mixed and the sources moved on by the same length.
#include "Files/Sound/Mixer/ALCdevices.h"
#include "Files/Sound/Mixer/ALu.h"
#include "host/audio/AudioOutput.h"

int32_t WaveFormatToALFormat(bool isFloat, int32_t bitsPerSample, int32_t channels) {
    struct Row {
        int32_t stereo, quad, surround51, surround61, surround71, other;
    };
    static const Row kFloat = {AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_QUAD32,  AL_FORMAT_51CHN32,
                               AL_FORMAT_61CHN32,        AL_FORMAT_71CHN32, AL_FORMAT_MONO_FLOAT32};
    static const Row k16 = {AL_FORMAT_STEREO16, AL_FORMAT_QUAD16,  AL_FORMAT_51CHN16,
                            AL_FORMAT_61CHN16,  AL_FORMAT_71CHN16, AL_FORMAT_MONO16};
    static const Row k8 = {AL_FORMAT_STEREO8, AL_FORMAT_QUAD8,  AL_FORMAT_51CHN8,
                           AL_FORMAT_61CHN8,  AL_FORMAT_71CHN8, AL_FORMAT_MONO8};
    const Row* row = isFloat ? &kFloat : bitsPerSample == 16 ? &k16 : bitsPerSample == 8 ? &k8 : nullptr;
    if (!row) return AL_FORMAT_STEREO_FLOAT32;
    switch (channels) {
        case 2: return row->stereo;
        case 4: return row->quad;
        case 6: return row->surround51;
        case 7: return row->surround61;
        case 8: return row->surround71;
        default: return row->other;
    }
}

ALCdevice_host::~ALCdevice_host() { HostAudioOutput_Close(m_output); }

void ALCdevice_host::OpenPlayback(const char* name) {
    HostAudioFormat obtained;
    m_output = HostAudioOutput_Open(&ALCdevice_host::Fill, this, &obtained);
    if (!m_output) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    frequency = obtained.frequency;
    format = WaveFormatToALFormat(obtained.isFloat, obtained.bitsPerSample, obtained.channels);
    updateCount = 1;
    channelCount = obtained.channels;
}

void ALCdevice_host::PausePlayback() { HostAudioOutput_Pause(m_output); }

void ALCdevice_host::ResumePlayback() { HostAudioOutput_Resume(m_output); }

void ALCdevice_host::StopPlayback() {
    // Once paused and passed through the lock, no block is being mixed and none will be.
    HostAudioOutput_Pause(m_output);
    HostAudioOutput_Lock(m_output);
    HostAudioOutput_Unlock(m_output);
}

void ALCdevice_host::Fill(void* user, uint8_t* block, int32_t bytes) {
    auto* device = static_cast<ALCdevice_host*>(user);
    int32_t frameBytes = Format_BytesPerSample(device->format) * Format_ChannelCount(device->format);
    if (frameBytes <= 0) return;
    int32_t frames = bytes / frameBytes;
    ALu_MixData(device, block, frames);
    ALu_UpdateSources(device, frames);
}
