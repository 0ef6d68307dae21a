#pragma once
// Device commands on the host: the text command interface that CD audio, legacy music and
// MCI_command speak. This machine has no CD drive, so the host answers as such a machine does: a CD
// drive reports no media, and anything else is unknown. Music files are opened by the music device
// the runner installs (its own player on its mixer); without one they fail to open. Commands are
// parsed as words; nothing in a command is run, so a file name is only data.
//
// A test can stand in a device of its own (a scripted CD drive) and see every command sent.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDeviceCommandOk = 0;
constexpr int32_t kDeviceCommandUnknown = 1;     // a command or device the host does not know
constexpr int32_t kDeviceCommandNoPlayer = 2;    // opening a music file: no music player
constexpr int32_t kDeviceCommandNotOpen = 3;     // a command to an alias that is not open
constexpr int32_t kDeviceCommandBadQuoting = 4;  // a quoted name without its closing quote
constexpr int32_t kDeviceCommandBadFile = 5;     // a music file that cannot be read or played

// Sends one command. The reply (at most replyLength - 1 bytes and a NUL) is emptied first, then
// filled with the device's answer. Returns 0 or an error code.
int32_t HostDeviceCommand_Send(const char* command, char* reply, int32_t replyLength);
// The text of an error code ("" for 0).
const char* HostDeviceCommand_ErrorText(int32_t code);

// A stand-in device for tests: it sees every command first. When it answers (returns true) its
// code and reply are the result; otherwise the host answers.
struct HostDeviceCommandHook {
    bool (*answer)(void* user, const std::string& command, std::string& reply, int32_t& code) = nullptr;
    void* user = nullptr;
};
// Installs the hook (a null answer removes it).
void HostDeviceCommand_SetHook(const HostDeviceCommandHook& hook);

// The music device: it is asked about every command after the CD drive, as words (a quoted word
// keeps its quotes), and answers (returns true) the opening of a file with a device type and the
// commands to the aliases it opened.
struct HostMusicDevice {
    bool (*answer)(void* user, const std::vector<std::string>& words, std::string& reply, int32_t& code) = nullptr;
    void* user = nullptr;
};
// Installs the music device (a null answer removes it).
void HostDeviceCommand_SetMusicDevice(const HostMusicDevice& device);
// True when a command word is the given one, ignoring case, as the command language compares words.
bool HostDeviceCommand_SameWord(const std::string& word, const char* expected);
