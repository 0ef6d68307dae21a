#include "Files/Base/ErrorReport.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugStack.h"
#include "Files/Base/EventNames.h"
#include "Platform/ProcessExit.h"

ErrorForm g_ErrorForm;

int g_ExitCode = 0;
bool g_Headless = false;
bool g_ShowErrorDialogs = true;
bool g_AbortOnEveryError = false;
bool g_ErrorAborting = false;
bool g_ErrorOccurred = false;
std::string g_LastError;
bool g_ErrorQuietProbe = false;
bool g_ErrorSeen = false;

namespace {

constexpr size_t kReportSize = 32768;            // the location text, message included
constexpr size_t kFatalMessageSize = 1024;       // an Error_Fatal message
constexpr int kRuleWidth = 92;                   // the '#' and '-' lines that frame a report
constexpr int kDialogRuleWidth = 43;             // the '_' line heading the error form
constexpr const char* kTabAsSpaces = "       ";  // the error form shows a TAB as seven spaces

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The number formed by the decimal digits at the end of name, or fallback when it ends in none.
int TrailingNumber(const char* name, int fallback) {
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    if (digits == end) return fallback;
    long long value = 0;
    for (const char* p = digits; p < end; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// Drops a multi-byte UTF-8 sequence that a cut left incomplete at the end of text.
void TrimPartialCharacter(char* text) {
    size_t len = std::strlen(text);
    size_t lead = len;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    size_t expected = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (len - (lead - 1) < expected) text[lead - 1] = '\0';
}

// The script call stack, innermost frame first.
void AppendCallStack(TErrStreamConsole& out) {
    out.Output("%s\n", std::string(kRuleWidth, '-').c_str());
    for (const DebugStackFrame* frame = g_DebugStackHead; frame; frame = frame->previous) {
        const char* name = frame->name ? frame->name : "<unknown>";
        if (frame->line < 0) {
            out.Output("called from - %s\n", name);
        } else {
            out.Output("called from - %s (line %d)\n", name, frame->line);
        }
    }
}

// Where the error happened, followed by the message. prefix is "FATAL " or empty.
void FormatLocation(std::vector<char>& report, const char* prefix, const char* message, int actionNumber) {
    const ErrorLocation& at = g_ErrorLocation;
    switch (at.eventType) {
        case ERROR_EVENT_ROOM_CREATION:
            std::snprintf(report.data(), report.size(), "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n",
                          prefix, OrEmpty(g_ErrorHooks.roomName(at.roomIndex)), message);
            break;
        case ERROR_EVENT_SHADER:
            std::snprintf(report.data(), report.size(), "%s%s\n\n\n%s\n",
                          at.shaderIsFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                              : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                          at.shaderName.c_str(), message);
            break;
        case ERROR_EVENT_TIMELINE:
            std::snprintf(report.data(), report.size(),
                          "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix,
                          actionNumber, at.eventNumber, OrEmpty(g_ErrorHooks.timelineName(at.objectIndex)), message);
            break;
        default: {
            // Copied first: the event name of a collision asks for an object name too, and a
            // name hook may hand out one shared buffer.
            std::string eventName = OrEmpty(Event_GetName(at.eventType, at.eventNumber));
            std::snprintf(report.data(), report.size(), "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s",
                          prefix, actionNumber, eventName.c_str(), OrEmpty(g_ErrorHooks.objectName(at.objectIndex)),
                          message);
            break;
        }
    }
}

// Appends text to out, keeping out at most limit characters long.
void AppendBounded(std::string& out, const char* text, size_t length, size_t limit) {
    if (out.size() >= limit) return;
    out.append(text, std::min(length, limit - out.size()));
}

}  // namespace

void Error_Report(const char* message, bool fatal) {
    g_ExitCode = 1;
    message = OrEmpty(message);

    int actionNumber = g_ErrorLocation.actionIndex + 1;
    InterpreterFrameInfo frame;
    bool interpreting = g_ErrorHooks.interpreterFrame(&frame);
    const char* codeName = OrEmpty(frame.codeName);
    if (interpreting && frame.hasLineTable && frame.functionName &&
        std::strncmp(frame.functionName, "zsl_Object_", 10) == 0) {
        actionNumber = TrailingNumber(frame.functionName, actionNumber);
    }

    TErrStreamConsole callStack;
    AppendCallStack(callStack);

    std::vector<char> location(kReportSize);
    FormatLocation(location, fatal ? "FATAL " : "", message, actionNumber);

    const std::string rule(kRuleWidth, '#');
    TErrStreamConsole report;
    report.Output("%s\n", rule.c_str());
    report.Append(location.data());
    report.Append("\n");
    if (interpreting) {
        if (frame.hasLineTable) {
            report.Output(" at %s (line %d) - %s\n", frame.functionName ? frame.functionName : codeName, frame.line,
                          OrEmpty(frame.sourceLine));
        } else {
            report.Output("at %s\n", codeName);
        }
    }
    report.Output("%s\n", rule.c_str());
    report.Append(callStack.Text());

    if (!g_ErrorAborting) Error_Show(report.Text(), fatal);
}

void Error_Show(const char* text, bool abort) {
    if (g_ErrorAborting) return;
    text = OrEmpty(text);
    if (g_AbortOnEveryError) abort = true;
    if (!g_Headless && g_ShowErrorDialogs) {
        if (abort) {
            Error_Dialog(text, false);
        } else {
            abort = Error_Dialog(text, true);
        }
    }
    g_ErrorHooks.clearInput();
    g_LastError = text;
    if (!g_ErrorQuietProbe) OutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (abort) {
        // The report that ends the run goes where a user looks when a program fails, too.
        if (!g_ErrorQuietProbe) {
            std::fflush(stdout);
            std::fprintf(stderr, "ERROR!!! :: %s\n", text);
        }
        g_ErrorAborting = true;
        g_ErrorHooks.requestQuit();
    }
}

bool Error_Dialog(const char* text, bool canIgnore) {
    text = OrEmpty(text);
    // The shaped text is held to twice the report's length plus 255 characters; only a report
    // full of TABs (seven spaces each) comes near it, and what lies beyond is cut.
    const size_t limit = 2 * std::strlen(text) + 255;
    std::string dialog = "\r\n" + std::string(kDialogRuleWidth, '_') + "\r\n";
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            AppendBounded(dialog, line.data(), line.size(), limit);
            AppendBounded(dialog, "\r\n", 2, limit);
            line.clear();
            if (p[1] == '\r' || p[1] == '\n') ++p;  // a CR LF pair, or a doubled break, is one break
        } else if (*p == '\t') {
            AppendBounded(line, kTabAsSpaces, 7, limit);
        } else {
            AppendBounded(line, p, 1, limit);
        }
    }
    AppendBounded(dialog, line.data(), line.size(), limit);

    g_ErrorForm.text = std::move(dialog);
    g_ErrorForm.canIgnore = canIgnore;

    if (g_ErrorHooks.debuggerConnected()) {
        g_ErrorHooks.debuggerWaitWhilePaused(text);
        return false;
    }
    return g_ErrorHooks.showErrorForm(g_ErrorForm) == 1;
}

void Error_Fatal(const char* format, ...) {
    if (g_ErrorQuietProbe) {
        g_ErrorSeen = true;
        return;
    }
    char message[kFatalMessageSize] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        int length = std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        if (length >= static_cast<int>(sizeof message)) TrimPartialCharacter(message);
    }
    Error_Report(message, true);
    if (g_ErrorHooks.isLaunchedGame()) {
        g_ErrorHooks.endGame();
        return;
    }
    Process_Exit(1);
}
