#include "Files/Runner/Runner.h"
#include "Files/Runner/TestRoute.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Base/DebugStack.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/IO/IO_Input.h"
#include "Files/Runner/CommandLine.h"
#include "Files/File/Folders.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/StartUp.h"
#include "Platform/Thread.h"
#include "host/os/Os.h"
#include "host/os/RunSeams.h"
#include "host/process/StopSignals.h"

namespace {

// The data file the program carries, when it has one: data.win beside it (a game shipped in a
// folder of its own), else share/NAME/data.win beside its bin/ folder (a program NAME installed
// with cmake --install).
std::string DataFileOfProgram() {
    const std::string& exe = Platform_GetExecutablePath();
    size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) return {};
    const std::string folder = exe.substr(0, slash + 1);
    const std::string name = exe.substr(slash + 1);
    for (const std::string& path : {folder + "data.win", folder + "../share/" + name + "/data.win"}) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

// Appends to a fixed buffer: the handler may run inside the allocator (an abort on a damaged heap),
// so it neither allocates nor goes through the C streams.
struct FaultText {
    char text[4096];
    size_t length = 0;
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (length >= sizeof text) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + length, sizeof text - length, format, args);
        va_end(args);
        if (n > 0) length = std::min(sizeof text - 1, length + static_cast<size_t>(n));
    }
};

void HeadlessFault(int signal, void* address) {
    FaultText out;
    out.Add("\nException detected during headless!\nZSL stack frame is!\n");
    for (DebugStackFrame* frame = g_DebugStackHead; frame; frame = frame->previous) {
        out.Add("%s (line %d)\n", frame->name ? frame->name : "", frame->line + 1);
    }
    if (g_DebugStackHead && g_DebugStackHead->name) out.Add("Failing function is\n%s\n", g_DebugStackHead->name);
    out.Add("Exception happened code=%08x address=%p\n", static_cast<unsigned>(signal), address);
    std::fflush(stdout);  // what the run printed before comes first
    HostOs_WriteOutputNow(out.text, out.length);
    HostOs_ExitNow(kHeadlessCrashExitCode);
}

// Passes the release console's lines of a start on and keeps them, so that a start refused with a
// failing exit code can repeat them on standard error, where a user looks when a program fails.
class StartLines : public tagIConsole {
public:
    StartLines() : m_next(ReleaseConsole) { ReleaseConsole = this; }
    ~StartLines() override { ReleaseConsole = m_next; }
    StartLines(const StartLines&) = delete;
    StartLines& operator=(const StartLines&) = delete;

    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        char line[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        m_next->Output("%s", line);
        std::lock_guard<std::mutex> lock(m_mutex);  // worker threads may print during a start
        if (m_text.size() < kKept) m_text.append(line, std::min(std::strlen(line), kKept - m_text.size()));
    }
    void RepeatOnStandardError() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::fflush(stdout);
        std::fputs(m_text.c_str(), stderr);
        if (!m_text.empty() && m_text.back() != '\n') std::fputc('\n', stderr);
    }

private:
    static constexpr size_t kKept = 64 * 1024;
    tagIConsole* m_next;
    std::mutex m_mutex;
    std::string m_text;
};

}  // namespace

void Runner_InstallHeadlessCrashHandlers() { HostOs_InstallFaultHandler(HeadlessFault); }

RunnerLoop::RunnerLoop(int argc, char** argv, CompiledGameFiller filler)
    // The operating system has split the command line already: each argument is one token.
    : m_tokens(argv, argv + argc), m_program(argc > 0 ? argv[0] : ""), m_filler(filler) {
    g_ExitCode = 0;
    Thread_MarkMainThread();
    // Ctrl+C or a SIGTERM ends the game at the end of its frame, or the process at once when the
    // game has not ended within the grace (a script that never returns): 128 + the signal's number.
    HostStop_EndOnSignals(kStopGraceMilliseconds);
}

bool RunnerLoop::Start() {
    g_RunState.restart = false;
    std::string carried = DataFileOfProgram();
    if (!carried.empty()) g_CommandLine.gameFile = carried;
    CommandLine_Parse(m_tokens);
    if (g_CommandLine.helpAsked || g_CommandLine.versionAsked) {
        const std::string text = g_CommandLine.helpAsked ? CommandLine_Help(m_program) : CommandLine_VersionLine();
        std::fputs(text.c_str(), stdout);
        m_exitCode = 0;
        return false;
    }
    if (!g_CommandLine.switchWithoutArgument.empty()) {
        std::fprintf(stderr, "Missing argument for %s\n%s", g_CommandLine.switchWithoutArgument.c_str(),
                     CommandLine_Usage(m_program).c_str());
        m_exitCode = kCommandLineUsageExitCode;
        return false;
    }
    if (m_firstLife) Platform_MoveAtFiles(".");
    m_firstLife = false;
    // A switch the runner does not know may be the game's own: it stays a parameter.
    for (const std::string& unknown : g_CommandLine.unknownSwitches) {
        std::fprintf(stderr, "Ignoring unknown switch %s (the game sees it as a parameter)\n", unknown.c_str());
    }
    if (g_Headless) Runner_InstallHeadlessCrashHandlers();
    if (g_CommandLine.gameFile && !g_CommandLine.gameFile->empty()) {
        g_CommandLine.gameFile = Platform_FullPath(*g_CommandLine.gameFile);
    }

    StartLines lines;
    Runner_PreStart();
    const bool started = Runner_StartUp(m_filler);
    if (!started && g_ExitCode != 0) lines.RepeatOnStandardError();
    return true;
}

void RunnerLoop::BeforeFrame() {
    IO_CopyTouchTable();
    TestRoute_BeforeFrame();
}

void RunnerLoop::FrameBody() { Run_Frame(); }

void RunnerLoop::AfterFrame() {
    TestRoute_AfterFrame();
    if (HostTestSeams_FrameDone(Timing_FrameRate)) g_RunState.running = false;
    if (HostStop_Signal() != 0) g_RunState.running = false;
    Window_ProcessMessages();
}

bool RunnerLoop::End() {
    Run_EndGame();
    IO_End();
    Window_PostQuit();
    Runner_Shutdown();
    g_RunState.restart = CommandLine_BuildRestart(m_tokens);
    Runner_ResetGameState();
    return g_RunState.restart && HostStop_Signal() == 0;
}

int RunnerLoop::ExitCode() const { return HostStop_ExitCode(m_exitCode ? *m_exitCode : g_ExitCode); }

int Runner_Main(int argc, char** argv, CompiledGameFiller filler) {
    RunnerLoop loop(argc, argv, filler);
    return loop.Run([](RunnerLoop& self) { self.FrameBody(); });
}
