/*
 * Turns SDL events into window messages and answers direct questions about keys and the cursor.
 * One table, built on first use, gives each scancode its virtual key; event translation reads it
 * forwards and HostInput_IsKeyDown searches it backwards. Typed text comes from SDL's text events
 * as UTF-16 units, while a few control characters are added from the key presses themselves.
 * Translated messages are appended to the caller's list, whereas synthesised keys are posted
 * straight to the window.
 */
#include "host/input/Input.h"
#include "host/input/InputEvents.h"

#include <SDL2/SDL.h>

#include <array>

namespace {

// Several rows may share a virtual key: both Enter keys give 13 and differ only in the extended
// flag.
struct KeyEntry {
    SDL_Scancode scancode;
    int virtualKey;
    bool extended;
};

// Positional keys: the number of each key is the one a US layout gives it.
constexpr KeyEntry kKeyEntries[] = {
    {SDL_SCANCODE_RETURN, 13, false},
    {SDL_SCANCODE_ESCAPE, 27, false},
    {SDL_SCANCODE_BACKSPACE, 8, false},
    {SDL_SCANCODE_TAB, 9, false},
    {SDL_SCANCODE_SPACE, 32, false},
    {SDL_SCANCODE_MINUS, 189, false},
    {SDL_SCANCODE_EQUALS, 187, false},
    {SDL_SCANCODE_LEFTBRACKET, 219, false},
    {SDL_SCANCODE_RIGHTBRACKET, 221, false},
    {SDL_SCANCODE_BACKSLASH, 220, false},
    {SDL_SCANCODE_NONUSHASH, 220, false},
    {SDL_SCANCODE_SEMICOLON, 186, false},
    {SDL_SCANCODE_APOSTROPHE, 222, false},
    {SDL_SCANCODE_GRAVE, 192, false},
    {SDL_SCANCODE_COMMA, 188, false},
    {SDL_SCANCODE_PERIOD, 190, false},
    {SDL_SCANCODE_SLASH, 191, false},
    {SDL_SCANCODE_CAPSLOCK, 20, false},
    {SDL_SCANCODE_PRINTSCREEN, 44, true},
    {SDL_SCANCODE_SCROLLLOCK, 145, false},
    {SDL_SCANCODE_PAUSE, 19, false},
    {SDL_SCANCODE_INSERT, 45, true},
    {SDL_SCANCODE_HOME, 36, true},
    {SDL_SCANCODE_PAGEUP, 33, true},
    {SDL_SCANCODE_DELETE, 46, true},
    {SDL_SCANCODE_END, 35, true},
    {SDL_SCANCODE_PAGEDOWN, 34, true},
    {SDL_SCANCODE_RIGHT, 39, true},
    {SDL_SCANCODE_LEFT, 37, true},
    {SDL_SCANCODE_DOWN, 40, true},
    {SDL_SCANCODE_UP, 38, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144, true},
    {SDL_SCANCODE_KP_DIVIDE, 111, true},
    {SDL_SCANCODE_KP_MULTIPLY, 106, false},
    {SDL_SCANCODE_KP_MINUS, 109, false},
    {SDL_SCANCODE_KP_PLUS, 107, false},
    {SDL_SCANCODE_KP_ENTER, 13, true},
    {SDL_SCANCODE_KP_0, 96, false},
    {SDL_SCANCODE_KP_PERIOD, 110, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 226, false},
    {SDL_SCANCODE_APPLICATION, 93, true},
    {SDL_SCANCODE_LCTRL, 17, false},
    {SDL_SCANCODE_LSHIFT, 16, false},
    {SDL_SCANCODE_LALT, 18, false},
    {SDL_SCANCODE_LGUI, 91, true},
    {SDL_SCANCODE_RCTRL, 17, true},
    {SDL_SCANCODE_RSHIFT, 16, false},
    {SDL_SCANCODE_RALT, 18, true},
    {SDL_SCANCODE_RGUI, 92, true},
};

// Both arrays are indexed by scancode. A virtual key of 0 means the scancode has none, so no real
// key may use 0.
struct KeyTable {
    std::array<uint8_t, SDL_NUM_SCANCODES> virtualKey{};
    std::array<bool, SDL_NUM_SCANCODES> extended{};

