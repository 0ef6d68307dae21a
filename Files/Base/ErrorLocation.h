#pragma once
// Where the running code is, as the error reporter prints it. The event dispatcher, the room flow,
// the time-line runner and the shader compiler keep it current; the reporter only reads it.

#include <string>

// Event types that are not object events.
constexpr int ERROR_EVENT_ROOM_CREATION = -2;  // room creation code is running
constexpr int ERROR_EVENT_SHADER = -1;         // a shader is being compiled
constexpr int ERROR_EVENT_TIMELINE = 100000;   // a time-line moment is running

struct ErrorLocation {
    int eventType = 0;              // an event kind, or one of the ERROR_EVENT_ values above
    int eventNumber = 0;            // the event's sub-number; while a time line runs, its step
    int objectIndex = -1;           // the running object; while a time line runs, the time line's index
    int actionIndex = 0;            // always 0: an event holds one action
    int roomIndex = -1;             // the current room, -1 between rooms
    std::string shaderName;         // the shader being compiled
    bool shaderIsFragment = false;  // which of its two stages failed
};

extern ErrorLocation g_ErrorLocation;

// Back to the state before any code ran.
void ErrorLocation_Reset();
