#pragma once
// Seams for end-to-end tests and benchmarks, read once from the environment by the programs
// themselves (a test drives the very program a player runs). They make a run reproducible and
// bounded; no player ever sets them, and without them nothing changes. Reading them again after a
// test changed the environment is the tests' own (host/testing/TestSeams.h).
//
//   RUNNER_TEST_CLOCK=fixed   the runner's clock stands still and moves only by the time the runner
//                             sleeps, at least one frame period per frame: every frame lasts exactly
//                             1/rate seconds of game time and no frame waits on the real clock.
//   RUNNER_TEST_SEED=N        randomize() seeds the generator with N instead of the clock.
//   RUNNER_TEST_FRAMES=N      the main loop stops after N frames, as if the window had been closed.
//   RUNNER_TEST_AUDIO=null    sound plays on the null device (mixed in real time, heard nowhere);
//   RUNNER_TEST_AUDIO=wav:PATH  sound is mixed into the WAV file PATH instead of the sound card (under
//                             the fixed clock, on the main thread in each frame's audio step).
//   RUNNER_TEST_GOTO=ROOM@FRAME[,ROOM@FRAME...]  at the start of each given frame (counted from 1)
//                             the runner asks for a change to room index ROOM, as room_goto does,
//                             and prints one line naming the room once it is entered.
//   RUNNER_TEST_SHOTS=FRAME[,FRAME...]  the frame presented at each given frame is saved as
//                             shot-FRAME.png in the save area.
//   RUNNER_TEST_PIXELS=FIRST-LAST[,FIRST-LAST...]  only the frames FIRST to LAST (counted from 1)
//                             of each range compute pixels; the others draw and clear with
//                             rasterisation off (see host::gpu::SetPixelsDrawn), so a long run whose
//                             pictures are checked at a few frames pays the software rasteriser only
//                             around them.
//   RUNNER_TEST_PIXELS=none   no frame computes pixels.
//   RUNNER_TEST_ROOMS=trace   after each frame that ends in another room than the frame before, the
//                             runner prints one line naming the room it is in now and the frame.
//   RUNNER_TEST_COLLECT=every-allocation  with the object model on, a full collection of objects
//                             runs before every object is made, so that an object that native code
//                             still uses but does not hold shows up at once.
//   RUNNER_TEST_HTTPS_CA=PATH  HTTPS peers are checked against the certificate authority in PATH (a
//                             PEM file) instead of the system's, so that a test can serve HTTPS.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class HostAudioSeam { Device, Null, WavFile };

struct HostTestSeams {
    bool fixedClock = false;
    bool seedFixed = false;
    uint32_t seed = 0;
    int64_t frameLimit = 0;  // 0: none
    HostAudioSeam audio = HostAudioSeam::Device;
    std::string audioFile;  // the WAV file's path with HostAudioSeam::WavFile
    struct RoomChange {
        int32_t room;
        int64_t frame;
    };
    std::vector<RoomChange> roomChanges;  // in the order given
    std::vector<int64_t> shotFrames;
    // The frames that compute pixels: every frame unless limited, else those of the ranges (first, last).
    bool pixelsLimited = false;
    std::vector<std::pair<int64_t, int64_t>> pixelRanges;
    std::string badSeam;  // a seam whose value could not be read (empty when all were fine)
    bool collectEveryAllocation = false;
    bool traceRooms = false;
    std::string httpsAuthority;  // a CA file that replaces the system's for HTTPS (empty: the system's)
};

// The seams of this process (the environment is read on the first call).
const HostTestSeams& HostTestSeams_Get();
// The seams as the environment gives them now.
HostTestSeams HostTestSeams_Read();

// The run's seams and the progress of the fixed clock and of the frame count. The fixed clock starts
// at one second so that 0 never stands for "no time yet".
constexpr int64_t kHostTestClockStart = 1000000;
struct HostTestSeamState {
    HostTestSeams seams;
    std::atomic<int64_t> clock{kHostTestClockStart};
    int64_t lastFrameEnd = kHostTestClockStart;
    int64_t frames = 0;
};
// The process's one state, made on the first call (any thread may read the clock first).
HostTestSeamState& HostTestSeams_State();

// The fixed clock: microseconds since it started, and the sleep that advances it.
int64_t HostTestClock_Now();
void HostTestClock_Advance(int64_t microseconds);

// Called after each frame of the main loop with the frame rate it ran at. Keeps the fixed clock at
// least one frame period ahead of the previous frame, counts frames, and returns true once the
// frame limit is reached.
bool HostTestSeams_FrameDone(int32_t frameRate);
// Frames counted so far.
int64_t HostTestSeams_FrameCount();
// Whether frame `frame` (counted from 1) computes pixels.
bool HostTestSeams_PixelsDrawnIn(int64_t frame);
