#pragma once
// The route seams of end-to-end runs (RUNNER_TEST_GOTO, RUNNER_TEST_SHOTS, host/os/RunSeams.h):
// room changes asked for at given frames and frames saved as pictures. Without them nothing
// happens.

// Before each frame of the main loop: asks for the room changes due at this frame.
void TestRoute_BeforeFrame();
// After each frame: names a room entered by the route, and saves the frame when due.
void TestRoute_AfterFrame();
void TestRoute_Reset();
