// The CD built-ins and MCI_command as scripts call them: the exact command texts sent to a scripted
// drive, the answers read from its replies, and the host's answer of a machine without a drive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/Sound/DeviceCommandTesting.h"
#include "Files/Sound/Function_Sound.h"
#include "tests/support/RunnerTest.h"

namespace {

// Drives the CD built-ins against RecordedDevices, which logs each command text and replies from a
// scripted table or, with nothing scripted, lets the host answer. A test sets up the drive, calls
// a built-in by name through Call and then compares the commands sent, the value returned or both.
// Call searches the CD table alone and pads the arguments to four, more than a row here asks for.
// The commands pile up over a drive's lifetime, so tests clear them or make a new drive before
// checking the next step.
class CdBuiltins : public RunnerTest {
protected:
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result;
        args.resize(4);
        for (const BuiltinRow& row : Cd_Builtins) {
            if (std::strcmp(row.name, name) == 0) {
                row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
                return result;
            }
        }
        ADD_FAILURE() << name << " is not a CD built-in";
        return result;
    }
    static ScriptValue R(double value) { return ScriptValue::Real(value); }
    static ScriptValue S(const char* text) {
        ScriptValue value;
        ScriptValue_SetString(&value, text);
        return value;
    }
    // The characters are copied before the value is freed, so the returned text doesn't depend on
    // it. This uses up the string: the caller must not read or free it again.
    static std::string Text(ScriptValue value) {
        EXPECT_EQ(value.kind, VALUE_STRING);
        std::string text = ScriptValue_GetCString(&value);
        ScriptValue_Free(&value);
        return text;
    }
};

TEST_F(CdBuiltins, PlayChoosesItsCommandFromTheTracksOnTheDisc) {
    const struct {
        double first, last;
        std::vector<std::string> plays;
    } cases[] = {
        {0, 99, {"play cdaudio from 1"}},      // start raised to 1; past the last track plays to the end
        {3, 5, {"play cdaudio from 3 to 6"}},  // stops where track 5 ends
        {2, 12, {"play cdaudio from 2"}},
        {5, 3, {}},  // last below first plays nothing
    };
    for (const auto& c : cases) {
        // A new drive for each case keeps earlier play commands out of the comparison.
        RecordedDevices drive;
        // Twelve tracks put the cases on both sides of the limit: 5 is inside, 12 is the last
        // track and 99 is past it. Only the first of these needs an end, and that is written as
        // the start of track 6.
        drive.InsertDisc(12);
        Call("cd_play", {R(c.first), R(c.last)});
        EXPECT_EQ(drive.Starting("play"), c.plays) << c.first << " to " << c.last;
        // The time format is set exactly once, even in the case that plays nothing.
        EXPECT_EQ(drive.Starting("set cdaudio time format"),
                  std::vector<std::string>{"set cdaudio time format tmsf wait"});
    }
}

TEST_F(CdBuiltins, PositionsAndTracksAreReadFromTheReplies) {
    RecordedDevices drive;
    drive.InsertDisc(12);
    // The reply reads as track, minutes, seconds and frames. 12 minutes and 34 seconds make 720000
    // + 34000 = 754000 milliseconds; the 56 frames are left out.
    drive.replies["status cdaudio position"] = "02:12:34:56";
    EXPECT_EQ(Call("cd_track_position").real, 754000);
    EXPECT_EQ(Call("cd_track").real, 2);
    EXPECT_EQ(Call("cd_number").real, 12);
    drive.replies["status cdaudio length wait"] = "3600000";
    EXPECT_EQ(Call("cd_length").real, 3600000);
    EXPECT_EQ(drive.commands.back(), "set cdaudio time format tmsf wait") << "the time format is put back";

    drive.commands.clear();
    EXPECT_EQ(Call("cd_track_length", {R(0)}).real, 0);
    // Track 0 is turned down after the drive is opened, before a status is asked for.
    EXPECT_EQ(drive.commands, std::vector<std::string>{"open cdaudio"});
    drive.commands.clear();
    EXPECT_EQ(Call("cd_track_length", {R(13)}).real, 0);
    EXPECT_TRUE(drive.Starting("status cdaudio length").empty()) << "a track past the disc is not asked for";
    drive.replies["status cdaudio length track 4"] = "185000";
    EXPECT_EQ(Call("cd_track_length", {R(4)}).real, 185000);

    drive.replies["status cdaudio mode"] = "stopped";
    EXPECT_EQ(Call("cd_paused").real, 1) << "a stopped drive counts as paused";
    EXPECT_EQ(Call("cd_playing").real, 0);
}

