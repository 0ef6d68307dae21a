/*
 * Offers the error buttons and returns the id of the one pressed. Both the test answer and the SDL
 * box take their choices from Buttons, so a test sees the same ids in the same order as a player
 * would.
 */
#include "host/dialog/ErrorDialog.h"

#include <SDL.h>

#include <vector>

#include "host/dialog/Dialogs.h"

namespace {

HostErrorDialogAnswer g_testAnswer = nullptr;

struct Button {
    int id;
    const char* label;
};

std::vector<Button> Buttons(bool canIgnore) {
    std::vector<Button> buttons{{kHostErrorAbort, "Abort"}};
    if (canIgnore) buttons.push_back({kHostErrorIgnore, "Ignore"});
    buttons.push_back({kHostErrorCopy, "Copy"});
    buttons.push_back({kHostErrorClear, "Clear"});
    return buttons;
}

}  // namespace

bool HostErrorDialog_CanShow() { return g_testAnswer != nullptr || HostDialog_PlayerCanSee(); }

int HostErrorDialog_Ask(const char* caption, const char* text, bool canIgnore) {
    const std::vector<Button> buttons = Buttons(canIgnore);
    if (g_testAnswer) {
        std::vector<int> ids;
        for (const Button& button : buttons) ids.push_back(button.id);
        // The id array lives only for this call, so the test answer must not keep the pointer.
        return g_testAnswer(text ? text : "", ids.data(), static_cast<int>(ids.size()));
    }
    if (!HostDialog_PlayerCanSee()) return -1;
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& button : buttons) data.push_back({0, button.id, button.label});
    // Return picks Abort, the first button; Escape picks Ignore when the error may be ignored.
    data.front().flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Index 1 relies on Buttons placing Ignore directly after Abort; a new button between them
    // would take over Escape.
    if (canIgnore) data[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // Starting at -1 keeps a box closed without a choice from passing as a button.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

void HostErrorDialog_SetTestAnswer(HostErrorDialogAnswer answer) { g_testAnswer = answer; }
