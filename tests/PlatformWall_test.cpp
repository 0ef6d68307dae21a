// The build's platform-wall check (cmake/CheckPlatformWall.cmake), run on small source trees: it
// names every file outside host/ that includes a platform header, every host header used from
// outside that includes one or names a platform type, and every host source (tests aside) that
// includes the runner's own headers, and nothing else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/os/Os.h"

namespace {

namespace fs = std::filesystem;

struct WallSourceFile {
    const char* path;
    const char* text;
};

struct CheckRun {
    int status = 0;
    std::set<std::string> offences;  // the "platform wall: " lines, without the prefix
};

class PlatformWall : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) / ("platform_wall_" + std::to_string(HostOs_ProcessId()));
        fs::remove_all(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Write(std::initializer_list<WallSourceFile> files) {
        for (const WallSourceFile& f : files) {
            fs::create_directories((m_root / f.path).parent_path());
            std::ofstream(m_root / f.path) << f.text;
        }
    }

    CheckRun Check() {
        fs::path log = m_root / "check.log";
        std::string command = "cmake -DROOT=" + m_root.string() +
                              " -P " RUNNER_SOURCE_DIR "/cmake/CheckPlatformWall.cmake >" + log.string() + " 2>&1";
        CheckRun run;
        run.status = std::system(command.c_str());
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            const std::string prefix = "platform wall: ";
            if (line.rfind(prefix, 0) == 0 && line != prefix + "holds") run.offences.insert(line.substr(prefix.size()));
        }
        return run;
    }

    fs::path m_root;
};

// Files that break nothing: platform headers inside host/, a private host header nobody outside
// includes, a platform name in a comment only, standard and other library headers, build output.
const std::initializer_list<WallSourceFile> kClean = {
    {"host/a/Impl.cpp", "#include <SDL2/SDL.h>\n#include <unistd.h>\n#include \"host/a/Public.h\"\n"},
    {"host/a/Private.h", "#include <EGL/egl.h>\nstruct P { SDL_Window* w; };\n"},
    {"host/a/Public.h",
     "#pragma once\n// Wraps an SDL_Window and a pthread_t.\n#include \"host/a/Inner.h\"\nvoid* A_Native();\n"},
    {"host/a/Inner.h", "#pragma once\nstruct Inner { int handle; };\n"},
    {"Files/Fine.cpp", "#include <cstdlib>\n#include <string.h>\n#include <zlib.h>\n#include \"host/a/Public.h\"\n"},
    {"build/Generated.cpp", "#include <unistd.h>\n"},
    {"host/a/Impl_test.cpp", "#include \"Files/Base/Console.h\"\n"},
};

TEST_F(PlatformWall, ACleanTreePasses) {
    Write(kClean);
    CheckRun run = Check();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.offences.empty()) << *run.offences.begin();
}

TEST_F(PlatformWall, EveryLeakIsNamedAndFailsTheCheck) {
    Write(kClean);
    Write({
        {"Files/A/Leak.cpp", "#include <unistd.h>\n"},
        {"Platform/Spaced.cpp", "  #  include <sys/stat.h>\n"},
        {"tools/Gl.h", "#include <GL/glcorearb.h>\n"},
        {"tools/Sdl.cpp", "#include <SDL.h>\n"},
        {"tests/Egl.cpp", "#include <EGL/egl.h>\n"},
        {"bench/Threads.cpp", "#include <pthread.h>\n"},
        {"Files/B/Load.cpp", "#include <dlfcn.h>\n#include <dirent.h>\n#include <fcntl.h>\n"},
        {"Top.cpp", "#include <sys/wait.h>\n"},
        {"Files/D/Text.cpp", "#include <strings.h>\n#include <langinfo.h>\n"},
        {"tests/Child.cpp", "#include <spawn.h>\n#include <signal.h>\n#include <csignal>\n"},
        {"Files/E/Fetch.cpp", "#include <curl/curl.h>\n"},
        // A host header that code outside uses, reached through another one, names a platform type.
        {"host/b/Public.h", "#pragma once\n#include \"host/b/Inner.h\"\n"},
        {"host/b/Inner.h", "#pragma once\nSDL_Window* B_Window();\n"},
        {"host/c/Public.h", "#pragma once\n#include <sys/types.h>\n"},
        {"Files/C/User.cpp", "#include \"host/b/Public.h\"\n#include \"host/c/Public.h\"\n"},
        // The host layer reaching up into the runner.
        {"host/d/Impl.cpp", "#include <SDL2/SDL.h>\n#include \"Files/Base/Console.h\"\n"},
        {"host/d/Impl.h", "#include \"Platform/Thread.h\"\n"},
    });
    CheckRun run = Check();
    EXPECT_NE(run.status, 0);
    const std::set<std::string> expected = {
        "Files/A/Leak.cpp includes <unistd.h>",
        "Platform/Spaced.cpp includes <sys/stat.h>",
        "tools/Gl.h includes <GL/glcorearb.h>",
        "tools/Sdl.cpp includes <SDL.h>",
        "tests/Egl.cpp includes <EGL/egl.h>",
        "bench/Threads.cpp includes <pthread.h>",
        "Files/B/Load.cpp includes <dlfcn.h>",
        "Files/B/Load.cpp includes <dirent.h>",
        "Files/B/Load.cpp includes <fcntl.h>",
        "Top.cpp includes <sys/wait.h>",
        "Files/D/Text.cpp includes <strings.h>",
        "Files/D/Text.cpp includes <langinfo.h>",
        "tests/Child.cpp includes <spawn.h>",
        "tests/Child.cpp includes <signal.h>",
        "tests/Child.cpp includes <csignal>",
        "Files/E/Fetch.cpp includes <curl/curl.h>",
        "host/b/Inner.h (used outside host/) names SDL_Window",
        "host/c/Public.h (used outside host/) includes <sys/types.h>",
        "host/d/Impl.cpp (host layer) includes \"Files/Base/Console.h\"",
        "host/d/Impl.h (host layer) includes \"Platform/Thread.h\"",
    };
    EXPECT_EQ(run.offences, expected);
}

}  // namespace
