// The test game's sprite scene with N moving, animated sprites, run headless by the real runner:
// prints the main thread's CPU time per frame in the step phase (everything of the frame but the
// room's drawing) and in the draw phase, then searches for the largest N whose whole frame still
// fits in a sixtieth of a second on this machine.
//
//   bench-sprites [N] [--game FILE]     (N 1000 by default; FILE: build/e2e/testgame_bench.win)
//
// The runner runs on its fixed test clock, so frames never wait for their time slot: each one is
// measured flat out. The population changes between frames, inside one game life.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/Folders.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/Runner.h"
#include "Files/Support/Support_Random.h"
#include "tests/e2e/game/GameCode.h"

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 240;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kLargestCount = 1 << 20;
constexpr int kSearchRounds = 8;

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lower quartile: steadier than the mean or the median when other programs take the machine
// now and then, and still a time that most frames reach.
double LowerQuartile(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 4];
}

struct Figures {
    int count = 0;
    double stepMs = 0, drawMs = 0, frameMs = 0;  // lower quartiles; frame is wall-clock time
};

// One measurement: a population, frames to warm up, then frames measured.
struct Bench {
    int requested = 1000;
    std::vector<CInstance*> sprites;
    void (*runFrame)() = nullptr;
    void (*drawRoom)() = nullptr;
    double drawCpu = 0;  // CPU time of the draw phase in the current frame

    int target = 0;
    int frame = 0;
    std::vector<double> step, draw, whole;
    std::vector<Figures> results;
    int low = 0, high = 0;  // search bounds: low fits the budget, high (when set) does not
    bool done = false;
};
Bench g_bench;

void TimedDrawRoom() {
    double start = ThreadCpuMs();
    g_bench.drawRoom();
    g_bench.drawCpu += ThreadCpuMs() - start;
}

// Creates or destroys sprites until the room holds the target number.
void SetPopulation(int count) {
    while (static_cast<int>(g_bench.sprites.size()) < count) {
        float x = static_cast<float>(Random_Random(320)), y = static_cast<float>(Random_Random(240));
        g_bench.sprites.push_back(Instance_CreateDepth(testgame::obj_sprite, x, y, 0));
    }
    while (static_cast<int>(g_bench.sprites.size()) > count) {
        Instance_Destroy(g_bench.sprites.back());
        g_bench.sprites.pop_back();
    }
}

// The next population to measure, or 0 when the search is over.
int NextTarget(const Figures& last) {
    Bench& b = g_bench;
    if (last.frameMs <= kFrameBudgetMs) {
        b.low = std::max(b.low, last.count);
    } else if (b.high == 0 || last.count < b.high) {
        b.high = last.count;
    }
    if (b.results.size() >= kSearchRounds + 1 || b.low >= kLargestCount) return 0;
    if (b.high != 0 && b.high - b.low <= std::max(1, b.low / 50)) return 0;
    // A step proportional to the time left, bounded by what is known, else halfway.
    double guess = last.count * kFrameBudgetMs / std::max(last.frameMs, 0.01);
    int next = static_cast<int>(guess);
    if (b.high == 0) next = std::min(std::max(next, b.low + 1), std::max(b.low * 4, 64));
    if (b.high != 0 && (next <= b.low || next >= b.high)) next = (b.low + b.high) / 2;
    return std::min(next, kLargestCount);
}

void BenchFrame() {
    Bench& b = g_bench;
    if (!b.drawRoom && g_FrameServices.drawRoom && g_FrameServices.drawRoom != TimedDrawRoom) {
        b.drawRoom = g_FrameServices.drawRoom;
        g_FrameServices.drawRoom = TimedDrawRoom;
    }
    if (b.frame == 0) SetPopulation(b.target);

    b.drawCpu = 0;
    double cpu = ThreadCpuMs(), wall = WallMs();
    b.runFrame();
    cpu = ThreadCpuMs() - cpu;
    wall = WallMs() - wall;

    if (++b.frame > kWarmUpFrames) {
        b.step.push_back(cpu - b.drawCpu);
        b.draw.push_back(b.drawCpu);
        b.whole.push_back(wall);
    }
    if (b.frame < kWarmUpFrames + kMeasuredFrames) return;

    Figures figures{b.target, LowerQuartile(b.step), LowerQuartile(b.draw), LowerQuartile(b.whole)};
    b.results.push_back(figures);
    b.step.clear();
    b.draw.clear();
    b.whole.clear();
    b.frame = 0;
    b.target = NextTarget(figures);
    if (b.target == 0) {
        b.done = true;
        g_RunState.running = false;
    }
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    TestGame_FillLinkRecord(link);
    // Start-up has installed the frame loop by now; the benchmark runs each frame through its own.
    g_bench.runFrame = g_RunHooks.runFrame;
    g_RunHooks.runFrame = BenchFrame;
    g_bench.target = g_bench.requested;
    return link;
}

// build/bin/bench-sprites reads build/e2e/testgame_bench.win.
std::string DefaultGameFile() {
    std::filesystem::path program = Platform_GetExecutablePath();
    return (program.parent_path().parent_path() / "e2e" / "testgame_bench.win").string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg.find_first_not_of("0123456789") == std::string::npos && !arg.empty()) {
            g_bench.requested = std::max(1, std::min(std::atoi(arg.c_str()), kLargestCount));
        } else {
            std::fprintf(stderr, "usage: bench-sprites [N] [--game FILE]\n");
            return 2;
        }
    }
    if (game.empty()) game = DefaultGameFile();
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<std::string> args = {argv[0], "-noerrors", "-game", game};
    std::vector<char*> runnerArgv;
    for (std::string& a : args) runnerArgv.push_back(a.data());
    runnerArgv.push_back(nullptr);
    int code = Runner_Main(static_cast<int>(args.size()), runnerArgv.data(), FillAndInstrument);
    if (!g_bench.done || g_bench.results.empty()) {
        std::fprintf(stderr, "bench-sprites: the sprite scene did not run (exit code %d)\n", code);
        return code ? code : 1;
    }

    const Figures& first = g_bench.results.front();
    std::printf("bench-sprites: moving, animated sprites in a 320 x 240 room, headless; lower quartiles of %d frames\n",
                kMeasuredFrames);
    std::printf("CPU time per frame of the main thread at N = %d:\n", first.count);
    std::printf("  step  %8.3f ms   (events, motion, collisions, presenting: all but the room's drawing)\n",
                first.stepMs);
    std::printf("  draw  %8.3f ms   (the room's drawing)\n", first.drawMs);
    std::printf("  frame %8.3f ms   wall-clock time of the whole frame\n", first.frameMs);
    std::printf("search for 60 frames a second (%.2f ms a frame):\n", kFrameBudgetMs);
    for (const Figures& f : g_bench.results) {
        std::printf("  N %7d: frame %8.3f ms  step %8.3f ms  draw %8.3f ms  %s\n", f.count, f.frameMs, f.stepMs,
                    f.drawMs, f.frameMs <= kFrameBudgetMs ? "fits" : "too slow");
    }
    std::printf("largest N at 60 frames a second: %d\n", g_bench.low);
    return 0;
}
