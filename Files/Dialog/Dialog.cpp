/*
 * Shows message, question, input, login and file-name dialogs, either blocking or asynchronously,
 * in a panel inside the game's window or through the host's dialogs. Blocking calls build a
 * request, and Show picks the route and trims the answer. Asynchronous calls go through Queue,
 * which ties a QueuedDialog to an async request and lets only the front of g_queue be on screen.
 * Its answer is stored and the request marked complete; Complete then turns the answer into the
 * event's map, and Cleanup frees the record and starts the next dialog. Dialog_Install must run
 * for a live panel to receive messages from TakeMessage.
 */
#include "Files/Dialog/Dialog.h"

#include <cstdlib>
#include <deque>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Dialog/DialogPanel.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Option/Options.h"
#include "Files/Base/AreaModule.h"
#include "host/dialog/Dialogs.h"
#include "host/window/Window.h"
#include "Files/Dialog/Dialog_Module.h"

namespace {

enum class AsyncKind { Input = 0, Question = 1, Message = 2, Login = 3 };

// Created in Queue and deleted in Cleanup, which is reached through the request's user pointer.
// g_queue only borrows these records, so removing one from the queue does not free it.
struct QueuedDialog {
    AsyncRequest* request = nullptr;
    AsyncKind kind = AsyncKind::Message;
    HostDialogRequest show;
    HostDialogAnswer answer;
    // Set by Complete and read by Cleanup, to tell a dialog whose event was built from one whose
    // request went away early.
    bool delivered = false;
};

// Oldest first; the front is the one on screen.
std::deque<QueuedDialog*> g_queue;

// Callers may pass null for an argument they don't have; constructing a std::string from null is
// undefined, so it becomes empty text here.
const char* Text(const char* text) { return text ? text : ""; }

// An answer as the buffers hold it: cut to their room, empty unless OK.
HostDialogAnswer Tidy(const HostDialogRequest& request, HostDialogAnswer answer) {
    // One byte is kept for the terminator. If the capacity were 16, room would be 15: a 10-byte
    // user name leaves 15 - 10 - 1 = 4 bytes for the password, and a 15-byte name leaves none. The
    // size test keeps the unsigned subtraction from wrapping.
    const size_t room = kDialogTextCapacity - 1;
    answer.text = Dialog_CutText(answer.text, room);
    if (request.kind == HostDialogKind::Login) {
        // The user name, '#' and the password share the buffer.
        answer.password =
            Dialog_CutText(answer.password, answer.text.size() < room ? room - answer.text.size() - 1 : 0);
    }
    if (!answer.ok) answer.text.clear(), answer.password.clear();
    return answer;
}

// A test hook rules panels out, so that requests reach HostDialog_Show instead of waiting for
// input in a window.
bool PanelPossible() { return !HostDialog_HasTestHook() && DialogPanel_Available(); }

bool IsFileChooser(HostDialogKind kind) { return kind == HostDialogKind::OpenFile || kind == HostDialogKind::SaveFile; }

// A file chooser as a panel: the file name typed in full, starting from the folder and name given.
HostDialogRequest FileNamePanel(const HostDialogRequest& request) {
    // Starts as a copy, so fields not changed here carry over. Directory "saves" with default name
    // "a.txt" becomes the editable text "saves/a.txt"; an empty directory adds no slash, which
    // would otherwise turn the name into one at the root.
    HostDialogRequest input = request;
    input.kind = HostDialogKind::Input;
    const char* what = request.kind == HostDialogKind::OpenFile ? "File to open:" : "File to save:";
    input.text = request.title.empty() ? std::string(what) : request.title + " - " + what;
    std::string start = request.directory;
    if (!start.empty() && start.back() != '/') start += '/';
    input.defaultText = start + request.defaultText;
    return input;
}

// Blocks until there is an answer. With a panel possible, input and login always use it, while
// messages, questions and file choosers use it only when no dialog program is installed. With no
// panel possible, everything goes to HostDialog_Show.
HostDialogAnswer Show(const HostDialogRequest& request) {
    GR_D3D_PrepareForDialog();
    // Input and login dialogs are drawn in the game's own window when it has one.
    const bool panel = PanelPossible();
    const bool noProgram = panel && !HostDialog_ProgramInstalled();
    // Messages and questions are the platform's message boxes, which need the desktop's dialog
    // program too: without it they are asked in the window as well.
    const bool box = request.kind == HostDialogKind::Message || request.kind == HostDialogKind::Question;
    const bool inWindow =
        panel && (request.kind == HostDialogKind::Input || request.kind == HostDialogKind::Login || (box && noProgram));
    // File choosers are the desktop's dialog program; without it the file name is asked in the window.
    const bool fileInWindow = noProgram && IsFileChooser(request.kind);
    HostDialogAnswer answer = inWindow       ? DialogPanel_Run(request)
                              : fileInWindow ? DialogPanel_Run(FileNamePanel(request))
                                             : HostDialog_Show(request);
    // Clearing ok has to come before Tidy, which then empties the text, so callers see the same
    // result as for a cancelled dialog.
    if (answer.unavailable) {
        ReleaseConsole->Output("No dialog program (zenity) is installed: the dialog is cancelled\n");
        answer.ok = false;
    }
    return Tidy(request, answer);
}

// The asynchronous dialog on screen as a panel while the game runs; null when none is.
std::unique_ptr<DialogPanel> g_live;

// Stores the answer before marking the request complete, since Complete reads it from the record.
// The record stays at the front of the queue until Cleanup removes it.
void Answered(QueuedDialog* front, const HostDialogAnswer& answer) {
    front->answer = answer;
    if (front->kind == AsyncKind::Question) {
        ReleaseConsole->Output(front->answer.ok ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    }
    front->request->status = kAsyncStatusComplete;
}

void StartNext() {
    if (g_queue.empty()) return;
    QueuedDialog* front = g_queue.front();
    // Unlike Show, this uses a panel for whatever kind is queued, even when a dialog program is
    // installed, because the frames must go on. Without a panel, Show blocks here and the request
    // is already complete when StartNext returns.
    if (PanelPossible()) {
        // Answered from the window's messages while the frames go on.
        g_live = std::make_unique<DialogPanel>(front->show, DialogPanel_ScreenWidth(), DialogPanel_ScreenHeight());
        return;
    }
    Answered(front, Show(front->show));
}

void FinishLiveIfDone() {
    if (!g_live || !g_live->Done() || g_queue.empty()) return;
    // Copied by value, because the panel that produced it is destroyed on the next line.
    const HostDialogAnswer answer = g_live->Answer();
    g_live.reset();
    Answered(g_queue.front(), Tidy(g_queue.front()->show, answer));
}

// The panel takes typing, presses on it and the window closing (which the game hears too). Key and
// button releases still reach the game, so nothing held when the panel came stays held there.
bool TakeMessage(const HostMessage& message) {
    // Returning true keeps the message from the game. Characters and key presses are taken
    // wherever the pointer is, but a mouse press only inside the panel's box; a press outside goes
    // to the game and not to the panel.
    if (!g_live) return false;
    bool taken = false;
    switch (message.kind) {
        case HostMessageKind::Char:
        case HostMessageKind::KeyDown: taken = true; break;
        case HostMessageKind::MouseDown: taken = g_live->box.Contains(message.x, message.y); break;
        default: break;
    }
    // Close and Quit are passed to the panel while taken stays false, which is how the game hears
    // them too.
    if (taken || message.kind == HostMessageKind::Close || message.kind == HostMessageKind::Quit) g_live->Take(message);
    FinishLiveIfDone();
    return taken;
}

// Builds the map the dialog event reads, with keys that depend on the kind. The text pointers
// refer to the record's own strings, which live until Cleanup deletes the record.
int32_t Complete(AsyncRequest* request, void* user, int32_t* map) {
    auto* dialog = static_cast<QueuedDialog*>(user);
    const HostDialogAnswer& a = dialog->answer;
    const double id = request->id;
    switch (dialog->kind) {
        case AsyncKind::Input: {
            // strtod reads a leading number and gives 0 when there is none: "12abc" has the value
            // 12 and "abc" has 0, while result keeps the full text.
            const DsMapPair pairs[] = {{"id", id, nullptr},
                                       {"result", 0, a.text.c_str()},
                                       {"value", std::strtod(a.text.c_str(), nullptr), nullptr},
                                       {"status", a.ok ? 1.0 : 0.0, nullptr}};
            *map = DsMap_CreateWithPairs(4, pairs);
            break;
        }
        case AsyncKind::Question: {
            const DsMapPair pairs[] = {{"id", id, nullptr},
                                       {"result", 0, a.ok ? "1" : ""},
                                       {"value", a.ok ? 1.0 : 0.0, nullptr},
                                       {"status", a.ok ? 1.0 : 0.0, nullptr}};
            *map = DsMap_CreateWithPairs(4, pairs);
            break;
        }
        case AsyncKind::Message: {
            // A message has no choice to report, so its status is 1 however it was closed.
            const DsMapPair pairs[] = {{"id", id, nullptr}, {"status", 1, nullptr}};
            *map = DsMap_CreateWithPairs(2, pairs);
            break;
        }
        case AsyncKind::Login: {
            // Status is the user name's length plus one, so "bob" gives 4. A cancelled login or an
            // empty name gives 0.
            const double status = a.ok && !a.text.empty() ? static_cast<double>(a.text.size() + 1) : 0.0;
            const DsMapPair pairs[] = {{"id", id, nullptr},
                                       {"username", 0, a.text.c_str()},
                                       {"password", 0, a.password.c_str()},
                                       {"status", status, nullptr}};
            *map = DsMap_CreateWithPairs(4, pairs);
            break;
        }
    }
    // Has to be set before Cleanup runs, which starts the next dialog only after a delivered one.
    dialog->delivered = true;
    return kEventDialog;
}

// After the event has run: the next dialog is shown.
void Cleanup(AsyncRequest* request) {
    auto* dialog = static_cast<QueuedDialog*>(request->user);
    // Worked out before the erase, which changes the front. A dialog still waiting its turn can
    // thus be withdrawn without closing the panel on screen.
    const bool wasShown = !g_queue.empty() && g_queue.front() == dialog;
    std::erase(g_queue, dialog);
    // Read before the delete, as it is needed afterwards.
    const bool delivered = dialog->delivered;
    delete dialog;
    if (wasShown && !delivered) g_live.reset();  // the request went before its answer
    if (delivered && wasShown) StartNext();
}

int32_t Queue(AsyncKind kind, HostDialogRequest show) {
    auto* dialog = new QueuedDialog{nullptr, kind, std::move(show), {}, false};
    // The request must be stored in the record before StartNext, because a blocking dialog is
    // answered inside that call and Answered writes through this pointer.
    dialog->request = Async_CreateRequest(Complete, Cleanup, dialog, true);
    const int32_t id = dialog->request->id;
    g_queue.push_back(dialog);
    // A size of 1 means nothing was ahead of this dialog, so it is shown at once. Otherwise it
    // waits for Cleanup of the one in front.
    if (g_queue.size() == 1) StartNext();
    return id;
}

std::optional<std::string> ChooseFile(HostDialogKind kind, const char* filter, const char* defaultName,
                                      const char* directory, const char* title) {
    HostDialogRequest request;
    request.kind = kind;
    request.title = Text(title);
    request.filter = Text(filter);
    request.defaultText = Text(defaultName);
    request.directory = Text(directory);
    HostDialogAnswer answer = Show(request);
    // An OK with no name counts as a cancel, so a returned path is never empty.
    if (!answer.ok || answer.text.empty()) return std::nullopt;
    return answer.text;
}

}  // namespace

void Dialog_DrawOverFrame() {
    // Done first, so that a panel which has just finished is not drawn for another frame.
    FinishLiveIfDone();
    if (g_live) DialogPanel_DrawOverFrame(*g_live);
}

// Cuts UTF-8 text to at most maxBytes without splitting a character. For "aé" (bytes 61 C3 A9) and
// a limit of 2, byte 2 is a continuation byte, so end steps back to 1, where C3 starts the
// character, and "a" is returned.
std::string Dialog_CutText(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Returns false on cancel and leaves result untouched. An OK with an empty text is still an
// answer: it returns true and empties result.
bool Dialog_InputQuery(const char* title, const char* prompt, const char* defaultText, std::string& result) {
    HostDialogRequest request;
    request.kind = HostDialogKind::Input;
    request.title = Text(title);
    request.text = Text(prompt);
    request.defaultText = Dialog_CutText(Text(defaultText), kDialogTextCapacity - 1);
    HostDialogAnswer answer = Show(request);
    if (!answer.ok) return false;
    result = answer.text;
    return true;
}

void Dialog_Message(const char* text) {
    // In the remaining case a panel is possible and no program is installed, which is exactly when
    // Show draws a message in the window.
    if (!PanelPossible() || HostDialog_ProgramInstalled()) {
        Dialog_MessageBox(text);
        return;
    }
    HostDialogRequest request;
    request.kind = HostDialogKind::Message;
    request.text = Text(text);
    Show(request);
}

bool Dialog_Question(const char* title, const char* question) {
    HostDialogRequest request;
    request.kind = HostDialogKind::Question;
    request.title = Text(title);
    request.text = Text(question);
    const bool yes = Show(request).ok;
    ReleaseConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

int32_t Dialog_QueueAsync(const char* title, const char* prompt, const char* defaultText) {
    HostDialogRequest show;
    show.kind = HostDialogKind::Input;
    show.title = Text(title);
    show.text = Text(prompt);
    show.defaultText = Dialog_CutText(Text(defaultText), kDialogTextCapacity - 1);
    return Queue(AsyncKind::Input, std::move(show));
}

int32_t Dialog_QuestionAsync(const char* title, const char* question) {
    HostDialogRequest show;
    show.kind = HostDialogKind::Question;
    show.title = Text(title);
    show.text = Text(question);
    return Queue(AsyncKind::Question, std::move(show));
}

int32_t Dialog_MessageAsync(const char* title, const char* message) {
    HostDialogRequest show;
    show.kind = HostDialogKind::Message;
    show.title = Text(title);
    show.text = Text(message);
    return Queue(AsyncKind::Message, std::move(show));
}

int32_t Dialog_LoginAsync(const char* defaultUser, const char* defaultPassword) {
    HostDialogRequest show;
    show.kind = HostDialogKind::Login;
    show.title = "Login";
    show.defaultText = Dialog_CutText(Text(defaultUser), kDialogTextCapacity - 1);
    show.defaultPassword = Dialog_CutText(Text(defaultPassword), kDialogTextCapacity - 1);
    return Queue(AsyncKind::Login, std::move(show));
}

std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* directory,
                                                  const char* title) {
    return ChooseFile(HostDialogKind::OpenFile, filter, defaultName, directory, title);
}

std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* directory,
                                                  const char* title) {
    std::optional<std::string> path = ChooseFile(HostDialogKind::SaveFile, filter, defaultName, directory, title);
    // A name typed without an extension gets the first pattern's, as the platform's save dialog adds it.
    const std::string extension = Dialog_DefaultExtension(filter);
    // An extension holding a wildcard or several patterns is not appended: "All|*.*" yields "*",
    // and "Images|*.png;*.jpg" yields "png;*.jpg".
    if (path && !extension.empty() && extension.find_first_of("*?;") == std::string::npos) {
        const size_t slash = path->find_last_of('/');
        // The dot is looked for from the last slash on, so one in a folder name does not count:
        // "/a.b/save" becomes "/a.b/save.txt", while "/a.b/save.dat" stays as it is.
        if (path->find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) *path += "." + extension;
    }
    return path;
}

// Takes what lies between the first dot after the first bar and the next bar. In
// "Text|*.txt|All|*.*" the bar is at 4, the dot at 6 and the next bar at 10, so 10 - 6 - 1 = 3
// characters give "txt". Without a bar or a later dot the result is empty.
std::string Dialog_DefaultExtension(const char* filter) {
    const std::string text = Text(filter);
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return {};
    const size_t dot = text.find('.', bar + 1);
    if (dot == std::string::npos) return {};
    const size_t end = text.find('|', dot + 1);
    return text.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}

void Dialog_Install() { g_WindowDialogMessageHook = TakeMessage; }

// Once the queue is empty, a Cleanup that runs later finds its dialog not shown, so it deletes the
// record without starting another dialog.
void Dialog_Reset() {
    // The queued records belong to the request list, whose reset frees them.
    g_queue.clear();
    g_live.reset();
    DialogPanel_SetAvailableForTests(false);
    HostDialog_SetTestHook(nullptr);
}
