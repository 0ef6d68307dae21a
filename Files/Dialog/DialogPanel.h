#pragma once
// The dialog panel drawn inside the game's window: a prompt, one edit line (input and file names)
// or two (login: user name, then the password shown masked) or none (message, question), and OK
// and Cancel buttons (Yes and No for a question; OK alone for a message), in the default font.
// Typed text comes from the window's text input; Tab moves between the edit lines, Return is OK,
// Escape is Cancel, and a click picks a line or a button. Closing the window cancels the panel and
// reaches the game as well. A modal panel is run over the last frame the game showed; an
// asynchronous one is drawn over every frame while the game runs.

#include <string>

#include "host/dialog/Dialogs.h"
#include "host/window/Window.h"

struct PanelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class DialogPanel {
public:
    // For an input or login request on a screen of the given size.
    DialogPanel(const HostDialogRequest& request, int screenWidth, int screenHeight);

    // One window message: typed characters, clicks and closing.
    void Take(const HostMessage& message);
    bool Done() const { return m_done; }
    // Whether closing the window ended the panel (the game must still hear of it).
    bool Closed() const { return m_closed; }
    HostDialogAnswer Answer() const;

    int FieldCount() const { return m_fields; }
    bool HasCancel() const { return m_request.kind != HostDialogKind::Message; }
    int Focus() const { return m_focus; }
    // An edit line as drawn: the password as one '*' a character.
    std::string Shown(int field) const;

    PanelRect box, prompt, fields[2], ok, cancel;

    // Draws the panel over what the screen holds now (the frame is open).
    void Draw() const;

private:
    void Type(uint32_t codePoint);
    void Finish(bool ok);

    HostDialogRequest m_request;
    bool m_login = false;
    int m_fields = 1;
    std::string m_text[2];
    int m_focus = 0;
    bool m_done = false, m_ok = false, m_closed = false;
    uint16_t m_highSurrogate = 0;
};

// True when the panel can be shown: the runner draws into a visible window.
bool DialogPanel_Available();
// Tests: the panel counts as available without a visible window.
void DialogPanel_SetAvailableForTests(bool available);
// Shows the panel until the player answers, presenting a frame after each batch of messages. While
// it runs the panel is the window's dialog hook, so the game's message loop (in the panel's loop
// and in every wait) hands it the player's input; a quit (the window closed, a termination signal)
// cancels it and reaches the game, which then ends.
HostDialogAnswer DialogPanel_Run(const HostDialogRequest& request);
// Draws the panel over the frame being drawn (open), leaving the game's drawing state as it was.
void DialogPanel_DrawOverFrame(const DialogPanel& panel);
// The screen the panel is laid out on.
int DialogPanel_ScreenWidth();
int DialogPanel_ScreenHeight();
