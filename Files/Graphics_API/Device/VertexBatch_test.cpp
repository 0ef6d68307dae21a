// The vertex batch on a headless device: what merges into one draw call, fans, storage growth, the
// ring of GPU buffers, and textures freed or flushed while vertices queued with them wait.

#include <gtest/gtest.h>

#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/DrawTesting.h"

namespace {

class VertexBatch : public DrawFixture {
protected:
    // Starts the CPU storage afresh, as at the start of the program.
    void ForgetStorage() {
        VertexBuilder_Flush();
        Mem_Free(g_VertexBuilder.storage);
        g_VertexBuilder.storage = nullptr;
        g_VertexBuilder.storageSize = 0;
        g_VertexBuilder.capacity = 0;
    }

    // Storage for a few hundred vertices, as a running game has after its first frames (fresh
    // storage overflows once and is then sized for the run of requests).
    void WarmStorage() {
        VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, 600);
        VertexBuilder_UnallocVerts(600);
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
    }

    // One batch of n zeroed triangle-list vertices of the 16-byte layout, submitted at once.
    void SubmitBatch(int n) {
        void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, n);
        std::memset(v, 0, static_cast<size_t>(n) * 16);
        VertexBuilder_Flush();
    }
};

TEST_F(VertexBatch, QuadsMergeUntilTheStateOrTheTextureChanges) {
    TextureD3D* page = MakeTexture(2, 2, {kWhite, kWhite, kWhite, kWhite});
    TextureD3D* other = MakeTexture(2, 2, {kWhite, kWhite, kWhite, kWhite});
    WarmStorage();

    Quad24(page, 0, 0, 8, 8, kRed);
    Quad24(page, 8, 8, 16, 16, kGreen);
    VertexBuilder_Flush();
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(12, 12), kGreen);

    struct Case {
        const char* between;
        void (*change)();
        TextureD3D* secondTexture;
        int drawCalls;
    } cases[] = {
        {"nothing", [] {}, page, 1},
        {"a blend change", [] { StateManager_SetRenderState(RS_SrcBlend, 2); }, page, 2},
        {"a change undone before the next quad",
         [] {
             StateManager_SetRenderState(RS_DestBlend, 2);
             StateManager_SetRenderState(RS_DestBlend, StateManager_GetRenderState(RS_DestBlend) == 2 ? 6 : 2);
         },
         page, 1},
        {"another texture", [] {}, other, 2},
    };
    for (const Case& c : cases) {
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
        Quad24(page, 0, 0, 4, 4, kWhite);
        c.change();
        Quad24(c.secondTexture, 4, 4, 8, 8, kWhite);
        VertexBuilder_Flush();
        EXPECT_EQ(g_VertexBuilder.drawCalls, c.drawCalls) << c.between;
    }
}

TEST_F(VertexBatch, StripsAndFansAreNeverMerged) {
    for (int type : {PrimitiveType_TriangleStrip, PrimitiveType_LineStrip, PrimitiveType_TriangleFan}) {
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
        for (int i = 0; i < 2; ++i) {
            auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVerts(type, nullptr, 16, 4));
            v[0] = {0, 0, 0.5f, kWhite};
            v[1] = {4, 0, 0.5f, kWhite};
            v[2] = {4, 4, 0.5f, kWhite};
            v[3] = {0, 4, 0.5f, kWhite};
        }
        VertexBuilder_Flush();
        EXPECT_EQ(g_VertexBuilder.drawCalls, 2) << "type " << type;
    }
}

