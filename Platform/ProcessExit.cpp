#include "Platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace {
ProcessExitHandler g_exitHandler = nullptr;
}  // namespace

void Process_SetExitHandler(ProcessExitHandler handler) { g_exitHandler = handler; }

ProcessExitHandler Process_ExitHandler() { return g_exitHandler; }

void Process_Exit(int code) {
    std::fflush(nullptr);
    if (g_exitHandler) g_exitHandler(code);
    std::_Exit(code);
}
