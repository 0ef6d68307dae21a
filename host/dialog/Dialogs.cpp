/*
 * Shows a dialog and turns its outcome into one answer structure. HostDialog_Show tries the test
 * hook first, then gives up if no player could see a dialog, then uses SDL boxes for messages and
 * questions and the external program for the other kinds. The answer starts as a cancel, so a path
 * that returns early reads as one.
 */
#include "host/dialog/Dialogs.h"

#include <SDL.h>

#include "host/process/HostProcess.h"

namespace {

HostDialogHook g_hook;

constexpr char kDialogProgram[] = "zenity";

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// "description|pattern|..." as the dialog program's filters: "description | pattern pattern".
std::vector<std::string> FilterArguments(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets an empty filter or a trailing bar yield a final empty part; start then passes
    // the size and ends the loop.
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> arguments;
    // Parts are taken in pairs and an odd last one is dropped. "Text|*.txt;*.md" becomes
    // "--file-filter=Text | *.txt *.md", and an empty filter gives no argument.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        arguments.push_back("--file-filter=" + parts[i] + " | " + patterns);
    }
    return arguments;
}

HostDialogAnswer RunDialogProgram(const HostDialogRequest& request) {
    HostDialogAnswer answer;
    // Only this case sets unavailable; a dialog nobody could see is answered as a plain cancel.
    if (!HostDialog_ProgramInstalled()) {
        answer.unavailable = true;
        return answer;
    }
    std::vector<std::string> arguments = {"--title=" + request.title};
    switch (request.kind) {
        case HostDialogKind::Input:
            arguments.insert(arguments.end(),
                             {"--entry", "--text=" + request.text, "--entry-text=" + request.defaultText});
            break;
        case HostDialogKind::Login: arguments.insert(arguments.end(), {"--password", "--username"}); break;
        case HostDialogKind::OpenFile:
        case HostDialogKind::SaveFile: {
            arguments.push_back("--file-selection");
            if (request.kind == HostDialogKind::SaveFile)
                arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
            std::string start = request.directory;
            if (!start.empty() && start.back() != '/') start += '/';
            // With a folder but no default name the argument ends in '/', which makes the chooser
            // start in that folder with no file picked.
            if (!start.empty() || !request.defaultText.empty())
                arguments.push_back("--filename=" + start + request.defaultText);
            for (std::string& filter : FilterArguments(request.filter)) arguments.push_back(std::move(filter));
            break;
        }
        default: break;
    }
    std::string output;
    // The program exits with 0 only when the player accepts, so any other result leaves the texts
    // empty.
    answer.ok = HostProcess_RunCapture(kDialogProgram, arguments, output, 64 * 1024) == 0;
    if (!answer.ok) return answer;
    output = WithoutLineEnd(output);
    if (request.kind == HostDialogKind::Login) {
        // The program prints the user name, a bar and the password. Splitting at the first bar
        // keeps later ones in the password: "ann|a|b" gives "ann" and "a|b".
        const size_t bar = output.find('|');
        answer.text = output.substr(0, bar);
        answer.password = bar == std::string::npos ? std::string() : output.substr(bar + 1);
    } else {
        answer.text = output;
    }
    return answer;
}

}  // namespace

bool HostDialog_ProgramInstalled() {
    std::string output;
    return HostProcess_RunCapture(kDialogProgram, {"--version"}, output, 256) == 0;
}

void HostDialog_SetTestHook(HostDialogHook hook) { g_hook = std::move(hook); }
bool HostDialog_HasTestHook() { return static_cast<bool>(g_hook); }

HostDialogAnswer HostDialog_Show(const HostDialogRequest& request) {
    HostDialogAnswer answer;
    // The hook comes before the visibility check so that tests get their answers without a
    // display.
    if (g_hook) {
        g_hook(request, answer);
        return answer;
    }
    if (!HostDialog_PlayerCanSee()) return answer;
    switch (request.kind) {
        case HostDialogKind::Message:
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, request.title.c_str(), request.text.c_str(), nullptr);
            answer.ok = true;
            return answer;
        case HostDialogKind::Question: {
            const SDL_MessageBoxButtonData buttons[] = {
                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            };
            SDL_MessageBoxData box{};
            box.flags = SDL_MESSAGEBOX_INFORMATION;
            box.title = request.title.c_str();
            box.message = request.text.c_str();
            box.numbuttons = 2;
            box.buttons = buttons;
            int chosen = 0;
            // Only the Yes button has id 1, so No, Escape or a box that failed to open all count
            // as not ok.
            answer.ok = SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
            return answer;
        }
        default: return RunDialogProgram(request);
    }
}
