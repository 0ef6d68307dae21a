/*
 * Plays music files in answer to text commands that arrive already split into words. An "open"
 * command decodes a file, gives it a mixer source and buffer, and puts it in a shared list under
 * its alias; later commands find it there and act on its source. The list owns the elements, whose
 * samples the buffer uses, so the mixer objects are released before an element is destroyed.
 * Commands that do not belong here are declined by returning false.
 */
#include "Files/Sound/MusicDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Sound/Mp3Decode.h"
#include "Files/Sound/Mixer/AL.h"
#include "host/audio/DeviceCommand.h"

namespace {

// Music elements open at once; legacy music keeps one, a script's own commands a few more.
constexpr size_t kMaxElements = 16;

// A source or buffer of 0 means there is none, which lets a half-made element be released.
struct MusicElement {
    std::string alias;
    DecodedMusic music;  // the buffer's samples: kept until the buffer is gone
    int32_t source = 0;
    int32_t buffer = 0;
};

// Held by pointer so that an element keeps its address when the list grows or shrinks.
std::vector<std::unique_ptr<MusicElement>> g_elements;

std::string Unquoted(const std::string& word) {
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

MusicElement* Find(const std::string& alias) {
    for (auto& element : g_elements) {
        if (HostDeviceCommand_SameWord(element->alias, alias.c_str())) return element.get();
    }
    return nullptr;
}

// The source is stopped and detached first, because OpenAL refuses to delete a buffer that is
// still attached to a source. Both names end as 0, so a second call does nothing.
void Release(MusicElement& element) {
    if (element.source) {
        alSourceStop(element.source);
        alSourcei(element.source, AL_BUFFER, 0);
        alDeleteSources(1, &element.source);
    }
    if (element.buffer) alDeleteBuffers(1, &element.buffer);
    element.source = element.buffer = 0;
}

// "open NAME type T [alias A]": the alias is the name when none is given.
int32_t Open(const std::vector<std::string>& words) {
    std::string alias = Unquoted(words[1]);
    // Stops one word early so that a value follows the keyword. In "open x type T alias A" the
    // match is at word 4 and the alias is word 5.
    for (size_t i = 2; i + 1 < words.size(); ++i) {
        if (HostDeviceCommand_SameWord(words[i], "alias")) alias = words[i + 1];
    }
    // Refused before the decoding, which is the costly part. An alias in use has to be closed
    // before it can be opened again.
    if (Find(alias) || g_elements.size() >= kMaxElements) return kDeviceCommandBadFile;
    auto element = std::make_unique<MusicElement>();
    element->alias = alias;
    std::string error;
    if (!Mp3_DecodeFile(Unquoted(words[1]), &element->music, &error)) {
        DebugConsole->Output("music: %s: %s\n", Unquoted(words[1]).c_str(), error.c_str());
        return kDeviceCommandBadFile;
    }
    // Drops any earlier error, so that the check below sees only what this function caused.
    alGetError();
    alGenSources(1, &element->source);
    alGenBuffers(1, &element->buffer);
    const size_t bytes = element->music.samples.size() * sizeof(int16_t);
    // The mixer takes the size as int32. Thirty minutes of 48000 Hz stereo is 345,600,000 bytes,
    // which fits.
    if (element->source && element->buffer && bytes <= static_cast<size_t>(INT32_MAX)) {
        alBufferData(element->buffer, element->music.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     element->music.samples.data(), static_cast<int32_t>(bytes), element->music.rate);
        alSourcei(element->source, AL_BUFFER, element->buffer);
        // Music plays as it is, neither placed nor attenuated.
        alSourcei(element->source, AL_SOURCE_RELATIVE, 1);
        if (element->music.channels == 2) alSourcei(element->source, AL_DIRECT_CHANNELS_VL, 1);
    }
    if (!element->source || !element->buffer || alGetError() != AL_NO_ERROR) {
        // Frees whichever of the two names was obtained.
        Release(*element);
        return kDeviceCommandNoPlayer;  // no mixer running
    }
    g_elements.push_back(std::move(element));
    return kDeviceCommandOk;
}

// After "close" the element no longer exists, so the caller must not use its reference again.
// Verbs not handled here also return success.
int32_t Command(MusicElement& element, const std::vector<std::string>& words, std::string& reply) {
    const std::string& verb = words[0];
    if (HostDeviceCommand_SameWord(verb, "play")) {
        const bool repeat = words.size() > 2 && HostDeviceCommand_SameWord(words[2], "repeat");
        // Written on every play, so a plain "play" ends the looping set by an earlier "repeat".
        alSourcei(element.source, AL_LOOPING, repeat ? 1 : 0);
        alSourcePlay(element.source);
    } else if (HostDeviceCommand_SameWord(verb, "pause")) {
        alSourcePause(element.source);
    } else if (HostDeviceCommand_SameWord(verb, "stop")) {
        alSourceStop(element.source);
    } else if (HostDeviceCommand_SameWord(verb, "seek")) {
        // The target words are not read: the source stops and goes back to the beginning.
        alSourceStop(element.source);
        alSourcef(element.source, AL_SEC_OFFSET, 0);
    } else if (HostDeviceCommand_SameWord(verb, "status")) {
        int32_t state = AL_STOPPED;
        alGetSourcei(element.source, AL_SOURCE_STATE, &state);
        // Any state other than playing or paused, such as a source not yet played, is reported as
        // stopped.
        reply = state == AL_PLAYING ? "playing" : state == AL_PAUSED ? "paused" : "stopped";
    } else if (HostDeviceCommand_SameWord(verb, "setaudio")) {
        // "setaudio A volume to N", N from 0 to 1000.
        if (words.size() == 5 && HostDeviceCommand_SameWord(words[2], "volume") &&
            HostDeviceCommand_SameWord(words[3], "to")) {
            const double level = std::strtod(words[4].c_str(), nullptr);
            // 500 gives a gain of 0.5, 1500 is held at 1, and text that is not a number counts as
            // 0.
            alSourcef(element.source, AL_GAIN, static_cast<float>(std::clamp(level / 1000.0, 0.0, 1.0)));
        }
    } else if (HostDeviceCommand_SameWord(verb, "close")) {
        // The mixer lets go of the samples before the erase destroys them.
        Release(element);
        g_elements.erase(
            std::remove_if(g_elements.begin(), g_elements.end(), [&](const auto& e) { return e.get() == &element; }),
            g_elements.end());
    }
    // "set": time format and seeking are as asked already.
    return kDeviceCommandOk;
}

// False means the command is not for this device; true means it was handled and the code holds the
// result. Needs at least two words.
bool Answer(void*, const std::vector<std::string>& words, std::string& reply, int32_t& code) {
    if (HostDeviceCommand_SameWord(words[0], "open")) {
        bool typed = false;
        // An "open" without a type is declined rather than failed.
        for (size_t i = 2; i + 1 < words.size(); ++i) typed = typed || HostDeviceCommand_SameWord(words[i], "type");
        if (!typed) return false;
        code = Open(words);
        return true;
    }
    MusicElement* element = Find(words[1]);
    if (!element) return false;
    code = Command(*element, words, reply);
    return true;
}

}  // namespace

// The null pointer is the context argument, which Answer ignores.
void MusicDevice_Install() { HostDeviceCommand_SetMusicDevice({Answer, nullptr}); }

void MusicDevice_CloseAll() {
    for (auto& element : g_elements) Release(*element);
    g_elements.clear();
}
