#pragma once
// The debugging aids that scripts reach: printing a value on the console (and to an attached
// debugger), and the command words of debug_event that switch interpreter, collector and console
// options, dump memory use or count every kind of runtime resource.

#include "Files/Code/ScriptValue.h"

// Prints the value's text form on the release console with a line end. A text longer than 1024
// characters goes out in pieces of 1023 characters, the last with the line end. Never a format.
void Debug_ShowMessage(const ScriptValue& value);
// Acts on the first command word the text starts with; a text that matches none does nothing.
void Debug_Event(const char* text);
// "Resource Counts" and one line per kind of resource, on the debug console.
void Debug_PrintResourceCounts();
// The live audio emitters for the counts; the sound area installs it (unset: none are counted).
extern int32_t (*g_DebugAudioEmitterCount)();
