/*
 * Collects keyboard, mouse and wheel messages and turns them into a stable per-frame input state.
 * The window's callbacks write to g_PendingInput at any moment between frames; IO_Update then
 * clears the last frame's edges in g_Input and merges the pending state into it, or reads a
 * recorded frame instead. Queries read only g_Input, so answers do not shift when a message
 * arrives in mid-frame. Setters and clears that must outlast the next update therefore write both
 * copies. Held flags persist, while pressed, released and wheel flags are consumed by one update.
 */
#include "Files/IO/IO_Input.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Files/Graphics/Window/Window.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "host/input/Input.h"

// firstUse makes the first IO_UpdateKeyboardMouse seed this copy from g_Input.
PendingInput g_PendingInput = [] {
    PendingInput p{};
    p.firstUse = true;
    return p;
}();
// Number of entries in the pending keyboard string, which is where IO_OnChar writes next.
int32_t g_KeyboardStringLength = 0;
TouchPoint g_TouchMessage[kIOTouchCount];
TouchPoint g_TouchCurrent[kIOTouchCount];
bool g_IODoubleClickEnabled = true;

namespace {

bool ValidKey(int k) { return k >= 0 && k < kIOKeyCount; }
bool ValidButton(int b) { return b >= 1 && b <= kIOButtonCount; }
bool ValidDevice(int d) { return d >= 0 && d < kIODeviceCount; }

bool AnySet(const uint8_t* flags, int count) {
    for (int i = 0; i < count; ++i)
        if (flags[i]) return true;
    return false;
}

// 0: true when no key qualifies; 1: when any does; 2..255: the key's own flag.
bool KeyQuery(const uint8_t* flags, int key) {
    if (key == 0) return !AnySet(flags, kIOKeyCount);
    if (key == 1) return AnySet(flags, kIOKeyCount);
    // Negative and too large keys give false instead of reading outside the array.
    return key >= 2 && key < kIOKeyCount && flags[key];
}

// 0 (mb_none): true when no button qualifies; -1 (mb_any): when any does; 1..3: that button.
bool ButtonQuery(const uint8_t (*flags)[kIOButtonCount], int device, int button) {
    if (!ValidDevice(device)) return false;
    if (button == 0) return !AnySet(flags[device], kIOButtonCount);
    if (button == -1) return AnySet(flags[device], kIOButtonCount);
    return ValidButton(button) && flags[device][button - 1];
}

// Surrogate halves and values above 0x10FFFF become U+FFFD, so the output stays valid UTF-8. As an
// example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character; malformed input gives U+FFFD and skips one byte.
uint32_t DecodeUtf8(const unsigned char*& p) {
    uint32_t cp;
    int extra;
    if (*p < 0x80) return *p++;
    if ((*p & 0xE0) == 0xC0) {
        cp = *p & 0x1F;
        extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
        cp = *p & 0x0F;
        extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
        cp = *p & 0x07;
        extra = 3;
    } else {
        ++p;
        return 0xFFFD;
    }
    const unsigned char* start = p++;
    for (int i = 0; i < extra; ++i, ++p) {
        // The terminating zero is no continuation byte either, so a character cut off at the end
        // of the string stops here and nothing past the terminator is read. For C3 41 the result
        // is U+FFFD, and the next call decodes 41 as A.
        if ((*p & 0xC0) != 0x80) {
            p = start + 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (*p & 0x3F);
    }
    return cp;
}

void ClearKeysOn(uint8_t* down, uint8_t* released, uint8_t* pressed) {
    std::memset(down, 0, kIOKeyCount);
    std::memset(released, 0, kIOKeyCount);
    std::memset(pressed, 0, kIOKeyCount);
}

// Takes these two keys from the host's live state and derives their edges by comparing it with the
// previous frame in g_Input. It must therefore run before IO_UpdateKeyboardMouse copies the new
// held flags there.
void PollShiftKeys() {
    for (int k : {160, 161}) {
        bool heldNow = HostInput_IsKeyDown(k);
        bool heldBefore = g_Input.keyDown[k] != 0;
        if (heldNow) {
            g_PendingInput.keyDown[k] = 1;
            g_PendingInput.keyReleased[k] = 0;
            if (!heldBefore) g_PendingInput.keyPressed[k] = 1;
        } else {
            g_PendingInput.keyDown[k] = 0;
            g_PendingInput.keyPressed[k] = 0;
            if (heldBefore) g_PendingInput.keyReleased[k] = 1;
        }
    }
}

}  // namespace

// ---- Message side ----

void IO_OnKeyDown(int code, bool repeat) {
    int k = IO_GetKeyMap(code);
    if (!ValidKey(k)) return;
    PendingInput& p = g_PendingInput;
    p.lastKey = k;
    // One step of history, which lets IO_OnKeyUp fall back to a key that is still held.
    p.previousKey = p.currentKey;
    p.currentKey = k;
    // Only a change from up to down counts as a press. An auto-repeat after a clear marks the key
    // held again but gives no new press.
    if (p.keyDown[k] != 1 && !repeat) p.keyPressed[k] = 1;
    p.keyDown[k] = 1;
}

void IO_OnKeyUp(int code) {
    int k = IO_GetKeyMap(code);
    if (!ValidKey(k)) return;
    PendingInput& p = g_PendingInput;
    if (k == p.currentKey) {
        bool previousHeld = ValidKey(p.previousKey) && p.keyDown[p.previousKey] == 1;
        // If A is held and B is pressed and released, the current key returns to A. The comparison
        // with k is needed because the flag of the key being released is still set at this point.
        p.currentKey = (previousHeld && p.previousKey != k) ? p.previousKey : 0;
    }
    p.keyDown[k] = 0;
    // keyPressed is left alone, so a key pressed and released between two updates normally reports
    // both edges.
    p.keyReleased[k] = 1;
}

// Records every character as the last one, but edits the string only for backspace (8) and for
// codes from 32 up.
void IO_OnChar(int c) {
    PendingInput& p = g_PendingInput;
    p.lastChar = c;
    // A full string starts afresh; the character typed now becomes its first one, so the text
    // stays readable.
    if (g_KeyboardStringLength >= kIOStringRestart) {
        std::memset(p.keyboardString, 0, sizeof p.keyboardString);
        g_KeyboardStringLength = 0;
    }
    if (c == 8) {
        if (g_KeyboardStringLength > 0) {
            --g_KeyboardStringLength;
            p.keyboardString[g_KeyboardStringLength] = 0;
        }
        return;
    }
    if (c >= 32) p.keyboardString[g_KeyboardStringLength++] = uint32_t(c);
    p.keyboardString[g_KeyboardStringLength] = 0;
}

// The coordinates go only to the touch table; the mouse position itself comes from IO_OnMouseMove.
// Button 1 doubles as touch 0.
void IO_OnMouseDown(int b, int x, int y) {
    if (!ValidButton(b)) return;
    PendingInput& p = g_PendingInput;
    p.lastButton = b;
    p.button = b;
    if (p.buttonDown[b - 1] == 0) p.buttonPressed[b - 1] = 1;
    p.buttonDown[b - 1] = 1;
    if (b == 1) g_TouchMessage[0] = {true, x, y};
}

void IO_OnMouseUp(int b, int x, int y) {
    if (!ValidButton(b)) return;
    PendingInput& p = g_PendingInput;
    p.button = 0;
    p.buttonDown[b - 1] = 0;
    // Unlike for keys, the release withdraws a pending press, so a click that begins and ends
    // between two updates shows up only as released.
    p.buttonPressed[b - 1] = 0;
    p.buttonReleased[b - 1] = 1;
    if (b == 1) g_TouchMessage[0] = {false, x, y};
}

void IO_OnMouseMove(int x, int y) {
    g_PendingInput.mouseX = x;
    g_PendingInput.mouseY = y;
}

// A flag, not a count: several wheel steps between two updates appear as one.
void IO_OnWheelUp() { g_PendingInput.wheelUp = 1; }
void IO_OnWheelDown() { g_PendingInput.wheelDown = 1; }

// ---- Frame side ----

bool IO_Init() {
    std::memset(g_TouchMessage, 0, sizeof g_TouchMessage);
    std::memset(g_TouchCurrent, 0, sizeof g_TouchCurrent);
    IO_Clear();
    IO_ResetKeyMap();
    const bool asked = g_Input.recording || g_Input.playback;
    const bool open = IO_RecordOpen();
    IO_VirtualKeysAllocate();
    return open || !asked;
}

void IO_End() {
    Gamepad_Shutdown();
    IO_RecordClose();
    IO_VirtualKeysFree();
}

// Takes a snapshot of the touch table, so its readers are unaffected by later messages.
void IO_CopyTouchTable() { std::memcpy(g_TouchCurrent, g_TouchMessage, sizeof g_TouchCurrent); }

// Runs once per frame. The edges of all devices are cleared first, since the sources below only
// add to them.
void IO_Update() {
    InputState& s = g_Input;
    ++s.frameCounter;
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(s.buttonPressed, 0, sizeof s.buttonPressed);
    std::memset(s.buttonReleased, 0, sizeof s.buttonReleased);
    std::memset(s.wheelUp, 0, sizeof s.wheelUp);
    std::memset(s.wheelDown, 0, sizeof s.wheelDown);
    // Playback replaces the live devices entirely; messages received meanwhile stay in
    // g_PendingInput.
    if (s.playback) {
        IO_PlaybackReadFrame();
    } else {
        IO_UpdateKeyboardMouse();
        Gamepad_Poll();
        IO_UpdateVirtualKeys();
    }
    // Written last so that the recorded frame includes the gamepad and virtual key results.
    if (s.recording) IO_RecordWriteFrame();
}

// Copies held state and last values, adds the pending edges, then clears those edges so that each
// is reported for one frame.
void IO_UpdateKeyboardMouse() {
    InputState& s = g_Input;
    PendingInput& p = g_PendingInput;
    // Happens once. Keys, buttons, text and wheel steps that were pending before this are replaced
    // by what g_Input holds; the mouse position is kept.
    if (p.firstUse) {
        p.firstUse = false;
        p.lastChar = s.lastChar;
        std::memcpy(p.keyboardString, s.keyboardString, sizeof p.keyboardString);
        p.lastKey = s.lastKey;
        p.currentKey = s.currentKey;
        std::memcpy(p.keyDown, s.keyDown, kIOKeyCount);
        std::memcpy(p.keyReleased, s.keyReleased, kIOKeyCount);
        std::memcpy(p.keyPressed, s.keyPressed, kIOKeyCount);
        p.lastButton = s.lastButton[0];
        p.button = s.button[0];
        std::memcpy(p.buttonDown, s.buttonDown[0], kIOButtonCount);
        std::memcpy(p.buttonReleased, s.buttonReleased[0], kIOButtonCount);
        std::memcpy(p.buttonPressed, s.buttonPressed[0], kIOButtonCount);
        p.wheelUp = s.wheelUp[0];
        p.wheelDown = s.wheelDown[0];
    }
    HostInput_CursorScreenPosition(&s.cursorScreen[0], &s.cursorScreen[1]);
    s.mouseX = s.deviceX[0] = p.mouseX;
    s.mouseY = s.deviceY[0] = p.mouseY;
    g_TouchMessage[0].x = p.mouseX;
    g_TouchMessage[0].y = p.mouseY;
    PollShiftKeys();

    s.lastChar = p.lastChar;
    std::memcpy(s.keyboardString, p.keyboardString, sizeof s.keyboardString);
    s.lastKey = p.lastKey;
    s.currentKey = p.currentKey;
    std::memcpy(s.keyDown, p.keyDown, kIOKeyCount);
    // Sets flags without clearing any, so edges already present in g_Input survive the merge.
    for (int k = 0; k < kIOKeyCount; ++k) {
        if (p.keyPressed[k]) s.keyPressed[k] = 1;
        if (p.keyReleased[k]) s.keyReleased[k] = 1;
    }
    s.lastButton[0] = p.lastButton;
    s.button[0] = p.button;
    std::memcpy(s.buttonDown[0], p.buttonDown, kIOButtonCount);
    s.wheelUp[0] = p.wheelUp;
    s.wheelDown[0] = p.wheelDown;
    for (int b = 0; b < kIOButtonCount; ++b) {
        if (p.buttonPressed[b]) s.buttonPressed[0][b] = 1;
        if (p.buttonReleased[b]) s.buttonReleased[0][b] = 1;
    }

    // The held flags are not reset, because a key or button stays down until its release message
    // or a clear.
    std::memset(p.keyPressed, 0, kIOKeyCount);
    std::memset(p.keyReleased, 0, kIOKeyCount);
    std::memset(p.buttonPressed, 0, kIOButtonCount);
    std::memset(p.buttonReleased, 0, kIOButtonCount);
    p.wheelUp = p.wheelDown = 0;
}

// ---- Queries ----

bool IO_KeyDown(int key) { return ValidKey(key) && g_Input.keyDown[key]; }
bool IO_KeyPressed(int key) { return ValidKey(key) && g_Input.keyPressed[key]; }
bool IO_KeyReleased(int key) { return ValidKey(key) && g_Input.keyReleased[key]; }
int IO_CurrentKey() { return g_Input.currentKey; }
int IO_LastKey() { return g_Input.lastKey; }
int IO_LastChar() { return g_Input.lastChar; }

bool IO_MouseButtonDown(int b, int d) { return ValidButton(b) && ValidDevice(d) && g_Input.buttonDown[d][b - 1]; }
bool IO_MouseButtonPressed(int b, int d) { return ValidButton(b) && ValidDevice(d) && g_Input.buttonPressed[d][b - 1]; }
bool IO_MouseButtonReleased(int b, int d) {
    return ValidButton(b) && ValidDevice(d) && g_Input.buttonReleased[d][b - 1];
}
int IO_MouseButtonCurrent(int d) { return ValidDevice(d) ? g_Input.button[d] : 0; }
int IO_MouseLastButton(int d) { return ValidDevice(d) ? g_Input.lastButton[d] : 0; }
bool IO_WheelUp(int d) { return ValidDevice(d) && g_Input.wheelUp[d]; }
bool IO_WheelDown(int d) { return ValidDevice(d) && g_Input.wheelDown[d]; }

// A code outside the table comes back unchanged, so the message handlers must validate the result
// again.
int IO_GetKeyMap(int key) { return ValidKey(key) ? g_Input.keyMap[key] : key; }

std::string IO_GetKeyboardString() {
    std::string out;
    const uint32_t* s = g_Input.keyboardString;
    for (int i = 0; i < kIOStringCapacity && s[i] != 0; ++i) {
        uint32_t c = s[i];
        // Typed text arrives as UTF-16 units: join surrogate pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < kIOStringCapacity && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // For example, D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half
            // without its partner goes on to AppendUtf8 and becomes U+FFFD.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string IO_LastCharString() {
    std::string out;
    // Only the low 16 bits are encoded. Zero means no character and gives an empty string.
    if (g_Input.lastChar != 0) AppendUtf8(out, uint32_t(g_Input.lastChar) & 0xFFFF);
    return out;
}

bool Keyboard_Check(int key) { return KeyQuery(g_Input.keyDown, key); }
bool Keyboard_CheckPressed(int key) { return KeyQuery(g_Input.keyPressed, key); }
bool Keyboard_CheckReleased(int key) { return KeyQuery(g_Input.keyReleased, key); }
bool Mouse_CheckButton(int device, int button) { return ButtonQuery(g_Input.buttonDown, device, button); }
bool Mouse_CheckButtonPressed(int device, int button) { return ButtonQuery(g_Input.buttonPressed, device, button); }
bool Mouse_CheckButtonReleased(int device, int button) { return ButtonQuery(g_Input.buttonReleased, device, button); }

// ---- Setters and clears ----

void IO_SetCurrentKey(int v) {
    if (ValidKey(v)) g_Input.currentKey = v;
}

// Writes both copies so that the value survives the next update, which also brings over the
// cleared current key.
void IO_SetLastKey(int v) {
    g_Input.lastKey = g_PendingInput.lastKey = v;
    g_PendingInput.currentKey = 0;
}

// The byte is sign-extended, so 200 is stored as -56.
void IO_SetLastChar(int byte) { g_Input.lastChar = g_PendingInput.lastChar = int8_t(uint8_t(byte)); }

// Stores one decoded character per entry and cuts text that is too long, keeping the last entry
// zero as terminator. Null empties the string. The length and the pending copy must change too, or
// typing would continue from the old text.
void IO_SetKeyboardString(const char* utf8) {
    std::memset(g_Input.keyboardString, 0, sizeof g_Input.keyboardString);
    int n = 0;
    if (utf8) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p && n < kIOStringCapacity - 1) g_Input.keyboardString[n++] = DecodeUtf8(p);
    }
    g_KeyboardStringLength = n;
    std::memcpy(g_PendingInput.keyboardString, g_Input.keyboardString, sizeof g_Input.keyboardString);
}

