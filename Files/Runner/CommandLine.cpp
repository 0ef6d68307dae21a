/*
 * Turns the tokens of one game life into settings. CommandLine_Parse cuts each token to the limit,
 * copies it into the parameter list, then walks the cut tokens with one cursor and looks each up
 * in a single handler table. A handler pulls its own arguments from that same cursor, so an
 * argument is never itself looked up as a switch. Handlers write g_CommandLine or process-wide
 * globals, and whatever a parse does not reset carries over from the life before. When a life has
 * ended, CommandLine_BuildRestart turns a pending game change or the stored exit game into the
 * tokens for the next parse.
 */
#include "Files/Runner/CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/File/CommandLineParameters.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/Networking/Http.h"
#include "Platform/Timing.h"

namespace {

// Reads the next token; an exhausted list gives an empty argument.
class TokenCursor {
public:
    // Keeps a reference, so the vector must outlive the cursor and must not grow while tokens from
    // Next() are in use.
    explicit TokenCursor(const std::vector<std::string>& tokens) : m_tokens(tokens) {}
    bool More() const { return m_at < m_tokens.size(); }
    const std::string& Next() {
        // Static, because the result is returned by reference and must stay valid after the call.
        static const std::string kEmpty;
        return m_at < m_tokens.size() ? m_tokens[m_at++] : kEmpty;
    }
    // The argument of the switch just read; a missing one reads empty and is noted once.
    const std::string& ArgumentOf(const std::string& name, std::string* missing) {
        // The first switch left without an argument keeps its place here; later ones do not
        // overwrite it.
        if (!More() && missing->empty()) *missing = name;
        return Next();
    }

private:
    const std::vector<std::string>& m_tokens;
    size_t m_at = 0;
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The player launch text: the token without its scheme, one trailing slash removed first.
std::string LaunchArguments(std::string token) {
    if (!token.empty() && token.back() == '/') token.pop_back();
    // The longer scheme is tested first, since the shorter "revivivu:" is a prefix of it. The
    // numbers are the two lengths, 11 and 9; the handler row guarantees at least the 9 bytes.
    if (StartsWith(token, "revivivu://")) return token.substr(11);
    return token.substr(9);
}

// The seconds of -httptimeout: whole seconds within the bounds, else 0.
int32_t HttpTimeLimitOf(const std::string& text) {
    // At most six digits reach atoi, so the largest value is 999999 and the conversion cannot
    // overflow. Signs, spaces and fractions fail the digit test below: "-3" and "2.5" both give 0.
    if (text.empty() || text.size() > 6) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    const int32_t seconds = std::atoi(text.c_str());
    return seconds >= 1 && seconds <= kHttpTimeLimitLongestSeconds ? seconds : 0;
}

// What a switch reads after its name: its arguments, through the cursor.
struct SwitchInput {
    const std::string& token;
    TokenCursor& cursor;
    std::string* missing;
    // Each call consumes one token, so a handler calls it once for each argument it takes, in
    // order. A token left unread would be looked up as a switch next.
    const std::string& Argument() { return cursor.ArgumentOf(token, missing); }
};

// One row per switch, in the order of CommandLine_Switches(), which the help prints.
struct SwitchHandler {
    const char* name;  // a name ending in ':' matches as a prefix
    void (*apply)(CommandLineSettings& s, SwitchInput& in);
};

void Ignored(CommandLineSettings&, SwitchInput&) {}
void AskHelp(CommandLineSettings& s, SwitchInput&) { s.helpAsked = true; }

// The lambdas capture nothing, which is what lets them convert to the plain function pointer of a
// row.
const SwitchHandler kHandlers[] = {
    {"-game", [](CommandLineSettings& s, SwitchInput& in) { s.gameFile = in.Argument(); }},
    {"-exit", [](CommandLineSettings& s, SwitchInput& in) { s.exitGame = in.Argument(); }},
    {"-headless", [](CommandLineSettings&, SwitchInput&) { g_Headless = true; }},
    {"-noaudio", [](CommandLineSettings& s, SwitchInput&) { s.noAudio = true; }},
    {"-inawindow", [](CommandLineSettings& s, SwitchInput&) { s.inAWindow = true; }},
    {"-noerrors", [](CommandLineSettings&, SwitchInput&) { g_ShowErrorDialogs = false; }},
    {"-output", [](CommandLineSettings&, SwitchInput& in) { Console_SetOutputFile(in.Argument().c_str()); }},
    {"-debugoutput", [](CommandLineSettings&, SwitchInput& in) { Console_SetDebugOutputFile(in.Argument().c_str()); }},
    {"-record",
     [](CommandLineSettings& s, SwitchInput& in) {
         s.record = true;
         s.recordFile = in.Argument();
     }},
    {"-playback",
     [](CommandLineSettings& s, SwitchInput& in) {
         s.playback = true;
         // Recording and playback share this one file name, so when both switches are given the
         // later name stands.
         s.recordFile = in.Argument();
     }},
    {"-sleepmargin",
     [](CommandLineSettings& s, SwitchInput& in) {
         Timing_SleepMargin = std::atoi(in.Argument().c_str());
         // Marks the margin as given here, so that the value from options.ini does not replace it.
         s.sleepMarginGiven = true;
     }},
    {"-profiledump",
     [](CommandLineSettings& s, SwitchInput& in) {
         s.profileDumpFile = in.Argument();
         // The file comes first, then the number: "-profiledump p.txt 7" stores "p.txt" and 7. A
         // missing or non-numeric count becomes 0.
         s.profileDumpCount = std::atoi(in.Argument().c_str());
     }},
    {"-debug",
     [](CommandLineSettings& s, SwitchInput&) {
         // Counts only while no game file is known. Parsing does not reset gameFile, so a name
         // from an earlier life also makes this switch do nothing.
         if (!s.gameFile) {
             s.debugOverlay = 2;
             s.physicsAssertHandler = true;
         }
     }},
    {"-audiodebug", [](CommandLineSettings& s, SwitchInput&) { s.debugOverlay |= 0x10; }},
    {"-networkdebug", [](CommandLineSettings& s, SwitchInput&) { s.networkDebug = true; }},
    {"-httptimeout",
     [](CommandLineSettings& s, SwitchInput& in) {
         const std::string seconds = in.Argument();
         const int32_t limit = HttpTimeLimitOf(seconds);
         if (limit > 0) {
             s.httpTimeLimitSeconds = limit;
         } else if (!seconds.empty()) {
             // Reached by text that was given but is out of bounds or not a number; the earlier
             // limit stays. An empty argument prints nothing here.
             ReleaseConsole->Output("-httptimeout takes whole seconds from 1 to %d: \"%s\" is ignored\n",
                                    kHttpTimeLimitLongestSeconds, seconds.c_str());
         }
     }},
    {"-trace", [](CommandLineSettings& s, SwitchInput&) { s.trace = true; }},
    {"-vmtrace", [](CommandLineSettings&, SwitchInput&) { g_DebugSwitches.vmTrace = true; }},
    {"-ext", [](CommandLineSettings& s, SwitchInput&) { s.extensionTrace = true; }},
    {"-oldexec", [](CommandLineSettings&, SwitchInput&) { g_CompiledExecution = false; }},
    {"-steam", [](CommandLineSettings& s, SwitchInput&) { s.steam = true; }},
    {"-multivb",
     [](CommandLineSettings& s, SwitchInput&) {
         s.vertexBufferMethodGiven = true;
         s.singleBuffer = false;
     }},
    {"-novb",
     [](CommandLineSettings& s, SwitchInput&) {
         s.vertexBufferMethodGiven = true;
         s.noBuffer = true;
     }},
    {"-manualvsync", [](CommandLineSettings& s, SwitchInput&) { s.manualVsync = true; }},
    {"-nodirectinput", [](CommandLineSettings& s, SwitchInput&) { s.noDirectInput = true; }},
    {"-dir", [](CommandLineSettings& s, SwitchInput& in) { s.directory = in.Argument(); }},
    {"-vldebugpath", [](CommandLineSettings& s, SwitchInput& in) { s.debugPath = in.Argument(); }},
    {"-software", Ignored},
    {"-intel", Ignored},
    {"-vanillaGFX", Ignored},
    {"-compresstextures", Ignored},
    {"revivivu:", [](CommandLineSettings& s, SwitchInput& in) { s.launchArguments = LaunchArguments(in.token); }},
    {"-h", AskHelp},
    {"-help", AskHelp},
    {"--help", AskHelp},
    {"--version", [](CommandLineSettings& s, SwitchInput&) { s.versionAsked = true; }},
};

// Matching is case-sensitive and exact except for names ending in ':', so "-Game" finds no row
// while "revivivu:abc" finds the launch row. The first matching row wins.
const SwitchHandler* HandlerOf(const std::string& token) {
    for (const SwitchHandler& handler : kHandlers) {
        const size_t length = std::strlen(handler.name);
        const bool prefix = length > 0 && handler.name[length - 1] == ':';
        if (prefix ? StartsWith(token, handler.name) : token == handler.name) return &handler;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> CommandLine_SwitchNamesHandled() {
    std::vector<std::string> names;
    for (const SwitchHandler& handler : kHandlers) names.push_back(handler.name);
    return names;
}

std::vector<std::string> CommandLine_Split(const std::string& text) {
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && static_cast<signed char>(text[at]) <= 0x20) ++at;
        if (at >= text.size()) break;
        std::string token;
        bool quoted = false;
        for (; at < text.size(); ++at) {
            char c = text[at];
            if (c == '"') {
                // The quote only flips the state, so -game"a b.win" yields the single token -gamea
                // b.win, and an unclosed quote runs to the end of the text.
                quoted = !quoted;
                continue;
            }
            if (!quoted && static_cast<signed char>(c) <= 0x20) break;
            // Bytes past the limit are still consumed, so the rest of an overlong token does not
            // become a second token.
            if (token.size() < kCommandLineTokenLimit) token.push_back(c);
        }
        // Reached even when nothing was copied: a bare pair of quotes gives one empty token.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

void CommandLine_Parse(const std::vector<std::string>& tokens) {
    CommandLineSettings& s = g_CommandLine;
    // Only these settings start afresh with each parse. Others, such as steam, gameFile and
    // httpTimeLimitSeconds, keep their value until a switch writes them again.
    s.extensionTrace = false;
    s.record = false;
    s.playback = false;
    g_CompiledExecution = true;
    s.noAudio = false;
    s.inAWindow = false;
    s.debugOverlay = 0;
    s.unknownSwitches.clear();
    s.switchWithoutArgument.clear();
    s.helpAsked = false;
    s.versionAsked = false;

    std::vector<std::string>& parameters = CommandLine_Parameters();
    parameters.clear();
    std::vector<std::string> cut;
    cut.reserve(tokens.size());
    for (const std::string& token : tokens) {
        cut.push_back(token.size() > kCommandLineTokenLimit ? token.substr(0, kCommandLineTokenLimit) : token);
        // The limit applies to the parameter list alone; switches beyond the hundredth token are
        // still applied.
        if (parameters.size() < kCommandLineParameterLimit) parameters.push_back(cut.back());
    }

    // The cut list is complete by now, so the references that the cursor and SwitchInput hold into
    // it stay valid.
    TokenCursor cursor(cut);
    while (cursor.More()) {
        const std::string& token = cursor.Next();
        if (const SwitchHandler* handler = HandlerOf(token)) {
            SwitchInput in{token, cursor, &s.switchWithoutArgument};
            handler->apply(s, in);
        } else if (token.size() > 1 && token[0] == '-' && std::isalpha(static_cast<unsigned char>(token[1]))) {
            s.unknownSwitches.push_back(token);
        }
    }

    // The input layer keeps its own copy of the record settings.
    g_Input.recording = s.record;
    g_Input.playback = s.playback;
    // The name counts only when one of the modes is on; otherwise null is passed, even if
    // recordFile still holds a name from an earlier parse.
    IO_SetRecordFileName((s.record || s.playback) ? s.recordFile.c_str() : nullptr);
}

bool CommandLine_BuildRestart(std::vector<std::string>& nextTokens) {
    CommandLineSettings& s = g_CommandLine;
    nextTokens.clear();
    // A pending change goes before the exit game, so a launched game can start another one instead
    // of returning.
    if (g_GameChange.pending) {
        nextTokens = {"-game", g_GameChange.gameFile};
        if (!g_GameChange.exitGame.empty()) {
            nextTokens.push_back("-exit");
            nextTokens.push_back(g_GameChange.exitGame);
            std::printf("-game \"%s\" -exit \"%s\"\n", g_GameChange.gameFile.c_str(), g_GameChange.exitGame.c_str());
        }
        s.launched = true;
        s.launchSaveDirectory = g_GameChange.saveDirectory;
        s.launchParentSaveDirectory = g_GameChange.parentSaveDirectory;
        // Cleared only after the names and directories are copied out; a request left pending
        // would restart the same game after every life.
        g_GameChange = PendingGameChange{};
        return true;
    }
    if (s.exitGame) {
        nextTokens = {"-game", *s.exitGame};
        s.launched = false;
        s.launchSaveDirectory.clear();
        s.launchParentSaveDirectory.clear();
        // An abort raised in the launched game must not carry over into the game it returns to.
        g_ErrorAborting = false;
        // The return happens once: with no new request and no new -exit, the next call gives
        // false.
        s.exitGame.reset();
        return true;
    }
    return false;
}

void CommandLine_ResetForTests() {
    g_CommandLine = CommandLineSettings{};
    g_GameChange = PendingGameChange{};
    CommandLine_Parameters().clear();
}
