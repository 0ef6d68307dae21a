// Texture records on a real GL device: sizes, blocks, the CPU mip chain as the GPU samples it,
// flushing and re-creating GPU objects, and rectangle uploads.

#include "Files/Graphics_API/Device/TexturesM.h"

#include <cstring>
#include <vector>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Image/BitmapTexture.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"

namespace {

using namespace host::gpu;

// Positions arrive as clip coordinates and pass through untouched, so the result does not depend
// on the transform matrices.
const char* kVS = R"(#version 330 core
in vec2 in_Position;
in vec2 in_UV;
out vec2 v_UV;
void main() { gl_Position = vec4(in_Position, 0.0, 1.0); v_UV = in_UV; }
)";
// Writes the sampled texel unmodified, which lets the tests compare target pixels with exact texel
// values.
const char* kPS = R"(#version 330 core
uniform sampler2D u_Texture;
in vec2 v_UV;
out vec4 o_Colour;
void main() { o_Colour = texture(u_Texture, v_UV); }
)";

// Side of the square target in pixels. Four columns give each texel of a 2 × 1 mip level two
// columns of its own.
constexpr int kTarget = 4;

// The header states w × h, but pixelBytes alone decides how much data follows, so a test can make
// the two disagree. Pixel bytes are filled with 0x55.
std::vector<uint8_t> Raw(int w, int h, int kind, size_t pixelBytes) {
    std::vector<uint8_t> b(kRawBlockHeader + pixelBytes, 0x55);
    int32_t header[4] = {static_cast<int32_t>(kRawBlockMagic), w, h, kind};
    std::memcpy(b.data(), header, sizeof header);
    return b;
}

// Fixture that owns the records a test hands to Keep and can draw one of them to read back what
// the GPU samples.
class Textures : public HeadlessDeviceTest {
protected:
    // Records go first, before the base fixture's own teardown, because freeing one also releases
    // its GPU objects.
    void TearDown() override {
        for (TextureD3D* t : records_) GR_D3D_FreeTexture(t);
        HeadlessDeviceTest::TearDown();
    }

    // Null passes through without being listed, so a test can wrap a creation call and assert on
    // the result afterwards.
    TextureD3D* Keep(TextureD3D* t) {
        if (t) records_.push_back(t);
        return t;
    }

