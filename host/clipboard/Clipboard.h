#pragma once
// The system clipboard, plain UTF-8 text. It needs the window system (the video layer started);
// before that, setting fails and reading gives the empty text.

#include <string>

// False when the text could not be put on the clipboard.
bool HostClipboard_SetText(const char* text);
std::string HostClipboard_GetText();
bool HostClipboard_HasText();
