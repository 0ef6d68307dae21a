#pragma once
// The end-to-end harness: runs the test game as a player would start it (the game program with
// its data file, on SDL's offscreen driver or in a real window), feeds it a recorded input, and
// checks what the run left behind: its exit code, its console output, the ini file it saved and
// the screenshots it took. Every check that fails adds one line saying what is wrong, so a test
// shows all problems of a run at once, and a script error shows with its own text.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Set in builds under AddressSanitizer: gcc's macro, or clang's feature test.
#if defined(__SANITIZE_ADDRESS__)
#define E2E_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_ADDRESS_SANITIZED 1
#endif
#endif

#include "Files/Image/Image.h"
#include "host/process/HostProcess.h"
#include "host/testing/TestProcess.h"
#include "tests/e2e/StandInPattern.h"

namespace e2e {

// Whether a run may be given an address-space limit: AddressSanitizer reserves more address space
// for its shadow memory than such a limit leaves, so its builds run without one.
#if defined(E2E_ADDRESS_SANITIZED)
constexpr bool kAddressLimitAllowed = false;
#else
constexpr bool kAddressLimitAllowed = true;
#endif

namespace fs = std::filesystem;

// Where a run draws: SDL's offscreen driver (no display needed), or a real SDL window on the
// display in DISPLAY, or on a virtual X server started with xvfb-run when there is none.
enum class Display { Offscreen, Window };

struct RunOptions {
    fs::path dataFile;
    fs::path recording;  // empty: no playback
    Display display = Display::Offscreen;
    int frameLimit = 600;  // the run is stopped after this many frames whatever happens
    int seed = 7;
    int timeoutSeconds = 60;
    fs::path soundFile;                         // the sound is mixed into this WAV file; empty: the null device
    std::vector<std::string> extraArguments;    // after the harness's own ("-headless" ...)
    std::vector<std::string> extraEnvironment;  // NAME=VALUE, after the harness's own
    // Files written into the fresh save area before the run: (name, content).
    std::vector<std::pair<std::string, std::string>> saveFiles;
    // The virtual X server's screen for a window: as large as the largest window the games ask for,
    // which a smaller screen would shrink.
    std::string virtualScreen = "1920x1080x24";
    // A virtual X server of the run's own even when DISPLAY names a display: for a test that
    // measures the screen, which must be virtualScreen and have no window manager.
    bool ownVirtualScreen = false;
    // A command that starts the game in place of program and data file (such as a script that
    // builds and starts it); the harness's switches follow it.
    std::vector<std::string> launcher;
};

// The RUNNER_TEST_PIXELS setting for a run whose pictures are checked only at `shots`: a range for
// each shot, from `warmUp` frames before it to the shot itself (ranges that meet are joined);
// without shots, never. The warm-up must cover what a picture keeps from earlier frames (surfaces
// redrawn only every few frames, such as light maps); the frames between shots compute nothing.
inline std::string PixelsAroundShots(std::vector<int> shots, int warmUp) {
    if (shots.empty()) return "RUNNER_TEST_PIXELS=none";
    std::sort(shots.begin(), shots.end());
    std::vector<std::pair<int, int>> ranges;
    for (int shot : shots) {
        const int first = std::max(1, shot - warmUp);
        if (!ranges.empty() && first <= ranges.back().second + 1)
            ranges.back().second = shot;
        else
            ranges.push_back({first, shot});
    }
    std::string setting = "RUNNER_TEST_PIXELS=";
    for (const auto& [first, last] : ranges) {
        if (setting.back() != '=') setting += ",";
        setting += std::to_string(first) + "-" + std::to_string(last);
    }
    return setting;
}

struct RunResult {
    int exitCode = -1;    // -1 when the program did not end by itself
    std::string failure;  // why the program did not run or end (empty when it did)
    std::string output;   // standard output and error
    fs::path saveArea;    // the game's save area (XDG_DATA_HOME/<project name>)
};

// What a good run leaves behind.
struct Expectations {
    int exitCode = 0;
    // Values of the saved ini file: "section.key" -> number.
    std::map<std::string, double> ini;
    std::string iniFile = "e2e.ini";
    // Screenshots (file names in the save area) and the golden images to compare them with.
    std::vector<std::pair<std::string, fs::path>> screenshots;
    // Largest difference of one colour channel that still counts as the same pixel.
    int channelTolerance = 2;
    // For the games' routes: a screenshot that shows the stand-in checker (a sprite or tile with no
    // picture of its own) fails, golden image or not, and whether or not golden images are being
    // updated. (The test game draws a checker of its own.)
    bool refuseStandInPattern = false;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool HaveXvfbRun() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        if (HostProcess_IsExecutableFile(std::string(dir) + "/xvfb-run")) return true;
    }
    return false;
}

