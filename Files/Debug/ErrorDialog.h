#pragma once
// The "Code Error" box: shows a script error report and lets the player copy it to the clipboard,
// clear it, abort the game or (when the error allows it) ignore it. Where no player can see a box
// (no display, or the runner drawing off-screen) nothing is shown and the answer is that of a
// player who does not answer: Ignore when ignoring is allowed, else Abort.

struct ErrorForm;

// Returns 1 for Abort, 0 for Ignore.
int ErrorDialog_Show(const ErrorForm& form);

// The break-on-error switch (debug_event "BreakOnError"): the box first stops in an attached
// native debugger. Without a debugger attached it does nothing, so it never ends the game.
void ErrorDialog_SetBreakOnError(bool on);
bool ErrorDialog_BreakOnError();

void ErrorDialog_Reset();
