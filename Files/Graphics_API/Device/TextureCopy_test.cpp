// The texture copy on a headless device: a rectangle of a source lands at its place in the current
// render target, right side up whether the source holds uploaded pixels or was itself drawn into,
// and the transforms, projection kind and viewport are as before afterwards.

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TextureCopy.h"
#include "Files/Graphics_API/Device/DrawTesting.h"

namespace {

constexpr int kSourceSize = 4;

// A 4 × 4 source in quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
uint32_t QuadrantColour(int x, int y) {
    const bool right = x >= kSourceSize / 2, bottom = y >= kSourceSize / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

class TextureCopy : public DrawFixture {
protected:
    TextureD3D* UploadedSource() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSourceSize; ++y) {
            for (int x = 0; x < kSourceSize; ++x) pixels.push_back(QuadrantColour(x, y));
        }
        return MakeTexture(kSourceSize, kSourceSize, pixels);
    }

    // The same quadrants, cleared into a render target through four viewports.
    TextureD3D* DrawnSource() {
        TextureD3D* t = GR_D3D_CreateTexture(kSourceSize, kSourceSize, 0, TextureCreate_RenderTarget, 6);
        textures_.push_back(t);
        EXPECT_TRUE(GR_D3D_PushRenderTarget());
        GR_D3D_SetRenderTarget(0, t);
        const int half = kSourceSize / 2;
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                GR_D3D_SetViewport(qx * half, qy * half, half, half);
                GR_D3D_Clear(QuadrantColour(qx * half, qy * half), 1.0f, 0, 1);
            }
        }
        GR_D3D_PopRenderTarget();
        GR_D3D_SetViewport(0, 0, kTargetSize, kTargetSize);
        return t;
    }
};

TEST_F(TextureCopy, ARectangleLandsAtItsPlaceRightSideUp) {
    struct Case {
        const char* source;
        bool drawn;
    } cases[] = {{"uploaded pixels", false}, {"a drawn render target", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 1);
        TextureD3D* source = c.drawn ? DrawnSource() : UploadedSource();
        // The centre 2 × 2 of the source, one pixel of each quadrant, to (5, 6) of the target.
        GR_D3D_CopyTextureRect(target_, 5, 6, source, 1, 1, 2, 2);
        std::vector<uint32_t> px = Pixels();
        auto at = [&](int x, int y) { return px[y * kTargetSize + x]; };
        EXPECT_EQ(at(5, 6), kRed);
        EXPECT_EQ(at(6, 6), kGreen);
        EXPECT_EQ(at(5, 7), kBlue);
        EXPECT_EQ(at(6, 7), kWhite);
        for (auto [x, y] : {std::pair{4, 6}, {7, 6}, {5, 5}, {6, 8}}) {
            EXPECT_EQ(at(x, y), kOpaqueBlack) << "outside the copy at " << x << ", " << y;
        }
    }
}

TEST_F(TextureCopy, TheTransformsProjectionKindAndViewportAreRestored) {
    TextureD3D* source = UploadedSource();
    GR_D3D_SetViewport(2, 3, 10, 11);
    g_Projection.projectionIs2D = false;
    float before[kD3DTransformCount][16];
    std::memcpy(before, g_D3DTransforms, sizeof before);

    GR_D3D_CopyTextureRect(target_, 0, 0, source, 0, 0, kSourceSize, kSourceSize);

    EXPECT_EQ(std::memcmp(before, g_D3DTransforms, sizeof before), 0);
    EXPECT_FALSE(g_Projection.projectionIs2D);
    int x, y, w, h;
    GR_D3D_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 11);

    // What is drawn next uses the restored pixel projection again.
    GR_D3D_SetViewport(0, 0, kTargetSize, kTargetSize);
    Quad16(12, 12, 16, 16, 0.5f, kGreen);
    EXPECT_EQ(Pixel(14, 14), kGreen);
}

TEST_F(TextureCopy, NothingHappensWithoutASourceOrADestination) {
    TextureD3D* source = UploadedSource();
    GR_D3D_CopyTextureRect(target_, 0, 0, nullptr, 0, 0, 4, 4);
    GR_D3D_CopyTextureRect(nullptr, 0, 0, source, 0, 0, 4, 4);
    EXPECT_EQ(Pixel(1, 1), kOpaqueBlack);
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);
}

}  // namespace
