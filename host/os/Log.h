#pragma once
// Where the host layer's own diagnostic lines go. The runner points the sink at its release console
// at start-up; until then (and in programs that never set one) lines go to standard output.

// Receives one finished line of text (it carries its own line end).
using HostLogSink = void (*)(const char* text);

// Null restores the default (standard output).
void HostLog_SetSink(HostLogSink sink);
void HostLog_Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
