// Every test program starts in the headless set-up the tests expect: SDL's offscreen video and dummy audio,
// a shader cache inside the build tree, and the fixtures folder. Compiled once and linked into each test
// program as an object (not from an archive, which would drop it), so that it always runs before main.
#include <cstdlib>

namespace {

__attribute__((constructor)) void SetTestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("MESA_SHADER_CACHE_DIR", RUNNER_BUILD_DIR "/mesa-cache", 1);
    setenv("RUNNER_TEST_DATA", RUNNER_SOURCE_DIR "/tests/fixtures", 1);
}

}  // namespace
