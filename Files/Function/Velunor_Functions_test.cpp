/*
 * Tests the platform built-ins by name, with script values going in and a script value, console
 * text or changed engine state coming out. Find looks a name up in the listed tables and Call runs
 * the routine directly, so a test needs neither a script nor the registry. The MakerBuiltins
 * fixture resets the runner before and after a test and points DebugConsole at a console whose
 * text the tests read, cleared first where a step's output is judged alone. OpeningUrls puts a
 * recording opener at the front of PATH; it runs as a separate process, so its tests wait in
 * Recorded before they compare.
 */
#include "Files/Function/Velunor_Functions.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/ValueTesting.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Function/Function_PlatformStubs.h"
#include "Files/Function/Function_System.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/Function_VirtualKeys.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/IO_Input.h"
#include "Files/OS/Push.h"
#include "Files/Room/Function_ApplicationSurface.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ModuleReset.h"
#include "host/os/Os.h"
#include "host/process/HostProcess.h"
#include "host/testing/ProcessTesting.h"
#include "host/window/Window.h"
#include "host/os/SystemInfo.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        // The old value is copied before setenv runs, because the pointer getenv returns may not
        // survive a change to the environment.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        setenv(name, value, 1);
    }
    // Two objects for one variable may overlap: they end in reverse order, so the inner one puts
    // back the outer one's value and the outer one the original.
    ~ScopedEnvironment() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    // Tells a variable that was unset from one that was set to an empty text; m_old is empty in
    // both cases.
    bool m_had = false;
};

// The tables Find searches, in order. A built-in called by name in these tests must have its table
// here, or the call is reported as a failure.
const BuiltinTable kTables[] = {
    Velunor_DisplayBuiltins,     Velunor_DeviceBuiltins,        Velunor_OsBuiltins,    Velunor_AchievementBuiltins,
    Velunor_UnsupportedBuiltins, Velunor_ExtensionStubBuiltins, Velunor_GpioBuiltins,  PlatformStubs_Ps4Builtins,
    PlatformStubs_Win8Builtins,  PlatformStubs_UwpBuiltins,     System_WindowBuiltins, System_ProcessBuiltins,
    System_ClipboardBuiltins,    ApplicationSurface_Builtins,   VirtualKeys_Builtins,  Push_Builtins};

// Compares whole names and takes the first match. A missing name fails the test without stopping
// it, and the null result makes Call skip the call.
TRoutine Find(const char* name) {
    for (BuiltinTable table : kTables) {
        for (const BuiltinRow& row : table) {
            if (std::string(row.name) == name) return row.function;
        }
    }
    ADD_FAILURE() << "no built-in " << name;
    return nullptr;
}

ScriptValue R(double value) { return ScriptValue::Real(value); }
ScriptValue S(const char* text) { return TestString(text); }

class MakerBuiltins : public SandboxTest {
protected:
    // The reset comes first so that nothing left by an earlier test reaches this one. DebugConsole
    // is saved only after the base fixture is set up, so TearDown gives back exactly what that
    // fixture left.
    void SetUp() override {
        Runner_ResetAll();
        SandboxTest::SetUp();
        g_Headless = true;
        m_savedDebug = DebugConsole;
        DebugConsole = &console;
    }
    // Undoes SetUp in reverse: the console pointer goes back before the base fixture is torn down,
    // and the last reset clears state the test itself changed, such as the window size or launch
    // arguments.
    void TearDown() override {
        DebugConsole = m_savedDebug;
        SandboxTest::TearDown();
        Runner_ResetAll();
    }

    // Calls the built-in with the arguments; the result starts undefined, as the registry's call does.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result;
        // Both instance pointers are null, so only built-ins that work without a calling instance
        // can be tested this way. The arguments are this call's own vector, which the routine may
        // change without affecting the caller's list.
        if (TRoutine function = Find(name))
            function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }

    static std::string Text(const char* name) {
        const ScriptValue result = Call(name);
        // A result without text fails the expectation but still returns an empty string, since
        // building a std::string from null is undefined.
        const char* text = ScriptValue_GetCString(&result);
        EXPECT_TRUE(text) << name;
        return text ? text : "";
    }

    tagIConsole* m_savedDebug = nullptr;
};

