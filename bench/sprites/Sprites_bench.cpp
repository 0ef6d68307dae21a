// The test game's sprite scene with N moving, animated sprites, run headless by the real runner,
// against a plain GL loop of this program that draws the same frame (the room's tiled background,
// the same sprites where the runner has them, the surface copied to the back buffer). The two
// take turns frame by frame. Prints both whole-frame times and their ratio, the runner's CPU time
// a sprite in its step phase (step events, motion, animation, collisions) and its draw phase, and
// the plain loop's CPU time; then searches for the largest N whose runner frame fits in a
// sixtieth of a second.
//
//   bench-sprites [N] [--room WxH] [--sprite SIDE] [--description FILE] [--no-search]
//
// N is 10,000, the room 1280x720 and the sprite 16 pixels square by default. FILE is the test
// game's benchmark description (build/e2e/testgame_bench.json): the room, window and sprite are
// resized in it and the game file built from it at start.
//
// The runner runs on its fixed test clock, so frames never wait for their time slot: each one is
// measured flat out. Every frame of both ends with a one-pixel read-back, so that the GPU's work
// (a software rasteriser's threads, here) is inside the whole-frame time.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/FrameBars.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/Folders.h"
#include "Files/Base/RunHooks.h"
#include "bench/support/HeadlessGame.h"
#include "Files/Runner/Runner.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Random.h"
#include "bench/sprites/PlainLoop.h"
#include "bench/sprites/SceneFile.h"
#include "host/gpu/Gpu.h"
#include "host/os/Os.h"
#include "tests/e2e/game/GameCode.h"
#include "bench/support/Usage.h"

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

// Waits for the GPU to finish the frame.
void FinishGpu() {
    uint8_t pixel[4];
    host::gpu::ReadBackBuffer(0, 0, 1, 1, pixel);
}

struct Samples {
    std::vector<double> step, draw, rest, whole, plainCpu, plainWhole;
    void Clear() { *this = Samples{}; }
};

struct Figures {
    int count = 0;
    double stepMs = 0, drawMs = 0, restMs = 0, frameMs = 0;  // the runner; frame is wall-clock time
    double plainCpuMs = 0, plainFrameMs = 0;                 // the plain loop, when it ran
};

struct Bench {
    int requested = 10000;
    SceneSize size;
    bool search = true;

    std::vector<CInstance*> sprites;

    std::string device;
    PlainScene plain;
    bool plainReady = false;
    bool comparing = true;  // the first population runs against the plain loop
    std::string plainError;
    std::vector<PlainSprite> plainSprites;
    long differingPixels = -1, comparedPixels = 0;

    int target = 0;
    int frame = 0;
    Samples samples;
    std::vector<Figures> results;
    int low = 0, high = 0;  // search bounds: low fits the budget, high (when set) does not
    bool done = false;
};
Bench g_bench;

// Creates or destroys sprites until the room holds the target number.
void SetPopulation(int count) {
    Bench& b = g_bench;
    while (static_cast<int>(b.sprites.size()) < count) {
        float x = static_cast<float>(Random_Random(b.size.roomWidth));
        float y = static_cast<float>(Random_Random(b.size.roomHeight));
        b.sprites.push_back(Instance_CreateDepth(testgame::obj_sprite, x, y, 0));
    }
    while (static_cast<int>(b.sprites.size()) > count) {
        Instance_Destroy(b.sprites.back());
        b.sprites.pop_back();
    }
}

PlainImage ImageOf(const TexturePageEntry* entry) {
    return entry ? PlainImage{entry->x, entry->y, entry->w, entry->h} : PlainImage{};
}

// The plain loop draws with the runner's texture page, once the runner has made it.
bool CreatePlainScene() {
    Bench& b = g_bench;
    CSprite* ball = Sprite_Data(testgame::spr_ball);
    CSprite* back = Sprite_Data(testgame::spr_back);
    CRoom* room = Room_Current();
    if (!ball || !back || !room || ball->frameEntries.empty() || back->frameEntries.empty()) {
        b.plainError = "the scene's sprites or room are missing";
        return false;
    }
    const TexturePageEntry* first = ball->frameEntries[0];
    TextureEntry* page = GR_Texture_GetLoaded(first->texture);
    if (!page || !page->texture || !page->texture->gpu || !page->texture->gpu->texture) {
        b.plainError = "the texture page has no GPU texture";
        return false;
    }
    b.device = host::gpu::Info().renderer;
    PlainSceneSetup setup;
    setup.roomWidth = room->width;
    setup.roomHeight = room->height;
    setup.roomColour = room->colour;
    setup.page = page->texture->gpu->texture;
    setup.pageWidth = page->texture->width;
    setup.pageHeight = page->texture->height;
    setup.background = ImageOf(back->frameEntries[0]);
    for (const TexturePageEntry* entry : ball->frameEntries) setup.spriteFrames.push_back(ImageOf(entry));
    setup.originX = static_cast<float>(ball->xOrigin);
    setup.originY = static_cast<float>(ball->yOrigin);
    return b.plain.Create(setup, &b.plainError);
}

