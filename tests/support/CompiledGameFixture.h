#pragma once
// A compiled game run inside a test's own process on its generated data file: start it with its
// link filler, step whole frames, hold and press virtual keys, go to a room, count instances, and
// read what the game printed. The fixed clock, a fixed seed and the null audio device keep runs
// reproducible. Each game's fixture adds its own variable access.

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/StartUp.h"
#include "Platform/ProcessExit.h"
#include "host/testing/TestSeams.h"
#include "tests/support/ExitCatcher.h"
#include "tests/support/InProcessGame.h"
#include "Files/Base/CapturedConsole.h"

class CompiledGameTest : public InProcessGameTest {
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

    // Starts the program named `program` on the data file with the game's link filler.
    bool StartCompiled(const char* program, const std::filesystem::path& file, CompiledGameFiller filler) {
        // The fixed clock: frames take no real time and the game sees 60 steps a second.
        setenv("RUNNER_TEST_CLOCK", "fixed", 1);
        if (!std::getenv("RUNNER_TEST_SEED")) setenv("RUNNER_TEST_SEED", "7", 1);
        // A test may ask for the WAV device instead, to hear what was played.
        if (!std::getenv("RUNNER_TEST_AUDIO")) setenv("RUNNER_TEST_AUDIO", "null", 1);
        HostTestSeams_Reload();
        CommandLine_Parse({program, "-game", file.string()});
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
    int Count(int object) { return Instance_Number(object); }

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
