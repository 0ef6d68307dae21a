// test-runs: apart
// The layer rule (scripts/check-layers), run on small source trees: an include that climbs the
// floors fails the check unless the exceptions list names it, a game source sees the runner only
// through the compiled-code set and the listed entry points, test code may include anything, and
// the build steps wired by cmake/LayerRule.cmake fail `cmake --build` on a climbing include or on a
// call up the floors that no include shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/os/Os.h"
#include "Files/Object/Object_Module.h"

namespace {

namespace fs = std::filesystem;

struct SourceFile {
    const char* path;
    const char* text;
};

struct CommandRun {
    int status = 0;
    std::string output;
};

class LayerRule : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) / ("layer_rule_" + std::to_string(HostOs_ProcessId()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "scripts");
        Write({{"scripts/layer-exceptions.txt", ""},
               {"scripts/compiled-entry-points.txt",
                "# entry points\nFiles/Runner/Runner.h\nFiles/Graphics/DrawState.h\n"}});
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(std::initializer_list<SourceFile> files) {
        for (const SourceFile& f : files) {
            fs::create_directories((m_root / f.path).parent_path());
            std::ofstream(m_root / f.path) << f.text;
        }
    }

    std::string Read(const char* path) {
        std::ifstream in(m_root / path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs a shell command with its output (both streams) captured.
    CommandRun Shell(const std::string& command) {
        fs::path log = m_root / "run.log";
        CommandRun run;
        run.status = std::system((command + " >" + log.string() + " 2>&1").c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }

    CommandRun Check(const std::string& options = "") {
        return Shell(RUNNER_SOURCE_DIR "/scripts/check-layers --root " + m_root.string() + " " + options);
    }

    // Configures the tree written so far into build/.
    CommandRun Configure() {
        return Shell("cmake -S " + m_root.string() + " -B " + (m_root / "build").string() + " -G Ninja");
    }

    // Builds it, the whole or one target.
    CommandRun Build(const std::string& target = "") {
        return Shell("cmake --build " + (m_root / "build").string() + (target.empty() ? "" : " --target " + target));
    }

    // Writes the files over the tree and builds: the build fails, its output naming each of `named`,
    // and `made` (what the build makes last) is not made. Returns the build for what else a case reads.
    CommandRun ExpectBuildFails(std::initializer_list<SourceFile> files, const fs::path& made,
                                std::initializer_list<std::string> named) {
        Write(files);
        fs::remove(made);
        CommandRun build = Build();
        EXPECT_NE(build.status, 0);
        for (const std::string& words : named) {
            EXPECT_NE(build.output.find(words), std::string::npos) << words << "\n" << build.output;
        }
        EXPECT_FALSE(fs::exists(made));
        return build;
    }

    // Writes the files over the tree and builds: the build passes and makes `made` anew.
    CommandRun ExpectBuildPasses(std::initializer_list<SourceFile> files, const fs::path& made) {
        Write(files);
        fs::remove(made);
        CommandRun build = Build();
        EXPECT_EQ(build.status, 0) << build.output;
        EXPECT_TRUE(fs::exists(made));
        return build;
    }

    fs::path m_root;
};

// Includes that keep the rule: down the floors, within an area, of headers outside the checked
// folders, from the host layer, and anything from test code.
const std::initializer_list<SourceFile> kKeepsTheRule = {
    {"Files/Runner/StartUp.cpp", "#include \"Files/Run/GameLoad.h\"\n#include \"Files/Base/Console.h\"\n"},
    {"Files/Base/Console.cpp",
     "#include \"Files/Base/Console.h\"\n#include \"Platform/MemoryManager.h\"\n#include \"host/os/Os.h\"\n"},
    {"Files/Code/Value.cpp", "#include \"generated/Table.h\"\n#include <vector>\n"},
    {"games/first/Door.cpp",
     "#include \"Files/Compiled/CompiledKit.h\"\n#include \"Files/Graphics/DrawState.h\"\n"
     "#include \"tools/gamedata/Writer.h\"\n#include \"games/first/GameCode.h\"\n"},
    {"games/first/first_game_main.cpp", "#include \"Files/Runner/Runner.h\"\n"},
    {"games/first/tests/Door_test.cpp", "#include \"Files/Runner/RunState.h\"\n#include \"host/os/Os.h\"\n"},
    {"games/second/testing/Probe.h", "#include \"Files/Object/Instance.h\"\n"},
    {"Files/Compiled/CompiledKit.h", "#include \"Files/Object/Instance.h\"\n#include \"Files/Code/GameLink.h\"\n"},
    {"Files/Base/Console_test.cpp", "#include \"Files/Runner/RunState.h\"\n"},
    {"Files/Base/ConsoleTesting.h", "#include \"tests/support/RunnerTest.h\"\n"},
    {"games/second/tests/Walk.h", "#include \"bench/support/Timer.h\"\n"},
    {"Files/Code/testing/Probe.cpp", "#include \"Files/Runner/Modules.h\"\n"},
    {"Files/Room/RoomTestWorld.h",
     "#include \"Files/Object/Function_Instance.h\"\n#include \"Files/Run/FrameLoop.h\"\n"},
};

TEST_F(LayerRule, IncludesDownTheFloorsAndTestCodePass) {
    Write(kKeepsTheRule);
    CommandRun run = Check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST_F(LayerRule, EveryClimbingIncludeIsNamedAndOnlyListedOnesPass) {
    Write(kKeepsTheRule);
    Write({
        {"Files/Base/ErrorReport.cpp", "#include \"Files/Code/DebugStack.h\"\n"},
        {"Platform/MemoryManager.cpp", "  #  include \"Files/Base/Console.h\"\n"},
        {"Files/Room/Room.h", "#include \"Files/Runner/ModuleReset.h\"\n"},
        {"tools/gamedata/Write.cpp", "#include \"games/first/FirstGame.h\"\n"},
        {"Files/Sound/Mixer.cpp", "#include \"tests/support/Tone.h\"\n"},
    });
    CommandRun run = Check();
    EXPECT_NE(run.status, 0);
    for (const char* named : {
             "layer rule: Files/Base/ErrorReport.cpp includes \"Files/Code/DebugStack.h\", which stands on a higher "
             "floor",
             "layer rule: Platform/MemoryManager.cpp includes \"Files/Base/Console.h\"",
             "layer rule: Files/Room/Room.h includes \"Files/Runner/ModuleReset.h\"",
             "layer rule: tools/gamedata/Write.cpp includes \"games/first/FirstGame.h\"",
             "layer rule: Files/Sound/Mixer.cpp includes \"tests/support/Tone.h\"",
             "layer rule: 5 includes climb",
         }) {
        EXPECT_NE(run.output.find(named), std::string::npos) << named << "\n" << run.output;
    }

    // Listed as today's exceptions, four pass; the one left out still fails, alone.
    Write({{"scripts/layer-exceptions.txt",
            "# today's\n"
            "Files/Base/ErrorReport.cpp -> Files/Code/DebugStack.h\n"
            "Platform/MemoryManager.cpp -> Files/Base/Console.h\n"
            "Files/Room/Room.h -> Files/Runner/ModuleReset.h\n"
            "tools/gamedata/Write.cpp -> games/first/FirstGame.h\n"}});
    run = Check();
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Files/Sound/Mixer.cpp includes \"tests/support/Tone.h\""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("layer rule: 1 includes climb"), std::string::npos) << run.output;
}

// A game source that includes a runner header outside the compiled-code set fails, whatever its
// floor, and the exceptions list does not cover it.
TEST_F(LayerRule, GameSourcesSeeOnlyTheCompiledCodeSet) {
    Write(kKeepsTheRule);
    Write({
        {"games/first/Doors.cpp", "#include \"games/first/GameCode.h\"\n#include \"Files/Object/Instance.h\"\n"},
        {"games/second/lights/Light.h", "#include \"Files/Runner/RunState.h\"\n"},
        {"games/second/Main.cpp", "#include \"Platform/MemoryManager.h\"\n#include \"host/window/Window.h\"\n"},
        {"scripts/layer-exceptions.txt", "games/second/lights/Light.h -> Files/Runner/RunState.h\n"},
    });
    CommandRun run = Check();
    EXPECT_NE(run.status, 0);
    for (const char* named : {
             "layer rule: games/first/Doors.cpp includes \"Files/Object/Instance.h\", which is outside the "
             "compiled-code "
             "set",
             "layer rule: games/second/lights/Light.h includes \"Files/Runner/RunState.h\"",
             "layer rule: games/second/Main.cpp includes \"Platform/MemoryManager.h\"",
             "layer rule: games/second/Main.cpp includes \"host/window/Window.h\"",
             "layer rule: 4 game includes outside the compiled-code set",
         }) {
        EXPECT_NE(run.output.find(named), std::string::npos) << named << "\n" << run.output;
    }

    // Listed as an entry point, a header passes; the others still fail.
    Write({{"scripts/compiled-entry-points.txt",
            "Files/Runner/Runner.h\nFiles/Graphics/DrawState.h\nFiles/Object/Instance.h\nPlatform/MemoryManager.h\n"}});
    run = Check();
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output.find("Files/Object/Instance.h"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("layer rule: 2 game includes outside"), std::string::npos) << run.output;
}

TEST_F(LayerRule, UpdateWritesTodaysExceptionsAndMendedOnesAreReported) {
    Write(kKeepsTheRule);
    Write({
        {"Files/Base/ErrorReport.cpp", "#include \"Files/Code/DebugStack.h\"\n"},
        {"Files/Room/Room.h", "#include \"Files/Runner/ModuleReset.h\"\n"},
    });
    CommandRun run = Check("--update");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string list = Read("scripts/layer-exceptions.txt");
    EXPECT_NE(list.find("\nFiles/Base/ErrorReport.cpp -> Files/Code/DebugStack.h\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nFiles/Room/Room.h -> Files/Runner/ModuleReset.h\n"), std::string::npos) << list;
    EXPECT_EQ(Check().status, 0);

    // An include mended leaves its exception behind: the check passes and says so.
    Write({{"Files/Room/Room.h", "#include \"Files/Base/Console.h\"\n"}});
    run = Check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1 exceptions no longer climb"), std::string::npos) << run.output;
}

// The script-facing built-ins stand above the world whatever their folder: a binding includes any
// model (its own area's, a room, the frame loop), a model that includes a binding climbs, even in
// its own folder, and a binding may not include start-up, which stands beside it and uses it.
TEST_F(LayerRule, BindingsStandAboveEveryModel) {
    struct Case {
        const char* file;
        const char* header;
        bool climbs;
    };
    const Case cases[] = {
        {"Files/Object/Function_Instance.cpp", "Files/Room/Room.h", false},
        {"Files/Object/Function_Instance.cpp", "Files/Run/RoomFlow.h", false},
        {"Files/Object/Function_Collision.h", "Files/Object/Instance.h", false},
        {"Files/Function/Function_Action.cpp", "Files/Run/SavedGame.h", false},
        {"Files/Function/Velunor_Functions.cpp", "Files/Run/GameLoad.h", false},
        {"Files/Graphics/Function_Window.cpp", "Files/Font/Function_Font.h", false},
        {"Files/Runner/Functions.cpp", "Files/Room/Function_Room.h", false},
        {"Files/Room/Room.cpp", "Files/Object/Function_Instance.h", true},
        {"Files/Object/Object_Reset.cpp", "Files/Object/Function_Instance.h", true},
        {"Files/Run/FrameLoop.cpp", "Files/Function/Velunor_Functions.h", true},
        {"Files/Base/Console.h", "Files/Graphics/Function_Display.h", true},
        {"Files/Sound/Function_Sound.cpp", "Files/Runner/Modules.h", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.header);
        fs::remove_all(m_root / "Files");
        Write({{"scripts/layer-exceptions.txt", ""}});
        const std::string text = std::string("#include \"") + c.header + "\"\n";
        Write({{c.file, text.c_str()}});
        CommandRun run = Check();
        // Start-up shares the bindings' floor, and the bindings do not use it.
        const std::string named =
            std::string("layer rule: ") + c.file + " includes \"" + c.header + "\", " +
            (std::string(c.header).starts_with("Files/Runner/") ? "of area Runner, which area Bindings does not use"
                                                                : "which stands on a higher floor");
        EXPECT_EQ(run.status != 0, c.climbs) << run.output;
        EXPECT_EQ(run.output.find(named) != std::string::npos, c.climbs) << run.output;
    }
}

// A relative include is the file the compiler takes: beside the including file first, then from
// the root; climbing the floors through "../" fails as the same include written from the root does.
TEST_F(LayerRule, RelativeIncludesAreCheckedAsTheFileTheyName) {
    struct Case {
        const char* file;
        const char* include;
        bool climbs;
        const char* named;
    };
    const Case cases[] = {
        {"Files/Graphics/Draw.cpp", "../Room/Tilemap.h", true, "Files/Room/Tilemap.h"},
        {"Files/Graphics/Draw.cpp", "./../../Files/Room/Tilemap.h", true, "Files/Room/Tilemap.h"},
        {"Files/Graphics/Sub/Draw.cpp", "../../Run/FrameLoop.h", true, "Files/Run/FrameLoop.h"},
        {"Files/Graphics/Sub/Draw.cpp", "Files/Base/../Room/Tilemap.h", true, "Files/Room/Tilemap.h"},
        {"Files/Room/Tilemap.cpp", "../Graphics/Draw.h", false, ""},
        {"Files/Graphics/Draw.cpp", "Draw.h", false, ""},
        // A name beside the including file is that file, though the root holds one of the same path.
        {"Files/Graphics/Draw.cpp", "Files/Room/Tilemap.h", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        fs::remove_all(m_root / "Files");
        Write({{"Files/Room/Tilemap.h", "#pragma once\ninline int Tilemap_Width() { return 16; }\n"},
               {"Files/Graphics/Draw.h", "#pragma once\n"},
               {"Files/Run/FrameLoop.h", "#pragma once\n"},
               {"Files/Graphics/Files/Room/Tilemap.h", "#pragma once\n"}});
        const std::string text = std::string("#include \"") + c.include + "\"\n";
        Write({{c.file, text.c_str()}});
        CommandRun run = Check();
        EXPECT_EQ(run.status != 0, c.climbs) << run.output;
        if (c.climbs) {
            const std::string named = std::string("layer rule: ") + c.file + " includes \"" + c.named + "\"";
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        }
    }
}

// An include in angle brackets is looked for on the include path, whose one folder of the tree is
// the root: a header of the tree written so is checked as the quoted one (never as a file beside the
// including one), and a system header passes.
TEST_F(LayerRule, AngleBracketIncludesOfTheTreeAreChecked) {
    struct Case {
        const char* file;
        const char* include;
        const char* named;  // the failure's words, or "" when it passes
    };
    const Case cases[] = {
        {"Files/Code/Value.cpp", "Files/Room/Tilemap.h",
         "includes \"Files/Room/Tilemap.h\", which stands on a higher floor"},
        {"Files/Graphics/Draw.cpp", "Files/Room/Tilemap.h",
         "includes \"Files/Room/Tilemap.h\", which stands on a higher floor"},
        {"games/first/Door.cpp", "Files/Run/FrameLoop.h",
         "includes \"Files/Run/FrameLoop.h\", which is outside the compiled-code set"},
        {"Files/Room/Tilemap.cpp", "Files/Graphics/Draw.h", ""},
        {"Files/Code/Value.cpp", "vector", ""},
        {"Files/Code/Value.cpp", "gtest/gtest.h", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> <" + c.include + ">");
        fs::remove_all(m_root / "Files");
        fs::remove_all(m_root / "games");
        Write({{"Files/Room/Tilemap.h", "#pragma once\ninline int Tilemap_Width() { return 16; }\n"},
               {"Files/Graphics/Draw.h", "#pragma once\n"},
               {"Files/Run/FrameLoop.h", "#pragma once\n"},
               {"Files/Graphics/Files/Room/Tilemap.h", "#pragma once\n"}});
        const std::string text =
            std::string(" # include <") + c.include + ">\nint Width() { return Tilemap_Width(); }\n";
        Write({{c.file, text.c_str()}});
        CommandRun run = Check();
        EXPECT_EQ(run.status != 0, *c.named != '\0') << run.output;
        if (*c.named) {
            const std::string named = std::string("layer rule: ") + c.file + " " + c.named;
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        }
    }
}

// Test code (host/testing/, tests/, *Testing.h, *TestWorld.h) is no part of the runner, a game or a
// tool: including it fails as a climb does; test code and the benchmarks, which use the tests' area,
// may include it.
TEST_F(LayerRule, TestCodeIsIncludedOnlyByTestsAndBenchmarks) {
    struct Case {
        const char* file;
        const char* header;
        bool fails;
    };
    const Case cases[] = {
        {"Platform/Timing.cpp", "host/testing/TestSeams.h", true},
        {"Files/IO/AsyncEvents.h", "Files/Object/ObjectTestWorld.h", true},
        {"Files/Sound/Mixer.cpp", "Files/Sound/AudioTesting.h", true},
        {"games/first/Door.cpp", "games/first/testing/Fixture.h", true},
        {"tools/gamedata/Write.cpp", "tests/support/Tone.h", true},
        {"Platform/Timing.cpp", "host/os/RunSeams.h", false},
        {"Platform/Timing_test.cpp", "host/testing/TestSeams.h", false},
        {"Files/Sound/AudioTesting.h", "Files/Object/ObjectTestWorld.h", false},
        {"bench/audio_bench.cpp", "host/testing/TestProcess.h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.header);
        for (const char* top : {"Files", "Platform", "games", "tools", "bench"}) fs::remove_all(m_root / top);
        const std::string text = std::string("#include \"") + c.header + "\"\n";
        Write({{c.file, text.c_str()}});
        CommandRun run = Check();
        EXPECT_EQ(run.status != 0, c.fails) << run.output;
        if (c.fails) {
            const std::string named =
                std::string("layer rule: ") + c.file + " includes \"" + c.header + "\", which is test code";
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        }
    }
}

// The floors table: within a floor an area includes only the areas it names; the names form no
// cycle (the check names every area of one); an area stands on one floor and names only areas of
// its own floor. Across floors only downward, whatever the names.
const char* const kFloorsTable =
    "floor low           # comments go anywhere\n"
    "Base:\n"
    "Room:\n"
    "floor middle\n"
    "Alpha:\n"
    "Beta: Alpha\n"
    "Gamma: Beta\n"
    "floor high\n"
    "Runner:\n";

TEST_F(LayerRule, AreasOfAFloorIncludeOnlyTheAreasTheyUse) {
    struct Case {
        const char* file;
        const char* header;
        const char* named;  // the failure's words, or "" when it passes
    };
    const Case cases[] = {
        {"Files/Beta/B.cpp", "Files/Alpha/A.h", ""},
        {"Files/Gamma/G.cpp", "Files/Beta/B.h", ""},
        {"Files/Gamma/G.cpp", "Files/Room/R.h", ""},
        {"Files/Runner/Main.cpp", "Files/Alpha/A.h", ""},
        // Alpha is below Gamma only through Beta: a use is named, not inherited.
        {"Files/Gamma/G.cpp", "Files/Alpha/A.h", "of area Alpha, which area Gamma does not use"},
        {"Files/Alpha/A.cpp", "Files/Beta/B.h", "of area Beta, which area Alpha does not use"},
        {"Files/Base/Console.cpp", "Files/Room/R.h", "of area Room, which area Base does not use"},
        {"Files/Room/R.cpp", "Files/Alpha/A.h", "which stands on a higher floor"},
        {"Files/Alpha/A.cpp", "Files/Runner/Main.h", "which stands on a higher floor"},
    };
    Write({{"floors.txt", kFloorsTable}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.header);
        fs::remove_all(m_root / "Files");
        const std::string text = std::string("#include \"") + c.header + "\"\n";
        Write({{c.file, text.c_str()}});
        CommandRun run = Check("--floors " + (m_root / "floors.txt").string());
        EXPECT_EQ(run.status != 0, *c.named != '\0') << run.output;
        if (*c.named) {
            const std::string named =
                std::string("layer rule: ") + c.file + " includes \"" + c.header + "\", " + c.named;
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        }
    }
}

TEST_F(LayerRule, ATableThatDoesNotHoldFailsNamingTheAreas) {
    struct Case {
        const char* table;
        const char* named;
    };
    const Case cases[] = {
        {"floor low\nBase:\nfloor middle\nAlpha: Gamma\nBeta: Alpha\nGamma: Beta\n",
         "layer rule: the areas of floor middle use each other in a cycle: "},
        {"floor low\nBase:\nfloor middle\nAlpha: Alpha\n",
         "layer rule: the areas of floor middle use each other in a cycle: Alpha -> Alpha"},
        {"floor low\nBase:\nfloor middle\nAlpha: Base\n",
         "layer rule: area Alpha names Base, which is not on its floor (middle)"},
        {"floor low\nBase:\nfloor middle\nAlpha: Weather\n",
         "layer rule: area Alpha uses Weather, which is in no floor"},
        {"floor low\nBase:\nfloor middle\nBase:\n", "area Base stands on two floors"},
        {"Base:\n", "area Base stands before any floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Write({{"floors.txt", c.table}});
        CommandRun run = Check("--floors " + (m_root / "floors.txt").string() + " --print-floors");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
    // A cycle of three names all three, in the order they use each other.
    Write({{"floors.txt", cases[0].table}});
    CommandRun run = Check("--floors " + (m_root / "floors.txt").string());
    const bool named = run.output.find("Alpha -> Gamma -> Beta -> Alpha") != std::string::npos ||
                       run.output.find("Beta -> Alpha -> Gamma -> Beta") != std::string::npos ||
                       run.output.find("Gamma -> Beta -> Alpha -> Gamma") != std::string::npos;
    EXPECT_TRUE(named) << run.output;

    Write({{"floors.txt", kFloorsTable}});
    run = Check("--floors " + (m_root / "floors.txt").string() + " --print-floors");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "low: Base Room\nmiddle: Alpha Beta Gamma\nhigh: Runner\n");
    run = Check("--floors " + (m_root / "floors.txt").string() + " --print-uses");
    EXPECT_EQ(run.output, "Base\nRoom\nAlpha\nBeta Alpha\nGamma Beta\nRunner\n");
}

TEST_F(LayerRule, AnAreaWithoutAFloorFails) {
    Write({{"Files/Weather/Rain.cpp", "#include \"Files/Base/Console.h\"\n"}});
    CommandRun run = Check();
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("layer rule: area Weather has no floor"), std::string::npos) << run.output;
}

// The build step: a library wired as the runner's is (cmake/LayerRule.cmake) does not build while
// a low area includes a Runner header, or a game source a runner header outside the compiled-code
// set, and builds once the include is gone.
TEST_F(LayerRule, AClimbingIncludeFailsTheBuild) {
    Write({
        {"CMakeLists.txt",
         "cmake_minimum_required(VERSION 3.25)\n"
         "project(layer_probe NONE)\n"
         "include(" RUNNER_SOURCE_DIR "/cmake/LayerRule.cmake)\n"
         "add_custom_target(runner_lib ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)\n"
         "runner_layer_rule(TARGET runner_lib ROOT ${CMAKE_SOURCE_DIR})\n"},
        {"Files/Runner/RunState.h", "#pragma once\n"},
        {"Files/Base/Console.cpp", "#include \"Files/Base/Console.h\"\n"},
    });
    CommandRun configure = Configure();
    ASSERT_EQ(configure.status, 0) << configure.output;
    const fs::path built = m_root / "build" / "built";
    const std::string climb =
        "layer rule: Files/Base/LayerProbe.h includes \"Files/Runner/RunState.h\", which stands on a higher floor";

    ExpectBuildFails({{"Files/Base/LayerProbe.h", "#pragma once\n#include \"Files/Runner/RunState.h\"\n"}}, built,
                     {climb});
    ExpectBuildPasses({{"Files/Base/LayerProbe.h", "#pragma once\n#include \"Files/Base/Console.h\"\n"}}, built);

    // The same climb written relative to the including file, of a header whose inline function no
    // object would show the symbol rule, fails as well.
    ExpectBuildFails({{"Files/Runner/RunState.h", "#pragma once\ninline int RunState_Frame() { return 1; }\n"},
                      {"Files/Base/LayerProbe.h", "#pragma once\n#include \"../Runner/RunState.h\"\n"}},
                     built, {climb});
    ExpectBuildPasses({{"Files/Base/LayerProbe.h", "#pragma once\n#include \"../Base/Console.h\"\n"}}, built);

    // So does one in angle brackets, found on the include path: a low area calling the inline
    // function of a higher area's header.
    ExpectBuildFails(
        {{"Files/Room/Tilemap.h", "#pragma once\ninline int Tilemap_Width() { return 16; }\n"},
         {"Files/Code/Value.cpp", "#include <Files/Room/Tilemap.h>\nint Width() { return Tilemap_Width(); }\n"}},
        built, {"layer rule: Files/Code/Value.cpp includes \"Files/Room/Tilemap.h\", which stands on a higher floor"});
    ExpectBuildPasses({{"Files/Code/Value.cpp", "#include <vector>\nint Width() { return 16; }\n"}}, built);

    ExpectBuildFails({{"games/first/Doors.cpp", "#include \"Files/Runner/RunState.h\"\n"}}, built,
                     {"layer rule: games/first/Doors.cpp includes \"Files/Runner/RunState.h\", which is outside the "
                      "compiled-code set"});
    ExpectBuildPasses({{"games/first/Doors.cpp", "#include \"Files/Compiled/CompiledKit.h\"\n"}}, built);
}

// The runner's floor libraries (runner_floor_libraries): a low floor's source that calls a function
// defined on a higher floor, through a declaration of its own and no include, fails the build once
// the floors are archived, before any program links them; the exceptions list lets it stand, by
// its use or by the source's climbing include; without the call it builds. The floors share a
// precompiled header as the runner's do, which the symbol rule must pass over.
TEST_F(LayerRule, AClimbingCallFailsTheBuild) {
    Write({
        {"CMakeLists.txt",
         "cmake_minimum_required(VERSION 3.25)\n"
         "project(symbol_probe CXX)\n"
         "include(" RUNNER_SOURCE_DIR "/cmake/LayerRule.cmake)\n"
         "runner_floor_libraries(TARGET runner_lib ROOT ${CMAKE_SOURCE_DIR} PRECOMPILE_HEADERS <string>)\n"
         "add_executable(probe Probe.cpp)\n"
         "target_link_libraries(probe PRIVATE runner_lib)\n"},
        {"Probe.cpp", "int Low();\nint main() { return Low() == 42 ? 0 : 1; }\n"},
        {"Files/Runner/High.h", "#pragma once\nint Up();\n"},
        {"Files/Runner/High.cpp", "#include \"Files/Runner/High.h\"\nint Up() { return 41; }\n"},
    });
    const fs::path probe = m_root / "build" / "probe";
    CommandRun configure = Configure();
    ASSERT_EQ(configure.status, 0) << configure.output;

    ExpectBuildFails({{"Files/Base/Low.cpp", "int Up();\nint Low() { return Up() + 1; }\n"}}, probe,
                     {"symbol rule: Files/Base/Low.cpp.o uses \"Up()\", which is defined on a higher floor (faces)",
                      "symbol rule: 1 uses climb"});

    // Allowed on the list, by the use itself or by the source's climbing include, the call passes the
    // check (a program linking it needs a linker that looks back, as the runner's does).
    struct Allowance {
        const char* list;
        const char* low;
    };
    const Allowance allowances[] = {
        {"Files/Base/Low.cpp uses Up()\n", "int Up();\nint Low() { return Up() + 1; }\n"},
        {"Files/Base/Low.cpp -> Files/Runner/High.h\n",
         "#include \"Files/Runner/High.h\"\nint Low() { return Up() + 1; }\n"},
    };
    for (const Allowance& allowance : allowances) {
        SCOPED_TRACE(allowance.list);
        Write({{"scripts/layer-exceptions.txt", allowance.list}, {"Files/Base/Low.cpp", allowance.low}});
        const CommandRun build = Build("runner_lib_symbols");
        EXPECT_EQ(build.status, 0) << build.output;
        EXPECT_EQ(build.output.find("symbol rule:"), std::string::npos) << build.output;
    }

    // Mended, it builds, and an allowance left on the list is named for taking off.
    const CommandRun build = ExpectBuildPasses({{"scripts/layer-exceptions.txt", "Files/Base/Low.cpp uses Up()\n"},
                                                {"Files/Base/Low.cpp", "int Low() { return 42; }\n"}},
                                               probe);
    EXPECT_NE(build.output.find("symbol rule: 1 allowed uses no longer climb"), std::string::npos) << build.output;
    EXPECT_EQ(build.output.find("uses climb"), std::string::npos) << build.output;
}

// Within a floor, the build holds the table's uses as it holds the floors: a cycle planted in the
// table stops the configuration naming its areas; an include between two areas of a floor that the
// table does not name fails before anything compiles, and so does a call through a declaration of
// its own once the floor is archived; a call across floors that climbs fails as ever.
TEST_F(LayerRule, AreasOfAFloorFormACycleFreeTableTheBuildHolds) {
    const std::string cmake =
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(area_probe CXX)\n"
        "include(" RUNNER_SOURCE_DIR
        "/cmake/LayerRule.cmake)\n"
        "runner_floor_libraries(TARGET runner_lib ROOT ${CMAKE_SOURCE_DIR} FLOORS ${CMAKE_SOURCE_DIR}/floors.txt)\n"
        "add_executable(probe Probe.cpp)\n"
        "target_link_libraries(probe PRIVATE runner_lib)\n";
    Write({
        {"CMakeLists.txt", cmake.c_str()},
        {"floors.txt", "floor low\nBase:\nfloor middle\nAlpha: Beta\nBeta: Alpha\nfloor high\nRunner:\n"},
        {"Probe.cpp", "int Top();\nint main() { return Top() == 3 ? 0 : 1; }\n"},
        {"Files/Base/Low.cpp", "int Low() { return 1; }\n"},
        {"Files/Alpha/A.h", "#pragma once\nint A();\n"},
        {"Files/Alpha/A.cpp", "#include \"Files/Alpha/A.h\"\nint Low();\nint A() { return Low(); }\n"},
        {"Files/Beta/B.h", "#pragma once\nint B();\n"},
        {"Files/Beta/B.cpp",
         "#include \"Files/Beta/B.h\"\n#include \"Files/Alpha/A.h\"\nint B() { return A() + 1; }\n"},
        {"Files/Runner/Top.cpp", "#include \"Files/Beta/B.h\"\nint Top() { return B() + 1; }\n"},
    });
    const fs::path probe = m_root / "build" / "probe";
    CommandRun configure = Configure();
    EXPECT_NE(configure.status, 0);
    const bool cycleNamed =
        configure.output.find("use each other in a cycle: Alpha -> Beta -> Alpha") != std::string::npos ||
        configure.output.find("use each other in a cycle: Beta -> Alpha -> Beta") != std::string::npos;
    EXPECT_TRUE(cycleNamed) << configure.output;

    // Beta uses Alpha; it builds.
    Write({{"floors.txt", "floor low\nBase:\nfloor middle\nAlpha:\nBeta: Alpha\nfloor high\nRunner:\n"}});
    configure = Configure();
    ASSERT_EQ(configure.status, 0) << configure.output;
    ExpectBuildPasses({}, probe);

    // Alpha includes Beta, against the table: the layer rule stops the build.
    ExpectBuildFails(
        {{"Files/Alpha/A.cpp", "#include \"Files/Alpha/A.h\"\n#include \"Files/Beta/B.h\"\nint A() { return 1; }\n"}},
        probe,
        {"layer rule: Files/Alpha/A.cpp includes \"Files/Beta/B.h\", of area Beta, which area Alpha does not use"});

    // Alpha calls Beta through a declaration of its own: the symbol rule stops the build.
    ExpectBuildFails({{"Files/Alpha/A.cpp", "#include \"Files/Alpha/A.h\"\nint B();\nint A() { return B() - 1; }\n"}},
                     probe,
                     {"symbol rule: Files/Alpha/A.cpp.o uses \"B()\", which is defined in area Beta, which area Alpha "
                      "does not use"});

    // Base calls up a floor: the symbol rule names the floor.
    ExpectBuildFails({{"Files/Alpha/A.cpp", "#include \"Files/Alpha/A.h\"\nint Low();\nint A() { return Low(); }\n"},
                      {"Files/Base/Low.cpp", "int Top();\nint Low() { return Top() - 2; }\n"}},
                     probe,
                     {"symbol rule: Files/Base/Low.cpp.o uses \"Top()\", which is defined on a higher floor (high)"});
}

// A declaration stands beside its definition (or above it): a header that declares a function or
// a variable defined in an area that the header's area may not use (a higher floor, or an area of
// its floor it does not name) fails the build once the floors are archived, though no call climbs;
// the exceptions list may allow one while it is mended; declared beside its definition, it builds.
TEST_F(LayerRule, ADeclarationBelowItsDefinitionFailsTheBuild) {
    const std::string cmake =
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(declaration_probe CXX)\n"
        "include(" RUNNER_SOURCE_DIR
        "/cmake/LayerRule.cmake)\n"
        "runner_floor_libraries(TARGET runner_lib ROOT ${CMAKE_SOURCE_DIR} FLOORS ${CMAKE_SOURCE_DIR}/floors.txt)\n"
        "add_executable(probe Probe.cpp)\n"
        "target_link_libraries(probe PRIVATE runner_lib)\n";
    Write({
        {"CMakeLists.txt", cmake.c_str()},
        {"floors.txt", "floor low\nBase:\nfloor middle\nAlpha:\nBeta: Alpha\nfloor high\nRunner:\n"},
        {"Probe.cpp", "int Top();\nint main() { return Top() == 3 ? 0 : 1; }\n"},
        {"Files/Base/Values.h", "#pragma once\nextern int g_Value;\nint Value_Twice(int value);\n"},
        {"Files/Base/Values.cpp", "int Low() { return 1; }\n"},
        {"Files/Alpha/A.h", "#pragma once\nint B();\n"},
        {"Files/Alpha/A.cpp", "int A() { return 1; }\n"},
        {"Files/Beta/B.cpp", "#include \"Files/Alpha/A.h\"\nint B() { return 1; }\n"},
        {"Files/Runner/Top.cpp",
         "#include \"Files/Base/Values.h\"\nint g_Value = 1;\nint Value_Twice(int value) { return 2 * value; }\n"
         "int Top() { return Value_Twice(g_Value) + 1; }\n"},
    });
    const fs::path probe = m_root / "build" / "probe";
    CommandRun configure = Configure();
    ASSERT_EQ(configure.status, 0) << configure.output;
    ExpectBuildFails(
        {}, probe,
        {
            "symbol rule: Files/Base/Values.h declares \"Value_Twice\", which is defined in area Runner "
            "(floor high)",
            "symbol rule: Files/Base/Values.h declares \"g_Value\", which is defined in area Runner (floor "
            "high)",
            "symbol rule: Files/Alpha/A.h declares \"B\", which is defined in area Beta (its floor)",
            "symbol rule: 3 declarations stand below their definitions",
        });

    // Allowed on the list, they pass the check.
    Write({{"scripts/layer-exceptions.txt",
            "Files/Base/Values.h declares Value_Twice\nFiles/Base/Values.h declares g_Value\n"
            "Files/Alpha/A.h declares B\n"}});
    CommandRun build = Build("runner_lib_symbols");
    EXPECT_EQ(build.status, 0) << build.output;

    // Declared beside their definitions, they build, and an allowance left on the list is named.
    build = ExpectBuildPasses(
        {{"scripts/layer-exceptions.txt", "Files/Alpha/A.h declares B\n"},
         {"Files/Base/Values.h", "#pragma once\n"},
         {"Files/Runner/Top.h", "#pragma once\nextern int g_Value;\nint Value_Twice(int value);\n"},
         {"Files/Runner/Top.cpp",
          "#include \"Files/Runner/Top.h\"\nint g_Value = 1;\nint Value_Twice(int value) { return 2 * value; }\n"
          "int Top() { return Value_Twice(g_Value) + 1; }\n"},
         {"Files/Alpha/A.h", "#pragma once\n"},
         {"Files/Beta/B.h", "#pragma once\nint B();\n"},
         {"Files/Beta/B.cpp", "#include \"Files/Beta/B.h\"\nint B() { return 1; }\n"}},
        probe);
    EXPECT_NE(build.output.find("symbol rule: 1 allowed declarations no longer stand below their definitions"),
              std::string::npos)
        << build.output;
}

}  // namespace