// Only the frame copy changes; for device 0 the next live update replaces it.
void IO_SetMouseButtonCurrent(int b, int d) {
    if (ValidButton(b) && ValidDevice(d)) g_Input.button[d] = b;
}

void IO_SetMouseLastButton(int b, int d) {
    if (ValidButton(b) && ValidDevice(d)) g_Input.lastButton[d] = b;
}

void IO_SetKeyMap(int key, int value) {
    if (ValidKey(key)) g_Input.keyMap[key] = value;
}

void IO_ResetKeyMap() {
    for (int k = 0; k < kIOKeyCount; ++k) g_Input.keyMap[k] = k;
}

// Both copies are cleared, otherwise the pending held flag would bring the key back at the next
// update. The current and last key are not touched.
void IO_ClearKey(int k) {
    if (!ValidKey(k)) return;
    g_Input.keyDown[k] = g_Input.keyPressed[k] = g_Input.keyReleased[k] = 0;
    g_PendingInput.keyDown[k] = g_PendingInput.keyPressed[k] = g_PendingInput.keyReleased[k] = 0;
}

void IO_ClearKeyboard() {
    ClearKeysOn(g_Input.keyDown, g_Input.keyReleased, g_Input.keyPressed);
    ClearKeysOn(g_PendingInput.keyDown, g_PendingInput.keyReleased, g_PendingInput.keyPressed);
    g_Input.lastKey = g_Input.currentKey = g_Input.lastChar = 0;
    g_PendingInput.lastKey = g_PendingInput.currentKey = g_PendingInput.lastChar = 0;
}

