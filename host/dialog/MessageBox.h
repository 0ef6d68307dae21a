#pragma once
// A blocking message box with one OK button, shown on top of everything. Without a display (or
// when the box cannot be shown) it returns at once as if OK had been pressed.

// Returns 1 (OK) whether or not the box could be shown.
int HostDialog_MessageBox(const char* caption, const char* text);
