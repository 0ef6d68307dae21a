// The second game's heaviest frame: the main level with its lights, scenery, sound sources and
// zones, run headless at 1920 x 1080 by the real runner on the game's data file, from a save in the
// lit middle of the level. A recorded walk (Enter on "Continue", then 600 frames around the save
// point) plays back; over those 600 frames it prints the main thread's CPU time a frame of the
// step (everything but the drawing), of the drawing and, within the drawing, of the light
// renderer's draw that composes the lights, as lower quartiles and 95th percentiles; the frame's
// wall-clock time with the GPU's work finished; and the lights composed and particles alive.
//
//   bench-second-frame [FILE.win]
//
// FILE is the second game's data file (build/second/second.win by default); the recording is
// build/second/surface-walk.rec. The runner runs on its fixed test clock with a fixed seed, so
// frames never wait for their time slot and every run walks the same way.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/FrameBars.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/Folders.h"
#include "Files/Base/RunHooks.h"
#include "bench/support/HeadlessGame.h"
#include "Files/Runner/Runner.h"
#include "games/second/lights/LightCode.h"
#include "host/gpu/Gpu.h"
#include "host/os/Os.h"
#include "bench/support/Usage.h"

using namespace secondgame;
using namespace secondgame::lights;

namespace {

constexpr int kWalkStart = 120;  // the recording's first walking frame
constexpr int kMeasuredFrames = 600;
constexpr double kTargetMs = 8.0;  // half a 60 Hz frame
// The save point in the lit middle of the level, south of the central wall.
constexpr double kSaveX = 2600, kSaveY = 2400;

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * double(values.size())))];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

struct Bench {
    CompiledCode rendererDraw = nullptr;
    double drawMs = 0, compositeMs = 0;
    int frame = 0, composed = 0, composites = 0;
    std::vector<double> step, draw, composite, whole, composedPerComposite, particles;
    bool inLevel = false, done = false;
};
Bench g_bench;

// Lights in the world that the light library's own view test keeps for the composite.
int LightsInView() {
    const ScriptValue& world = Global(VAR_worldLights);
    CDS_List* list = world.kind == VALUE_REAL ? DsList_Find(static_cast<int32_t>(ScriptValue_ToReal(world))) : nullptr;
    if (!list) return 0;
    Local camera;
    zsl_Script_lighting_get_active_camera(nullptr, nullptr, &camera, 0, nullptr);
    int n = 0;
    for (int32_t i = 0; i < list->Size(); ++i) {
        Local light = *list->Get(i), culled;
        ScriptValue* args[] = {&light, &camera};
        zsl_Script_light_cull(nullptr, nullptr, &culled, 2, args);
        n += !Truth(culled);
    }
    return n;
}

// The renderer's draw, which composes the lights every few frames.
void TimedRendererDraw(CInstance* self, CInstance* other) {
    const double start = ThreadCpuMs();
    g_bench.rendererDraw(self, other);
    g_bench.compositeMs += ThreadCpuMs() - start;
}

int LiveParticles() {
    int n = 0;
    for (int32_t s = 0; s < ParticleSystem_Count(); ++s) {
        if (ParticleSystem_Exists(s)) n += ParticleSystem_CountParticles(s);
    }
    return n;
}

void BenchFrame(RunnerLoop& loop) {
    Bench& b = g_bench;
    bench::FrameBars_UseProcessorTime();
    b.drawMs = b.compositeMs = 0;
    const double wall = WallMs(), cpu = ThreadCpuMs();
    loop.FrameBody();
    b.drawMs = bench::FrameBars_LastFrame().drawMs;
    uint8_t pixel[4];
    host::gpu::ReadBackBuffer(0, 0, 1, 1, pixel);  // the GPU's work inside the frame's time
    const double whole = WallMs() - wall, frameCpu = ThreadCpuMs() - cpu;
    ++b.frame;
    if (Room_CurrentIndex() == room::surfaceRoom) b.inLevel = true;
    if (b.frame <= kWalkStart || !b.inLevel) return;
    b.step.push_back(frameCpu - b.drawMs);
    b.draw.push_back(b.drawMs);
    b.composite.push_back(b.compositeMs);
    b.whole.push_back(whole);
    b.particles.push_back(LiveParticles());
    if (b.frame % 3 == 0) b.composedPerComposite.push_back(LightsInView());
    if (static_cast<int>(b.whole.size()) < kMeasuredFrames) return;
    b.done = true;
    g_RunState.running = false;
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    SecondGame_FillLinkRecord(link);
    for (intptr_t i = 0; i < link->functionCount; ++i) {
        CompiledFunction& f = link->functions[i];
        if (std::string(f.name) == "zsl_Object_obj_light_renderer_Draw_0") {
            g_bench.rendererDraw = reinterpret_cast<CompiledCode>(f.entry);
            f.entry = reinterpret_cast<void (*)()>(TimedRendererDraw);
        }
    }
    return link;
}

