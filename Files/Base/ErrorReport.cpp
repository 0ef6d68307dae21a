// Placeholder until the full reporter lands; same interface.
#include "Files/Base/ErrorReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/Console.h"

bool g_ErrorQuietProbe = false;
bool g_ErrorSeen = false;

void Error_Report(const char* message, bool fatal) { Error_Show(message ? message : "", fatal); }

void Error_Show(const char* text, bool) {
    if (!g_ErrorQuietProbe) OutputConsole->Output("ERROR!!! :: %s\n", text);
}

void Error_Fatal(const char* format, ...) {
    if (g_ErrorQuietProbe) {
        g_ErrorSeen = true;
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Error_Report(buffer, true);
    std::exit(1);
}