TEST_F(VertexBatch, AFanBecomesATriangleListAroundItsFirstVertex) {
    uint32_t fan[5] = {10, 11, 12, 13, 14};
    uint32_t list[9] = {};
    ASSERT_EQ(VertexBuilder_ExpandFan(reinterpret_cast<uint8_t*>(fan), 5, 4, reinterpret_cast<uint8_t*>(list)), 9);
    EXPECT_EQ(std::vector<uint32_t>(list, list + 9), (std::vector<uint32_t>{10, 11, 12, 10, 12, 13, 10, 13, 14}));
    EXPECT_EQ(VertexBuilder_ExpandFan(reinterpret_cast<uint8_t*>(fan), 2, 4, reinterpret_cast<uint8_t*>(list)), 0);

    // A fan of 5 around the centre covers the square's top half; one of 2 draws nothing.
    auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleFan, nullptr, 16, 5));
    const float points[5][2] = {{8, 8}, {0, 8}, {0, 0}, {16, 0}, {16, 8}};
    for (int i = 0; i < 5; ++i) v[i] = {points[i][0], points[i][1], 0.5f, kRed};
    v = static_cast<Vertex16*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleFan, nullptr, 16, 2));
    v[0] = {0, 0, 0.5f, kGreen};
    v[1] = {16, 16, 0.5f, kGreen};
    std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    for (int y = 0; y < kTargetSize; ++y) {
        for (int x = 0; x < kTargetSize; ++x)
            ASSERT_EQ(px[y * kTargetSize + x], y < 8 ? kRed : kOpaqueBlack) << x << "," << y;
    }
}

// A batch longer than one draw takes is drawn in pieces: every primitive lands where it was put,
// and later primitives still cover earlier ones.
TEST_F(VertexBatch, LongBatchesDrawEveryPrimitiveInOrder) {
    const int quads = kTargetSize * kTargetSize;
    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, quads * 6);  // storage for one batch
    VertexBuilder_UnallocVerts(quads * 6);
    VertexBuilder_Flush();
    g_VertexBuilder.drawCalls = 0;
    auto colourOf = [](int i) {
        return 0xFF000000u | static_cast<uint32_t>(i * 37 % 256) << 8 | static_cast<uint32_t>(i);
    };
    for (int i = 0; i < quads; ++i) {
        const float x = static_cast<float>(i % kTargetSize), y = static_cast<float>(i / kTargetSize);
        Quad16(x, y, x + 1, y + 1, 0.5f, colourOf(i));
    }
    ASSERT_GT(g_VertexBuilder.count, kDrawPieceVerts * 3);
    std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    for (int i = 0; i < quads; ++i) ASSERT_EQ(px[i], colourOf(i)) << "pixel " << i;

    const int covers = kDrawPieceVerts / 6 + 7;  // the last few in the second piece
    for (int i = 0; i < covers; ++i) Quad16(0, 0, kTargetSize, kTargetSize, 0.5f, colourOf(i));
    px = Pixels();
    for (uint32_t p : px) ASSERT_EQ(p, colourOf(covers - 1));
}

TEST_F(VertexBatch, GivenBackVerticesAreNotDrawn) {
    Quad16(0, 0, 16, 16, 0.5f, kRed);
    VertexBuilder_UnallocVerts(3);  // the second triangle: below the diagonal
    EXPECT_EQ(Pixel(14, 1), kRed);
    EXPECT_EQ(Pixel(1, 14), kOpaqueBlack);
}

