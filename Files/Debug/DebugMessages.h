#pragma once
// Event messages for a connected debugger, sent from the debug area, the bindings and start-up;
// the debugger link (Files/Debug/DebugLink.h) defines them.

#include <cstdint>

// Event messages (type 1 messages, 2 game flow, 4 surfaces) and console output for the debugger;
// both may be filled from any thread. Nothing is kept while no debug server exists.
void Debug_AddMessagef(int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Queues a text for the debugger link, as plain text (never a format). Nothing is queued while no
// debugger link exists.
void Debug_AddMessage(int32_t type, const char* text);
// Game-side messages reach a debugger in the newer model when the game was built for debugging.
bool Debug_GameMessagesWanted();
