// How many textured quads a second the vertex batch submits, against a plain loop that writes the
// same quads into one GPU buffer and draws them with one call through the same context.
//
// Usage: bench_vertex_batch [quads per frame] [frames]. Headless; each frame ends with a one-pixel
// read-back so that the GPU's work is inside the time measured.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"
#include "bench/support/PlainGL.h"
#include "host/gpu/Gpu.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kQuadSide = 8;

struct QuadPlace {
    float x, y;
    uint32_t colour;
};

std::vector<QuadPlace> Places(int count) {
    std::vector<QuadPlace> places(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (QuadPlace& p : places) {
        p.x = static_cast<float>(next() % (kWidth - kQuadSide));
        p.y = static_cast<float>(next() % (kHeight - kQuadSide));
        p.colour = 0xFF000000u | (next() & 0xFFFFFF);
    }
    return places;
}

void WriteQuad(PlainVertex* v, const QuadPlace& p) {
    const float x0 = p.x, y0 = p.y, x1 = p.x + kQuadSide, y1 = p.y + kQuadSide;
    v[0] = {0, 0, p.colour, x0, y0, 0.5f};
    v[1] = {1, 0, p.colour, x1, y0, 0.5f};
    v[2] = {1, 1, p.colour, x1, y1, 0.5f};
    v[3] = {0, 0, p.colour, x0, y0, 0.5f};
    v[4] = {1, 1, p.colour, x1, y1, 0.5f};
    v[5] = {0, 1, p.colour, x0, y1, 0.5f};
}

void FinishFrame(TextureD3D* target) { Mem_Free(GR_D3D_ReadTexturePixels(target, 0, 0, 1, 1)); }

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_vertex_batch [QUADS] [FRAMES]")) return 0;
    int quads = argc > 1 ? std::atoi(argv[1]) : 20000;
    int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    if (quads < 1 || frames < 1) {
        std::fprintf(stderr, "usage: bench_vertex_batch [quads per frame] [frames]\n");
        return 2;
    }
    StateManager_Reset();
    GR_InstallBackEndServices();  // as start-up does
    if (!GR_D3D_InitDisplay(nullptr, kWidth, kHeight, 0) || !g_D3DDisplay.hasDevice) {
        std::fprintf(stderr, "no GPU device\n");
        return 1;
    }
    std::printf("device: %s\n", host::gpu::Info().renderer.c_str());

    TextureD3D* target = GR_D3D_CreateTexture(kWidth, kHeight, 0, TextureCreate_RenderTarget, 6);
    GR_D3D_PushRenderTarget();
    GR_D3D_SetRenderTarget(0, target);
    GR_D3D_SetViewport(0, 0, kWidth, kHeight);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    GR_D3D_SetMatrices(identity, identity, projection);
    TextureD3D* texture = GR_D3D_CreateTexture(16, 16, 0, 0, 6);
    std::memset(texture->pixels, 0xFF, 16 * 16 * 4);
    std::vector<QuadPlace> places = Places(quads);

    // The plain loop: the same quads written into memory, one buffer update and one draw a frame.
    std::string log;
    PlainGL plain;
    if (!plain.Create(&log)) {
        std::fprintf(stderr, "plain program: %s\n", log.c_str());
        return 1;
    }
    float wvp[16];
    GR_D3D_GetMatrix(Transform_WorldViewProjection, wvp);
    plain.SetMatrix(wvp);
    std::vector<PlainVertex> vertices(places.size() * 6);
    GR_D3D_SetTexture(0, texture);
    VertexBuilder_Flush();

    // The batch: one request of six vertices per quad, as sprite drawing makes them.
    auto batchFrame = [&] {
        for (const QuadPlace& p : places) {
            WriteQuad(static_cast<PlainVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, 6)),
                      p);
        }
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        FinishFrame(target);
    };
    auto plainFrame = [&] {
        g_StateManagerD3D.Apply(true);
        for (size_t i = 0; i < places.size(); ++i) WriteQuad(&vertices[i * 6], places[i]);
        plain.Draw(vertices.data(), vertices.size());
        FinishFrame(target);
    };

    // The two take turns frame by frame, so that whatever else the machine does falls on both; each
    // path's figure is its median frame.
    for (int warm = 0; warm < 3; ++warm) {
        batchFrame();
        plainFrame();
    }
    g_VertexBuilder.drawCalls = 0;
    std::vector<double> batchTimes, plainTimes;
    for (int f = 0; f < frames; ++f) {
        auto start = std::chrono::steady_clock::now();
        batchFrame();
        batchTimes.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        plainFrame();
        plainTimes.push_back(Seconds(start));
    }
    double drawCallsPerFrame = static_cast<double>(g_VertexBuilder.drawCalls) / frames;
    double batchSeconds = Median(batchTimes), plainSeconds = Median(plainTimes);

    std::printf("quads per frame: %d, frames: %d, quad side: %d px (median frames, the two paths taking turns)\n",
                quads, frames, kQuadSide);
    std::printf("vertex batch:  %12.0f quads/s  (%.1f draw calls a frame)\n", quads / batchSeconds, drawCallsPerFrame);
    std::printf("plain GL loop: %12.0f quads/s  (1 draw call a frame)\n", quads / plainSeconds);
    std::printf("batch / plain: %.2f\n", plainSeconds / batchSeconds);

    plain.Release();
    GR_D3D_PopRenderTarget();
    GR_D3D_ResetRenderTargets();
    GR_D3D_FreeTexture(texture);
    GR_D3D_FreeTexture(target);
    GR_D3D_Shutdown();
    return 0;
}