TEST_F(VertexBatch, StorageGrowsToHoldThePreviousBatchAndTheRequest) {
    ForgetStorage();
    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 24, 99);
    EXPECT_EQ(g_VertexBuilder.storageSize, 4096u);  // 99 × 24 bytes rounded up to a power of two
    EXPECT_EQ(g_VertexBuilder.capacity, 4096 / 24);
    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 24, 99);  // overflows: flushed
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    EXPECT_EQ(g_VertexBuilder.count, 99);
    EXPECT_EQ(g_VertexBuilder.storageSize, 8192u);  // 198 vertices fit from now on
    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 24, 99);
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    EXPECT_EQ(g_VertexBuilder.count, 198);

    // Runs of the largest requests grow the storage until one batch holds the most vertices a
    // batch may; past that only the request itself is provided for.
    ForgetStorage();
    const size_t most = static_cast<size_t>(kVertexBuilderMaxBatchVerts) * 16;
    for (int i = 0; i < 3 * kVertexBuilderMaxBatchVerts / kVertexBuilderMaxVerts; ++i) {
        void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, kVertexBuilderMaxVerts);
        std::memset(v, 0, static_cast<size_t>(kVertexBuilderMaxVerts) * 16);
        ASSERT_LE(g_VertexBuilder.count, kVertexBuilderMaxBatchVerts);
        ASSERT_LE(g_VertexBuilder.storageSize, most);
    }
    EXPECT_EQ(g_VertexBuilder.storageSize, most);
    VertexBuilder_Flush();
    g_VertexBuilder.drawCalls = 0;
    for (int i = 0; i < kVertexBuilderMaxBatchVerts / kVertexBuilderMaxVerts; ++i) {
        void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, kVertexBuilderMaxVerts);
        std::memset(v, 0, static_cast<size_t>(kVertexBuilderMaxVerts) * 16);
    }
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);
    EXPECT_EQ(g_VertexBuilder.count, kVertexBuilderMaxBatchVerts);
    VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, 3);
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    EXPECT_EQ(g_VertexBuilder.storageSize, most);
    VertexBuilder_UnallocVerts(3);
}

// Storage sized by a wide format holds more vertices of a narrower one: the narrow batch fills it
// before it is drawn, whatever format came before.
TEST_F(VertexBatch, ANarrowerFormatCountsTheStorageAgain) {
    ForgetStorage();
    void* wide = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, 100);
    std::memset(wide, 0, 100 * 36);
    VertexBuilder_Flush();
    ASSERT_EQ(g_VertexBuilder.storageSize, 4096u);  // room for 113 wide vertices or 256 of 16 bytes
    g_VertexBuilder.drawCalls = 0;
    for (int i = 0; i < 256 / 6; ++i) {
        void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, 6);
        std::memset(v, 0, 6 * 16);
    }
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);
    EXPECT_EQ(g_VertexBuilder.count, 252);
    EXPECT_EQ(g_VertexBuilder.storageSize, 4096u);
    VertexBuilder_Flush();
}

TEST_F(VertexBatch, ABatchLargerThanTheSmallestBufferGetsABufferOfItsSizeRoundedUp) {
    VertexBuilder_Flush();
    ASSERT_EQ(g_VertexBuilder.ringHead, nullptr);
    SubmitBatch(6);
    ASSERT_NE(g_VertexBuilder.ringHead, nullptr);
    EXPECT_EQ(g_VertexBuilder.ringHead->size, kVertexBufferMinBytes);

    g_VertexBuilder.current->bytesUsed = g_VertexBuilder.current->size;  // full
    g_VertexBuilder.current->lastUse = g_VertexBuilder.batchFrame;
    void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, 16383);
    std::memset(v, 0, 16383 * 36);
    v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, 3);
    std::memset(v, 0, 3 * 36);
    VertexBuilder_Flush();
    ASSERT_EQ(g_VertexBuilder.bufferCount, 2);
    CD3DVertexBuffer* big = g_VertexBuilder.current;
    EXPECT_EQ(big->size, (1 << 20) / 36 * 36);  // 16386 × 36 bytes rounded up to a power of two
    EXPECT_EQ(big->bytesUsed, 16386 * 36);

    // A later frame's batch a little larger again reuses it rather than making another buffer.
    VertexBuilder_EndFrame();
    g_VertexBuilder.ringHead->bytesUsed = g_VertexBuilder.ringHead->size;
    g_VertexBuilder.ringHead->lastUse = g_VertexBuilder.batchFrame;
    for (int n : {16383, 6}) {
        v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 36, n);
        std::memset(v, 0, static_cast<size_t>(n) * 36);
    }
    VertexBuilder_Flush();
    EXPECT_EQ(g_VertexBuilder.bufferCount, 2);
    EXPECT_EQ(g_VertexBuilder.current, big);
    EXPECT_EQ(big->bytesUsed, 16389 * 36);
}

