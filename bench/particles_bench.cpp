// The particle engine's cost a frame: N live particles in one system (a shape type, a sprite type
// and an additive shape type for a quarter of them, with gravity, colour and alpha changes over the
// life, and step spawns), kept steady by streaming emitters. Each frame is stepped and drawn
// headless; the main thread's CPU time of the update and of the drawing are measured apart.
//
// Usage: bench_particles [N]. Prints, for 1,000, 10,000 and 40,000 particles (or N alone), the lower quartiles of
// 240 frames (after 60 to fill the system) and particles a millisecond, then whether 10,000
// particles stay within 4 ms a frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Sprite/SpriteTesting.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kLife = 60;
constexpr int kFillFrames = 60;
constexpr int kMeasuredFrames = 240;
constexpr double kTargetMs = 4.0;

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double LowerQuartile(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 4];
}

int32_t MakeSprite() {
    const int32_t sprite = Sprite_CreateEmpty();
    std::vector<std::vector<uint32_t>> frames;
    // One frame: a run-time sprite keeps each frame on a texture of its own, which would break the
    // batch wherever neighbouring particles show different frames (game sprites share pages).
    frames.emplace_back(64, 0xFF4080FFu);
    sprite_test::MakeFrames(*Sprite_Data(sprite), 8, 8, frames, 4, 4);
    return sprite;
}

struct Figures {
    int32_t live;
    double updateMs, drawMs;
    int batches;  // draw calls of the last frame
};

Figures Run(int32_t population, int32_t sprite) {
    Particle_ClearAll();
    Random_SetSeed(1);
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t spark = ParticleType_Create();  // step spawns: short, small
    ParticleType_SetShape(spark, PT_SHAPE_PIXEL);
    ParticleType_SetLife(spark, 4, 4);
    ParticleType_SetSpeed(spark, 1, 2, 0, 0);
    ParticleType_SetDirection(spark, 0, 360, 0, 0);

    const int32_t disk = ParticleType_Create(), image = ParticleType_Create(), glow = ParticleType_Create();
    for (int32_t t : {disk, image, glow}) {
        ParticleType_SetLife(t, kLife, kLife);
        ParticleType_SetSpeed(t, 1, 3, -0.01f, 0.5f);
        ParticleType_SetDirection(t, 0, 360, 0.5f, 10);
        ParticleType_SetGravity(t, 0.05f, 270);
        ParticleType_SetSize(t, 0.1f, 0.3f, 0.001f, 0.05f);
        ParticleType_SetOrientation(t, 0, 360, 2, 0, false);
        ParticleType_SetColour3(t, 0x0000FF, 0x00FFFF, 0xFF0000);
        ParticleType_SetAlpha3(t, 1, 0.8f, 0);
        ParticleType_SetStep(t, -1000, spark);
    }
    ParticleType_SetShape(disk, PT_SHAPE_DISK);
    ParticleType_SetSprite(image, sprite, true, false, true);
    ParticleType_SetScale(image, 3, 3);
    ParticleType_SetShape(glow, PT_SHAPE_FLARE);
    ParticleType_SetBlend(glow, true);

    // A stream a step of each type: three eighths shapes, three eighths sprites, a quarter additive.
    const int32_t perStep = std::max(1, population / kLife);
    const struct { int32_t type, share; } streams[] = {{disk, 3}, {image, 3}, {glow, 2}};
    for (const auto& s : streams) {
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, e, 40, kWidth - 40, 40, kHeight - 40, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
        ParticleEmitter_SetStream(system, e, s.type, std::max(1, perStep * s.share / 8));
    }

    std::vector<double> update, draw;
    int batches = 0;
    for (int frame = 0; frame < kFillFrames + kMeasuredFrames; ++frame) {
        Start_Frame();
        const double t0 = ThreadCpuMs();
        ParticleSystem_UpdateAll();
        const double t1 = ThreadCpuMs();
        const int callsBefore = g_VertexBuilder.drawCalls;
        ParticleSystem_Draw(system);
        VertexBuilder_Flush();
        const double t2 = ThreadCpuMs();
        batches = g_VertexBuilder.drawCalls - callsBefore;
        End_Frame(false);
        if (frame >= kFillFrames) {
            update.push_back(t1 - t0);
            draw.push_back(t2 - t1);
        }
    }
    return {ParticleSystem_CountParticles(system), LowerQuartile(update), LowerQuartile(draw), batches};
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_particles [N]")) return 0;
    g_Headless = true;
    GR_InstallBackEndServices();  // as start-up does
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) {
        std::fprintf(stderr, "bench_particles: no headless graphics device\n");
        return 1;
    }
    EmbeddedImages_SetTable(BuiltinImages_Default());
    Particle_CreateShapeTextures();
    StateManager_SetRenderState(RS_BlendEnable, 1);
    const int32_t sprite = MakeSprite();

    std::printf("%10s %10s %12s %12s %12s %16s %10s\n", "asked", "live", "update ms", "draw ms", "total ms",
                "particles / ms", "batches");
    bool met = false;
    // `bench_particles N` measures one population alone (for a profiler).
    std::vector<int32_t> populations = {1000, 10000, 40000};
    if (argc > 1) populations = {std::max(1, std::atoi(argv[1]))};
    for (int32_t population : populations) {
        const Figures f = Run(population, sprite);
        const double total = f.updateMs + f.drawMs;
        std::printf("%10d %10d %12.3f %12.3f %12.3f %16.0f %10d\n", population, f.live, f.updateMs, f.drawMs, total,
                    total > 0 ? f.live / total : 0.0, f.batches);
        if (population == 10000) met = total < kTargetMs;
    }
    if (argc > 1) {
        Particle_Shutdown();
        Sprite_Free();
        return 0;
    }
    std::printf("10,000 particles within %.0f ms a frame (a quarter of a 60 Hz frame): %s\n", kTargetMs,
                met ? "yes" : "no");
    Particle_Shutdown();
    Sprite_Free();
    return 0;
}
