/*
 * Between set-up and tear-down a test queues quads through the vertex builder, which gathers them
 * into a batch, and then asks for the pixels; reading them flushes the batch first, so the test
 * sees all it has queued. The fixture works on the global display, state manager and vertex
 * builder rather than on objects of its own, so tear-down has to undo what set-up did. Textures
 * made on the way are collected in one list and freed while the device still exists.
 */
#pragma once
// A fixture for tests that draw through the back end: a headless device, a 16 × 16 render target
// with a depth buffer, a projection that maps pixel coordinates (top-left origin, z scaled by
// zScale) to clip space, blending off and point sampling on stage 0, and the console captured.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"
#include "Files/Base/CapturedConsole.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

// Opaque colours as the back end stores them (ABGR).
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// The field order is the byte layout handed to the vertex builder, so it can't be rearranged
// freely.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct Vertex36 {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// The quad helpers pass 16, 24 and 36 to the vertex builder as literal vertex sizes. Padding in a
// struct would put every vertex after the first at the wrong offset.
static_assert(sizeof(Vertex16) == 16 && sizeof(Vertex24) == 24 && sizeof(Vertex36) == 36);

constexpr int kTargetSize = 16;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

class DrawFixture : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body but still runs
    // TearDown.
    void SetUp() override {
        savedRelease_ = ReleaseConsole;
        ReleaseConsole = &console_;
        StateManager_Reset();
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_InitDisplay(nullptr, kTargetSize, kTargetSize, 0));
        ASSERT_TRUE(g_D3DDisplay.hasDevice);
        target_ =
            GR_D3D_CreateTexture(kTargetSize, kTargetSize, 0, TextureCreate_RenderTarget | TextureCreate_Depth, 6);
        textures_.push_back(target_);
        ASSERT_TRUE(GR_D3D_PushRenderTarget());
        GR_D3D_SetRenderTarget(0, target_);
        GR_D3D_SetViewport(0, 0, kTargetSize, kTargetSize);
        SetPixelProjection(1.0f);
        StateManager_SetRenderState(RS_BlendEnable, 0);
        StateManager_SetSamplerState(0, SS_MagFilter, 0);
        StateManager_SetSamplerState(0, SS_MinFilter, 0);
        StateManager_SetSamplerState(0, SS_MipFilter, 0);
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 7);
        // Zeroed last, so that a test counts only its own draw calls.
        g_VertexBuilder.drawCalls = 0;
    }

    // The flush comes first, while the target is still bound. The textures go before the device
    // does, and the console is put back last, so messages from the shutdown are still captured.
    void TearDown() override {
        VertexBuilder_Flush();
        GR_D3D_PopRenderTarget();
        GR_D3D_ResetRenderTargets();
        for (TextureD3D* t : textures_) GR_D3D_FreeTexture(t);
        GR_D3D_Shutdown();
        ReleaseConsole = savedRelease_;
    }

    // x from 0..16 to −1..1, y from 0..16 to 1..−1 (row 0 at the top), z × zScale.
    void SetPixelProjection(float zScale) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // With 16 pixels s is 0.125. The shift sits in elements 12 and 13: x = 4 gives 4 × 0.125 −
        // 1 = −0.5, and y = 4 gives 1 − 4 × 0.125 = 0.5.
        const float s = 2.0f / kTargetSize;
        const float projection[16] = {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, zScale, 0, -1, 1, 0, 1};
        GR_D3D_SetMatrices(identity, identity, projection);
    }

    // A texture whose pixels are given row by row (colour words).
    TextureD3D* MakeTexture(int width, int height, const std::vector<uint32_t>& pixels) {
        TextureD3D* t = GR_D3D_CreateTexture(width, height, 0, 0, 6);
        textures_.push_back(t);
        EXPECT_EQ(t->width, width);
        EXPECT_EQ(t->height, height);
        // The length comes from the vector, so it must hold no more than width × height words.
        std::memcpy(t->pixels, pixels.data(), pixels.size() * 4);
        return t;
    }

    // A rectangle as two triangles of the running batch.
    void Quad16(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, 6));
        // Both triangles share the diagonal from (x0, y0) to (x1, y1), so together they cover the
        // rectangle once.
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], z, colour};
    }
    void Quad24(TextureD3D* texture, float x0, float y0, float x1, float y1, uint32_t colour) {
        auto* v = static_cast<Vertex24*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, 6));
        // Each row is x, y, u, v. The texture coordinates run from 0 to 1, so the whole texture is
        // stretched over the rectangle.
        const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                     {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        for (int i = 0; i < 6; ++i) v[i] = {corners[i][2], corners[i][3], colour, corners[i][0], corners[i][1], 0.5f};
    }
    // Facing the viewer: the normal points at −z.
    void Quad36(float x0, float y0, float x1, float y1, uint32_t colour) {
        auto* v = static_cast<Vertex36*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, 6));
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0.5f, 0, 0, -1, colour, 0, 0};
    }

    // Returns 256 words, row by row. When the read gives no block the check fails and the words
    // stay zero.
    std::vector<uint32_t> Pixels() {
        VertexBuilder_Flush();
        uint8_t* block = GR_D3D_ReadTexturePixels(target_, 0, 0, kTargetSize, kTargetSize);
        std::vector<uint32_t> pixels(kTargetSize * kTargetSize);
        EXPECT_NE(block, nullptr);
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
    // Each call reads back the whole target; a test that looks at many pixels can keep one
    // Pixels() result instead.
    uint32_t Pixel(int x, int y) { return Pixels()[y * kTargetSize + x]; }

    CapturedConsole console_;
    tagIConsole* savedRelease_ = nullptr;
    TextureD3D* target_ = nullptr;
    std::vector<TextureD3D*> textures_;
};