// Console names answer -1 whatever they are given; Windows 8 and UWP names print their line and
// answer 0; the tile built-ins print the not-supported line or their usage line.
TEST_F(MakerBuiltins, UnsupportedFamiliesAnswerTheirFixedResults) {
    // No argument, one number, and a text with two numbers: the answer must depend on neither the
    // count nor the types.
    const std::vector<std::vector<ScriptValue>> argumentLists = {{}, {R(3)}, {S("x"), R(1), R(2)}};
    for (const BuiltinRow& row : PlatformStubs_Ps4Builtins) {
        for (const auto& args : argumentLists) {
            EXPECT_EQ(Call(row.name, args).real, -1) << row.name;
        }
    }
    for (const auto& [table, line] :
         {std::pair{PlatformStubs_Win8Builtins, "Windows8 functionality not supported\n"},
          std::pair{PlatformStubs_UwpBuiltins, "Windows UWP functionality not supported\n"}}) {
        for (const BuiltinRow& row : table) {
            // Cleared for each row, so the exact comparison below also proves that the line is
            // printed once per call.
            console.text.clear();
            const ScriptValue result = Call(row.name, {R(1)});
            EXPECT_TRUE(result.IsNumber() && result.real == 0) << row.name;
            EXPECT_EQ(console.text, line) << row.name;
        }
    }

    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* printed;
    };
    const char* notSupported = "Windows Phone functionality not supported on this platform\n";
    // Pairs wrong calls with accepted ones: a number for a title and two names for a single-image
    // tile get the usage line, while a text title, two cycle images and numeric wide content get
    // the not-supported line. The result is 0 either way.
    for (const Case& c : {Case{"winphone_tile_title", {R(1)}, "incorrect arguments to winphone_tile_title( title )\n"},
                          Case{"winphone_tile_title", {S("t")}, notSupported},
                          Case{"winphone_tile_back_image_wide",
                               {S("a"), S("b")},
                               "incorrect arguments to winphone_tile_back_image_wide( filename )\n"},
                          Case{"winphone_tile_cycle_images", {S("a"), S("b")}, notSupported},
                          Case{"winphone_tile_wide_content", {R(1), R(2)}, notSupported}}) {
        console.text.clear();
        const ScriptValue result = Call(c.name, c.args);
        EXPECT_TRUE(result.IsNumber() && result.real == 0) << c.name;
        EXPECT_EQ(console.text, c.printed) << c.name;
    }
}

TEST_F(MakerBuiltins, ArgumentErrorsAreReportedWithTheirTexts) {
    // Ten file names are too many for winphone_tile_cycle_images, which the previous test shows
    // accepting two.
    std::vector<ScriptValue> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(S("f.png"));
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* reported;
    };
    for (const Case& c : {
             Case{"winphone_tile_cycle_images", ten, "Illegal argument count"},
             Case{"ads_disable", {R(5)}, "Illegal advertising slot number"},
             Case{"ads_get_display_width", {R(-1)}, "Illegal advertising slot number"},
             Case{"ads_move", {R(0), R(0), R(9)}, "Illegal advertising slot number"},
             Case{"achievement_post", {S("ach"), S("10")}, "Illegal argument type"},
             Case{"achievement_post_score", {R(1), R(10)}, "Illegal argument type"},
             Case{"achievement_increment", {S("ach")}, "Illegal argument count"},
             Case{"virtual_key_show", {R(0)}, "Illegal virtual key handle"},
             Case{"analytics_event_ext",
                  {S("level"), R(1), R(2)},
                  "malformed analytics parameter must be string, number pair"},
         }) {
        console.text.clear();
        Call(c.name, c.args);
        // Looks for the message anywhere in the output, so text printed around it does not matter.
        EXPECT_NE(console.text.find(c.reported), std::string::npos) << c.name << ": " << console.text;
    }
    // Nothing is reported for the valid forms.
    console.text.clear();
    EXPECT_EQ(Call("achievement_post", {S("ach"), R(10)}).real, 0);
    // Slot 4 is accepted where slot 5 was refused above, which fixes the upper end of the range.
    Call("ads_disable", {R(4)});
    // Parameters after the event name are read as pairs: "score" with 2 is one, and the lone "odd"
    // at the end is tolerated. The refused call above had a number where the key belongs.
    Call("analytics_event_ext", {S("level"), S("score"), R(2), S("odd")});
    Call("analytics_event_ext", {S("level"), S("key-without-value")});
    EXPECT_EQ(console.text, "");
}