// True when a windowed run is possible here.
inline bool WindowAvailable() { return std::getenv("DISPLAY") || HaveXvfbRun(); }

// True when xdotool, which drives and measures windows from outside, is installed.
inline bool XdotoolInstalled() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        if (HostProcess_IsExecutableFile(std::string(dir) + "/xdotool")) return true;
    }
    return false;
}

// Runs the program in workDir with a fresh save area there. The environment is the test's own,
// with the test seams set and, for a window, no video driver forced.
inline RunResult RunGame(const fs::path& program, const RunOptions& options, const fs::path& workDir,
                         const std::string& projectName) {
    RunResult result;
    fs::remove_all(workDir);
    fs::create_directories(workDir / "save");
    result.saveArea = workDir / "save" / projectName;
    if (!options.saveFiles.empty()) fs::create_directories(result.saveArea);
    for (const auto& file : options.saveFiles) {
        std::ofstream out(result.saveArea / file.first, std::ios::binary);
        out << file.second;
    }

    std::vector<std::string> args;
    if (options.display == Display::Window && (options.ownVirtualScreen || !std::getenv("DISPLAY"))) {
        args = {"xvfb-run", "-a", "-s", "-screen 0 " + options.virtualScreen};
    }
    if (options.launcher.empty()) {
        args.push_back(program.string());
    } else {
        args.insert(args.end(), options.launcher.begin(), options.launcher.end());
    }
    // No error form may wait for a player: errors are printed, and a fatal one ends the run.
    args.push_back("-noerrors");
    if (options.launcher.empty()) {
        args.push_back("-game");
        args.push_back(options.dataFile.string());
    }
    if (!options.recording.empty()) {
        args.push_back("-playback");
        args.push_back(options.recording.string());
    }
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());

    std::vector<std::string> env;
    for (const std::string& e : HostTest_Environment()) {
        static const char* kReplaced[] = {"XDG_DATA_HOME=", "RUNNER_TEST_", "SDL_VIDEODRIVER="};
        bool replaced = false;
        for (const char* prefix : kReplaced) replaced = replaced || e.rfind(prefix, 0) == 0;
        if (!replaced) env.push_back(e);
    }
    env.push_back("XDG_DATA_HOME=" + (workDir / "save").string());
    env.push_back("RUNNER_TEST_CLOCK=fixed");
    env.push_back("RUNNER_TEST_SEED=" + std::to_string(options.seed));
    env.push_back("RUNNER_TEST_FRAMES=" + std::to_string(options.frameLimit));
    if (options.display == Display::Offscreen) env.push_back("SDL_VIDEODRIVER=offscreen");
    // With no session bus named, the message-bus library that the window system support loads tries
    // to launch one, and keeps a buffer of that failed try to the end; a test run has no desktop
    // session to talk to.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    env.push_back("RUNNER_TEST_AUDIO=" +
                  (options.soundFile.empty() ? std::string("null") : "wav:" + options.soundFile.string()));
    env.insert(env.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());

    const std::string outputPath = (workDir / "output.txt").string();
    HostChildRun run;
    run.arguments = args;
    run.environment = env;
    run.folder = workDir.string();
    run.outputFile = outputPath;
    run.searchPath = true;
    run.ownGroup = true;  // its own group: a time-out ends all of it
    run.timeoutSeconds = options.timeoutSeconds;
    HostChildResult child = HostTest_RunChild(run);
    if (child.startError != 0) {
        result.failure = "cannot start " + args[0] + ": " + std::strerror(child.startError);
        return result;
    }
    if (child.timedOut) {
        result.failure = "the game did not end within " + std::to_string(options.timeoutSeconds) + " s";
    }
    result.output = ReadFile(outputPath);
    if (result.failure.empty()) {
        if (child.exited) {
            result.exitCode = child.exitCode;
        } else {
            result.failure = "the game was killed by signal " + std::to_string(child.signal);
        }
    }
    return result;
}