void IO_ClearMouseButton(int b, int d) {
    if (!ValidButton(b) || !ValidDevice(d)) return;
    g_Input.buttonDown[d][b - 1] = g_Input.buttonReleased[d][b - 1] = g_Input.buttonPressed[d][b - 1] = 0;
    // Only device 0 has pending button state, so for the others clearing the frame copy is enough.
    if (d == 0) {
        g_PendingInput.buttonDown[b - 1] = g_PendingInput.buttonReleased[b - 1] = 0;
        g_PendingInput.buttonPressed[b - 1] = 0;
    }
}

void IO_ClearMouseDevice(int d) {
    if (!ValidDevice(d)) return;
    InputState& s = g_Input;
    s.lastButton[d] = s.button[d] = 0;
    std::memset(s.buttonDown[d], 0, kIOButtonCount);
    std::memset(s.buttonReleased[d], 0, kIOButtonCount);
    std::memset(s.buttonPressed[d], 0, kIOButtonCount);
    s.wheelUp[d] = s.wheelDown[d] = 0;
    if (d == 0) {
        PendingInput& p = g_PendingInput;
        p.lastButton = p.button = 0;
        std::memset(p.buttonDown, 0, kIOButtonCount);
        std::memset(p.buttonReleased, 0, kIOButtonCount);
        std::memset(p.buttonPressed, 0, kIOButtonCount);
        p.wheelUp = p.wheelDown = 0;
    }
}

