/*
 * Lays out, edits and draws a dialog as a panel inside the game's own picture. The constructor
 * fixes the rectangles once; window messages then change the text, the focus or the answer, while
 * drawing and hit testing read those same rectangles. A modal run makes its panel the window's
 * message hook, alternates message handling with drawn frames until there is an answer, then puts
 * the earlier hook back. An asynchronous panel stays with the caller, which has it drawn over a
 * frame already open.
 */
#include "Files/Dialog/DialogPanel.h"

#include <algorithm>

#include "Files/Base/RunHooks.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/Timing.h"

namespace {

constexpr int kLine = 20;     // height of one text row
constexpr int kPadding = 10;  // around the panel's contents
constexpr int kButtonWidth = 80;
constexpr uint32_t kBackColour = 0x303030, kEditColour = 0x000000, kFrameColour = 0xC0C0C0, kTextColour = 0xFFFFFF,
                   kFocusColour = 0x00C0FF;

// Encodes one code point by size, the lead byte taking the top bits and each further byte six
// more: U+00E9 becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Removes the last whole UTF-8 character.
void EraseLast(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: in "ab\xC3\xA9" it moves
    // from index 3 to 2, and the erase leaves "ab".
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    text.erase(at);
}

// Counts the bytes that start a character, so "pw\xC3\xBC" is 3 characters in 4 bytes.
size_t CharacterCount(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The far corner passed is the last pixel inside the box, hence the - 1: x 10 with width 5 runs
// from 10 to 14.
void Fill(const PanelRect& r, uint32_t colour) {
    Draw_RectangleColour(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width - 1),
                         static_cast<float>(r.y + r.height - 1), colour, colour, colour, colour, false);
}
// An outline is drawn just outside its corners: they are moved in so that it lies on the box's edge.
void Frame(const PanelRect& r, uint32_t colour) {
    Draw_RectangleColour(static_cast<float>(r.x + 1), static_cast<float>(r.y + 1),
                         static_cast<float>(r.x + r.width - 2), static_cast<float>(r.y + r.height - 2), colour, colour,
                         colour, colour, true);
}
void Write(int x, int y, const std::string& text) {
    Draw_SetColour(kTextColour);
    Text_Draw(static_cast<float>(x), static_cast<float>(y), text.c_str(), -1, -1);
}

// The modal panel being run. While it runs it is the window's dialog hook: every message the
// game's own message loop meets, in the panel's loop or in any wait, reaches it first.
DialogPanel* g_running = nullptr;

// The panel takes typing and presses; releases, moves and the rest still reach the game, so that
// nothing held when the panel came stays held there. Closing the window (or a termination signal,
// which arrives as a close) cancels the panel and goes on to the game, which ends.
bool TakeModalMessage(const HostMessage& message) {
    if (!g_running || g_running->Done()) return false;  // what follows the answer is the game's
    switch (message.kind) {
        // Text arrives as Char, and Take ignores KeyDown; key presses are claimed here only so
        // that the game does not act on them while the panel is up.
        case HostMessageKind::Char:
        case HostMessageKind::KeyDown:
        case HostMessageKind::MouseDown: g_running->Take(message); return true;
        case HostMessageKind::Close:
        case HostMessageKind::Quit: g_running->Take(message); return false;
        default: return false;
    }
}

}  // namespace

