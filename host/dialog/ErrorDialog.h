#pragma once
// The script error box: a modal box with the report and the buttons Abort, Ignore (only when the
// error may be ignored), Copy and Clear. The runner decides what each button does; this layer only
// shows the box and says which button was pressed.

// The buttons, numbered as the runner's error form numbers its controls.
constexpr int kHostErrorAbort = 3;
constexpr int kHostErrorIgnore = 4;
constexpr int kHostErrorCopy = 1063;
constexpr int kHostErrorClear = 1064;

// True when the box can be shown: a player can see it, or a test answers it.
bool HostErrorDialog_CanShow();
// Shows the box and waits for a button; -1 when the box could not be shown.
int HostErrorDialog_Ask(const char* caption, const char* text, bool canIgnore);

// Tests answer the box: the hook receives the text and the buttons offered, in order, and returns
// the one pressed. Null puts the real box back.
using HostErrorDialogAnswer = int (*)(const char* text, const int* buttons, int count);
void HostErrorDialog_SetTestAnswer(HostErrorDialogAnswer answer);
