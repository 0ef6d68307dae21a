// The first game's heaviest weather: the rain world under heavy rain (30 particles a step, living
// up to 600 steps) with a light controller and 10 of the game's light sources in its darkness, at
// the game's own camera, run headless by the real runner on the game's data file. Once the number
// of live particles has settled it measures 1200 frames and prints the live particles, the CPU
// time of the frame's steps (everything but the drawing, particles' motion included) and of its
// drawing, the frame's wall-clock time with the GPU's work finished, and the live sound voices
// (sound 49, the rain loop, among them).
//
//   bench-first-weather [FILE.win]
//
// FILE is the first game's data file (build/first/first.win by default). The runner runs on its
// fixed test clock, so frames never wait for their time slot.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/FrameBars.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/Folders.h"
#include "Files/Base/RunHooks.h"
#include "Files/Runner/Runner.h"
#include "Files/Sound/Audio_Main.h"
#include "games/first/GameCode.h"
#include "host/gpu/Gpu.h"
#include "host/os/Os.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kRainWorld = 13;
constexpr int kSettleFrames = 700;  // past the longest particle life, so births and deaths balance
constexpr int kMeasuredFrames = 1200;
constexpr int kLights = 10;
constexpr double kTargetMs = 8.0;  // half a 60 Hz frame
constexpr int kRainLoop = 49;
const int kLightObjects[] = {firstgame::obj::obj_underLight, firstgame::obj::darkLightFlicking,
                             firstgame::obj::buildingLight, firstgame::obj::obj_candleLantern,
                             firstgame::obj::restaurantDoorLight};

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// The upper quartile: the frames at the heavy end still count.
double UpperQuartile(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() * 3 / 4];
}

struct Bench {
    double drawMs = 0;
    int frame = 0;
    std::vector<double> step, draw, whole;
    double particlesSum = 0;
    int rainParticles = 0, allParticles = 0, voices = 0, rainVoices = 0;
    bool done = false;
};
Bench g_bench;

int LiveParticles() {
    int n = 0;
    for (int32_t s = 0; s < ParticleSystem_Count(); ++s) {
        if (ParticleSystem_Exists(s)) n += ParticleSystem_CountParticles(s);
    }
    return n;
}

void CountVoices(int* all, int* rain) {
    *all = *rain = 0;
    for (const auto& voice : g_Audio.voices) {
        if (!voice || !voice->active || !Audio_VoiceIsPlaying(voice.get())) continue;
        ++*all;
        if (voice->soundId == kRainLoop) ++*rain;
    }
}

// The darkness and its lights, placed around the player as a room's data would place them.
void PlaceLights() {
    const float px =
        static_cast<float>(ScriptValue_ToReal(firstgame::GetBuiltinOf(firstgame::obj::velmari, firstgame::BV_x)));
    const float py =
        static_cast<float>(ScriptValue_ToReal(firstgame::GetBuiltinOf(firstgame::obj::velmari, firstgame::BV_y)));
    Instance_CreateLayerByName(firstgame::obj::obj_light_ctrl, 0, 0, "Instances");
    for (int i = 0; i < kLights; ++i) {
        const float x = px - 120 + static_cast<float>((i * 53) % 240);
        const float y = py - 90 + static_cast<float>((i * 37) % 180);
        Instance_CreateLayerByName(kLightObjects[i % 5], x, y, "Instances");
    }
}

void BenchFrame(RunnerLoop& loop) {
    Bench& b = g_bench;
    bench::FrameBars_UseProcessorTime();
    if (b.frame == 5) {  // after game start, which sets the seed to its start value
        firstgame::Global(firstgame::VAR_IRL) = firstgame::Real(0);
        firstgame::Global(firstgame::VAR_rainSeed) = firstgame::Real(2);  // the dream rolled heavy rain
        Room_Goto(kRainWorld);
    }
    b.drawMs = 0;
    const double wall = WallMs(), cpu = ThreadCpuMs();
    loop.FrameBody();
    b.drawMs = bench::FrameBars_LastFrame().drawMs;
    uint8_t pixel[4];
    host::gpu::ReadBackBuffer(0, 0, 1, 1, pixel);  // the GPU's work inside the frame's time
    const double whole = WallMs() - wall, frameCpu = ThreadCpuMs() - cpu;
    ++b.frame;
    if (b.frame == 200) PlaceLights();  // the arrival fade is over
    if (b.frame <= kSettleFrames) return;
    b.step.push_back(frameCpu - b.drawMs);
    b.draw.push_back(b.drawMs);
    b.whole.push_back(whole);
    b.particlesSum += LiveParticles();
    if (static_cast<int>(b.whole.size()) < kMeasuredFrames) return;
    b.allParticles = LiveParticles();
    const int32_t rainSystem =
        static_cast<int32_t>(ScriptValue_ToReal(firstgame::Global(firstgame::VAR_heavyRainSystem)));
    b.rainParticles = ParticleSystem_CountParticles(rainSystem);
    CountVoices(&b.voices, &b.rainVoices);
    b.done = true;
    g_RunState.running = false;
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    FirstGame_FillLinkRecord(link);
    return link;
}

void Report() {
    const Bench& b = g_bench;
    std::printf("First game weather: room %d under heavy rain, %d lights, %d frames measured after %d\n", kRainWorld,
                kLights, kMeasuredFrames, kSettleFrames);
    std::printf("live particles: %d at the end (%d of the heavy rain), %.0f on average\n", b.allParticles,
                b.rainParticles, b.particlesSum / kMeasuredFrames);
    std::printf("%-28s %10s %14s\n", "a frame", "mean ms", "upper quart ms");
    std::printf("%-28s %10.3f %14.3f\n", "step (all but drawing), CPU", Mean(b.step), UpperQuartile(b.step));
    std::printf("%-28s %10.3f %14.3f\n", "drawing, CPU", Mean(b.draw), UpperQuartile(b.draw));
    std::printf("%-28s %10.3f %14.3f\n", "whole frame, wall, GPU done", Mean(b.whole), UpperQuartile(b.whole));
    std::printf("live voices: %d (sound %d, the rain loop: %d)\n", b.voices, kRainLoop, b.rainVoices);
    const double cost = Mean(b.step) + Mean(b.draw);
    std::printf("step and draw together %.3f ms a frame on the CPU (target under %.1f ms): %s\n", cost, kTargetMs,
                cost < kTargetMs ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench-first-weather [FILE.win]")) return 0;
    const std::string game = bench::GameFile(argc, argv, "bench-first-weather", "first", "first.win");
    if (game.empty()) return 2;

    const int code = bench::RunHeadless("bench-first-weather", argv[0], game, FillAndInstrument, BenchFrame);
    if (!g_bench.done) {
        std::fprintf(stderr, "bench-first-weather: the rain world did not run (exit code %d)\n", code);
        return code ? code : 1;
    }
    Report();
    return 0;
}