TEST_F(VertexBatch, FullBuffersAreReusedOnlyInALaterFrame) {
    VertexBuilder_Flush();
    constexpr int kThird = kVertexBufferMinBytes / 16 / 3;  // vertices of a third of a buffer
    for (int i = 0; i < 3; ++i) SubmitBatch(kThird);
    CD3DVertexBuffer* a = g_VertexBuilder.current;
    ASSERT_EQ(a->bytesUsed, kVertexBufferMinBytes);
    for (int i = 0; i < 3; ++i) SubmitBatch(kThird);  // a is full and in use: b is made
    CD3DVertexBuffer* b = g_VertexBuilder.current;
    ASSERT_NE(b, a);
    ASSERT_EQ(b->bytesUsed, kVertexBufferMinBytes);

    VertexBuilder_EndFrame();
    SubmitBatch(kThird);  // b is full: a, last used a frame ago, starts again from its beginning
    EXPECT_EQ(g_VertexBuilder.current, a);
    EXPECT_EQ(a->bytesUsed, kThird * 16);
    SubmitBatch(kThird);
    SubmitBatch(kThird);
    SubmitBatch(kThird);  // a is full again: b follows
    EXPECT_EQ(g_VertexBuilder.current, b);
    EXPECT_EQ(b->bytesUsed, kThird * 16);
    SubmitBatch(kThird);
    SubmitBatch(kThird);
    SubmitBatch(kThird);  // both were used in this frame
    EXPECT_EQ(g_VertexBuilder.bufferCount, 3);
    EXPECT_NE(g_VertexBuilder.current, a);
    EXPECT_NE(g_VertexBuilder.current, b);
}

TEST_F(VertexBatch, AnUnknownVertexFormatIsReportedAndDrawsNothing) {
    void* v = VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 0x1000123, 3);
    std::memset(v, 0xFF, 3);
    VertexBuilder_Flush();
    EXPECT_GE(console_.Count("Invalid vertex format: 0x1000123\n"), 1);
    EXPECT_EQ(console_.Count("Draw failed due to invalid input layout\n"), 1);
    for (uint32_t p : Pixels()) ASSERT_EQ(p, kOpaqueBlack);
}

TEST_F(VertexBatch, AQueuedDrawIsDrawnBeforeItsTextureIsFreedOrFlushed) {
    TextureD3D* bystander = MakeTexture(2, 2, {kWhite, kWhite, kWhite, kWhite});
    struct Case {
        const char* what;
        bool freed;
    } cases[] = {{"freed", true}, {"flushed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 1);
        TextureD3D* page = GR_D3D_CreateTexture(2, 2, 0, 0, 6);
        for (int i = 0; i < 4; ++i) std::memcpy(page->pixels + 4 * i, &kRed, 4);
        Quad24(page, 0, 0, 8, 8, kWhite);
        g_VertexBuilder.drawCalls = 0;

        // Another texture going away leaves the batch running.
        GR_D3D_FlushTexture(bystander);
        EXPECT_EQ(g_VertexBuilder.drawCalls, 0);

        if (c.freed) {
            GR_D3D_FreeTexture(page);
        } else {
            GR_D3D_FlushTexture(page);
        }
        EXPECT_EQ(g_VertexBuilder.drawCalls, 1) << "the queued quad is drawn while its texture exists";
        EXPECT_EQ(g_VertexBuilder.texture, nullptr);
        VertexBuilder_Flush();
        EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
        EXPECT_EQ(Pixel(4, 4), kRed);
        if (!c.freed) {
            EXPECT_EQ(page->gpu, nullptr) << "a later flush made the flushed texture again";
            textures_.push_back(page);
        }
    }
}

}  // namespace
