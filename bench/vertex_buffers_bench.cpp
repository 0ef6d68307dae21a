// How many vertices a second script vertex buffers draw: each frame fills a buffer of 24-byte
// vertices (position, colour, texture coordinate) through the script-facing writers and submits
// it; then the same vertices frozen once and submitted each frame; against a plain loop that
// uploads the same vertices into one GPU buffer and draws them with one call in the same context.
//
// Usage: bench_vertex_buffers [vertices per frame] [frames]. Headless; each frame ends with a
// one-pixel read-back so that the GPU's work is inside the time measured. Targets: the written
// path within 3× of the plain loop, the frozen path within 1.5×. The paths take turns frame by
// frame and each reports its median frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Runner/Functions.h"
#include "Platform/MemoryManager.h"
#include "bench/support/PlainGL.h"
#include "host/gpu/Gpu.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSide = 8;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

std::vector<Vertex> Triangles(int count) {
    std::vector<Vertex> vertices(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < count; i += 3) {
        const float x = static_cast<float>(next() % (kWidth - kSide)),
                    y = static_cast<float>(next() % (kHeight - kSide));
        const uint32_t colour = 0xFF000000u | (next() & 0xFFFFFF);
        for (int k = 0; k < 3 && i + k < count; ++k) {
            vertices[static_cast<size_t>(i + k)] = {x + (k == 1 ? kSide : 0), y + (k == 2 ? kSide : 0), 0.5f, colour,
                                                    k == 1 ? 1.0f : 0.0f,     k == 2 ? 1.0f : 0.0f};
        }
    }
    return vertices;
}

TRoutine Builtin(const char* name) {
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        std::fprintf(stderr, "no built-in %s\n", name);
        std::exit(1);
    }
    return Function_Record(index)->function;
}

void FinishFrame(TextureD3D* target) {
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    Mem_Free(GR_D3D_ReadTexturePixels(target, 0, 0, 1, 1));
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_vertex_buffers [VERTICES] [FRAMES]")) return 0;
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    if (count < 3 || frames < 1) {
        std::fprintf(stderr, "usage: bench_vertex_buffers [vertices per frame] [frames]\n");
        return 2;
    }
    StateManager_Reset();
    GR_InstallBackEndServices();  // as start-up does
    if (!GR_D3D_InitDisplay(nullptr, kWidth, kHeight, 0) || !g_D3DDisplay.hasDevice) {
        std::fprintf(stderr, "no GPU device\n");
        return 1;
    }
    std::printf("device: %s\n", host::gpu::Info().renderer.c_str());
    Function_RegisterGroup("Buffers..", false);
    Function_RegisterGroup("Shaders..", false);

    TextureD3D* target = GR_D3D_CreateTexture(kWidth, kHeight, 0, TextureCreate_RenderTarget, 6);
    GR_D3D_PushRenderTarget();
    GR_D3D_SetRenderTarget(0, target);
    GR_D3D_SetViewport(0, 0, kWidth, kHeight);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    GR_D3D_SetMatrices(identity, identity, projection);
    const std::vector<Vertex> vertices = Triangles(count);

    VertexFormat_Begin();
    VertexFormat_AddCustom(VertexType_Float3, VertexUsage_Position);
    VertexFormat_AddCustom(VertexType_Colour, VertexUsage_Colour);
    VertexFormat_AddCustom(VertexType_Float2, VertexUsage_TexCoord);
    int32_t format = 0;
    VertexFormat_End(&format);

    const TRoutine begin = Builtin("vertex_begin"), end = Builtin("vertex_end"), submit = Builtin("vertex_submit");
    const TRoutine position = Builtin("vertex_position_3d"), colour = Builtin("vertex_argb");
    const TRoutine texcoord = Builtin("vertex_texcoord"), freeze = Builtin("vertex_freeze");
    ScriptValue result;
    ScriptValue args[4];
    auto call = [&](TRoutine routine, int n) { routine(result, nullptr, nullptr, n, args); };

    // Fills a buffer through the writers, then submits it.
    auto fill = [&](int buffer) {
        args[0] = ScriptValue::Real(buffer);
        args[1] = ScriptValue::Real(format);
        call(begin, 2);
        for (const Vertex& v : vertices) {
            args[1] = ScriptValue::Real(v.x);
            args[2] = ScriptValue::Real(v.y);
            args[3] = ScriptValue::Real(v.z);
            call(position, 4);
            args[1] = ScriptValue::Real(v.colour);
            call(colour, 2);
            args[1] = ScriptValue::Real(v.u);
            args[2] = ScriptValue::Real(v.v);
            call(texcoord, 3);
        }
        call(end, 1);
    };
    auto submitBuffer = [&](int buffer) {
        args[0] = ScriptValue::Real(buffer);
        args[1] = ScriptValue::Real(PrimitiveType_TriangleList);
        args[2] = ScriptValue::Real(-1);
        call(submit, 3);
        FinishFrame(target);
    };
    const int written = VertexBuffer_Create(kVertexBufferDefaultSize);
    const int frozen = VertexBuffer_Create(kVertexBufferDefaultSize);
    fill(frozen);
    args[0] = ScriptValue::Real(frozen);
    call(freeze, 1);
    if (!VertexBuffer_Get(frozen)->frozen) {
        std::fprintf(stderr, "the buffer did not freeze\n");
        return 1;
    }

    // The plain loop: the same vertices uploaded into one buffer and drawn with one call.
    std::string log;
    PlainGL plain;
    if (!plain.Create(&log, true)) {
        std::fprintf(stderr, "plain program: %s\n", log.c_str());
        return 1;
    }
    float wvp[16];
    GR_D3D_GetMatrix(Transform_WorldViewProjection, wvp);
    plain.SetMatrix(wvp);
    auto plainFrame = [&] {
        VertexBuilder_Flush();
        g_StateManagerD3D.Apply(true);
        plain.Draw(vertices.data(), vertices.size());
        FinishFrame(target);
    };

    // The three paths take turns frame by frame, so that other load on the machine falls on all
    // of them alike; each path's median frame time is reported.
    std::vector<double> times[3];
    for (int f = -2; f < frames; ++f) {
        double t[3];
        auto start = std::chrono::steady_clock::now();
        fill(written);
        submitBuffer(written);
        t[0] = Seconds(start);
        start = std::chrono::steady_clock::now();
        submitBuffer(frozen);
        t[1] = Seconds(start);
        start = std::chrono::steady_clock::now();
        plainFrame();
        t[2] = Seconds(start);
        if (f < 0) continue;  // warming up
        for (int k = 0; k < 3; ++k) times[k].push_back(t[k]);
    }
    double median[3];
    for (int k = 0; k < 3; ++k) {
        std::sort(times[k].begin(), times[k].end());
        median[k] = times[k][times[k].size() / 2];
    }

    std::printf("vertices per frame: %d (24 bytes each), frames: %d, median frame times\n", count, frames);
    std::printf("written buffer: %12.0f vertices/s\n", count / median[0]);
    std::printf("frozen buffer:  %12.0f vertices/s\n", count / median[1]);
    std::printf("plain GL loop:  %12.0f vertices/s\n", count / median[2]);
    std::printf("written / plain time: %.2f (target 3 or less)\n", median[0] / median[2]);
    std::printf("frozen / plain time:  %.2f (target 1.5 or less)\n", median[1] / median[2]);

    plain.Release();
    VertexBuffer_FreeAll();
    GR_D3D_PopRenderTarget();
    GR_D3D_ResetRenderTargets();
    GR_D3D_FreeTexture(target);
    GR_D3D_Shutdown();
    return 0;
}
