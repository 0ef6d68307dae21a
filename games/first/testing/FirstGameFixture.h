#pragma once
// The first game run inside a test's own process on its generated data file: step frames, hold
// and press virtual keys, go to a room, read globals and the first instance's variables, count
// instances, and read what the game printed.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Files/Base/CapturedConsole.h"
#include "Files/Base/Console.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "Platform/ProcessExit.h"
#include "host/testing/TestSeams.h"
#include "Files/Runner/StartUp.h"
#include "Files/Image/Image.h"
// The runner's BuiltinVariable is parsed before the game's: a test source that brings the game's
// namespace in must not be the first, in a unity compile, to include the runner's header.
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/GameCode.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/ExitCatcher.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/InProcessGame.h"

// A frame as the game's screen_save writes it, decoded to RGBA rows.
struct ScreenPicture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    bool Empty() const { return rgba.empty(); }
    // Pixels of one colour in a rectangle of the picture.
    int CountColour(int x0, int y0, int w, int h, int r, int g, int b) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) ++n;
            }
        }
        return n;
    }
};

class FirstGameTest : public InProcessGameTest {
protected:
    void SetUp() override {
        InProcessGameTest::SetUp();
        m_savedRelease = ReleaseConsole;
        m_savedOutput = OutputConsole;
        m_savedDebug = DebugConsole;
        ReleaseConsole = OutputConsole = DebugConsole = &m_console;
    }
    void TearDown() override {
        for (const char* name : {"RUNNER_TEST_CLOCK", "RUNNER_TEST_SEED", "RUNNER_TEST_AUDIO"}) unsetenv(name);
        HostTestSeams_Reload();
        ReleaseConsole = m_savedRelease;
        OutputConsole = m_savedOutput;
        DebugConsole = m_savedDebug;
        InProcessGameTest::TearDown();
    }

    static std::filesystem::path DataFile() { return std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "first.win"; }

    // Starts the game on the data file (the generated one by default) with extra switches.
    bool Start(const std::filesystem::path& file = DataFile(), CompiledGameFiller filler = FirstGame_FillLinkRecord,
               const std::vector<std::string>& switches = {}) {
        // The fixed clock: frames take no real time and the game sees 60 steps a second.
        setenv("RUNNER_TEST_CLOCK", "fixed", 1);
        if (!std::getenv("RUNNER_TEST_SEED")) setenv("RUNNER_TEST_SEED", "7", 1);
        setenv("RUNNER_TEST_AUDIO", "null", 1);
        HostTestSeams_Reload();
        std::vector<std::string> tokens = {"first-game", "-game", file.string()};
        tokens.insert(tokens.end(), switches.begin(), switches.end());
        CommandLine_Parse(tokens);
        m_started = true;
        Runner_PreStart();
        return Runner_StartUp(filler);
    }

    // Runs n frames; the exit code when the game ended the process on the way.
    std::optional<int> Step(int frames = 1) {
        ExitCatcher catcher;
        return ExitCatcher::Run([&] {
            for (int i = 0; i < frames; ++i) {
                ApplyPixelChoice();
                for (int key : m_pressOnce) IO_OnKeyUp(key);
                m_pressOnce.clear();
                const int32_t rate = Run_Frame();
                HostTestSeams_FrameDone(rate);
                Window_ProcessMessages();
                if (!g_RunState.running) Process_Exit(0);
                for (int key : m_pressNext) {
                    IO_OnKeyDown(key, false);
                    m_pressOnce.push_back(key);
                }
                m_pressNext.clear();
            }
        });
    }
    void KeyDown(int key) { IO_OnKeyDown(key, false); }
    void KeyUp(int key) { IO_OnKeyUp(key); }
    // Down for the next frame only.
    void Press(int key) { m_pressNext.push_back(key); }

    void GotoRoom(int room) { Room_Goto(room); }
    int Room() { return Room_CurrentIndex(); }

    double Global(firstgame::GameVariable slot) { return ScriptValue_ToReal(firstgame::Global(slot)); }
    // A variable of the first instance of an object.
    double Var(int object, firstgame::GameVariable slot) {
        return ScriptValue_ToReal(firstgame::GetSlotOf(object, slot));
    }
    double Builtin(int object, firstgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(firstgame::GetBuiltinOf(object, variable));
    }
    int Count(int object) { return Instance_Number(object); }

    // The last frame, saved through the game's own screen_save into its save area; empty when
    // nothing was saved or the file does not decode.
    ScreenPicture SaveScreen() {
        CallBuiltin("screen_save", {firstgame::Text("screen.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "screen.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScreenPicture picture;
        uint8_t* pixels =
            Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &picture.width, &picture.height, false);
        if (!pixels) return picture;
        picture.rgba.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
        Image_ReleasePNG();
        return picture;
    }
    // The last frame against games/first/golden/<golden> (RUNNER_UPDATE_GOLDEN=1 rewrites it).
    void ExpectScreenMatches(const char* golden) {
        const ScreenPicture screen = SaveScreen();
        ASSERT_FALSE(screen.Empty()) << "no screen saved";
        ExpectMatchesGolden(screen.rgba, screen.width, screen.height,
                            std::string(RUNNER_SOURCE_DIR) + "/games/first/golden/" + golden);
    }

    const std::string& Console() const { return m_console.text; }
    int ConsoleCount(const std::string& what) const {
        int n = 0;
        for (size_t at = Console().find(what); at != std::string::npos; at = Console().find(what, at + 1)) ++n;
        return n;
    }

    CapturedConsole m_console;
    tagIConsole* m_savedRelease = nullptr;
    tagIConsole* m_savedOutput = nullptr;
    tagIConsole* m_savedDebug = nullptr;
    std::vector<int> m_pressNext, m_pressOnce;
};
