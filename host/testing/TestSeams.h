#pragma once
// The run seams (host/os/RunSeams.h) as tests use them: a test that changes the environment reads
// the seams again.

#include "host/os/RunSeams.h"

// Reads the environment again and starts the fixed clock and the frame count anew.
void HostTestSeams_Reload();
