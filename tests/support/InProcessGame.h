#pragma once
// A game life run inside the test's own process: each case gets a fresh temporary folder holding the
// save area, the data file is built by the data-file tool into it, and the runner starts on that file
// as the program does. After the case the life is ended and the folder removed.

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/GameLink.h"
#include "tests/support/RunnerTest.h"

class InProcessGameTest : public RunnerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the description with the data-file tool and writes it to the file.
    void WriteGameFile(const std::string& description, const std::filesystem::path& file);
    // Writes the game as the named file in the folder, then pre-start and start-up on
    // "runner -game <file>", with the filler linking the compiled code (or none).
    void StartGame(const std::string& description, const std::string& fileName, CompiledGameFiller filler);

    // For a case that checks what the game does rather than what it shows: from the next frame on,
    // draws compute no pixels (host::gpu::SetPixelsDrawn), which spares the software rasteriser.
    // A case that does so and then reads pixels back fails: it would compare what was never drawn.
    void DrawNoPixels() { m_noPixels = true; }
    // For a case that compares pictures at a few frames: from the next frame on, pixels are computed
    // only in the warmUp frames up to each of them (frames counted from the next one stepped, 1 up),
    // none elsewhere (none at all for no frames). The warm-up lets what the game keeps from frame
    // to frame (surfaces, light maps) fill again before a picture is taken.
    void DrawPixelsOnlyUpTo(std::vector<int64_t> frames, int64_t warmUp);
    // Called before each frame a fixture steps.
    void ApplyPixelChoice();

    std::filesystem::path m_dir;
    bool m_noPixels = false;
    bool m_pixelsOnlyUpTo = false;
    std::vector<int64_t> m_pixelFrames;  // frames counted from the game's start
    int64_t m_pixelWarmUp = 0;
    int m_undrawnReadsBefore = 0;
    // Set once start-up has been entered, so that the life is ended after the case.
    bool m_started = false;
};