    // Draws the record over a 4 × 4 target with the given sampler and reads the target back.
    std::vector<uint32_t> Sample(TextureD3D* t, int mipMode, const SamplerDesc& sampler) {
        std::string log;
        Program* program = CreateProgram(kVS, kPS, {"in_Position", "in_UV"}, &log);
        EXPECT_NE(program, nullptr) << log;
        struct Vertex {
            float x, y, u, v;
        };
        // Corners in triangle strip order. v runs against y: the texture's first row lies at y = 1
        // and its last at y = -1.
        const Vertex quad[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
        InputLayout* layout =
            CreateInputLayout({{0, 2, ElementType::Float, 0}, {1, 2, ElementType::Float, 8}}, sizeof(Vertex));
        Buffer* vertices = CreateBuffer(sizeof quad, false, quad);
        TextureDesc desc;
        desc.width = desc.height = kTarget;
        desc.renderTarget = true;
        Texture* target = CreateTexture(desc);
        Texture* colours[kMaxColourTargets] = {target, nullptr, nullptr, nullptr};
        SetRenderTargets(colours, nullptr);
        SetViewport(0, 0, kTarget, kTarget);
        SetScissor(0, 0, kTarget, kTarget);
        SetBlendState(BlendDesc{});
        RasterizerDesc noCull;
        noCull.cull = 1;
        SetRasterizerState(noCull);
        DepthStencilDesc noDepth;
        noDepth.depthEnable = false;
        SetDepthStencilState(noDepth, 0);
        // Has to come before the binding below, which reads t->gpu; that pointer is null until the
        // GPU objects are made.
        GR_D3D_PrepareTexture(t, false, mipMode);
        SetSamplerState(0, sampler);
        SetTexture(0, t->gpu->texture);
        Draw(program, layout, vertices, 0, Primitive::TriangleStrip, 0, 4);
        std::vector<uint32_t> pixels(kTarget * kTarget);
        EXPECT_TRUE(ReadTexture(target, 0, 0, kTarget, kTarget, pixels.data(), kTarget * 4));
        // The record's texture and the target are both unbound before the target is released, so
        // no stage or colour slot still refers to them.
        SetTexture(0, nullptr);
        Texture* none[kMaxColourTargets] = {};
        SetRenderTargets(none, nullptr);
        ReleaseTexture(target);
        ReleaseBuffer(vertices);
        ReleaseInputLayout(layout);
        ReleaseProgram(program);
        return pixels;
    }

    // Records freed in TearDown. A test must not free a listed record itself, or it would be freed
    // twice.
    std::vector<TextureD3D*> records_;
};

// 300 × 200 grows to 512 × 256, while 128 × 1 is already made of powers of two. A zero side still
// gives a record, but it is 0 × 0 and has no pixel memory.
TEST_F(Textures, OrdinaryTexturesAreRoundedUpToPowersOfTwoAndRenderTargetsKeepTheirSize) {
    struct Case {
        int w, h;
        uint32_t flags;
        int wantW, wantH;
        bool pixels;
    } cases[] = {
        {300, 200, 0, 512, 256, true},
        {128, 1, 0, 128, 1, true},
        {300, 200, TextureCreate_RenderTarget, 300, 200, false},
        {0, 10, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        TextureD3D* t = Keep(GR_D3D_CreateTexture(c.w, c.h, 0, c.flags, 6));
        EXPECT_EQ(t->width, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(t->height, c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(t->pixels != nullptr, c.pixels) << c.w << "x" << c.h;
    }
}

TEST_F(Textures, BlocksAreRecognisedByTheirHeaderAndMeasuredBeforeUse) {
    std::vector<uint8_t> raw32 = Raw(3, 2, 0, 3 * 2 * 4);
    std::vector<uint8_t> raw16 = Raw(3, 2, 1, 3 * 2 * 2);
    std::vector<uint8_t> shortRaw = Raw(64, 64, 0, 100);  // claims more pixels than it holds
    std::vector<uint8_t> png = BuiltinImages_EncodePNG(std::vector<uint8_t>(5 * 7 * 4, 0xFF).data(), 5, 7);
    std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a'};

    TextureSizeInfo info;
    // The record refers to the vector's bytes and takes no copy, so the vector has to outlive any
    // use of the source.
    TextureD3D* t = Keep(GR_D3D_CreateTextureFromData(raw32.data(), raw32.size(), &info, true));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<int>({t->width, t->height, t->format, info.bitsPerPixel}), std::vector<int>({3, 2, 6, 32}));
    EXPECT_EQ(t->pixels, nullptr);  // the block is the pixels

    // Kind 1 in the header selects format 11 at 16 bits per pixel; kind 0 above gave format 6 at
    // 32.
    t = Keep(GR_D3D_CreateTextureFromData(raw16.data(), raw16.size(), &info, true));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<int>({t->format, info.bitsPerPixel}), std::vector<int>({11, 16}));

    // The false argument, allowDownscale, is what puts TextureFlag_NoDownscale on the record.
    t = Keep(GR_D3D_CreateTextureFromData(png.data(), png.size(), &info, false));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<int>({t->width, t->height, t->format}), std::vector<int>({5, 7, 6}));
    EXPECT_TRUE(t->flags & TextureFlag_NoDownscale);
    // Bytes after the end of the PNG are not counted, so the loader can measure with whatever
    // remains of the game data as the limit.
    EXPECT_EQ(Texture_MeasureBlock(png.data(), png.size() + 100), png.size());
    EXPECT_EQ(Texture_MeasureBlock(png.data(), png.size() - 1), 0u);  // IEND cut off

    // The header asks for 64 × 64 × 4 = 16384 pixel bytes and only 100 follow. A block with
    // neither signature gets the same null result.
    EXPECT_EQ(GR_D3D_CreateTextureFromData(shortRaw.data(), shortRaw.size(), &info, true), nullptr);
    EXPECT_EQ(GR_D3D_CreateTextureFromData(garbage.data(), garbage.size(), &info, true), nullptr);

    // A PNG whose header cannot be read keeps 1 × 1 and no format, and makes no GPU objects.
    std::vector<uint8_t> brokenPng(png.begin(), png.begin() + 12);
    // Twelve bytes cover the PNG signature and the first chunk's length but not the dimensions, so
    // the block counts as PNG while its size stays unread.
    t = Keep(GR_D3D_CreateTextureFromData(brokenPng.data(), brokenPng.size(), &info, true));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<int>({t->width, t->height, t->format}), std::vector<int>({1, 1, 0}));
    EXPECT_NE(console.text.find("an error occured"), std::string::npos);
    GR_D3D_PrepareTexture(t, false, 0);
    EXPECT_EQ(t->gpu, nullptr);
    // The records own copies the tests made, so they must not free them: free them unowned.
    for (TextureD3D* r : records_) r->source = nullptr;
}