    KeyTable() {
        // These loops rely on SDL numbering each run of keys without gaps.
        for (int i = 0; i < 26; ++i) virtualKey[SDL_SCANCODE_A + i] = uint8_t('A' + i);
        for (int i = 0; i < 9; ++i) virtualKey[SDL_SCANCODE_1 + i] = uint8_t('1' + i);
        // SDL places 0 after 9, so it cannot join the loop that starts at 1.
        virtualKey[SDL_SCANCODE_0] = '0';
        for (int i = 0; i < 12; ++i) virtualKey[SDL_SCANCODE_F1 + i] = uint8_t(112 + i);
        // F13 to F24 are a separate run in SDL's numbering but continue the virtual keys, from 124
        // to 135.
        for (int i = 0; i < 12; ++i) virtualKey[SDL_SCANCODE_F13 + i] = uint8_t(124 + i);
        // Gives 97 to 105; keypad 0 comes from the rows below.
        for (int i = 0; i < 9; ++i) virtualKey[SDL_SCANCODE_KP_1 + i] = uint8_t(97 + i);
        for (const KeyEntry& e : kKeyEntries) {
            virtualKey[e.scancode] = uint8_t(e.virtualKey);
            extended[e.scancode] = e.extended;
        }
    }
};

// The table is constructed once, at the first call, and is not changed afterwards.
const KeyTable& Keys() {
    static const KeyTable table;
    return table;
}

// SDL numbers the middle button 2 and the right one 3; the runner numbers them the other way.
int ButtonFromSdl(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        // 0 marks side buttons and others without a number, which the caller drops.
        default: return 0;
    }
}

// Control characters that SDL sends no text event for.
int ControlCharacter(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return 13;
        case SDL_SCANCODE_ESCAPE: return 27;
        default: return 0;
    }
}

// Decodes UTF-8 text into UTF-16 units; malformed bytes become U+FFFD.
void AppendUtf16(const char* text, std::vector<HostMessage>& out) {
    // Plain char may be signed, so the lead-byte comparisons need unsigned bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    auto emit = [&out](uint32_t unit) {
        HostMessage m;
        m.kind = HostMessageKind::Char;
        m.unit = uint16_t(unit);
        out.push_back(m);
    };
    // Each round reads a lead byte and its continuation bytes. E2 82 AC starts with 2, grows to
    // 130 and ends as 8364, which is U+20AC.
    while (*p) {
        uint32_t cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an impossible lead byte is skipped alone.
            emit(0xFFFD);
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating NUL fails this test too, so a sequence cut short does not read past
            // the end.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || cp > 0x10FFFF) {
            // p already stands on the byte that broke the sequence, so that byte is decoded again
            // as a new start.
            emit(0xFFFD);
            continue;
        }
        if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves F600, giving D83D and then
            // DE00.
            cp -= 0x10000;
            emit(0xD800 + (cp >> 10));
            emit(0xDC00 + (cp & 0x3FF));
        } else {
            emit(cp);
        }
    }
}

}  // namespace

// An out-of-range scancode gives 0 and also clears extended, so the caller's flag is set on either
// path.
int HostInput_VirtualKey(int scancode, bool* extended) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        if (extended) *extended = false;
        return 0;
    }
    if (extended) *extended = Keys().extended[scancode];
    return Keys().virtualKey[scancode];
}