TEST_F(CdBuiltins, SettingPositionsSeeksOrPlaysByTheDriveMode) {
    for (const char* mode : {"stopped", "playing"}) {
        RecordedDevices drive;
        drive.InsertDisc(12);
        drive.replies["status cdaudio position"] = "04:00:10:00";
        drive.replies["status cdaudio mode"] = mode;
        const bool playing = std::strcmp(mode, "playing") == 0;

        // The sum is 125999 milliseconds, which is 2 minutes, 5 seconds and 999 left over. The
        // remainder is dropped, and the track 4 comes from the scripted position, which makes
        // 4:2:5.
        Call("cd_set_track_position", {R(2 * 60000 + 5 * 1000 + 999)});
        EXPECT_EQ(drive.Starting(playing ? "play" : "seek"),
                  std::vector<std::string>{playing ? "play cdaudio from 4:2:5" : "seek cdaudio to 4:2:5"});
        EXPECT_EQ(drive.commands.back(), "set cdaudio time format tmsf");

        drive.commands.clear();
        // This position counts from the start of the disc in milliseconds, so it goes out as one
        // plain number without a track.
        Call("cd_set_position", {R(90000)});
        EXPECT_EQ(drive.Starting(playing ? "play" : "seek"),
                  std::vector<std::string>{playing ? "play cdaudio from 90000" : "seek cdaudio to 90000"});
        EXPECT_EQ(drive.commands.back(), "set cdaudio time format tmsf");
    }
}

TEST_F(CdBuiltins, WithoutADriveEverythingAnswersNoMedia) {
    RecordedDevices seen;  // records, and lets the host answer
    ScriptValue present = Call("cd_present");
    EXPECT_EQ(present.kind, VALUE_REAL);
    EXPECT_EQ(present.real, 0);
    for (const char* query :
         {"cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length", "cd_position", "cd_track_position"}) {
        EXPECT_EQ(Call(query).real, 0) << query;
    }
    // The queries above have filled the log; emptying it leaves only what the three commands send.
    seen.commands.clear();
    Call("cd_play", {R(1), R(3)});
    Call("cd_stop");
    Call("cd_resume");
    EXPECT_EQ(seen.Starting("play"), std::vector<std::string>{}) << "nothing is sent after the presence test";
    EXPECT_EQ(seen.Starting("stop"), std::vector<std::string>{});
    EXPECT_EQ(Call("cd_init").kind, VALUE_UNDEFINED) << "commands leave the result alone";

    // With no drive the track count has no reply and gives an empty text, while the question about
    // media is answered with the word false.
    EXPECT_EQ(Text(Call("MCI_command", {S("status cdaudio number of tracks")})), "");
    EXPECT_EQ(Text(Call("MCI_command", {S("status cdaudio media present")})), "false");
}

// Texts from scripts are only ever command words: nothing runs them.
TEST_F(CdBuiltins, CommandTextsAreDataAndNeverRun) {
    const std::filesystem::path marker = std::filesystem::path(::testing::TempDir()) / "cd_command_ran";
    // A marker left from an earlier run would make the last check fail for no reason.
    std::filesystem::remove(marker);
    const std::string touch = "touch " + marker.string();
    // Each form would create the marker if a shell ever interpreted it; the last two cover an
    // unclosed quote and an empty command.
    const std::string texts[] = {
        "open \"a\"; " + touch + " \" type mpegvideo alias x",
        "status cdaudio mode; " + touch,
        "$(" + touch + ")",
        "`" + touch + "`",
        "open \"unclosed",
        "",
    };
    RecordedDevices seen;
    for (const std::string& text : texts) {
        ScriptValue reply = Call("MCI_command", {S(text.c_str())});
        EXPECT_EQ(Text(reply), "") << text;
    }
    std::vector<std::string> expected(std::begin(texts), std::end(texts));
    // Comparing the whole list checks the order and the number of commands as well as their text,
    // the empty one included.
    EXPECT_EQ(seen.commands, expected) << "the device saw each text once, as it stands";
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
