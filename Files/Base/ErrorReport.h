#pragma once
// The script error reporter: every script and runtime error of the runner ends up here. A report
// names where the error happened (from g_ErrorLocation), the message and the script call stack
// (from the debug frame chain); it is printed on the output console as "ERROR!!! :: <report>",
// shown in the modal error form unless headless or -noerrors, and kept for error_last.

#include <string>

#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorLocation.h"

// Builds the full report (location, message, call stack), sets the exit code to 1 and shows it.
// A fatal report is an aborting one. message may be null.
void Error_Report(const char* message, bool fatal);
// Prints, shows, remembers and acts on one finished text. Built-ins that report a message without
// location call it directly.
void Error_Show(const char* text, bool abort);
// Shapes the text for the error form and shows it (or hands it to a connected debugger); true when
// the user chose Abort.
bool Error_Dialog(const char* text, bool canIgnore);
// A fatal script error: reported, then the process ends with exit code 1, unless errors are
// being probed quietly (then only the error-seen flag is set) or the game was started by another
// (then that game is returned to). The message is cut below 1024 bytes.
void Error_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the error form shows.
struct ErrorForm {
    std::string text;
    bool canIgnore = true;
};
extern ErrorForm g_ErrorForm;

// Runner-wide error state.
extern int g_ExitCode;            // the process exit code; the program entry returns it
extern bool g_Headless;           // -headless: no dialogs at all
extern bool g_ShowErrorDialogs;   // cleared by -noerrors
extern bool g_AbortOnEveryError;  // game option: every reported error is an aborting one
extern bool g_ErrorAborting;      // an aborting error was reported: later ones are ignored
extern bool g_ErrorOccurred;      // error_occurred
extern std::string g_LastError;   // error_last: the text of the last reported error
extern bool g_ErrorQuietProbe;    // set while is_nan/is_infinity read their argument
extern bool g_ErrorSeen;          // set by Error_Fatal while probing quietly