// Rows are stacked 30 pixels apart. A login on a 640 by 480 screen has 4 rows, so the box is 400
// by 130 at (120, 175), with the prompt at y 185, the edit lines at 215 and 245 and the buttons at
// 275, which leaves 10 below them.
DialogPanel::DialogPanel(const HostDialogRequest& request, int screenWidth, int screenHeight)
    : m_request(request), m_login(request.kind == HostDialogKind::Login) {
    const bool noFields = request.kind == HostDialogKind::Message || request.kind == HostDialogKind::Question;
    m_fields = m_login ? 2 : noFields ? 0 : 1;
    m_text[0] = request.defaultText;
    m_text[1] = m_login ? request.defaultPassword : std::string();
    const int rows = m_fields + 2;  // prompt, the edit lines, the buttons
    box.width = std::min(std::max(screenWidth - 2 * kPadding, 1), 400);
    box.height = rows * (kLine + kPadding) + kPadding;
    box.x = (screenWidth - box.width) / 2;
    // On a screen lower than the panel the box starts at the top, so that the prompt and first
    // rows stay visible and the excess runs off the bottom.
    box.y = std::max((screenHeight - box.height) / 2, 0);
    const int inner = box.width - 2 * kPadding;
    int y = box.y + kPadding;
    prompt = {box.x + kPadding, y, inner, kLine};
    for (int i = 0; i < FieldCount(); ++i) {
        y += kLine + kPadding;
        fields[i] = {box.x + kPadding, y, inner, kLine};
    }
    y += kLine + kPadding;
    cancel = {box.x + box.width - kPadding - kButtonWidth, y, kButtonWidth, kLine};
    // OK is placed from Cancel's rectangle even when the kind has no Cancel, so it keeps the same
    // spot in every kind of dialog.
    ok = {cancel.x - kPadding - kButtonWidth, y, kButtonWidth, kLine};
}

void DialogPanel::Finish(bool answeredOk) {
    m_done = true;
    m_ok = answeredOk;
}

void DialogPanel::Type(uint32_t c) {
    // These are character codes: backspace, Tab, Return and Escape.
    switch (c) {
        case 8:
            if (FieldCount() > 0) EraseLast(m_text[m_focus]);
            return;
        case 9:
            // The field check also guards the modulo against zero; with a single line the focus
            // wraps back to 0.
            if (FieldCount() > 0) m_focus = (m_focus + 1) % FieldCount();
            return;
        case 13: Finish(true); return;
        // Without a Cancel button Escape can only acknowledge, so a message answers OK and the
        // other kinds answer cancel.
        case 27: Finish(!HasCancel()); return;
        default: break;
    }
    if (c < 0x20 || c == 0x7F || FieldCount() == 0) return;
    AppendUtf8(m_text[m_focus], c);
}