// virtual_key_show with an invalid handle leaves every key as it was.
TEST_F(MakerBuiltins, AnInvalidVirtualKeyHandleChangesNothing) {
    IO_VirtualKeysAllocate();
    // Handles count from 1 while the table counts from 0, so handle 1 is entry 0 below.
    const ScriptValue handle = Call("virtual_key_add", {R(0), R(0), R(10), R(10), R(65)});
    ASSERT_EQ(handle.real, 1);
    Call("virtual_key_show", {R(0)});
    // The handles end at kVirtualKeyCount, so this is the first one past the table.
    Call("virtual_key_show", {R(kVirtualKeyCount + 1)});
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags & kVirtualKeyShown, 0);
    // The same call with a valid handle sets the flag, which shows that the checks above could
    // have seen a change.
    Call("virtual_key_show", {R(1)});
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags & kVirtualKeyShown, kVirtualKeyShown);
    IO_VirtualKeysFree();
}

TEST_F(MakerBuiltins, GuiSizeAndDevicePositions) {
    g_Window.clientWidth = 800;
    g_Window.clientHeight = 600;
    Call("display_set_gui_size", {R(320), R(240)});
    EXPECT_EQ(Call("display_get_gui_width").real, 320);
    // A size of -1 by -1 drops the 320 by 240 set above, and the GUI size follows the window's
    // client area again, 800 by 600.
    Call("display_set_gui_size", {R(-1), R(-1)});
    EXPECT_EQ(Call("display_get_gui_width").real, 800);
    EXPECT_EQ(Call("display_get_gui_height").real, 600);

    // Positions are written straight into the input state, so no window event is needed to move
    // device 3.
    g_Input.deviceX[3] = 17;
    g_Input.deviceY[3] = 29;
    EXPECT_EQ(Call("device_mouse_raw_x", {R(3)}).real, 17);
    EXPECT_EQ(Call("device_mouse_raw_y", {R(3)}).real, 29);
    EXPECT_EQ(Call("device_mouse_raw_x", {R(10)}).real, 0);
    // Devices run from 0 to 9. For device 10 the raw position is 0, but the GUI position leaves
    // the result undefined.
    EXPECT_TRUE(Call("device_mouse_x_to_gui", {R(10)}).IsUndefined());
    for (const char* name : {"device_get_tilt_x", "device_get_tilt_z", "device_is_keypad_open"}) {
        EXPECT_EQ(Call(name).real, 0) << name;
    }
}

TEST_F(MakerBuiltins, LanguageAndRegionComeFromTheLocale) {
    // A language that is not recognised gives "--", yet the region after the underscore is still
    // taken from the same locale.
    ScopedEnvironment all("LC_ALL", "xx_YY.UTF-8");
    EXPECT_EQ(Text("os_get_language"), "--");
    EXPECT_EQ(Text("os_get_region"), "YY");
    // Set over the first value while that object is still alive; the locale is evidently read
    // again at each call, as the answer changes at once.
    ScopedEnvironment danish("LC_ALL", "da_DK.UTF-8");
    EXPECT_EQ(Text("os_get_language"), "da");
}

