// The sleep margin and the process-exit handler of a fresh program.
#include "Platform/ProcessExit.h"
#include "Platform/StartUpValue.h"
#include "Platform/Timing.h"
#include "Platform/Platform_Reset.h"

void Platform_Reset() {
    RESTORE_START_UP(Timing_SleepMargin);
    Process_SetExitHandler(nullptr);
}
