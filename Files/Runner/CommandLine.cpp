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
    explicit TokenCursor(const std::vector<std::string>& tokens) : m_tokens(tokens) {}
    bool More() const { return m_at < m_tokens.size(); }
    const std::string& Next() {
        static const std::string kEmpty;
        return m_at < m_tokens.size() ? m_tokens[m_at++] : kEmpty;
    }
    // The argument of the switch just read; a missing one reads empty and is noted once.
    const std::string& ArgumentOf(const std::string& name, std::string* missing) {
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
    if (StartsWith(token, "revivivu://")) return token.substr(11);
    return token.substr(9);
}

// The seconds of -httptimeout: whole seconds within the bounds, else 0.
int32_t HttpTimeLimitOf(const std::string& text) {
    if (text.empty() || text.size() > 6) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    const int32_t seconds = std::atoi(text.c_str());
    return seconds >= 1 && seconds <= kHttpTimeLimitLongestSeconds ? seconds : 0;
}

}  // namespace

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
                quoted = !quoted;
                continue;
            }
            if (!quoted && static_cast<signed char>(c) <= 0x20) break;
            if (token.size() < kCommandLineTokenLimit) token.push_back(c);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

void CommandLine_Parse(const std::vector<std::string>& tokens) {
    CommandLineSettings& s = g_CommandLine;
    s.extensionTrace = false;
    s.record = false;
    s.playback = false;
    g_CompiledExecution = true;
    s.noAudio = false;
    s.inAWindow = false;
    s.debugOverlay = 0;
    s.unknownSwitches.clear();
    s.switchWithoutArgument.clear();

    std::vector<std::string>& parameters = CommandLine_Parameters();
    parameters.clear();
    std::vector<std::string> cut;
    cut.reserve(tokens.size());
    for (const std::string& token : tokens) {
        cut.push_back(token.size() > kCommandLineTokenLimit ? token.substr(0, kCommandLineTokenLimit) : token);
        if (parameters.size() < kCommandLineParameterLimit) parameters.push_back(cut.back());
    }

    TokenCursor cursor(cut);
    while (cursor.More()) {
        const std::string& token = cursor.Next();
        std::string* missing = &s.switchWithoutArgument;
        if (token == "-debug") {
            if (!s.gameFile) {
                s.debugOverlay = 2;
                s.physicsAssertHandler = true;
            }
        } else if (token == "-trace") {
            s.trace = true;
        } else if (token == "-vmtrace") {
            g_DebugSwitches.vmTrace = true;
        } else if (token == "-ext") {
            s.extensionTrace = true;
        } else if (token == "-noerrors") {
            g_ShowErrorDialogs = false;
        } else if (token == "-oldexec") {
            g_CompiledExecution = false;
        } else if (token == "-noaudio") {
            s.noAudio = true;
        } else if (token == "-inawindow") {
            s.inAWindow = true;
        } else if (token == "-game") {
            s.gameFile = cursor.ArgumentOf(token, missing);
        } else if (token == "-exit") {
            s.exitGame = cursor.ArgumentOf(token, missing);
        } else if (token == "-dir") {
            s.directory = cursor.ArgumentOf(token, missing);
        } else if (token == "-vldebugpath") {
            s.debugPath = cursor.ArgumentOf(token, missing);
        } else if (token == "-record") {
            s.record = true;
            s.recordFile = cursor.ArgumentOf(token, missing);
        } else if (token == "-steam") {
            s.steam = true;
        } else if (token == "-software" || token == "-intel" || token == "-vanillaGFX" ||
                   token == "-compresstextures") {
        } else if (token == "-audiodebug") {
            s.debugOverlay |= 0x10;
        } else if (token == "-networkdebug") {
            s.networkDebug = true;
        } else if (token == "-httptimeout") {
            const std::string seconds = cursor.ArgumentOf(token, missing);
            const int32_t limit = HttpTimeLimitOf(seconds);
            if (limit > 0) {
                s.httpTimeLimitSeconds = limit;
            } else if (!seconds.empty()) {
                ReleaseConsole->Output("-httptimeout takes whole seconds from 1 to %d: \"%s\" is ignored\n",
                                       kHttpTimeLimitLongestSeconds, seconds.c_str());
            }
        } else if (token == "-playback") {
            s.playback = true;
            s.recordFile = cursor.ArgumentOf(token, missing);
        } else if (token == "-output") {
            Console_SetOutputFile(cursor.ArgumentOf(token, missing).c_str());
        } else if (token == "-debugoutput") {
            Console_SetDebugOutputFile(cursor.ArgumentOf(token, missing).c_str());
        } else if (token == "-headless") {
            g_Headless = true;
        } else if (token == "-profiledump") {
            s.profileDumpFile = cursor.ArgumentOf(token, missing);
            s.profileDumpCount = std::atoi(cursor.ArgumentOf(token, missing).c_str());
        } else if (StartsWith(token, "revivivu:")) {
            s.launchArguments = LaunchArguments(token);
        } else if (token == "-sleepmargin") {
            Timing_SleepMargin = std::atoi(cursor.ArgumentOf(token, missing).c_str());
            s.sleepMarginGiven = true;
        } else if (token == "-multivb") {
            s.vertexBufferMethodGiven = true;
            s.singleBuffer = false;
        } else if (token == "-novb") {
            s.vertexBufferMethodGiven = true;
            s.noBuffer = true;
        } else if (token == "-manualvsync") {
            s.manualVsync = true;
        } else if (token == "-nodirectinput") {
            s.noDirectInput = true;
        } else if (token.size() > 1 && token[0] == '-' && std::isalpha(static_cast<unsigned char>(token[1]))) {
            s.unknownSwitches.push_back(token);
        }
    }

    // The input layer keeps its own copy of the record settings.
    g_Input.recording = s.record;
    g_Input.playback = s.playback;
    IO_SetRecordFileName((s.record || s.playback) ? s.recordFile.c_str() : nullptr);
}

bool CommandLine_BuildRestart(std::vector<std::string>& nextTokens) {
    CommandLineSettings& s = g_CommandLine;
    nextTokens.clear();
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
        g_GameChange = PendingGameChange{};
        return true;
    }
    if (s.exitGame) {
        nextTokens = {"-game", *s.exitGame};
        s.launched = false;
        s.launchSaveDirectory.clear();
        s.launchParentSaveDirectory.clear();
        g_ErrorAborting = false;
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
