// Every test program starts in the headless set-up the tests expect: SDL's offscreen video and dummy audio,
// a shader cache inside the build tree, a software rasteriser without worker threads, and the fixtures
// folder. Compiled once and linked into each test program as an object (not from an archive, which
// would drop it), so that it always runs before main.
//
// Every case starts from the module state of a fresh program: each area's reset runs before it (see
// RunnerTest.h), so no case depends on what the one before it left behind.
#include <cstdlib>

#include "host/os/Os.h"
#include "tests/support/RunnerTest.h"

namespace {

class ResetBeforeEveryCase : public ::testing::EmptyTestEventListener {
    // The first reset takes the start-up values, before any case has run.
    void OnTestProgramStart(const ::testing::UnitTest&) override { Runner_ResetAll(); }
    void OnTestStart(const ::testing::TestInfo&) override { Runner_ResetAll(); }
};

__attribute__((constructor)) void SetTestEnvironment() {
    // A write to a connection the other end closed (the display server, a test peer) fails with an
    // error that the code reports, instead of ending the program without a word.
    HostOs_IgnoreBrokenPipe();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("MESA_SHADER_CACHE_DIR", RUNNER_BUILD_DIR "/mesa-cache", 1);
    // The software rasteriser draws on the calling thread: its worker threads (one a core) add
    // hand-over and heap growth to every frame, and the suite runs programs side by side on every
    // core anyway. The games that tests start inherit it. A value already set is left alone.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("RUNNER_TEST_DATA", RUNNER_SOURCE_DIR "/tests/fixtures", 1);
    setenv("RUNNER_TEST_EXTENSION", RUNNER_BUILD_DIR "/testext/libtestext.so", 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEveryCase);
}

}  // namespace
