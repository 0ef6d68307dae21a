/*
 * Reads the run seams again and restarts their clock and frame count.
 */
#include "host/testing/TestSeams.h"

void HostTestSeams_Reload() {
    HostTestSeamState& state = HostTestSeams_State();
    state.seams = HostTestSeams_Read();
    state.clock = kHostTestClockStart;
    state.lastFrameEnd = kHostTestClockStart;
    state.frames = 0;
}
