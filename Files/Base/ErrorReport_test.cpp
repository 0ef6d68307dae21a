/*
 * Raises errors through Error_Report, Error_Show, Error_Dialog and Error_Fatal and checks what
 * reaches the console, the error form, the debugger and the global error state. The fixture resets
 * that state, installs hooks that record into g_seen and sends console output to a file of the
 * test's own. A test then sets flags or g_seen fields, raises an error and compares the file,
 * g_LastError and the recorded calls. The same g_seen also steers the hooks' answers, so it has to
 * be filled after SetUp and before the error is raised.
 */
#include "Files/Base/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugStack.h"
#include "host/os/Os.h"

namespace {

const std::string kHashes(92, '#');
const std::string kDashes(92, '-');
// 47 characters: a line break, 43 underscores and another line break. The dialog tests expect it
// before the shaped text, even when that text is empty.
const std::string kDialogHead = "\r\n" + std::string(43, '_') + "\r\n";

// What the hooks saw during one test.
struct Seen {
    // Copies taken when the hook was called, so later changes to g_ErrorForm don't alter them.
    std::vector<ErrorForm> forms;
    // What the form hook returns: 1 stands for Abort, 0 for Ignore.
    int formAnswer = 0;
    int inputClears = 0;
    int quitRequests = 0;
    int gameEnds = 0;
    bool launched = false;
    bool debugger = false;
    std::string debuggerText;
    // While this is false, the interpreterFrame hook leaves its output untouched and returns
    // false, and frame is unused.
    bool interpreting = false;
    InterpreterFrameInfo frame;
};
// Global because the hooks capture nothing and can reach the test only through it.
Seen g_seen;

// Index 3 is the object that SetUp puts in the error location, 4 the partner in the collision
// case. Other indices, such as the 99 of the alarm case, give the undefined name.
const char* ObjectName(int index) {
    switch (index) {
        case 3: return "obj_player";
        case 4: return "obj_wall";
        default: return "<undefined>";
    }
}
// The index is ignored here and in TimelineName: the fixed names show which lookup the report
// used, not which number it passed.
const char* RoomName(int) { return "rm_start"; }
const char* TimelineName(int) { return "tl_intro"; }

// The hooks read g_seen when they are called, not when they are installed, so a test can still
// change an answer after SetUp.
void InstallRecordingHooks() {
    g_ErrorHooks.objectName = ObjectName;
    g_ErrorHooks.roomName = RoomName;
    g_ErrorHooks.timelineName = TimelineName;
    g_ErrorHooks.clearInput = [] { ++g_seen.inputClears; };
    g_ErrorHooks.requestQuit = [] { ++g_seen.quitRequests; };
    g_ErrorHooks.showErrorForm = [](const ErrorForm& form) {
        g_seen.forms.push_back(form);
        return g_seen.formAnswer;
    };
    g_ErrorHooks.debuggerConnected = [] { return g_seen.debugger; };
    // Returns at once instead of waiting, so a test with a connected debugger doesn't block.
    g_ErrorHooks.debuggerWaitWhilePaused = [](const char* text) { g_seen.debuggerText = text; };
    g_ErrorHooks.isLaunchedGame = [] { return g_seen.launched; };
    g_ErrorHooks.endGame = [] { ++g_seen.gameEnds; };
    g_ErrorHooks.interpreterFrame = [](InterpreterFrameInfo* out) {
        if (g_seen.interpreting) *out = g_seen.frame;
        return g_seen.interpreting;
    };
}

class ErrorReportTest : public ::testing::Test {
protected:
    // DialogAbortAndQuitFollowTheFlags also calls this between its cases, with no TearDown in
    // between, so it has to start from any state an earlier case left behind.
    void SetUp() override {
        g_seen = Seen{};
        ErrorHooks_Reset();
        InstallRecordingHooks();
        ErrorLocation_Reset();
        g_ErrorLocation.eventType = 3;  // step
        g_ErrorLocation.eventNumber = 0;
        g_ErrorLocation.objectIndex = 3;
        g_ExitCode = 0;
        g_Headless = false;
        g_ShowErrorDialogs = true;
        g_AbortOnEveryError = false;
        // An aborting error silences the later ones, so a flag left set would make the next report
        // vanish.
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        g_LastError.clear();
        g_ErrorQuietProbe = false;
        g_ErrorSeen = false;
        g_ErrorForm = ErrorForm{};
        // One file per test and process: tests run in parallel.
        m_outputPath = ::testing::TempDir() + "error_report_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(HostOs_ProcessId()) + ".txt";
        // Process ids are reused, so a file of the same name may be left from an earlier run; its
        // text would mix with this test's output.
        std::remove(m_outputPath.c_str());
        Console_SetOutputFile(m_outputPath.c_str());
    }
    void TearDown() override {
        // The console is detached before its file is deleted.
        Console_SetOutputFile(nullptr);
        std::remove(m_outputPath.c_str());
        ErrorHooks_Reset();
        ErrorLocation_Reset();
    }