// "section.key" -> value of a plain ini file (values may be quoted).
inline std::map<std::string, std::string> ParseIni(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        values[section + "." + line.substr(0, equals)] = value;
    }
    return values;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA rows from the top
};

inline bool LoadPNG(const fs::path& path, Image* image) {
    std::string bytes = ReadFile(path);
    if (bytes.empty()) return false;
    uint8_t* pixels =
        Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &image->width, &image->height, false);
    if (pixels) image->pixels.assign(pixels, pixels + size_t(image->width) * size_t(image->height) * 4);
    Image_ReleasePNG();
    return pixels != nullptr;
}

// Empty when the images match; else what differs.
inline std::string CompareImages(const Image& actual, const Image& golden, int tolerance) {
    if (actual.width != golden.width || actual.height != golden.height) {
        return "is " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", the golden image " +
               std::to_string(golden.width) + "x" + std::to_string(golden.height);
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < actual.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(actual.pixels[i + c]) - int(golden.pixels[i + c])) > tolerance) {
                if (differing++ == 0) first = i / 4;
                break;
            }
        }
    }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ from the golden image, the first at (" +
           std::to_string(first % size_t(actual.width)) + ", " + std::to_string(first / size_t(actual.width)) + ")";
}

// Every error report in the output: from "ERROR!!! :: " up to the next report, at most 20 lines
// (a report holds the location, the message and the script call stack).
inline std::vector<std::string> ErrorReports(const std::string& output) {
    std::vector<std::string> reports;
    size_t at = 0;
    while ((at = output.find("ERROR!!!", at)) != std::string::npos) {
        size_t end = std::min(output.find("ERROR!!!", at + 1), output.size());
        size_t cut = at;
        for (int line = 0; line < 20 && cut < end; ++line) {
            size_t next = output.find('\n', cut);
            cut = next == std::string::npos ? end : std::min(next + 1, end);
        }
        reports.push_back(output.substr(at, cut - at));
        at = end;
    }
    return reports;
}

// Every way in which the run differs from a good one; empty when it passed. With updateGolden set,
// screenshots replace their golden images instead of being compared (done once, by hand).
inline std::vector<std::string> CheckRun(const RunResult& run, const Expectations& expected,
                                         bool updateGolden = false) {
    std::vector<std::string> failures;
    if (!run.failure.empty()) failures.push_back(run.failure);
    if (run.failure.empty() && run.exitCode != expected.exitCode) {
        failures.push_back("exit code " + std::to_string(run.exitCode) + ", expected " +
                           std::to_string(expected.exitCode));
    }
    for (const std::string& report : ErrorReports(run.output)) failures.push_back("the game reported: " + report);

    if (!expected.ini.empty()) {
        fs::path iniPath = run.saveArea / expected.iniFile;
        if (!fs::exists(iniPath)) {
            failures.push_back("the game saved no " + expected.iniFile);
        } else {
            std::map<std::string, std::string> saved = ParseIni(ReadFile(iniPath));
            for (const auto& [key, value] : expected.ini) {
                auto found = saved.find(key);
                if (found == saved.end()) {
                    failures.push_back(expected.iniFile + " has no " + key);
                } else if (std::fabs(std::strtod(found->second.c_str(), nullptr) - value) > 1e-6) {
                    failures.push_back(expected.iniFile + ": " + key + " is " + found->second + ", expected " +
                                       std::to_string(value));
                }
            }
        }
    }

    for (const auto& [name, goldenPath] : expected.screenshots) {
        Image actual, golden;
        if (!LoadPNG(run.saveArea / name, &actual)) {
            failures.push_back("the game saved no screenshot " + name);
            continue;
        }
        if (expected.refuseStandInPattern) {
            const StandInPatternAt at = FindStandInPattern(actual.pixels, actual.width, actual.height);
            if (at.found) failures.push_back("screenshot " + name + " " + DescribeStandInPattern(at));
        }
        if (updateGolden) {
            fs::copy_file(run.saveArea / name, goldenPath, fs::copy_options::overwrite_existing);
            continue;
        }
        if (!LoadPNG(goldenPath, &golden)) {
            failures.push_back("no golden image " + goldenPath.string());
            continue;
        }
        std::string difference = CompareImages(actual, golden, expected.channelTolerance);
        if (!difference.empty()) failures.push_back("screenshot " + name + " " + difference);
    }
    return failures;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace e2e
