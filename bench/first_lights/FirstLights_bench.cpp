// The first game's darkness with 1, 10 and 30 lights at a 1280 x 720 view, run headless by the real
// runner on the game's data file. For each count it prints the CPU time of the light controller's
// light pass (its Step event) and of its Draw event, the CPU time of the frame's whole drawing, and
// the frame's wall-clock time with the GPU's work finished.
//
//   bench-first-lights [FILE.win]
//
// FILE is the first game's data file (build/first/first.win by default). The runner runs on its
// fixed test clock, so frames never wait for their time slot.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/FrameBars.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/Folders.h"
#include "Files/Base/RunHooks.h"
#include "Files/Runner/Runner.h"
#include "games/first/GameCode.h"
#include "host/gpu/Gpu.h"
#include "host/os/Os.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kDarkRoom = 25;
constexpr int kSettleFrames = 160;  // the arrival fade runs its course
constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 240;
constexpr int kCounts[] = {1, 10, 30};
constexpr double kTargetMs = 4.0;
constexpr double kLightSprites[] = {515, 516, 522, 524, 530};

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lower quartile: steady when other programs take the machine now and then.
double LowerQuartile(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 4];
}

struct Samples {
    std::vector<double> pass, draw, frameDraw, whole;
};

struct Figures {
    int lights;
    double passMs, drawMs, frameDrawMs, wholeMs;
};

struct Bench {
    CompiledCode lightPass = nullptr;
    CompiledCode lightDraw = nullptr;
    double passMs = 0, drawMs = 0, frameDrawMs = 0;
    int frame = 0;
    size_t count = 0;  // index into kCounts
    std::vector<CInstance*> lights;
    Samples samples;
    std::vector<Figures> results;
    bool done = false;
};
Bench g_bench;

void TimedLightPass(CInstance* self, CInstance* other) {
    const double start = ThreadCpuMs();
    g_bench.lightPass(self, other);
    g_bench.passMs += ThreadCpuMs() - start;
}

void TimedLightDraw(CInstance* self, CInstance* other) {
    const double start = ThreadCpuMs();
    g_bench.lightDraw(self, other);
    g_bench.drawMs += ThreadCpuMs() - start;
}

// Lights spread over the view, each registered as the game's light sources register.
void SetLights(int count) {
    Bench& b = g_bench;
    for (CInstance* light : b.lights) {
        ScriptValue id = ScriptValue::Real(light->id);
        ZSL_instance_destroy(nullptr, nullptr, 1, &id);
    }
    b.lights.clear();
    // The game's camera shows 256 x 192 of the room around the player; the bench views 1280 x 720
    // of it from the room's corner, so that every light lies on view.
    using namespace firstgame;
    Local camera = Real(0), none = Real(-1), zero = Real(0), width = Real(1280), height = Real(720), ignored;
    Call(nullptr, nullptr, FN_camera_set_view_target, &ignored, {&camera, &none});
    Call(nullptr, nullptr, FN_camera_set_view_size, &ignored, {&camera, &width, &height});
    Call(nullptr, nullptr, FN_camera_set_view_pos, &ignored, {&camera, &zero, &zero});
    for (int i = 0; i < count; ++i) {
        const float x = 64.0f + static_cast<float>((i * 197) % 1152);
        const float y = 64.0f + static_cast<float>((i * 113) % 592);
        CInstance* light = Instance_CreateLayerByName(firstgame::obj::element_biological, x, y, "Instances");
        if (!light) continue;
        ScriptValue args[] = {ScriptValue::Real(light->id), ScriptValue::Real(kLightSprites[i % 5]),
                              ScriptValue::Real(1.5),       ScriptValue::Real(1.5),
                              ScriptValue::Real(0xFFC080),  ScriptValue::Real(1.02)};
        ScriptValue* argv[] = {&args[0], &args[1], &args[2], &args[3], &args[4], &args[5]};
        ScriptValue result;
        zsl_Script_fake_light_ini(light, light, &result, 6, argv);
        b.lights.push_back(light);
    }
}

