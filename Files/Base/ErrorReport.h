#pragma once
// The script error reporter: every script and runtime error of the runner ends up here.

#include <cstdint>

// Builds the full report (location, message, call stack) and shows it.
void Error_Report(const char* message, bool fatal);
// Prints, shows, remembers and acts on one finished text.
void Error_Show(const char* text, bool abort);
// A fatal script error: reported, then the process ends with exit code 1, unless errors are
// being probed quietly (then only the error-seen flag is set) or the game was started by another.
void Error_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runner-wide error state.
extern bool g_ErrorQuietProbe;  // set while is_nan/is_infinity read their argument
extern bool g_ErrorSeen;        // set by Error_Fatal while probing quietly
