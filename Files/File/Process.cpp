/*
 * Starts other programs and opens files for the game. The Process functions add a console line and
 * a 0 or -1 result to the File functions, which split the argument text and end in Spawn. Spawn
 * either waits for the process or stores it in a list that the next start cleans up.
 */
#include "Files/File/Process.h"

#include <chrono>
#include <thread>

#include "Files/Base/Console.h"
#include "host/process/HostProcess.h"

namespace {

void (*g_WaitPump)() = nullptr;
std::vector<int64_t> g_Unwaited;  // started without waiting; reaped on later calls

// The index moves on only when nothing was erased, since an erase shifts the next entry into the
// same slot.
void ReapFinished() {
    for (size_t i = 0; i < g_Unwaited.size();) {
        if (HostProcess_HasEnded(g_Unwaited[i])) {
            g_Unwaited.erase(g_Unwaited.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// True means that the process started; how it ended is not looked at, even after a wait.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
    ReapFinished();
    const int64_t process = HostProcess_Start(program, arguments);
    if (process < 0) return false;
    if (!wait) {
        g_Unwaited.push_back(process);
        return true;
    }
    while (!HostProcess_HasEnded(process)) {
        // Called about every 50 ms on the waiting thread, so the caller can keep other work going.
        if (g_WaitPump) g_WaitPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

std::vector<std::string> Process_SplitArguments(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    const char* p = text;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) break;
        std::string argument;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r'))) {
            if (*p == '\\') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    ++backslashes;
                    ++p;
                }
                if (*p == '"') {
                    // 2n backslashes and a quote: n backslashes, the quote toggles; 2n+1: a literal quote.
                    argument.append(backslashes / 2, '\\');
                    // Three backslashes and a quote give one backslash and a literal quote, which
                    // is consumed here. Two give one backslash and leave the quote for the next
                    // pass, where it toggles.
                    if (backslashes % 2) {
                        argument += '"';
                        ++p;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    argument += '"';  // "" inside quotes is a literal quote
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            argument += *p++;
        }
        // Added even when empty, so a lone pair of quotes gives an empty argument. An unclosed
        // quote runs to the end of the text.
        out.push_back(std::move(argument));
    }
    return out;
}

bool File_Execute(const char* program, const char* arguments, bool wait) {
    if (!program || !*program) return false;
    return Spawn(program, Process_SplitArguments(arguments), wait);
}

bool File_ShellExecute(const char* file, const char* arguments) {
    if (!file || !*file) return false;
    if (HostProcess_IsExecutableFile(file)) {
        // A bare name means the file here, not a program found on the search path.
        std::string path = std::string(file).find('/') == std::string::npos ? std::string("./") + file : file;
        return Spawn(path, Process_SplitArguments(arguments), false);
    }
    // The arguments are not used when the desktop opens the file.
    return Spawn("xdg-open", {file}, false);
}

int Process_ExecuteProgram(const char* program, const char* arguments, bool wait) {
    if (File_Execute(program, arguments, wait)) return 0;
    ReleaseConsole->Output("Cannot execute %s\n", program ? program : "");
    return -1;
}

int Process_ExecuteShell(const char* file, const char* arguments) {
    // A null name counts as done and prints nothing, while an empty one is refused with a console
    // line.
    if (!file) return 0;
    if (File_ShellExecute(file, arguments)) return 0;
    ReleaseConsole->Output("Cannot execute %s\n", file);
    return -1;
}

void Process_SetWaitPump(void (*pump)()) { g_WaitPump = pump; }
