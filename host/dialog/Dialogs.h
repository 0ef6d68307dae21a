#pragma once
// The dialogs a game opens for its player: a message, a yes/no question, a line of input, a login
// (user name and a masked password), and the open and save file choosers. Messages and questions
// are the platform's message boxes; input, login and file dialogs run the desktop's dialog program
// ("zenity") without a shell when it is installed. With no display every dialog answers as a
// player who cancels, at once. A test hook answers in the player's place.

#include <functional>
#include <vector>
#include <string>

enum class HostDialogKind { Message, Question, Input, Login, OpenFile, SaveFile };

struct HostDialogRequest {
    HostDialogKind kind = HostDialogKind::Message;
    std::string title;
    std::string text;             // message, question or prompt
    std::string defaultText;      // input: the edit's text; login: the user name; files: the name
    std::string defaultPassword;  // login
    std::string filter;           // files: "description|pattern|description|pattern..."
    std::string directory;        // files: where to start
};

struct HostDialogAnswer {
    bool ok = false;           // OK or Yes; false for Cancel, No, or a dialog that could not be shown
    std::string text;          // input: the entered text; login: the user name; files: the chosen path
    std::string password;      // login
    bool unavailable = false;  // the dialog could not be shown at all (no dialog program)
};

using HostDialogHook = std::function<void(const HostDialogRequest& request, HostDialogAnswer& answer)>;
// Tests: every dialog is answered by the hook (an empty hook restores the real dialogs).
void HostDialog_SetTestHook(HostDialogHook hook);
bool HostDialog_HasTestHook();
// True when a player can see a dialog: a display, and no off-screen video driver.
bool HostDialog_PlayerCanSee();
// True when the desktop's dialog program is installed (it is looked for on every call).
bool HostDialog_ProgramInstalled();

// Shows the dialog and waits for the answer.
HostDialogAnswer HostDialog_Show(const HostDialogRequest& request);