// The priority table on a child process, so that this one keeps its own: 5 is normal, -3 idle.
TEST_F(MakerBuiltins, ProgramPriorityFollowsTheTable) {
    const int start = HostOs_ProcessNice();
    for (const auto& [priority, nice] : {std::pair{5, 0}, std::pair{-3, 19}, std::pair{-1, 5}}) {
        // One file per priority carries the child's answer back, since memory the child changes is
        // not seen here.
        const std::string file = root + "/nice" + std::to_string(priority);
        // The priority is captured by an initialiser because C++17 does not let a lambda capture a
        // structured binding by name.
        const int64_t child = HostTest_StartChild([&, priority = priority] {
            // Starts from nice 0 so that a value inherited from the test process cannot pass for
            // the table's. Priority 5 lies outside the table and must leave 0.
            HostOs_SetProcessNice(0);
            Call("set_program_priority", {R(priority)});
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the child ends.
            std::ofstream(file) << HostOs_ProcessNice();
        });
        // Stops here when no child was started, as the wait below needs a valid process.
        ASSERT_GE(child, 0);
        while (!HostProcess_HasEnded(child)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(ReadFile(file), std::to_string(nice)) << priority;
    }
    EXPECT_EQ(HostOs_ProcessNice(), start);
    for (int p = -4; p <= 4; ++p) {
        // Entry p + 4 belongs to priority p: -3 reads entry 1, which is 19, and 3 reads entry 7,
        // which is -20. The ends, -4 and 4, are out of range and give 0.
        const int expected[] = {0, 19, 10, 5, 0, -5, -10, -20, 0};
        EXPECT_EQ(System_NiceOfPriority(p), expected[p + 4]) << p;
    }
}

TEST_F(MakerBuiltins, RestartedAndLaunchArguments) {
    EXPECT_EQ(Call("vln_player_restarted").real, 0);
    EXPECT_EQ(Text("vln_player_launch_args"), "");
    g_CommandLine.launchArguments = "level=3";
    EXPECT_EQ(Text("vln_player_launch_args"), "level=3");

    // vln_player_run asks for the next game life with the game beside this one.
    WriteFile(game + "/other.win", "x");
    Call("vln_player_run", {S("other.win"), S("slot1"), R(0), R(0)});
    EXPECT_NE(console.text.find("Launching game from vln_player_run..\n"), std::string::npos);
    // The launch only leaves a pending change behind; the restart's command line is built from it
    // in a separate step.
    ASSERT_TRUE(CommandLine_GameChangePending());
    std::vector<std::string> tokens;
    ASSERT_TRUE(CommandLine_BuildRestart(tokens));
    // Checked with an assertion because the next line indexes the second token.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], game + "/other.win");
    EXPECT_EQ(g_CommandLine.launchSaveDirectory, SaveDir() + "slot1");
    EXPECT_EQ(g_CommandLine.launchParentSaveDirectory, SaveDir());
    // The restarted answer follows this flag alone here: it was 0 after the reset and becomes 1
    // once the flag is cleared.
    g_CommandLine.firstRun = false;
    EXPECT_EQ(Call("vln_player_restarted").real, 1);
}

TEST_F(MakerBuiltins, TimerIsTheRunnersMicrosecondClock) {
    const double first = Call("get_timer").real;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double second = Call("get_timer").real;
    // Two milliseconds are 2000 microseconds, the least the clock may advance over the sleep. The
    // upper limit of 60e6, one minute, leaves room for a busy machine.
    EXPECT_GE(second - first, 2000);
    EXPECT_LT(second - first, 60e6);
    // Both names must lead to the same routine, not merely to similar answers.
    EXPECT_EQ(Find("get_timer"), Find("Velunor_GetTimer"));
}

// Handles that are addresses elsewhere are numbers here: no window, no id; never a pointer value.
TEST_F(MakerBuiltins, WindowHandlesAreNeverAddresses) {
    for (const char* name : {"window_handle", "window_device"}) {
        const ScriptValue result = Call(name);
        EXPECT_TRUE(result.IsNumber()) << name;
        EXPECT_EQ(result.real, 0) << name;
    }
    const ScriptValue info = Call("os_get_info");
    ASSERT_TRUE(info.IsNumber());
}

TEST_F(MakerBuiltins, CloudAndPushAnswers) {
    console.text.clear();
    EXPECT_EQ(Call("cloud_file_save", {S("missing.txt"), S("d")}).real, 0);
    EXPECT_NE(console.text.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
    WriteFile(game + "/there.txt", "data");
    EXPECT_GE(Call("cloud_file_save", {S("there.txt"), S("d")}).real, 0);

    console.text.clear();
    // Called twice to show that the line is printed for each call and not just the first time.
    for (int i = 0; i < 2; ++i) {
        const ScriptValue result = Call("push_local_notification", {R(0), S("t"), S("m"), S("d")});
        EXPECT_TRUE(result.IsNumber() && result.real == 0);
    }
    EXPECT_EQ(console.text,
              "Push notification functionality not supported on this platform\n"
              "Push notification functionality not supported on this platform\n");
    EXPECT_EQ(Call("push_get_first_local_notification", {R(7)}).real, -1);
    EXPECT_EQ(Call("push_set_application_badge_number", {R(7)}).real, -1);
}

// The clipboard's text goes through the window system; an empty text leaves it empty, and a value
// that is not a text answers 0 and leaves it alone.
TEST_F(MakerBuiltins, ClipboardTextRoundTripsAndAnEmptyTextClearsIt) {
    // The clipboard belongs to the window system, so video must be up before the first call.
    ASSERT_TRUE(HostWindow_InitVideo());
    // The text holds a two-byte UTF-8 character, so a conversion to another encoding on the way
    // would show. Success leaves the result undefined, whereas the refused number below answers 0.
    EXPECT_TRUE(Call("clipboard_set_text", {S("caf\xC3\xA9")}).IsUndefined());
    EXPECT_EQ(Call("clipboard_has_text").real, 1);
    EXPECT_EQ(Text("clipboard_get_text"), "caf\xC3\xA9");
    EXPECT_EQ(Call("clipboard_set_text", {R(4)}).real, 0);
    EXPECT_EQ(Text("clipboard_get_text"), "caf\xC3\xA9");
    Call("clipboard_set_text", {S("")});
    EXPECT_EQ(Call("clipboard_has_text").real, 0);
    EXPECT_EQ(Text("clipboard_get_text"), "");
}

// ---- URLs ---------------------------------------------------------------------------------------

// A recording "xdg-open" first on the search path writes its arguments, one a line, after the
// count; a marker file shows whether a shell ran anything the URL holds.
class OpeningUrls : public MakerBuiltins {
protected:
    void SetUp() override {
        MakerBuiltins::SetUp();
        // The base SetUp must have run by now, since root comes from it.
        m_bin = root + "/bin";
        fs::create_directories(m_bin);
        const fs::path script = m_bin + "/xdg-open";
        // The argument count comes first, so a URL split into two arguments would record 2 instead
        // of 1. The output is appended, which keeps earlier starts, and the temporary stream is
        // closed before anything tries to run the script.
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> \"$RECORD\"\n";
        fs::permissions(script, fs::perms::owner_all);
        m_record = root + "/record.txt";
        // The test's folder goes in front and the old path stays behind it, so the script is found
        // before a real opener while the shell and other programs remain reachable.
        m_path = std::make_unique<ScopedEnvironment>("PATH", (m_bin + ":" + std::getenv("PATH")).c_str());
        m_recordVariable = std::make_unique<ScopedEnvironment>("RECORD", m_record.c_str());
    }
    // PATH and RECORD go back to their old values before the base fixture is torn down, so neither
    // names the test's folder afterwards.
    void TearDown() override {
        m_path.reset();
        m_recordVariable.reset();
        MakerBuiltins::TearDown();
    }
    // What the recording opener was given by the calls so far, once every started opener has ended.
    std::string Recorded(size_t starts) {
        // Bounds the wait: if an opener never writes, the text so far is returned and the caller's
        // comparison fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string text = ReadFile(m_record);
            size_t lines = 0;
            for (char c : text) lines += c == '\n';
            // A start with one argument writes two lines, the count and the argument, so two
            // starts are complete at four lines.
            if (lines >= starts * 2 || std::chrono::steady_clock::now() > deadline) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_bin, m_record;
    std::unique_ptr<ScopedEnvironment> m_path, m_recordVariable;
};

TEST_F(OpeningUrls, AUrlReachesTheOpenerAsOneArgumentWithoutAShell) {
    // A file that exists only if a shell interprets the URL below, which tries to create it after
    // a semicolon, in a $( ) substitution and in backquotes.
    const std::string marker = root + "/ran";
    const std::string hostile =
        "https://example.org/?a='b\";c;touch " + marker + ";$(touch " + marker + ")`touch " + marker + "`";
    EXPECT_EQ(Call("url_open", {S("http://a/b//c")}).real, 0);
    // The doubled slash inside the path is reduced to one, while the two after the scheme stay.
    EXPECT_EQ(Recorded(1), "1\nhttp://a/b/c\n");
    // Each start waits for the one before to be recorded, so the record keeps their order.
    EXPECT_EQ(Call("url_open_full", {S(hostile.c_str()), S("_blank"), S("")}).real, 0);
    EXPECT_EQ(Recorded(2), "1\nhttp://a/b/c\n1\n" + hostile + "\n");
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(console.text.find("ERROR"), std::string::npos) << console.text;
}

TEST_F(OpeningUrls, FilesAreOpenedOnlyWhenTheSandboxResolvesThem) {
    WriteFile(game + "/manual.html", "<p>");
    EXPECT_EQ(Call("url_open", {S("manual.html")}).real, 0);
    EXPECT_EQ(Recorded(1), "1\nfile://" + game + "/manual.html\n");

    struct Case {
        std::vector<ScriptValue> args;
        const char* reported;
    };
    // These calls are refused with a report and still answer 0, so the message is what tells them
    // from a successful open. An unsupported scheme, tested after the loop, answers 1.
    for (const Case& c :
         {Case{{S("FILE:/x")}, "file URI protocol not support."},
          Case{{S("nothing-here.html")},
               "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
               "file."},
          Case{{R(3)}, "Illegal argument type"}, Case{{S("a"), S("b")}, "Illegal argument count"}}) {
        console.text.clear();
        EXPECT_EQ(Call("url_open", c.args).real, 0);
        EXPECT_NE(console.text.find(c.reported), std::string::npos) << console.text;
    }
    // Schemes other than http, https and mailto never start the opener.
    EXPECT_EQ(Call("url_open", {S("javascript:alert(1)")}).real, 1);
    EXPECT_EQ(Recorded(1), "1\nfile://" + game + "/manual.html\n");
}

}  // namespace