// The typed text needs its own call, because IO_ClearKeyboard leaves the string alone. Of the
// pointer devices only device 0 is cleared.
void IO_Clear() {
    IO_SetKeyboardString("");
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
}

// Blocks until a key arrives. It watches the pending copy because message handlers write there,
// while g_Input does not change until the next IO_Update. The last key is zeroed first so that an
// earlier press does not end the wait at once.
void IO_KeyboardWait() {
    IO_SetLastKey(0);
    for (;;) {
        // A closed window ends the wait too, so the game can still quit.
        if (InputServices_PumpMessages() || g_PendingInput.lastKey != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void IO_MouseWait() {
    g_PendingInput.lastButton = 0;
    for (;;) {
        if (InputServices_PumpMessages() || g_PendingInput.lastButton != 0) return;
        // The pause keeps the loop from using a full processor core while it waits, at the cost of
        // noticing a click up to about 50 milliseconds late.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Connects the window's callbacks to the handlers above; until this has run, window messages do
// not reach g_PendingInput through them.
void IO_InstallWindowInput() {
    g_WindowInput.keyDown = IO_OnKeyDown;
    g_WindowInput.keyUp = IO_OnKeyUp;
    g_WindowInput.character = IO_OnChar;
    g_WindowInput.mouseDown = IO_OnMouseDown;
    g_WindowInput.mouseUp = IO_OnMouseUp;
    g_WindowInput.mouseMove = IO_OnMouseMove;
    g_WindowInput.wheelUp = IO_OnWheelUp;
    g_WindowInput.wheelDown = IO_OnWheelDown;
    g_WindowInput.clearKeyboard = IO_ClearKeyboard;
    g_WindowInput.clearMouseDevice = IO_ClearMouseDevice;
}
