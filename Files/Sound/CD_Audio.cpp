// Audio CD playback through device command texts.
#include "Files/Sound/CD_Audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/audio/DeviceCommand.h"

namespace {

// Every CD reply is read with a reply length of 20 bytes; the reply is emptied before each command
// so that a failed query never reads the answer of the one before.
constexpr int32_t kCdReplyLength = 20;
// Shared by the operations below except MCI_Command. Each Send overwrites it, so a reply must be
// read before the next command goes out.
char g_reply[256];

void Send(const char* command) { HostDeviceCommand_Send(command, g_reply, kCdReplyLength); }

template <typename... Args>
void SendFormat(const char* format, Args... args) {
    char command[256];
    std::snprintf(command, sizeof command, format, args...);
    Send(command);
}

bool ReplyIs(const char* text) { return std::strcmp(g_reply, text) == 0; }
// An empty or non-numeric reply converts to 0, so a failed query reads as 0 tracks, length or
// position.
int32_t ReplyNumber() { return std::atoi(g_reply); }

// The two characters at `at` of the reply, as a number (0 when the reply is shorter).
int32_t ReplyField(size_t at) {
    // With a position inside the text, at + 1 is at worst the terminating zero, so the copy stays
    // within the reply.
    if (std::strlen(g_reply) <= at) return 0;
    char field[3] = {g_reply[at], g_reply[at + 1], '\0'};
    return std::atoi(field);
}

}  // namespace

// It opens the device itself, and its own answer replaces whatever was in the reply buffer;
// callers therefore send their query after this test, not before.
bool CD_Present() {
    Send("open cdaudio");
    Send("status cdaudio media present");
    return ReplyIs("true");
}

void CD_Init() {
    Send("close cdaudio");
    Send("open cdaudio");
}

void CD_OpenDoor() {
    Send("open cdaudio");
    Send("set cdaudio door open");
}

void CD_CloseDoor() {
    Send("open cdaudio");
    Send("set cdaudio door closed");
}

int32_t CD_Number() {
    Send("open cdaudio");
    if (!CD_Present()) return 0;
    Send("status cdaudio number of tracks");
    return ReplyNumber();
}

bool CD_Playing() {
    Send("open cdaudio");
    if (!CD_Present()) return false;
    Send("status cdaudio mode");
    return ReplyIs("playing");
}

bool CD_Paused() {
    Send("open cdaudio");
    if (!CD_Present()) return false;
    Send("status cdaudio mode");
    return ReplyIs("paused") || ReplyIs("stopped");
}

int32_t CD_Length() {
    Send("open cdaudio");
    Send("set cdaudio time format ms wait");
    int32_t length = 0;
    if (CD_Present()) {
        Send("status cdaudio length wait");
        length = ReplyNumber();
    }
    // Sent with or without a disc, so that the device goes back to tmsf and isn't left counting in
    // milliseconds.
    Send("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_Position() {
    Send("open cdaudio");
    Send("set cdaudio time format milliseconds wait");
    int32_t position = 0;
    if (CD_Present()) {
        Send("status cdaudio position");
        position = ReplyNumber();
    }
    Send("set cdaudio time format tmsf wait");
    return position;
}

int32_t CD_Track() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CD_Present()) return 0;
    Send("status cdaudio position");
    return ReplyField(0);
}

// The reply is tt:mm:ss:ff; the frames are not used.
int32_t CD_TrackPosition() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CD_Present()) return 0;
    Send("status cdaudio position");
    // For the reply 04:02:15:30 the fields at 3 and 6 are 2 and 15, giving 135 seconds or 135000
    // ms into the track.
    const int32_t minutes = ReplyField(3), seconds = ReplyField(6);
    return (minutes * 60 + seconds) * 1000;
}

int32_t CD_TrackLength(int32_t track) {
    Send("open cdaudio");
    if (track <= 0) return 0;
    // Tracks count from 1. CD_Number answers 0 without a disc, so each track is refused then.
    if (track > CD_Number()) return 0;
    Send("set cdaudio time format milliseconds wait");
    int32_t length = 0;
    if (CD_Present()) {
        SendFormat("status cdaudio length track %d", track);
        length = ReplyNumber();
    }
    Send("set cdaudio time format tmsf wait");
    return length;
}

void CD_Play(int32_t first, int32_t last) {
    if (!CD_Present()) return;
    Send("set cdaudio time format tmsf wait");
    if (last < first) return;
    const int32_t start = first < 1 ? 1 : first;
    // In tmsf a bare number is the start of that track: playing to last + 1 ends with track last.
    if (last >= CD_Number()) {
        // There is no track after the last one to stop at, so no end is given and the disc plays
        // out.
        SendFormat("play cdaudio from %d", start);
    } else {
        // Tracks 2 to 3 of a longer disc give "from 2 to 4".
        SendFormat("play cdaudio from %d to %d", start, last + 1);
    }
}

void CD_Stop() {
    if (CD_Present()) Send("stop cdaudio");
}

void CD_Pause() {
    if (CD_Present()) Send("pause cdaudio");
}

void CD_Resume() {
    if (CD_Present()) Send("play cdaudio");
}

void CD_SetPosition(int32_t milliseconds) {
    if (!CD_Present()) return;
    Send("set cdaudio time format milliseconds wait");
    // CD_Playing sends commands of its own but leaves the time format alone, so the number below
    // is still read as milliseconds. A disc that isn't playing is only moved, not started.
    if (CD_Playing()) {
        SendFormat("play cdaudio from %d", milliseconds);
    } else {
        SendFormat("seek cdaudio to %d", milliseconds);
    }
    Send("set cdaudio time format tmsf");
}

void CD_SetTrackPosition(int32_t milliseconds) {
    if (!CD_Present() || CD_Track() <= 0) return;
    const int32_t minutes = milliseconds / 60000;
    // 135500 ms becomes 2 minutes and 15 seconds; the remaining 500 ms are dropped.
    const int32_t seconds = (milliseconds - minutes * 60000) / 1000;
    char position[40];
    std::snprintf(position, sizeof position, "%d:%d:%d", CD_Track(), minutes, seconds);
    Send("set cdaudio time format tmsf wait");
    if (CD_Playing()) {
        SendFormat("play cdaudio from %s", position);
    } else {
        SendFormat("seek cdaudio to %s", position);
    }
    Send("set cdaudio time format tmsf");
}

std::string MCI_Command(const char* text) {
    char reply[256] = {};
    // The local buffer keeps a script's command from disturbing g_reply. Null is sent as an empty
    // command, and the length of 255 leaves the last zeroed byte as terminator.
    HostDeviceCommand_Send(text ? text : "", reply, 255);
    return reply;
}
