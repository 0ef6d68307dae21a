#pragma once
// Inside the host layer only: the translation of SDL input events into window messages, which the
// window's message pump calls.

#include <vector>

#include "host/messages/WindowMessages.h"

union SDL_Event;

// Appends the window messages of one SDL input event (keys, text, mouse, device changes).
// Returns false when the event is not an input event.
bool HostInput_Translate(const SDL_Event& event, std::vector<HostMessage>& out);
