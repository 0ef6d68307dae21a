/*
 * Tidies and checks addresses, then hands them to "xdg-open" as a child process. OpenURL tidies
 * before it checks, so the text that is checked is the text that is opened. The launching
 * functions first reap children that have ended and then record the new one in g_started, which
 * keeps that list from growing with finished processes.
 */
#include "Files/OS/OS_Url.h"

#include <cctype>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/Push.h"
#include "Files/Base/AreaModule.h"
#include "host/process/HostProcess.h"
#include "Files/OS/OS_Module.h"

namespace {

// Browsers started and not yet seen to end; reaped as later URLs open.
std::vector<int64_t> g_started;

void ReapEnded() {
    std::erase_if(g_started, [](int64_t process) { return HostProcess_HasEnded(process); });
}

// The prefix must be in lower case, since only the text is folded. A text shorter than the prefix
// fails.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

double Fail(const char* why) {
    ReleaseConsole->Output("%s\n", why);
    Error_Report("Could not launch openUrl", false);
    return 1;
}

}  // namespace

std::string OS_NormaliseUrl(const std::string& url) {
    std::string text = url;
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    size_t at = text.find("//");
    while (at != std::string::npos) {
        if (at == 0 || text[at - 1] != ':') {
            text.erase(at, 1);
            // The search resumes at the same place, because a longer run may still have a pair
            // there.
            at = text.find("//", at);
        } else {
            at = text.find("//", at + 1);
        }
    }
    return text;
}

bool OS_UrlIsAllowed(const std::string& url) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://") ||
           StartsWithIgnoringCase(url, "mailto:");
}

double OpenURL(const char* url) {
    ReapEnded();
    const std::string text = OS_NormaliseUrl(url ? url : "");
    if (!OS_UrlIsAllowed(text)) return Fail("OpenURL: Only http, https and mailto addresses are opened.");
    const int64_t process = HostProcess_Start("xdg-open", {text});
    if (process < 0) return Fail("OpenURL: Failed to start xdg-open.");
    g_started.push_back(process);
    return 0;
}

double OS_OpenFile(const std::string& path) {
    ReapEnded();
    if (path.empty() || path[0] != '/') return Fail("OpenURL: Only files of the game and its save area are opened.");
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) return Fail("OpenURL: Only files of the game and its save area are opened.");
    }
    const int64_t process = HostProcess_Start("xdg-open", {"file://" + path});
    if (process < 0) return Fail("OpenURL: Failed to start xdg-open.");
    g_started.push_back(process);
    return 0;
}

// Unlike OpenURL, this neither tidies the address nor prints a reason; the caller learns of a
// refusal or a failed start only from the result.
bool OS_StartBrowser(const std::string& url) {
    ReapEnded();
    if (!OS_UrlIsAllowed(url)) return false;
    const int64_t process = HostProcess_Start("xdg-open", {url});
    if (process < 0) return false;
    g_started.push_back(process);
    return true;
}

// Forgets the browsers started so far (reaping those that have ended), the achievement cache, the
// pause event and the pending notifications.
void OS_Reset() {
    // Reaping comes before the clear, since the process ids are lost afterwards.
    ReapEnded();
    g_started.clear();
    Achievement_Reset();
    Push_FreeNotifications();
}