void DialogPanel::Take(const HostMessage& message) {
    if (m_done) return;
    switch (message.kind) {
        case HostMessageKind::Char: {
            const uint16_t unit = message.unit;
            // Characters above U+FFFF come as two units in two messages, so the first is held
            // until the second: D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A second
            // unit on its own types nothing, and a first unit followed by an ordinary character is
            // dropped.
            if (unit >= 0xD800 && unit < 0xDC00) {
                m_highSurrogate = unit;
                return;
            }
            if (unit >= 0xDC00 && unit < 0xE000) {
                if (m_highSurrogate) Type(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                m_highSurrogate = 0;
                return;
            }
            m_highSurrogate = 0;
            Type(unit);
            return;
        }
        case HostMessageKind::MouseDown:
            if (message.button != 1) return;
            if (ok.Contains(message.x, message.y)) Finish(true);
            // The cancel rectangle is laid out even for a message, where no button is drawn, so a
            // click there must be ruled out by HasCancel.
            if (HasCancel() && cancel.Contains(message.x, message.y)) Finish(false);
            for (int i = 0; i < FieldCount(); ++i) {
                if (fields[i].Contains(message.x, message.y)) m_focus = i;
            }
            return;
        case HostMessageKind::Close:
        case HostMessageKind::Quit:
            m_closed = true;
            Finish(false);
            return;
        default: return;
    }
}

HostDialogAnswer DialogPanel::Answer() const {
    HostDialogAnswer answer;
    // Typed text leaves the panel only with an OK; an unfinished or cancelled panel gives empty
    // strings.
    answer.ok = m_done && m_ok;
    if (answer.ok) {
        answer.text = m_text[0];
        if (m_login) answer.password = m_text[1];
    }
    return answer;
}

std::string DialogPanel::Shown(int field) const {
    if (field < 0 || field >= FieldCount()) return {};
    if (m_login && field == 1) return std::string(CharacterCount(m_text[1]), '*');
    return m_text[field];
}

void DialogPanel::Draw() const {
    Fill(box, kBackColour);
    Frame(box, kFrameColour);
    Write(prompt.x, prompt.y, m_login ? std::string("User name and password") : m_request.text);
    for (int i = 0; i < FieldCount(); ++i) {
        Fill(fields[i], kEditColour);
        Frame(fields[i], i == m_focus ? kFocusColour : kFrameColour);
        Write(fields[i].x + 4, fields[i].y + 2, Shown(i) + (i == m_focus ? "_" : ""));
    }
    const bool question = m_request.kind == HostDialogKind::Question;
    for (const PanelRect* button : {&ok, &cancel}) {
        if (button == &cancel && !HasCancel()) continue;
        Fill(*button, kEditColour);
        Frame(*button, kFrameColour);
        const char* label = button == &ok ? (question ? "Yes" : "OK") : (question ? "No" : "Cancel");
        Write(button->x + 8, button->y + 2, label);
    }
}

namespace {
bool g_availableForTests = false;
}  // namespace

bool DialogPanel_Available() {
    // The screen texture is required even under test, because the panel takes its size from it.
    return g_ScreenTexture && (g_availableForTests || (HostWindow_Exists() && HostDialog_PlayerCanSee()));
}

void DialogPanel_SetAvailableForTests(bool available) { g_availableForTests = available; }

namespace {

// The drawing state the game set, put back after the panel is drawn.
struct SavedDrawState {
    // The initialisers read the game's settings before the body replaces them with the panel's
    // own.
    SavedDrawState()
        : colour(Draw_GetColour()),
          alpha(Draw_GetAlpha()),
          font(Text_GetFont()),
          halign(Text_GetHAlign()),
          valign(Text_GetVAlign()) {
        Text_SetFont(-1);
        Text_SetHAlign(0);
        Text_SetVAlign(0);
        Draw_SetAlpha(1.0);
    }
    ~SavedDrawState() {
        Draw_SetColour(colour);
        Draw_SetAlpha(alpha);
        Text_SetFont(font);
        Text_SetHAlign(halign);
        Text_SetVAlign(valign);
    }
    uint32_t colour;
    float alpha;
    int font, halign, valign;
};

void DrawOnScreen(const DialogPanel& panel, int width, int height) {
    GR_D3D_SetViewport(0, 0, width, height);
    GR_SetProjectionOrtho(0, 0, static_cast<float>(width), static_cast<float>(height), 0);
    panel.Draw();
    // Flushed here so that the panel's shapes and text are drawn under this viewport and
    // projection, before the caller restores its state.
    VertexBuilder_Flush();
}

}  // namespace

int DialogPanel_ScreenWidth() { return g_ScreenTexture ? g_ScreenTexture->width : 0; }
int DialogPanel_ScreenHeight() { return g_ScreenTexture ? g_ScreenTexture->height : 0; }

void DialogPanel_DrawOverFrame(const DialogPanel& panel) {
    SavedDrawState saved;
    DrawOnScreen(panel, DialogPanel_ScreenWidth(), DialogPanel_ScreenHeight());
}

HostDialogAnswer DialogPanel_Run(const HostDialogRequest& request) {
    const int width = DialogPanel_ScreenWidth(), height = DialogPanel_ScreenHeight();
    DialogPanel panel(request, width, height);
    // The previous panel and hook are kept so that a run started inside another hands input back
    // to the outer one.
    DialogPanel* outer = g_running;
    bool (*outerHook)(const HostMessage&) = g_WindowDialogMessageHook;
    g_running = &panel;
    g_WindowDialogMessageHook = TakeModalMessage;
    {
        // The next frame sets its own views.
        SavedDrawState saved;
        while (!panel.Done()) {
            // The game's message loop: the panel takes the player's input, and a quit ends the game.
            Window_ProcessMessages();
            // The quit may have been met without passing through the hook, so the panel is told
            // directly; if it is already done, Take ignores this.
            if (g_RunState.quitReceived) panel.Take(HostMessage{.kind = HostMessageKind::Quit});
            if (panel.Done()) break;
            if (!Start_Frame()) break;  // no device to draw with: answered as cancelled
            DrawOnScreen(panel, width, height);
            End_Frame(true);
            Timing_Sleep(10000);  // a frame's worth of waiting for the player between redraws
        }
    }
    // Both ways out of the loop come through here; the hook must not outlive the panel, which is a
    // local of this function.
    g_WindowDialogMessageHook = outerHook;
    g_running = outer;
    return panel.Answer();
}