TEST_F(Textures, MipLevelsFollowTheModeTheMarkAndTheLimit) {
    struct Case {
        uint32_t flags;
        int mipLimit, mode, levels;
    } cases[] = {
        {0, 0, 1, 9},  // 256 × 64: 1 + 8 halvings of the longer side
        {0, 3, 1, 4},  // capped at limit + 1
        {0, 0, 0, 1},  // mode 0: none
        {0, 0, 2, 1},  // mode 2: only for marked textures
        {TextureCreate_MipMarked, 0, 2, 9},
        {TextureCreate_RenderTarget, 0, 1, 1},  // no pixels, no mip maps
    };
    // Each case has a fresh record, so GPU objects made under one mode cannot affect the count for
    // another. A mipLimit of 0 means no cap, as the first case shows with 9 levels.
    for (const Case& c : cases) {
        TextureD3D* t = Keep(GR_D3D_CreateTexture(256, 64, c.mipLimit, c.flags, 6));
        GR_D3D_PrepareTexture(t, false, c.mode);
        ASSERT_NE(t->gpu, nullptr);
        EXPECT_EQ(t->gpu->levels, c.levels) << "flags " << c.flags << " limit " << c.mipLimit << " mode " << c.mode;
    }
}

// Red is a 0/255 checker (each 2 × 2 average is 127.5, truncated to 127); blue is 255 on the left
// half and 0 on the right, so the 2 × 1 level keeps the halves apart and the 1 × 1 level averages
// two neighbours to 127.
TEST_F(Textures, TheMipChainAveragesAndTruncatesAsTheGPUSamplesIt) {
    TextureD3D* t = Keep(GR_D3D_CreateTexture(256, 64, 0, 0, 6));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Four bytes per pixel in the order red, green, blue, alpha, with rows packed at 256
            // pixels.
            uint8_t* p = t->pixels + (y * 256 + x) * 4;
            p[0] = (x + y) % 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 128 ? 255 : 0;
            p[3] = 255;
        }
    }
    SamplerDesc level;
    level.filter = 0;  // point sampling, nearest level
    // Equal bounds pin sampling to one level. Level 7 is 2 × 1: 256 halved seven times is 2, and
    // the height of 64 already reached 1 at level 6.
    level.minLod = level.maxLod = 7;
    std::vector<uint32_t> twoByOne = Sample(t, 1, level);
    // Columns 0 and 1 sample the left texel, 2 and 3 the right. Red is the lowest byte: 0xFFFF007F
    // means alpha 255, blue 255, green 0, red 127.
    for (int x = 0; x < kTarget; ++x) EXPECT_EQ(twoByOne[x], x < 2 ? 0xFFFF007Fu : 0xFF00007Fu) << x;
    level.minLod = level.maxLod = 8;
    // Blue becomes (255 + 0) / 2 = 127.5, truncated to 0x7F. Red stays 127 because both of its
    // inputs were already 127.
    for (uint32_t p : Sample(t, 1, level)) EXPECT_EQ(p, 0xFF7F007Fu);
}

// In OpenGL a texture whose filter expects mip levels it lacks is incomplete and samples as black,
// so green here proves that one level is enough.
TEST_F(Textures, ASingleLevelTextureSamplesWithAMipFilter) {
    TextureD3D* t = Keep(GR_D3D_CreateTexture(16, 16, 0, 0, 6));
    for (int i = 0; i < 16 * 16; ++i) std::memcpy(t->pixels + i * 4, "\x00\xFF\x00\xFF", 4);
    SamplerDesc trilinear;
    trilinear.filter = 0x15;
    for (uint32_t p : Sample(t, 0, trilinear)) EXPECT_EQ(p, 0xFF00FF00u);
    EXPECT_EQ(t->gpu->levels, 1);
}

