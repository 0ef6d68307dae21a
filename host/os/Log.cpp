/*
 * Formats each line on the stack and hands it to a sink that can be swapped atomically between
 * writes.
 */
#include "host/os/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStandardOutput(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

std::atomic<HostLogSink> g_sink{WriteToStandardOutput};

}  // namespace

void HostLog_SetSink(HostLogSink sink) { g_sink.store(sink ? sink : WriteToStandardOutput); }

void HostLog_Write(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 bytes is cut, its line end included.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_sink.load()(text);
}