void Report() {
    const Bench& b = g_bench;
    std::printf("Second game frame: surfaceRoom at 1920 x 1080, %d frames of a recorded walk from (%.0f, %.0f)\n",
                kMeasuredFrames, kSaveX, kSaveY);
    std::printf("%-40s %10s %10s %10s\n", "a frame", "mean ms", "lower q ms", "95th % ms");
    auto row = [](const char* name, const std::vector<double>& v) {
        std::printf("%-40s %10.3f %10.3f %10.3f\n", name, Mean(v), Quantile(v, 0.25), Quantile(v, 0.95));
    };
    row("step (all but drawing), CPU", b.step);
    row("drawing, CPU", b.draw);
    row("  of it light composites, CPU", b.composite);
    row("whole frame, wall, GPU done", b.whole);
    std::printf("lights composed: %.1f on average (of 138 lights in the level; counted every third frame, %zu times)\n",
                Mean(b.composedPerComposite), b.composedPerComposite.size());
    std::printf("particles alive: %.0f on average, %.0f at the end\n", Mean(b.particles),
                b.particles.empty() ? 0.0 : b.particles.back());
    std::vector<double> together;
    for (size_t i = 0; i < b.step.size(); ++i) together.push_back(b.step[i] + b.draw[i]);
    const double low = Quantile(together, 0.25), high = Quantile(together, 0.95);
    std::printf(
        "step and draw together, composites included: %.3f ms lower quartile, %.3f ms 95th percentile "
        "(target under %.1f ms): %s\n",
        low, high, kTargetMs, low < kTargetMs ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench-second-frame [FILE.win]")) return 0;
    const std::filesystem::path build = std::filesystem::path(Platform_GetExecutablePath()).parent_path().parent_path();
    std::string game = argc > 1 ? argv[1] : (build / "second" / "second.win").string();
    const std::filesystem::path recording = build / "second" / "surface-walk.rec";
    if (argc > 2 || !std::filesystem::exists(game) || !std::filesystem::exists(recording)) {
        std::fprintf(stderr, "usage: bench-second-frame [FILE.win]  (needs %s and %s)\n", game.c_str(),
                     recording.c_str());
        return 2;
    }
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("bench-second-frame-" + std::to_string(HostOs_ProcessId()));
    const std::filesystem::path saves = home / "NightSurface";
    std::filesystem::create_directories(saves);
    std::ofstream(saves / "savedata.ini", std::ios::binary)
        << "[2]\r\nR=\"5.000000\"\r\nz=\"" << std::to_string(kSaveX) << "\"\r\nt=\"" << std::to_string(kSaveY)
        << "\"\r\n[1]\r\nA=\"1.000000\"\r\nD=\"1.000000\"\r\n"
        << "[settings]\r\nresWidth=\"1920.000000\"\r\nresHeight=\"1080.000000\"\r\n";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("RUNNER_TEST_AUDIO", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<std::string> args = {argv[0], "-noerrors", "-game", game, "-playback", recording.string()};
    const int code = bench::RunFrames(args, FillAndInstrument, BenchFrame);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!g_bench.done) {
        std::fprintf(stderr, "bench-second-frame: the walk in the level did not run to its end (exit code %d)\n", code);
        return code ? code : 1;
    }
    Report();
    return 0;
}
