#pragma once
// Keyboard and mouse on the host: the fixed table from the keyboard's scancodes to the Windows
// virtual-key numbers that scripts see, and the direct key and cursor queries of the input layer.
// The window's message pump turns input events into window messages (InputEvents.h).

// Virtual key of a scancode (SDL's numbering), 0 when the key has none. extended is set for the right-hand
// Control and Alt keys and keypad Enter, as the keyboard's extended-key bit is.
int HostInput_VirtualKey(int scancode, bool* extended = nullptr);

// True when the operating system reports the virtual key down now (no key map). The left and right
// forms 160..165 name one key each; 16, 17 and 18 are either side.
bool HostInput_IsKeyDown(int virtualKey);
bool HostInput_NumLockOn();
// Changes the Num Lock state and queues a Num Lock press and release to the window.
void HostInput_SetNumLock(bool on);
// Queues a key-down or key-up message of the virtual key, as if the key had been used.
void HostInput_SynthesiseKey(int virtualKey, bool down);
// The cursor in desktop coordinates.
void HostInput_CursorScreenPosition(int* x, int* y);
// Starts text input for the window (typed characters arrive as Char messages).
void HostInput_StartText();
