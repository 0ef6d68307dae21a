// The host's device commands on a machine with no CD drive and no music player.
#include "host/audio/DeviceCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(HostDeviceCommand, AnswersAsAMachineWithoutDriveOrPlayer) {
    // The rows expect neither a hook nor a music device to be installed; one left behind by
    // another test could change these codes.
    const struct {
        const char* command;
        int32_t code;
        const char* reply;
    } cases[] = {
        {"open cdaudio", kDeviceCommandOk, ""},
        {"STATUS CDAudio media present", kDeviceCommandOk, "false"},
        {"status cdaudio number of tracks", kDeviceCommandOk, ""},
        {"play cdaudio from 3 to 6", kDeviceCommandOk, ""},
        {"open \"/games/x/theme.mp3\" type mpegvideo alias MediaFile1", kDeviceCommandNoPlayer, ""},
        {"open \"/games/x/my song.mp3\" type mpegvideo alias MediaFile2", kDeviceCommandNoPlayer, ""},
        {"status MediaFile1 mode", kDeviceCommandNotOpen, ""},
        {"close MediaFile1", kDeviceCommandNotOpen, ""},
        {"open \"unclosed type mpegvideo", kDeviceCommandBadQuoting, ""},
        {"format c:", kDeviceCommandUnknown, ""},
        {"", kDeviceCommandUnknown, ""},
    };
    for (const auto& c : cases) {
        char reply[20];
        // The leftover text proves that rows expecting an empty reply really had the buffer
        // cleared, failed commands included.
        std::strcpy(reply, "stale");
        EXPECT_EQ(HostDeviceCommand_Send(c.command, reply, sizeof reply), c.code) << c.command;
        EXPECT_STREQ(reply, c.reply) << c.command << ": the reply is emptied before every command";
    }
    EXPECT_STRNE(HostDeviceCommand_ErrorText(kDeviceCommandNoPlayer), "");
    EXPECT_STREQ(HostDeviceCommand_ErrorText(kDeviceCommandOk), "");
}

// Sends the same command with the hook in place and again after its removal, so the differing
// replies show which side answered.
TEST(HostDeviceCommand, ARepliesFitItsLengthAndAHookAnswersFirst) {
    HostDeviceCommandHook hook;
    hook.answer = [](void*, const std::string& command, std::string& reply, int32_t& code) {
        // The hook gets the raw command, so this comparison is exact in case and spacing, unlike
        // the host's word matching.
        if (command != "status cdaudio position") return false;
        reply = "01:02:03:04 and a long tail";
        code = kDeviceCommandOk;
        return true;
    };
    HostDeviceCommand_SetHook(hook);
    // Twelve bytes hold eleven characters and the NUL, so the hook's longer answer is cut right
    // after 01:02:03:04.
    char reply[12];
    EXPECT_EQ(HostDeviceCommand_Send("status cdaudio position", reply, sizeof reply), kDeviceCommandOk);
    EXPECT_STREQ(reply, "01:02:03:04");
    EXPECT_EQ(HostDeviceCommand_Send("status cdaudio media present", reply, sizeof reply), kDeviceCommandOk);
    EXPECT_STREQ(reply, "false") << "commands the hook leaves alone get the host's answer";
    // The hook would otherwise outlive this test. Without it the position request reaches the CD
    // answer, which accepts it with an empty reply.
    HostDeviceCommand_SetHook({});
    EXPECT_EQ(HostDeviceCommand_Send("status cdaudio position", reply, sizeof reply), kDeviceCommandOk);
    EXPECT_STREQ(reply, "");
}

}  // namespace
