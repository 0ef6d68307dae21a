/*
 * Answers text device commands as a machine without a CD drive. Send offers the raw text to the
 * hook; if that declines, Answer splits it into words and tries cdaudio, then the music device,
 * then falls back to fixed error codes. Hook and music device are shared by the whole process, and
 * a null answer pointer means that none is installed.
 */
#include "host/audio/DeviceCommand.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

HostDeviceCommandHook g_hook;
HostMusicDevice g_music;

// Splits a command into words; a word that starts with '"' runs to the next '"'.
bool SplitWords(const char* command, std::vector<std::string>& words) {
    const char* at = command;
    while (*at) {
        while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
        if (!*at) break;
        std::string word;
        // Quotes count only at the start of a word: "my song.mp3" in quotes stays one word, quotes
        // included, while a"b c splits at the space.
        if (*at == '"') {
            const char* close = std::strchr(at + 1, '"');
            if (!close) return false;
            word.assign(at, close + 1);
            at = close + 1;
        } else {
            while (*at && !std::isspace(static_cast<unsigned char>(*at))) word += *at++;
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool IsVerb(const std::string& word) {
    static const char* const kVerbs[] = {"open", "close", "status", "set", "play", "stop", "pause", "seek", "setaudio"};
    for (const char* verb : kVerbs) {
        if (HostDeviceCommand_SameWord(word, verb)) return true;
    }
    return false;
}

// The answer of a machine without a CD drive: no media, every other request accepted quietly.
int32_t CdAudio(const std::vector<std::string>& words, std::string& reply) {
    // The size test comes first because the indexes rely on it. "status cdaudio number of tracks"
    // has five words, so it succeeds with an empty reply.
    if (words.size() == 4 && HostDeviceCommand_SameWord(words[0], "status") &&
        HostDeviceCommand_SameWord(words[2], "media") && HostDeviceCommand_SameWord(words[3], "present")) {
        reply = "false";
    }
    return kDeviceCommandOk;
}

int32_t Answer(const char* command, std::string& reply) {
    std::vector<std::string> words;
    if (!SplitWords(command, words)) return kDeviceCommandBadQuoting;
    // The verb is checked before the device, so "format cdaudio" is unknown too. An empty command
    // gives no words and ends here as well.
    if (words.size() < 2 || !IsVerb(words[0])) return kDeviceCommandUnknown;
    if (HostDeviceCommand_SameWord(words[1], "cdaudio")) return CdAudio(words, reply);
    int32_t code = kDeviceCommandOk;
    // code starts as kDeviceCommandOk, so a music device that answers without setting it reports
    // success.
    if (g_music.answer && g_music.answer(g_music.user, words, reply, code)) return code;
    // Opening an element: a file name (quoted or not) with its device type, and no player for it.
    if (HostDeviceCommand_SameWord(words[0], "open")) {
        // The type word needs another after it: "open x type" has three words, the loop never
        // runs, and the result is unknown rather than no player.
        for (size_t i = 2; i + 1 < words.size(); ++i) {
            if (HostDeviceCommand_SameWord(words[i], "type")) return kDeviceCommandNoPlayer;
        }
        return kDeviceCommandUnknown;
    }
    // Anything else names an alias that is not open.
    return kDeviceCommandNotOpen;
}

}  // namespace

int32_t HostDeviceCommand_Send(const char* command, char* reply, int32_t replyLength) {
    if (reply && replyLength > 0) reply[0] = '\0';
    if (!command) return kDeviceCommandUnknown;
    std::string text;
    int32_t code = kDeviceCommandOk;
    if (!(g_hook.answer && g_hook.answer(g_hook.user, command, text, code))) code = Answer(command, text);
    if (reply && replyLength > 0) {
        // One byte is kept for the NUL: a buffer of 12 takes at most 11 bytes of the answer.
        const size_t keep = std::min(text.size(), static_cast<size_t>(replyLength - 1));
        std::memcpy(reply, text.data(), keep);
        reply[keep] = '\0';
    }
    return code;
}

const char* HostDeviceCommand_ErrorText(int32_t code) {
    switch (code) {
        case kDeviceCommandOk: return "";
        case kDeviceCommandUnknown: return "The command or device is not recognised.";
        case kDeviceCommandNoPlayer: return "No music player is available on this system.";
        case kDeviceCommandNotOpen: return "The device is not open.";
        case kDeviceCommandBadQuoting: return "A quoted name has no closing quote.";
        case kDeviceCommandBadFile: return "The file cannot be played.";
        default: return "Unknown device error.";
    }
}

void HostDeviceCommand_SetHook(const HostDeviceCommandHook& hook) {
    g_hook = hook.answer ? hook : HostDeviceCommandHook{};
}

void HostDeviceCommand_SetMusicDevice(const HostMusicDevice& device) {
    g_music = device.answer ? device : HostMusicDevice{};
}

bool HostDeviceCommand_SameWord(const std::string& a, const char* b) {
    // Equal lengths keep b[i] inside its string in the loop below.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold for
        // non-ASCII bytes, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
