#pragma once
// The platform's own reset: the sleep margin and the process-exit handler of a fresh program.
void Platform_Reset();