// True means that the event type is handled here, even when no message results, as for an unmapped
// key. False leaves the event to the caller.
bool HostInput_Translate(const SDL_Event& event, std::vector<HostMessage>& out) {
    HostMessage m;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool extended = false;
            int vk = HostInput_VirtualKey(event.key.keysym.scancode, &extended);
            if (vk == 0) return true;
            bool down = event.type == SDL_KEYDOWN;
            m.kind = down ? HostMessageKind::KeyDown : HostMessageKind::KeyUp;
            m.key = vk;
            m.extended = extended;
            m.repeat = down && event.key.repeat != 0;
            // The second test covers Alt's own press and release, whatever the modifier bits say
            // at that moment.
            m.altHeld = (event.key.keysym.mod & KMOD_ALT) != 0 || vk == 18;
            out.push_back(m);
            // The Char follows its KeyDown in the list, and auto-repeat produces it again. With
            // Alt held there is none.
            int c = down ? ControlCharacter(event.key.keysym.scancode) : 0;
            if (c != 0 && !m.altHeld) {
                HostMessage ch;
                ch.kind = HostMessageKind::Char;
                ch.unit = uint16_t(c);
                out.push_back(ch);
            }
            return true;
        }
        case SDL_TEXTINPUT: AppendUtf16(event.text.text, out); return true;
        case SDL_MOUSEMOTION:
            m.kind = HostMessageKind::MouseMove;
            m.x = event.motion.x;
            m.y = event.motion.y;
            out.push_back(m);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            m.button = ButtonFromSdl(event.button.button);
            if (m.button == 0) return true;
            m.kind = event.type == SDL_MOUSEBUTTONDOWN ? HostMessageKind::MouseDown : HostMessageKind::MouseUp;
            m.x = event.button.x;
            m.y = event.button.y;
            out.push_back(m);
            return true;
        case SDL_MOUSEWHEEL: {
            int y = event.wheel.y;
            // A flipped wheel reports the opposite sign; negating it gives one direction for both
            // settings.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // Purely horizontal scrolling ends here.
            if (y == 0) return true;
            m.kind = HostMessageKind::MouseWheel;
            m.wheel = y;
            out.push_back(m);
            return true;
        }
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            // A controller is also a joystick to SDL, so plugging one in can give more than one
            // DeviceChange.
            m.kind = HostMessageKind::DeviceChange;
            out.push_back(m);
            return true;
        default: return false;
    }
}

// Reads SDL's key array, which is as fresh as its last event pump.
bool HostInput_IsKeyDown(int virtualKey) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) return false;
    auto down = [&](SDL_Scancode sc) { return sc < count && state[sc] != 0; };
    // The one-sided keys are not in the table, which maps both sides to 16, 17 or 18, so they are
    // asked for by scancode.
    switch (virtualKey) {
        case 160: return down(SDL_SCANCODE_LSHIFT);
        case 161: return down(SDL_SCANCODE_RSHIFT);
        case 162: return down(SDL_SCANCODE_LCTRL);
        case 163: return down(SDL_SCANCODE_RCTRL);
        case 164: return down(SDL_SCANCODE_LALT);
        case 165: return down(SDL_SCANCODE_RALT);
        default: break;
    }
    // Refusing 0 matters: it would match every scancode without a virtual key.
    if (virtualKey <= 0 || virtualKey > 255) return false;
    const KeyTable& keys = Keys();
    // Any matching scancode is enough, so 16 holds for either Shift and 13 for either Enter.
    for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; ++sc)
        if (keys.virtualKey[sc] == virtualKey && state[sc]) return true;
    return false;
}

bool HostInput_NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

// The state is changed before the messages are queued, so a handler that asks sees the new value.
// The press and release are queued even when the state was already as wanted.
void HostInput_SetNumLock(bool on) {
    SDL_Keymod mod = SDL_GetModState();
    SDL_SetModState(SDL_Keymod(on ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM)));
    HostInput_SynthesiseKey(144, true);
    HostInput_SynthesiseKey(144, false);
}

// Extended, repeat and Alt flags keep their defaults. The message bypasses HostInput_Translate, so
// no Char is added, and SDL's key array is not changed.
void HostInput_SynthesiseKey(int virtualKey, bool down) {
    HostMessage m;
    m.kind = down ? HostMessageKind::KeyDown : HostMessageKind::KeyUp;
    m.key = virtualKey;
    HostWindow_Post(m);
}

// Both pointers must be valid, as they are written first; the position stays 0, 0 while SDL's
// video is not running.
void HostInput_CursorScreenPosition(int* x, int* y) {
    *x = *y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(x, y);
}

// Does nothing before video is started, so it must be called after that for SDL to send the text
// events translated above.
void HostInput_StartText() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}
