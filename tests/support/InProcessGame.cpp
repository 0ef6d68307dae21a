/*
 * Carries one game life through a test case. SetUp makes the folder and points the save area at
 * it, StartGame builds the data file and starts the runner, and TearDown shuts it down and deletes
 * the folder. The pixel choice is global state in the GPU layer, applied frame by frame and put
 * back at the end.
 */
#include "tests/support/InProcessGame.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "Files/IO/IO_Input.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/StartUp.h"
#include "host/gpu/Gpu.h"
#include "host/os/Os.h"
#include "host/testing/TestSeams.h"
#include "tools/gamedata/GameData.h"

namespace fs = std::filesystem;

void InProcessGameTest::SetUp() {
    RunnerTest::SetUp();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running side by side out of each other's folders.
    m_dir = fs::temp_directory_path() /
            (std::string(test->test_suite_name()) + "_" + std::to_string(HostOs_ProcessId()) + "_" + test->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "save");
    setenv("XDG_DATA_HOME", (m_dir / "save").c_str(), 1);
    m_undrawnReadsBefore = host::gpu::UndrawnPixelReads();
}

void InProcessGameTest::DrawPixelsOnlyUpTo(std::vector<int64_t> frames, int64_t warmUp) {
    // Turns frames counted from now into frames of the whole run: frame 5 asked for after 100
    // frames is stored as 105.
    for (int64_t& frame : frames) frame += HostTestSeams_FrameCount();
    m_pixelsOnlyUpTo = true;
    m_pixelFrames = std::move(frames);
    m_pixelWarmUp = warmUp;
}

void InProcessGameTest::ApplyPixelChoice() {
    if (m_noPixels) {
        host::gpu::SetPixelsDrawn(false);
        return;
    }
    if (!m_pixelsOnlyUpTo) return;
    const int64_t next = HostTestSeams_FrameCount() + 1;
    bool drawn = false;
    // With a picture at frame 10 and a warm-up of 3, frames 8, 9 and 10 are drawn. A warm-up of 0
    // draws none.
    for (int64_t frame : m_pixelFrames) drawn = drawn || (next <= frame && next > frame - m_pixelWarmUp);
    host::gpu::SetPixelsDrawn(drawn);
}

void InProcessGameTest::TearDown() {
    EXPECT_EQ(host::gpu::UndrawnPixelReads(), m_undrawnReadsBefore)
        << "the case draws no pixels, yet read pixels back: it would check what was never drawn";
    // Without this, the next case in the same program would start with drawing still off.
    host::gpu::SetPixelsDrawn(true);
    if (m_started) {
        Run_EndGame();
        IO_End();
        Window_PostQuit();
        Runner_Shutdown();
        Runner_ResetGameState();
    }
    CommandLine_ResetForTests();
    fs::remove_all(m_dir);
}

void InProcessGameTest::WriteGameFile(const std::string& description, const fs::path& file) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(GameData_Build(description, bytes, error)) << error;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void InProcessGameTest::StartGame(const std::string& description, const std::string& fileName,
                                  CompiledGameFiller filler) {
    const fs::path file = m_dir / fileName;
    // An assertion that fails inside the helper only leaves the helper, so this check stops the
    // start as well.
    ASSERT_NO_FATAL_FAILURE(WriteGameFile(description, file));
    CommandLine_Parse({"runner", "-game", file.string()});
    m_started = true;
    Runner_PreStart();
    ASSERT_TRUE(Runner_StartUp(filler));
}