TEST_F(Textures, AFlushedTextureIsMadeAgainAtItsNextUseAndLeavesNoStageHoldingIt) {
    TextureD3D* t = Keep(GR_D3D_CreateTexture(8, 8, 0, 0, 6));
    std::memset(t->pixels, 0x80, 8 * 8 * 4);
    // Makes the GPU objects before any stage is bound, so the flag checked next comes from the
    // prefetch alone.
    GR_D3D_PrefetchTexture(t);
    ASSERT_TRUE(t->flags & TextureFlag_GPUExists);
    GR_D3D_SetTexture(2, t);
    ASSERT_EQ(GR_D3D_GetBoundTexture(2), t);

    // The flag, the block pointer and the binding on stage 2 must all be cleared together; a
    // binding left behind would name a record without a GPU texture.
    GR_D3D_FlushTexture(t);
    EXPECT_FALSE(t->flags & TextureFlag_GPUExists);
    EXPECT_EQ(t->gpu, nullptr);
    EXPECT_EQ(GR_D3D_GetBoundTexture(2), nullptr);

    GR_D3D_SetTexture(2, t);  // binding it again makes the GPU objects again
    EXPECT_TRUE(t->flags & TextureFlag_GPUExists);
    GR_D3D_SetTexture(2, nullptr);
}

TEST_F(Textures, RectangleUploadsAreClippedToTheRecord) {
    TextureD3D* t = Keep(GR_D3D_CreateTexture(8, 8, 0, 0, 6));
    std::memset(t->pixels, 0, 8 * 8 * 4);
    GR_D3D_PrepareTexture(t, false, 0);
    // Changes only the record's memory after the GPU copy was made from zeros, so red read back
    // can only come from the rectangle upload.
    for (int i = 0; i < 8 * 8; ++i) std::memcpy(t->pixels + i * 4, "\xFF\x00\x00\xFF", 4);
    // Clipping moves the edges and keeps the far corner: -2 + 4 ends the columns at 2, and 6 + 10
    // = 16 is cut to the height of 8.
    EXPECT_TRUE(GR_D3D_UpdateTextureRect(t, -2, 6, 4, 10));  // becomes (0, 6) to (2, 8)
    uint8_t* back = GR_D3D_ReadTexturePixels(t, 0, 0, 8, 8);
    ASSERT_NE(back, nullptr);
    auto at = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, back + (y * 8 + x) * 4, 4);
        return p;
    };
    EXPECT_EQ(at(0, 6), 0xFF0000FFu);
    EXPECT_EQ(at(1, 7), 0xFF0000FFu);
    // The texel just right of the rectangle and the one just above it keep the original zeros.
    EXPECT_EQ(at(2, 6), 0u);
    EXPECT_EQ(at(0, 5), 0u);
    // The pixels read back belong to the caller, who frees them with Mem_Free.
    Mem_Free(back);

    TextureD3D* target = Keep(GR_D3D_CreateTexture(8, 8, 0, TextureCreate_RenderTarget, 6));
    EXPECT_FALSE(GR_D3D_UpdateTextureRect(target, 0, 0, 1, 1));  // no pixel memory
}

TEST_F(Textures, APixelStoreHandedOverReachesTheGPU) {
    TextureD3D* t = Keep(GR_D3D_CreateTexture(4, 4, 0, 0, 6));
    std::memset(t->pixels, 0, 4 * 4 * 4);
    GR_D3D_PrepareTexture(t, false, 0);
    // Separate from t->pixels, which stays zero, so any colour read back must have travelled
    // through this store.
    std::vector<uint32_t> store(4 * 4, 0);
    TexturePixelStore pixels{6, 4, 4, t, store.data()};
    // A 2 × 2 frame for a 4 × 4 store. Its last pixel alone is green, which makes the repeated
    // corner recognisable.
    const uint32_t frame[2 * 2] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u};
    Texture_CopyPixelsPadded(pixels, 2, 2, frame);
    uint8_t* back = GR_D3D_ReadTexturePixels(t, 0, 0, 4, 4);
    ASSERT_NE(back, nullptr);
    std::vector<uint32_t> got(16);
    std::memcpy(got.data(), back, 64);
    Mem_Free(back);
    EXPECT_EQ(got[0], 0xFF0000FFu);
    EXPECT_EQ(got[1 * 4 + 1], 0xFF00FF00u);
    EXPECT_EQ(got[2 * 4 + 2], 0xFF00FF00u);  // the padding repeats the last row and column
    // The padding is one texel wide, so column 3 and row 3 are beyond it and this corner stays
    // zero.
    EXPECT_EQ(got[3 * 4 + 3], 0u);
}

}  // namespace
