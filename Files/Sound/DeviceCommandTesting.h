#pragma once
// For tests of CD audio and legacy music: a device-command hook that records every command and
// can stand in for a CD drive with a disc, answering its status queries from a table.

#include <map>
#include <string>
#include <vector>

#include "host/audio/DeviceCommand.h"

class RecordedDevices {
public:
    RecordedDevices() { HostDeviceCommand_SetHook({.answer = Answer, .user = this}); }
    ~RecordedDevices() { HostDeviceCommand_SetHook({}); }
    RecordedDevices(const RecordedDevices&) = delete;
    RecordedDevices& operator=(const RecordedDevices&) = delete;

    // A drive with a disc of `tracks` tracks; replies to other status queries come from `replies`.
    void InsertDisc(int tracks) {
        replies["status cdaudio media present"] = "true";
        replies["status cdaudio number of tracks"] = std::to_string(tracks);
    }
    // The commands that start with the text, in order.
    std::vector<std::string> Starting(const std::string& head) const {
        std::vector<std::string> out;
        for (const std::string& command : commands) {
            if (command.compare(0, head.size(), head) == 0) out.push_back(command);
        }
        return out;
    }

    std::vector<std::string> commands;
    std::map<std::string, std::string> replies;  // exact command → reply
    bool scripted = false;                       // answer every command (unknown ones with "")

private:
    static bool Answer(void* user, const std::string& command, std::string& reply, int32_t& code) {
        auto* self = static_cast<RecordedDevices*>(user);
        self->commands.push_back(command);
        auto found = self->replies.find(command);
        if (found != self->replies.end()) {
            reply = found->second;
            code = kDeviceCommandOk;
            return true;
        }
        if (!self->scripted) return false;
        code = kDeviceCommandOk;
        return true;
    }
};
