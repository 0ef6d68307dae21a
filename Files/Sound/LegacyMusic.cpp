// Legacy music: a music file is opened as a device by command text, one at a time, under the alias
// "MediaFile<n>". Failures print their line with the device's error text and the sequence goes on.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/File/Folders.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/LegacySound.h"
#include "host/audio/DeviceCommand.h"

LegacyMusic g_LegacyMusic;

namespace {

// The sizes of the name and path buffers of the design; longer names are refused.
constexpr size_t kMusicNameCapacity = 264;
constexpr size_t kCommandPathCapacity = 1024;
constexpr int32_t kReplyLength = 256;

int32_t SendCode(const std::string& command, char* reply, int32_t replyLength) {
    return HostDeviceCommand_Send(command.c_str(), reply, replyLength);
}

std::string Alias() { return "MediaFile" + std::to_string(g_LegacyMusic.alias); }

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// Sends a command; a failure prints the line with the path and the error text.
void SendOrSay(const std::string& command, const char* line, const std::string& path) {
    char reply[kReplyLength];
    const int32_t code = SendCode(command, reply, kReplyLength);
    if (code != kDeviceCommandOk) OutputConsole->Output(line, path.c_str(), HostDeviceCommand_ErrorText(code));
}

// Copies the name as the music name; false (with the open-error line) when it does not fit.
bool StartMusic(const char* fileName) {
    if (!g_LegacyMusic.name.empty()) SoundHardware_StopMusic();
    if (std::strlen(fileName) >= kMusicNameCapacity) {
        OutputConsole->Output("error opening mp3 file %s - %s\n", fileName, "name too long");
        return false;
    }
    g_LegacyMusic.name = fileName;
    return true;
}

}  // namespace

void SoundHardware_PlayMP3(const char* fileName, bool loop) {
    if (Audio_NoAudio() || !fileName) return;
    if (StartMusic(fileName)) MP3_Play(g_LegacyMusic.name.c_str(), loop);
}

void SoundHardware_PlayMIDI(const char* fileName, bool loop) {
    if (Audio_NoAudio() || !fileName) return;
    if (!StartMusic(fileName)) return;
    // Everything after the last '.' becomes "mp3", so "theme.midi" plays "theme.mp3".
    std::string& name = g_LegacyMusic.name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.replace(dot + 1, std::string::npos, "mp3");
    MP3_Play(name.c_str(), loop);
}

bool SoundHardware_PlayingMP3() {
    if (Audio_NoAudio()) return false;
    char reply[kReplyLength];
    const int32_t code = SendCode("status " + Alias() + " mode", reply, kReplyLength);
    if (code != kDeviceCommandOk) {
        OutputConsole->Output("error getting mp3 status - %s\n", HostDeviceCommand_ErrorText(code));
        return false;
    }
    return SameNoCase(reply, "playing");
}

void SoundHardware_StopMusic() {
    g_LegacyMusic.name.clear();
    MP3_Stop();
}

void MP3_Play(const char* fileName, bool loop) {
    std::string path = fileName;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty() || path[0] != '/') path = Platform_GetGameDirectory() + path;
    // The path goes between quotes in a command text: a quote in it would end the name there and
    // make the rest further command words.
    if (path.find('"') != std::string::npos) {
        OutputConsole->Output("error opening mp3 file %s - %s\n", path.c_str(), "the name holds a quotation mark");
        return;
    }
    if (path.size() >= kCommandPathCapacity) {
        OutputConsole->Output("error opening mp3 file %s - %s\n", path.c_str(), "name too long");
        return;
    }
    ++g_LegacyMusic.alias;
    const std::string alias = Alias();
    SendOrSay("open \"" + path + "\" type mpegvideo alias " + alias, "error opening mp3 file %s - %s\n", path);
    SendOrSay("set " + alias + " time format milliseconds", "error opening set file time format for %s - %s\n", path);
    SendOrSay("set " + alias + " seek exactly on", "error opening set file seek exactly for %s - %s\n", path);
    SendOrSay("play " + alias + (loop ? " repeat" : ""), "error playing file for %s - %s\n", path);
    MP3_SetVolume(g_LegacyMusic.volume);
}

void MP3_SetVolume(float volume) {
    if (g_LegacyMusic.alias == 0) return;
    const int32_t level = static_cast<int32_t>(volume * 1000.0f);
    char reply[kReplyLength];
    const int32_t code = SendCode("setaudio " + Alias() + " volume to " + std::to_string(level), reply, kReplyLength);
    if (code != kDeviceCommandOk) {
        OutputConsole->Output("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(volume), level,
                              HostDeviceCommand_ErrorText(code));
    }
}

bool MP3_IsPlaying() {
    char reply[kReplyLength];
    const int32_t code = SendCode("status " + Alias() + " mode", reply, kReplyLength);
    if (code != kDeviceCommandOk) {
        OutputConsole->Output("error getting mp3 status - %s\n", HostDeviceCommand_ErrorText(code));
        return false;
    }
    return SameNoCase(reply, "playing") || SameNoCase(reply, "paused");
}

void MP3_Stop() {
    if (g_LegacyMusic.alias == 0 || !MP3_IsPlaying()) return;
    const std::string alias = Alias();
    const struct {
        std::string command;
        const char* line;
    } steps[] = {{"seek " + alias + " to start", "error stopping mp3 file seeking - %s\n"},
                 {"stop " + alias, "error stopping mp3 - %s\n"},
                 {"close " + alias, "error closing mp3 - %s\n"}};
    for (const auto& step : steps) {
        char reply[kReplyLength];
        const int32_t code = SendCode(step.command, reply, kReplyLength);
        if (code != kDeviceCommandOk) OutputConsole->Output(step.line, HostDeviceCommand_ErrorText(code));
    }
    g_LegacyMusic.alias = 0;
}
