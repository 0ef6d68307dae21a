#include "Platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

#include "host/process/StopSignals.h"

namespace {
ProcessExitHandler g_exitHandler = nullptr;
}  // namespace

void Process_SetExitHandler(ProcessExitHandler handler) { g_exitHandler = handler; }

ProcessExitHandler Process_ExitHandler() { return g_exitHandler; }

void Process_Exit(int code) {
    code = HostStop_ExitCode(code);  // a run a signal stopped says so whatever else ended it
    std::fflush(nullptr);
    if (g_exitHandler) g_exitHandler(code);
    std::_Exit(code);
}