// The sprites as the runner has just drawn them, in its drawing order (the newest first).
void CopySprites() {
    Bench& b = g_bench;
    const int frames = std::max(1, Sprite_Data(testgame::spr_ball)->frameCount);
    b.plainSprites.clear();
    for (auto it = b.sprites.rbegin(); it != b.sprites.rend(); ++it) {
        CInstance* s = *it;
        int frame = static_cast<int>(s->GetImageIndex()) % frames;
        b.plainSprites.push_back({s->x, s->y, frame < 0 ? frame + frames : frame});
    }
}

// The plain loop draws with the device directly: the runner's next frame must find the device as
// its own bookkeeping says it left it.
void GiveTheDeviceBack() {
    GR_D3D_MarkStateGroupsDirty(kD3DAllGroups);
    for (int stage = 0; stage < 8; ++stage) GR_D3D_SetTextureStage(stage, GR_D3D_GetBoundTexture(stage), true);
    GR_D3D_ApplyRenderTargets();
    int x, y, w, h;
    GR_D3D_GetViewport(&x, &y, &w, &h);
    GR_D3D_SetViewport(x, y, w, h);
}

std::vector<uint8_t> ReadWholeBackBuffer() {
    int w = 0, h = 0;
    host::gpu::GetBackBufferSize(&w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (!host::gpu::ReadBackBuffer(0, 0, w, h, pixels.data())) pixels.clear();
    return pixels;
}

void ComparePixels(const std::vector<uint8_t>& runner, const std::vector<uint8_t>& plain) {
    Bench& b = g_bench;
    b.comparedPixels = static_cast<long>(runner.size() / 4);
    b.differingPixels = 0;
    if (runner.size() != plain.size() || runner.empty()) {
        b.differingPixels = b.comparedPixels;
        return;
    }
    for (size_t i = 0; i < runner.size(); i += 4) {
        if (runner[i] != plain[i] || runner[i + 1] != plain[i + 1] || runner[i + 2] != plain[i + 2]) {
            ++b.differingPixels;
        }
    }
}

// The next population to measure, or 0 when the search is over.
int NextTarget(const Figures& last) {
    Bench& b = g_bench;
    if (!b.search) return 0;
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

void BenchFrame(RunnerLoop& loop) {
    Bench& b = g_bench;
    bench::FrameBars_UseProcessorTime();
    if (b.frame == 0) SetPopulation(b.target);

    double cpu = ThreadCpuMs(), wall = WallMs();
    loop.FrameBody();
    cpu = ThreadCpuMs() - cpu;
    // The step phases run from the garbage collector's end to the drawing.
    const bench::FramePhases phases = bench::FrameBars_LastFrame();
    FinishGpu();
    wall = WallMs() - wall;
    const bool drew = phases.drew;
    const double step = drew ? phases.stepMs : cpu, draw = drew ? phases.drawMs : 0;

    const bool measured = ++b.frame > kWarmUpFrames;
    if (b.comparing && !b.plainReady && b.plainError.empty()) b.plainReady = CreatePlainScene();
    if (b.comparing && b.plainReady) {
        CopySprites();
        std::vector<uint8_t> runnerPixels;
        if (b.frame == kWarmUpFrames) runnerPixels = ReadWholeBackBuffer();
        double plainCpu = ThreadCpuMs(), plainWall = WallMs();
        b.plain.DrawFrame(b.plainSprites);
        plainCpu = ThreadCpuMs() - plainCpu;
        FinishGpu();
        plainWall = WallMs() - plainWall;
        if (b.frame == kWarmUpFrames) ComparePixels(runnerPixels, ReadWholeBackBuffer());
        GiveTheDeviceBack();
        if (measured) {
            b.samples.plainCpu.push_back(plainCpu);
            b.samples.plainWhole.push_back(plainWall);
        }
    }
    if (measured) {
        b.samples.step.push_back(step);
        b.samples.draw.push_back(draw);
        b.samples.rest.push_back(cpu - step - draw);
        b.samples.whole.push_back(wall);
    }
    if (b.frame < kWarmUpFrames + kMeasuredFrames) return;

    const Samples& s = b.samples;
    Figures figures{b.target,
                    LowerQuartile(s.step),
                    LowerQuartile(s.draw),
                    LowerQuartile(s.rest),
                    LowerQuartile(s.whole),
                    LowerQuartile(s.plainCpu),
                    LowerQuartile(s.plainWhole)};
    b.results.push_back(figures);
    b.samples.Clear();
    b.frame = 0;
    if (b.comparing && b.plainReady) b.plain.Release();
    b.comparing = false;
    b.target = NextTarget(figures);
    if (b.target == 0) {
        b.done = true;
        g_RunState.running = false;
    }
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    TestGame_FillLinkRecord(link);
    g_bench.target = g_bench.requested;
    return link;
}

// build/bin/bench-sprites reads build/e2e/testgame_bench.json.
std::string DefaultDescription() {
    std::filesystem::path program = Platform_GetExecutablePath();
    return (program.parent_path().parent_path() / "e2e" / "testgame_bench.json").string();
}

bool ParseSize(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    if (text.find_first_not_of("0123456789x") != std::string::npos) return false;
    *width = std::atoi(text.substr(0, x).c_str());
    *height = std::atoi(text.substr(x + 1).c_str());
    return *width >= 16 && *height >= 16 && *width <= 8192 && *height <= 8192;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int Usage() {
    std::fprintf(stderr, "usage: bench-sprites [N] [--room WxH] [--sprite SIDE] [--description FILE] [--no-search]\n");
    return 2;
}

double PerSpriteUs(double ms, int count) { return count > 0 ? ms * 1000.0 / count : 0; }

void Report() {
    const Bench& b = g_bench;
    const Figures& f = b.results.front();
    std::printf(
        "bench-sprites: %d moving, animated %dx%d sprites in a %dx%d room, headless; lower quartiles of %d "
        "frames, the runner and the plain GL loop taking turns\n",
        f.count, b.size.spriteSide, b.size.spriteSide, b.size.roomWidth, b.size.roomHeight, kMeasuredFrames);
    if (!b.device.empty()) std::printf("device: %s\n", b.device.c_str());
    if (f.plainFrameMs > 0) {
        std::printf("whole frame (wall clock, GPU work included):\n");
        std::printf("  runner          %8.3f ms\n", f.frameMs);
        std::printf("  plain GL loop   %8.3f ms\n", f.plainFrameMs);
        std::printf("  runner / plain  %8.2f\n", f.frameMs / f.plainFrameMs);
    } else {
        std::printf("whole frame of the runner: %.3f ms (the plain GL loop did not run: %s)\n", f.frameMs,
                    b.plainError.c_str());
    }
    std::printf("CPU time of the main thread:\n");
    std::printf("  runner step     %8.3f ms  %7.3f us a sprite  (step events, motion, animation, collisions)\n",
                f.stepMs, PerSpriteUs(f.stepMs, f.count));
    std::printf(
        "  runner draw     %8.3f ms  %7.3f us a sprite  (the room into the application surface, then "
        "the window)\n",
        f.drawMs, PerSpriteUs(f.drawMs, f.count));
    std::printf("  runner rest     %8.3f ms                      (frame start, presenting)\n", f.restMs);
    if (f.plainFrameMs > 0) {
        std::printf("  plain GL loop   %8.3f ms  %7.3f us a sprite\n", f.plainCpuMs,
                    PerSpriteUs(f.plainCpuMs, f.count));
        std::printf("  runner draw / plain  %5.2f\n", f.plainCpuMs > 0 ? f.drawMs / f.plainCpuMs : 0.0);
    }
    if (b.differingPixels >= 0) {
        std::printf("pixels: %ld of %ld differ between the runner's frame and the plain loop's\n", b.differingPixels,
                    b.comparedPixels);
    }
    if (!b.search) return;
    std::printf("search for 60 frames a second of the runner (%.2f ms a frame):\n", kFrameBudgetMs);
    for (size_t i = 1; i < b.results.size(); ++i) {
        const Figures& r = b.results[i];
        std::printf("  N %7d: frame %8.3f ms  step %8.3f ms  draw %8.3f ms  %s\n", r.count, r.frameMs, r.stepMs,
                    r.drawMs, r.frameMs <= kFrameBudgetMs ? "fits" : "too slow");
    }
    std::printf("largest N at 60 frames a second: %d\n", b.low);
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv,
                         "bench-sprites [N] [--room WxH] [--sprite SIDE] [--description FILE] [--no-search]"))
        return 0;
    Bench& b = g_bench;
    std::string description;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--description" && hasValue) {
            description = argv[++i];
        } else if (arg == "--room" && hasValue) {
            if (!ParseSize(argv[++i], &b.size.roomWidth, &b.size.roomHeight)) return Usage();
        } else if (arg == "--sprite" && hasValue && IsNumber(argv[i + 1])) {
            b.size.spriteSide = std::atoi(argv[++i]);
            if (b.size.spriteSide < 2 || b.size.spriteSide > 256) return Usage();
        } else if (arg == "--no-search") {
            b.search = false;
        } else if (IsNumber(arg)) {
            b.requested = std::max(1, std::min(std::atoi(arg.c_str()), kLargestCount));
        } else {
            return Usage();
        }
    }
    if (description.empty()) description = DefaultDescription();
    std::string game =
        (std::filesystem::temp_directory_path() / ("bench-sprites-" + std::to_string(HostOs_ProcessId()) + ".win"))
            .string();
    std::string error;
    if (!SceneFile_Write(description, b.size, game, error)) {
        std::fprintf(stderr, "bench-sprites: %s\n", error.c_str());
        return 1;
    }
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<std::string> args = {argv[0], "-noerrors", "-game", game};
    int code = bench::RunFrames(args, FillAndInstrument, BenchFrame);
    std::error_code ignored;
    std::filesystem::remove(game, ignored);
    if (!b.done || b.results.empty()) {
        std::fprintf(stderr, "bench-sprites: the sprite scene did not run (exit code %d)\n", code);
        return code ? code : 1;
    }
    Report();
    return 0;
}