void BenchFrame(RunnerLoop& loop) {
    Bench& b = g_bench;
    bench::FrameBars_UseProcessorTime();
    if (b.frame == 0 && b.count == 0 && b.results.empty()) Room_Goto(kDarkRoom);
    b.passMs = b.drawMs = b.frameDrawMs = 0;
    const double wall = WallMs();
    loop.FrameBody();
    b.frameDrawMs = bench::FrameBars_LastFrame().drawMs;
    uint8_t pixel[4];
    host::gpu::ReadBackBuffer(0, 0, 1, 1, pixel);  // the GPU's work inside the frame's time
    const double whole = WallMs() - wall;
    ++b.frame;

    const int settle = b.results.empty() && b.count == 0 ? kSettleFrames : 0;
    if (b.frame == settle + 1) SetLights(kCounts[b.count]);
    if (b.frame <= settle + 1 + kWarmUpFrames) return;
    b.samples.pass.push_back(b.passMs);
    b.samples.draw.push_back(b.drawMs);
    b.samples.frameDraw.push_back(b.frameDrawMs);
    b.samples.whole.push_back(whole);
    if (static_cast<int>(b.samples.whole.size()) < kMeasuredFrames) return;

    b.results.push_back({kCounts[b.count], LowerQuartile(b.samples.pass), LowerQuartile(b.samples.draw),
                         LowerQuartile(b.samples.frameDraw), LowerQuartile(b.samples.whole)});
    b.samples = Samples{};
    b.frame = 0;
    if (++b.count == sizeof kCounts / sizeof kCounts[0]) {
        b.done = true;
        g_RunState.running = false;
    }
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    FirstGame_FillLinkRecord(link);
    for (intptr_t i = 0; i < link->functionCount; ++i) {
        CompiledFunction& record = link->functions[i];
        if (std::strcmp(record.name, "zsl_Object_obj_light_ctrl_Step_0") == 0) {
            g_bench.lightPass = reinterpret_cast<CompiledCode>(record.entry);
            record.entry = reinterpret_cast<void (*)()>(TimedLightPass);
        } else if (std::strcmp(record.name, "zsl_Object_obj_light_ctrl_Draw_0") == 0) {
            g_bench.lightDraw = reinterpret_cast<CompiledCode>(record.entry);
            record.entry = reinterpret_cast<void (*)()>(TimedLightDraw);
        }
    }
    return link;
}

void Report() {
    std::printf("First game lights: room %d, view 1280 x 720, lower quartile of %d frames\n", kDarkRoom,
                kMeasuredFrames);
    std::printf("%7s %14s %14s %16s %14s\n", "lights", "light pass ms", "draw event ms", "frame drawing ms",
                "whole frame ms");
    for (const Figures& f : g_bench.results) {
        std::printf("%7d %14.3f %14.3f %16.3f %14.3f\n", f.lights, f.passMs, f.drawMs, f.frameDrawMs, f.wholeMs);
    }
    const Figures& last = g_bench.results.back();
    const double cost = last.passMs + last.drawMs;
    std::printf("%d lights cost %.3f ms a frame on the CPU (light pass and draw event; target under %.1f ms): %s\n",
                last.lights, cost, kTargetMs, cost < kTargetMs ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench-first-lights [FILE.win]")) return 0;
    const std::string game = bench::GameFile(argc, argv, "bench-first-lights", "first", "first.win");
    if (game.empty()) return 2;

    const int code = bench::RunHeadless("bench-first-lights", argv[0], game, FillAndInstrument, BenchFrame);
    if (!g_bench.done || g_bench.results.empty()) {
        std::fprintf(stderr, "bench-first-lights: the dark room did not run (exit code %d)\n", code);
        return code ? code : 1;
    }
    Report();
    return 0;
}