    // Reads the whole file anew on each call, in binary so that line ends are compared byte for
    // byte. A file that can't be opened gives an empty string, the same as one with no output.
    std::string Printed() const {
        std::ifstream in(m_outputPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The location text of the last report: what stands between the two '#' lines.
    static std::string LocationOfLastReport() {
        const std::string& text = g_LastError;
        size_t begin = text.find(kHashes + "\n");
        // Starting one past the opening ruler keeps it from matching again. With that ruler at 0
        // and the text "msg", the closing line break is found at 96, and 96 - 0 - 92 - 1 gives
        // length 3. A line break that belongs to the location text itself is kept.
        size_t end = text.find("\n" + kHashes + "\n", begin + 1);
        if (begin == std::string::npos || end == std::string::npos) return "<no frame>";
        return text.substr(begin + kHashes.size() + 1, end - begin - kHashes.size() - 1);
    }

    std::string m_outputPath;
};

// Three compiled functions deep, as a step event that calls two scripts.
void InnerScript(bool fatal) {
    DebugFrameGuard frame("zsl_Script_inner");
    frame.SetLine(11);
    Error_Report("Division by zero", fatal);
}
void MiddleScript(bool fatal) {
    DebugFrameGuard frame("zsl_Script_middle");
    frame.SetLine(4);
    InnerScript(fatal);
}
// The outermost of three frames. Each guard lives until its function returns, so all three are on
// the chain when InnerScript reports, and the chain is empty again afterwards.
void PlayerStepEvent(bool fatal = false) {
    DebugFrameGuard frame("zsl_Object_obj_player_Step_0");
    frame.SetLine(2);
    MiddleScript(fatal);
}

TEST_F(ErrorReportTest, StepEventErrorPrintsTheFramedReportWithTheCallStackInnermostFirst) {
    g_ShowErrorDialogs = false;  // -noerrors
    PlayerStepEvent();

    // The second blank after "of" is the leading one in the step event's name, and the 0 that
    // follows the name directly is the event number.
    const std::string report = kHashes + "\n" +
                               "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\n"
                               "Division by zero\n" +
                               kHashes + "\n" + kDashes + "\n" +
                               "called from - zsl_Script_inner (line 11)\n"
                               "called from - zsl_Script_middle (line 4)\n"
                               "called from - zsl_Object_obj_player_Step_0 (line 2)\n";
    // The console output ends with one more line break than the text kept in g_LastError.
    EXPECT_EQ(Printed(), "ERROR!!! :: " + report + "\n");
    EXPECT_EQ(g_LastError, report);
    EXPECT_EQ(g_ExitCode, 1);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_TRUE(g_seen.forms.empty());
    EXPECT_EQ(g_seen.quitRequests, 0);
    EXPECT_EQ(g_DebugStackHead, nullptr);
}

TEST_F(ErrorReportTest, BuiltinFrameShowsNoLineAndNoFramesGiveAnEmptyStack) {
    g_ShowErrorDialogs = false;
    Error_Report("no code running", false);
    // The report ends right after the dashes: with no frames, nothing follows them.
    EXPECT_EQ(g_LastError.substr(g_LastError.size() - kDashes.size() - 1), kDashes + "\n");

    DebugFrameGuard event("zsl_Object_obj_player_Step_0");
    DebugFrameGuard builtin("instance_create_depth", -1);
    Error_Report(nullptr, false);
    EXPECT_NE(g_LastError.find(kDashes + "\ncalled from - instance_create_depth\n"
                                         "called from - zsl_Object_obj_player_Step_0 (line 0)\n"),
              std::string::npos)
        << g_LastError;
}

TEST_F(ErrorReportTest, LocationTextFollowsWhatWasRunning) {
    struct Case {
        const char* what;
        int eventType;
        int eventNumber;
        int objectIndex;
        const char* shader;
        bool fragment;
        bool fatal;
        std::string location;
    };
    // The shader rows read "FATAL ERROR" whether or not the fatal flag is set. In the time line
    // row the event number is the time step, and in the collision row it is an object index, 4 for
    // obj_wall.
    const std::vector<Case> cases = {
        {"fatal error in room creation code", ERROR_EVENT_ROOM_CREATION, 0, -1, "", false, true,
         "FATAL FATAL ERROR in Room Creation Code for room rm_start\n\n\nmsg\n"},
        {"fragment shader", ERROR_EVENT_SHADER, 0, -1, "sh_glow", true, true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nmsg\n"},
        {"vertex shader", ERROR_EVENT_SHADER, 0, -1, "sh_wave", false, false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_wave\n\n\nmsg\n"},
        {"time line moment", ERROR_EVENT_TIMELINE, 12, 0, "", false, false,
         "ERROR in\naction number 1\nat time step12\nof time line tl_intro:\n\n\nmsg"},
        {"collision with another object", 4, 4, 3, "", false, false,
         "ERROR in\naction number 1\nof  Step Eventobj_wall\nfor object obj_player:\n\n\nmsg"},
        {"fatal alarm of an unknown object", 2, 5, 99, "", false, true,
         "FATAL ERROR in\naction number 1\nof Alarm Event for alarm 5\nfor object <undefined>:\n\n\nmsg"},
    };
    g_Headless = true;
    for (const Case& c : cases) {
        // A fatal row sets this flag. Without the reset the next report would be ignored, and
        // g_LastError would still hold the previous row's text.
        g_ErrorAborting = false;
        g_ErrorLocation.eventType = c.eventType;
        g_ErrorLocation.eventNumber = c.eventNumber;
        g_ErrorLocation.objectIndex = c.objectIndex;
        g_ErrorLocation.shaderName = c.shader;
        g_ErrorLocation.shaderIsFragment = c.fragment;
        Error_Report("msg", c.fatal);
        EXPECT_EQ(LocationOfLastReport(), c.location) << c.what;
    }
}

TEST_F(ErrorReportTest, DialogAbortAndQuitFollowTheFlags) {
    struct Case {
        const char* what;
        bool headless;
        bool showDialogs;
        bool abortOnEveryError;
        bool fatal;
        int answer;  // 1 Abort, 0 Ignore
        int dialogs;
        bool canIgnore;
        bool quits;
    };
    // Where no dialog is expected, canIgnore isn't checked. Those rows answer 1 where ignoring is
    // the outcome, so a form shown by mistake would also turn up as a quit.
    const Case cases[] = {
        {"user ignores", false, true, false, false, 0, 1, true, false},
        {"user aborts", false, true, false, false, 1, 1, true, true},
        {"fatal: no Ignore, answer unused", false, true, false, true, 0, 1, false, true},
        {"abort on every error", false, true, true, false, 0, 1, false, true},
        {"-noerrors", false, false, false, false, 1, 0, true, false},
        {"-noerrors, abort on every error", false, false, true, false, 1, 0, true, true},
        {"-headless, fatal", true, true, false, true, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        g_Headless = c.headless;
        g_ShowErrorDialogs = c.showDialogs;
        g_AbortOnEveryError = c.abortOnEveryError;
        g_seen.formAnswer = c.answer;
        PlayerStepEvent(c.fatal);
        // An assertion that stops the test, because the next line reads forms[0].
        ASSERT_EQ(static_cast<int>(g_seen.forms.size()), c.dialogs) << c.what;
        if (c.dialogs) EXPECT_EQ(g_seen.forms[0].canIgnore, c.canIgnore) << c.what;
        EXPECT_EQ(g_seen.quitRequests, c.quits ? 1 : 0) << c.what;
        EXPECT_EQ(g_ErrorAborting, c.quits) << c.what;
        // Input is cleared once per shown error, with or without a dialog.
        EXPECT_EQ(g_seen.inputClears, 1) << c.what;
        EXPECT_TRUE(g_ErrorOccurred) << c.what;
        EXPECT_EQ(g_ExitCode, 1) << c.what;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix.
        EXPECT_EQ(Printed().rfind("ERROR!!! :: " + kHashes, 0), 0u) << c.what;
    }
}

TEST_F(ErrorReportTest, AfterAnAbortingErrorLaterErrorsAreSilent) {
    // Abort is chosen in the form, which turns a report that isn't fatal into an aborting one.
    g_seen.formAnswer = 1;
    Error_Report("first", false);
    const std::string printed = Printed();
    const std::string last = g_LastError;
    ASSERT_TRUE(g_ErrorAborting);

    // Neither a fatal report nor a direct Error_Show gets through once the flag is set.
    Error_Report("second", true);
    Error_Show("third", false);
    EXPECT_EQ(Printed(), printed);
    EXPECT_EQ(g_LastError, last);
    EXPECT_EQ(g_seen.forms.size(), 1u);
    EXPECT_EQ(g_seen.quitRequests, 1);
}

TEST_F(ErrorReportTest, QuietProbingRemembersButDoesNotPrint) {
    g_ShowErrorDialogs = false;
    g_ErrorQuietProbe = true;
    Error_Show("probed", false);
    EXPECT_EQ(Printed(), "");
    EXPECT_EQ(g_LastError, "probed");
    EXPECT_TRUE(g_ErrorOccurred);
}

TEST_F(ErrorReportTest, BytecodeFrameNamesTheActionAndTheSourceLine) {
    g_ShowErrorDialogs = false;
    g_seen.interpreting = true;
    g_seen.frame.codeName = "debug_code_1";
    g_seen.frame.hasLineTable = true;
    g_seen.frame.line = 7;
    g_seen.frame.functionName = "zsl_Object_obj_door_Alarm_3";
    g_seen.frame.sourceLine = "x = y / 0;";
    Error_Report("msg", false);
    EXPECT_NE(g_LastError.find("action number 3\n"), std::string::npos) << g_LastError;
    EXPECT_NE(g_LastError.find("\nmsg\n at zsl_Object_obj_door_Alarm_3 (line 7) - x = y / 0;\n" + kHashes),
              std::string::npos)
        << g_LastError;

    // The first report was neither fatal nor shown in a form, so it doesn't silence this second
    // one. Without a line table the report gives only the code name, with no line or source text.
    g_seen.frame.hasLineTable = false;
    Error_Report("msg", false);
    EXPECT_NE(g_LastError.find("action number 1\n"), std::string::npos) << g_LastError;
    EXPECT_NE(g_LastError.find("\nmsg\nat debug_code_1\n" + kHashes), std::string::npos) << g_LastError;
}

TEST_F(ErrorReportTest, DialogTextIsShapedForTheErrorForm) {
    // Two line-end characters in a row count as one break, in whatever order. Three line feeds are
    // therefore a pair and a single, which gives two breaks.
    const std::pair<std::string, std::string> cases[] = {
        {"a\n\nb\tc", kDialogHead + "a\r\nb       c"},
        {"a\r\nb\n\rc", kDialogHead + "a\r\nb\r\nc"},
        {"a\n\n\nb\n", kDialogHead + "a\r\n\r\nb\r\n"},
        {"", kDialogHead},
    };
    for (const auto& [text, shaped] : cases) {
        EXPECT_FALSE(Error_Dialog(text.c_str(), true));
        EXPECT_EQ(g_ErrorForm.text, shaped);
    }
    g_seen.formAnswer = 1;
    EXPECT_TRUE(Error_Dialog("x", false));
    EXPECT_FALSE(g_ErrorForm.canIgnore);
}

TEST_F(ErrorReportTest, DialogTextOfTabsIsCutAtItsBound) {
    const std::string tabs(1000, '\t');
    Error_Dialog(tabs.c_str(), true);
    // The bound covers the head too: 2 * 1000 + 255 is 2255 characters, of which 47 are the head
    // and 2208 are blanks.
    EXPECT_EQ(g_ErrorForm.text.size(), 2 * tabs.size() + 255);
    EXPECT_EQ(g_ErrorForm.text.substr(kDialogHead.size(), 14), std::string(14, ' '));
}

TEST_F(ErrorReportTest, ConnectedDebuggerGetsTheErrorInPlaceOfTheForm) {
    g_seen.debugger = true;
    // The form would answer Abort, so the false result below shows that it wasn't asked. The
    // debugger gets the text unshaped, without the head and with its bare line feed.
    g_seen.formAnswer = 1;
    EXPECT_FALSE(Error_Dialog("line one\nline two", true));
    EXPECT_EQ(g_seen.debuggerText, "line one\nline two");
    EXPECT_TRUE(g_seen.forms.empty());
}

TEST_F(ErrorReportTest, OverlongMessageIsCutAndTheCallStackKept) {
    g_ShowErrorDialogs = false;
    const std::string message(100000, 'm');
    DebugFrameGuard frame("zsl_Script_spam");
    Error_Report(message.c_str(), false);
    EXPECT_LT(LocationOfLastReport().size(), 32768u);
    // The cut affects the message only; the call stack is still appended whole.
    EXPECT_TRUE(g_LastError.ends_with(kDashes + "\ncalled from - zsl_Script_spam (line 0)\n"));
    // The console cuts one line at 4095 characters.
    EXPECT_EQ(Printed().size(), 4095u);
}

TEST_F(ErrorReportTest, FatalErrorWhileProbingQuietlyOnlyMarksIt) {
    g_ErrorQuietProbe = true;
    // The call returns here instead of ending the process, and the exit code stays 0.
    Error_Fatal("unable to convert string \"%s\" to float", "abc");
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_FALSE(g_ErrorOccurred);
    EXPECT_EQ(g_ExitCode, 0);
    EXPECT_EQ(Printed(), "");
}

TEST_F(ErrorReportTest, FatalErrorInALaunchedGameReturnsToTheFirstGame) {
    g_Headless = true;
    // For a launched game Error_Fatal calls endGame and returns, so the checks after it can run.
    g_seen.launched = true;
    std::string message;
    for (int i = 0; i < 600; ++i) message += "\xC3\xA9";  // 1200 bytes of two-byte characters
    // The longest text below 1024 bytes would be 1023, which is 511 characters and half of the
    // next. The cut falls back to 511 * 2 = 1022.
    Error_Fatal("%s", message.c_str());
    EXPECT_EQ(g_seen.gameEnds, 1);
    EXPECT_EQ(g_ExitCode, 1);
    EXPECT_EQ(g_seen.quitRequests, 1);
    // Cut below 1024 bytes without splitting a character.
    const std::string expected =
        "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\n" + message.substr(0, 1022);
    EXPECT_EQ(LocationOfLastReport(), expected);
}

TEST_F(ErrorReportTest, FatalErrorEndsTheProcessWithExitCodeOne) {
    g_Headless = true;
    // The statement runs in a child process, so its changes to g_ExitCode or g_LastError aren't
    // visible here. The output file is what both processes share.
    EXPECT_EXIT(Error_Fatal("Save game format has changed"), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(Printed().rfind("ERROR!!! :: " + kHashes + "\nFATAL ERROR in\n", 0), 0u) << Printed();
}

}  // namespace
