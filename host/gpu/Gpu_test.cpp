// Pixel tests of the GPU device, run headless and, where a window can be opened, through an SDL
// window: orientation, culling, depth range, sampling and the back buffer all read top-left.

#include "host/gpu/Gpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/support/GpuTestWindow.h"

namespace {

using namespace host::gpu;

constexpr int kSize = 64;
// Packed with red in the lowest byte and alpha in the highest, so kBlue is 0xFFFF0000: alpha FF,
// blue FF, green 00, red 00. ClearTo unpacks the same order, and on a little-endian host the
// vertex bytes lie in memory as R, G, B, A.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kBlack = 0xFF000000u;

const char* kColourVS = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_Colour;
void main() { gl_Position = vec4(in_Position, 1.0); v_Colour = in_Colour; }
)";
const char* kColourPS = R"(#version 330 core
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour; }
)";
const char* kTextureVS = R"(#version 330 core
in vec2 in_Position;
in vec2 in_UV;
out vec2 v_UV;
void main() { gl_Position = vec4(in_Position, 0.0, 1.0); v_UV = in_UV; }
)";
const char* kTexturePS = R"(#version 330 core
uniform sampler2D u_Texture;
in vec2 v_UV;
out vec4 o_Colour;
void main() { o_Colour = texture(u_Texture, v_UV); }
)";

// SetUp spells out these offsets by hand: three 4-byte floats put the colour at byte 12 and make
// the stride 16. A change to the fields needs the same change in colourLayout_.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
// The position takes bytes 0 to 7, so the texture coordinates start at byte 8, as textureLayout_
// says.
struct TexturedVertex {
    float x, y, u, v;
};

enum class Path { Headless, Window };

// Each test gets a fresh device, two programs and their layouts, once per Path. The fixture owns
// what its helpers create and releases it in TearDown, so a test body can stop early at a failed
// assertion without cleaning up.
class GpuPixels : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        // On the headless path window_ stays null, and that null is what CreateDevice is given. A
        // skip leaves SetUp at once, but GoogleTest still runs TearDown, which then sees the
        // members' initial nulls.
        if (GetParam() == Path::Window) {
            window_ = GpuTestWindow_Open(kSize, kSize);
            if (!window_) GTEST_SKIP() << "no window with a GL context can be opened here";
        }
        ASSERT_TRUE(CreateDevice(window_, false));
        ResizeBackBuffer(kSize, kSize);
        // The order of the names matters: the first number of each layout element below is the
        // place of its attribute in this list.
        colour_ = CreateProgram(kColourVS, kColourPS, {"in_Position", "in_Colour"}, &log_);
        textured_ = CreateProgram(kTextureVS, kTexturePS, {"in_Position", "in_UV"}, &log_);
        ASSERT_TRUE(colour_ && textured_) << log_;
        // The colour is read as four normalised bytes, so 0xFF reaches the shader as 1.0 and the
        // pixels read back can be compared exactly with the packed constants.
        colourLayout_ = CreateInputLayout({{0, 3, ElementType::Float, 0}, {1, 4, ElementType::UByteNormalised, 12}},
                                          sizeof(ColourVertex));
        textureLayout_ =
            CreateInputLayout({{0, 2, ElementType::Float, 0}, {1, 2, ElementType::Float, 8}}, sizeof(TexturedVertex));
        // The tests count on a viewport and scissor that cover the whole target; one that narrows
        // the scissor has to put it back before it draws.
        SetViewport(0, 0, kSize, kSize);
        SetScissor(0, 0, kSize, kSize);
        BlendDesc blend;
        SetBlendState(blend);
    }

    // The order matters: resources go while the device still exists, and the window goes last
    // because the device draws into it.
    void TearDown() override {
        for (Buffer* b : buffers_) ReleaseBuffer(b);
        ReleaseInputLayout(colourLayout_);
        ReleaseInputLayout(textureLayout_);
        ReleaseProgram(colour_);
        ReleaseProgram(textured_);
        for (Texture* t : textures_) ReleaseTexture(t);
        DestroyDevice();
        GpuTestWindow_Close(window_);
    }

    // Makes a new texture on each call and records it for TearDown. A test that releases one
    // itself must also take it out of textures_.
    Texture* Target(bool depth) {
        TextureDesc desc;
        desc.width = desc.height = kSize;
        desc.renderTarget = true;
        desc.depthStencil = depth;
        Texture* t = CreateTexture(desc);
        textures_.push_back(t);
        return t;
    }

    // Null selects the back buffer. A texture made with depth serves as its own depth target as
    // well; the null check comes first so that Describe is not asked about a null texture.
    void Bind(Texture* colour) {
        Texture* colours[kMaxColourTargets] = {colour, nullptr, nullptr, nullptr};
        SetRenderTargets(colours, colour && Describe(colour).depthStencil ? colour : nullptr);
    }

    // Byte c of the packed colour becomes channel c. For kBlue the shifts by 0, 8, 16 and 24 give
    // 0, 0, 255 and 255, so rgba is 0, 0, 1, 1. Depth is cleared in the same request.
    void ClearTo(uint32_t colour, float depth) {
        ClearRequest request;
        request.colour = true;
        for (int c = 0; c < 4; ++c) request.rgba[c] = static_cast<float>((colour >> (8 * c)) & 0xFF) / 255.0f;
        request.depth = true;
        request.depthValue = depth;
        Clear(request);
    }

    // Taking the array by reference keeps its size, so sizeof v is 3 * 16 = 48 bytes rather than
    // that of a pointer. The buffer is kept until TearDown instead of being released after the
    // draw.
    void Triangle(const ColourVertex (&v)[3]) {
        Buffer* b = CreateBuffer(sizeof v, true, v);
        buffers_.push_back(b);
        Draw(colour_, colourLayout_, b, 0, Primitive::TriangleList, 0, 3);
    }

    // Reads the bound target: a texture, or the back buffer when target is null.
    std::vector<uint32_t> Read(Texture* target) {
        std::vector<uint32_t> pixels(kSize * kSize);
        // The texture read takes a row pitch in bytes, 64 * 4 = 256; the back buffer read takes
        // none and fills the rows tightly.
        bool ok = target ? ReadTexture(target, 0, 0, kSize, kSize, pixels.data(), kSize * 4)
                         : ReadBackBuffer(0, 0, kSize, kSize, pixels.data());
        EXPECT_TRUE(ok);
        return pixels;
    }

    // Each check runs on an off-screen target and on the back buffer (the window's framebuffer
    // on the window path), which are drawn different ways round in GL's terms.
    std::vector<Texture*> Targets() { return {Target(true), nullptr}; }

    void* window_ = nullptr;
    // Both programs write to this log, so the assertion in SetUp can print why either failed to
    // build.
    std::string log_;
    Program* colour_ = nullptr;
    Program* textured_ = nullptr;
    InputLayout* colourLayout_ = nullptr;
    InputLayout* textureLayout_ = nullptr;
    std::vector<Texture*> textures_;
    std::vector<Buffer*> buffers_;
};

TEST_P(GpuPixels, TopOfClipSpaceIsRowZeroAndCullingKeepsClockwiseTriangles) {
    // Clockwise as seen on the target: top-left corner, top middle, left middle.
    const ColourVertex clockwise[3] = {{-1, 1, 0.5f, kRed}, {0, 1, 0.5f, kRed}, {-1, 0, 0.5f, kRed}};
    // Swapping the last two corners covers the same pixels with the opposite winding, so only
    // culling can tell the two triangles apart.
    const ColourVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    for (Texture* target : Targets()) {
        SCOPED_TRACE(target ? "off-screen target" : "back buffer");
        Bind(target);
        RasterizerDesc raster;  // cull back faces, front face clockwise
        SetRasterizerState(raster);
        DepthStencilDesc depth;
        depth.depthEnable = false;
        SetDepthStencilState(depth, 0);

        ClearTo(kBlack, 1.0f);
        Triangle(clockwise);
        std::vector<uint32_t> px = Read(target);
        // The corners fall on pixels (0, 0), (32, 0) and (0, 32). Pixel (2, 2) is well inside,
        // while (2, 61) and (61, 2) are far outside, so a flipped or mirrored image fails one of
        // the three checks.
        EXPECT_EQ(px[2 * kSize + 2], kRed);              // near the top-left corner
        EXPECT_EQ(px[(kSize - 3) * kSize + 2], kBlack);  // bottom-left stays clear
        EXPECT_EQ(px[2 * kSize + kSize - 3], kBlack);    // top-right stays clear

        ClearTo(kBlack, 1.0f);
        Triangle(counterClockwise);
        EXPECT_EQ(Read(target)[2 * kSize + 2], kBlack);

        raster.cull = 2;  // front faces culled: the clockwise one goes
        SetRasterizerState(raster);
        ClearTo(kBlack, 1.0f);
        Triangle(clockwise);
        EXPECT_EQ(Read(target)[2 * kSize + 2], kBlack);
    }
}

// With pixels off, draws and clears leave every target as it was, and a read-back meanwhile is
// counted as one of what was never drawn; with them on again, both work and reads are not counted.
TEST_P(GpuPixels, WithPixelsOffDrawsAndClearsLeaveTheTargetsAlone) {
    const ColourVertex clockwise[3] = {{-1, 1, 0.5f, kRed}, {0, 1, 0.5f, kRed}, {-1, 0, 0.5f, kRed}};
    for (Texture* target : Targets()) {
        SCOPED_TRACE(target ? "off-screen target" : "back buffer");
        Bind(target);
        DepthStencilDesc depth;
        depth.depthEnable = false;
        SetDepthStencilState(depth, 0);
        ClearTo(kBlack, 1.0f);

        // The count carries on from one target to the next, so each pass measures from its own
        // start.
        const int undrawnReads = UndrawnPixelReads();
        SetPixelsDrawn(false);
        EXPECT_FALSE(PixelsDrawn());
        Triangle(clockwise);
        ClearTo(kRed, 1.0f);
        // Neither the triangle nor the red clear may show: the whole target still holds the black
        // from before the switch.
        EXPECT_EQ(Read(target), std::vector<uint32_t>(kSize * kSize, kBlack));
        EXPECT_EQ(UndrawnPixelReads(), undrawnReads + 1);

        SetPixelsDrawn(true);
        Triangle(clockwise);
        EXPECT_EQ(Read(target)[2 * kSize + 2], kRed);
        ClearTo(kRed, 1.0f);
        EXPECT_EQ(Read(target), std::vector<uint32_t>(kSize * kSize, kRed));
        EXPECT_EQ(UndrawnPixelReads(), undrawnReads + 1);
    }
}

TEST_P(GpuPixels, DepthRunsFromZeroToOne) {
    Texture* target = Target(true);
    Bind(target);
    RasterizerDesc raster;
    raster.cull = 1;
    SetRasterizerState(raster);
    DepthStencilDesc depth;  // test on, less
    SetDepthStencilState(depth, 0);
    // One oversized triangle: its long edge runs through the corner (1, -1), so it covers all of
    // clip space and any pixel can be sampled.
    const ColourVertex atHalf[3] = {{-1, 1, 0.5f, kRed}, {3, 1, 0.5f, kRed}, {-1, -3, 0.5f, kRed}};

    // The depth test is "less" and the triangle lies at 0.5, so it passes against 1.0 and 0.51 and
    // fails against 0.49 and 0.0. With GL's usual -1 to 1 range, 0.5 would be stored as 0.75 and
    // the 0.51 case would come out black.
    struct Case {
        float cleared;
        uint32_t expected;
    } cases[] = {{1.0f, kRed}, {0.51f, kRed}, {0.49f, kBlack}, {0.0f, kBlack}};
    for (const Case& c : cases) {
        ClearTo(kBlack, c.cleared);
        Triangle(atHalf);
        // Index 64 * 64 / 2 = 2048 is row 32, column 0.
        EXPECT_EQ(Read(target)[kSize * kSize / 2], c.expected) << "depth cleared to " << c.cleared;
    }
}

TEST_P(GpuPixels, TextureRowZeroIsSampledAtTheTopAndPresentsRightSideUp) {
    // A frame drawn into an off-screen target (top half red, bottom half blue), then copied to the
    // back buffer the way a frame is presented: texture v = 1 at the bottom of clip space.
    Texture* frame = Target(false);
    Bind(frame);
    SetRasterizerState(RasterizerDesc{});
    ClearTo(kBlue, 1.0f);
    ClearRequest top;
    top.colour = true;
    top.rgba[0] = top.rgba[3] = 1.0f;
    top.withinScissor = true;
    // Rows 0 to 31 only, so the clear below turns the top half red and leaves the blue underneath.
    SetScissor(0, 0, kSize, kSize / 2);
    Clear(top);
    SetScissor(0, 0, kSize, kSize);

    // The frame must stop being the render target before it is sampled, since GL leaves reading
    // from a bound target undefined.
    Bind(nullptr);
    RasterizerDesc noCull;
    noCull.cull = 1;
    SetRasterizerState(noCull);
    DepthStencilDesc noDepth;
    noDepth.depthEnable = false;
    SetDepthStencilState(noDepth, 0);
    SamplerDesc point;
    // The quad maps 64 texels onto 64 pixels, and point filtering keeps red and blue from mixing
    // where the halves meet.
    point.filter = 0;
    SetSamplerState(0, point);
    SetTexture(0, frame);
    // Strip order: bottom left, top left, bottom right, top right. The two triangles of a strip
    // share an edge, and v falls from 1 at y = -1 to 0 at y = 1.
    const TexturedVertex quad[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
    Buffer* b = CreateBuffer(sizeof quad, false, quad);
    buffers_.push_back(b);
    Draw(textured_, textureLayout_, b, 0, Primitive::TriangleStrip, 0, 4);
    SetTexture(0, nullptr);

    std::vector<uint32_t> px = Read(nullptr);
    EXPECT_EQ(px[1 * kSize + 5], kRed);
    EXPECT_EQ(px[(kSize - 2) * kSize + 5], kBlue);
    Present(0);
    EXPECT_EQ(TakeError(), 0u);
}

TEST_P(GpuPixels, UploadedRowsReadBackInPlace) {
    Texture* target = Target(false);
    std::vector<uint32_t> rows(kSize * 4);
    // The largest value is 3 * 40 + 63 = 183, which fits in the low byte, so each pixel differs
    // from its neighbours in the red channel alone.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < kSize; ++x) rows[y * kSize + x] = 0xFF000000u | static_cast<uint32_t>(y * 40 + x);
    // The four rows land on target rows 10 to 13.
    UploadTexture(target, 0, 0, 10, kSize, 4, rows.data(), kSize * 4);
    uint32_t got[2] = {};
    // Target row 12 is source row 12 - 10 = 2, so columns 7 and 8 hold 87 and 88. The pitch of 8
    // bytes is two pixels.
    ASSERT_TRUE(ReadTexture(target, 7, 12, 2, 1, got, 8));
    EXPECT_EQ(got[0], 0xFF000000u | (2 * 40 + 7));
    EXPECT_EQ(got[1], 0xFF000000u | (2 * 40 + 8));
    EXPECT_FALSE(ReadTexture(target, kSize - 1, 0, 2, 1, got, 8));  // outside the texture
}

TEST_P(GpuPixels, ATextureOfTheBackBuffersSizeCanStandInForIt) {
    Texture* frame = Target(false);
    SetRasterizerState(RasterizerDesc{});
    if (GetParam() == Path::Window) {
        EXPECT_FALSE(UseAsBackBuffer(frame));  // the window's framebuffer is presented
        EXPECT_FALSE(IsBackBuffer(frame));
        return;
    }
    TextureDesc other;
    other.width = kSize;
    other.height = kSize / 2;
    other.renderTarget = true;
    Texture* smaller = CreateTexture(other);
    textures_.push_back(smaller);
    // Refused because it is only half the back buffer's height.
    EXPECT_FALSE(UseAsBackBuffer(smaller));
    Texture* plain = nullptr;  // sampled only, not drawn into
    other.height = kSize;
    other.renderTarget = false;
    plain = CreateTexture(other);
    textures_.push_back(plain);
    EXPECT_FALSE(UseAsBackBuffer(plain));

    // Drawn into as a texture, read and drawn as the back buffer.
    Bind(frame);
    ClearTo(kRed, 1.0f);
    ASSERT_TRUE(UseAsBackBuffer(frame));
    EXPECT_TRUE(IsBackBuffer(frame));
    // The red was cleared into the texture before the switch, so seeing it here shows that the
    // back buffer now reads from that texture.
    EXPECT_EQ(Read(nullptr)[kSize + 1], kRed);
    Bind(nullptr);
    const ColourVertex topLeft[3] = {{-1, 1, 0.5f, kBlue}, {0, 1, 0.5f, kBlue}, {-1, 0, 0.5f, kBlue}};
    DepthStencilDesc noDepth;
    noDepth.depthEnable = false;
    SetDepthStencilState(noDepth, 0);
    Triangle(topLeft);
    Present(0);
    // Read through the texture itself: the blue triangle drawn to the back buffer is there, over
    // the red that was already in it.
    std::vector<uint32_t> px = Read(frame);
    EXPECT_EQ(px[2 * kSize + 2], kBlue);
    EXPECT_EQ(px[(kSize - 3) * kSize + 2], kRed);

    // Released, or the back buffer resized: the device's own back buffer again.
    ResizeBackBuffer(kSize, kSize);
    EXPECT_TRUE(IsBackBuffer(frame));  // the same size keeps it
    ResizeBackBuffer(kSize * 2, kSize);
    EXPECT_FALSE(IsBackBuffer(frame));
    int w = 0, h = 0;
    GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, kSize * 2);
    ResizeBackBuffer(kSize, kSize);
    ASSERT_TRUE(UseAsBackBuffer(frame));
    ReleaseTexture(frame);
    // The texture is already released, so it must leave the list or TearDown would release it a
    // second time.
    textures_.erase(std::find(textures_.begin(), textures_.end(), frame));
    Bind(nullptr);
    ClearTo(kBlack, 1.0f);
    EXPECT_EQ(Read(nullptr)[0], kBlack);
    GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(TakeError(), 0u);
}

// The name function gives test names that end in Headless or Window instead of an index.
INSTANTIATE_TEST_SUITE_P(Paths, GpuPixels, ::testing::Values(Path::Headless, Path::Window),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Headless ? std::string("Headless") : std::string("Window");
                         });

TEST(GpuDevice, ShaderErrorsComeBackAsText) {
    ASSERT_TRUE(CreateDevice(nullptr, false));
    std::string log;
    // The bad source stands as the vertex shader. A failed build gives null, and the log has to
    // name the unknown function.
    EXPECT_EQ(CreateProgram("#version 330 core\nvoid main() { undefined_call(); }\n", kColourPS, {}, &log), nullptr);
    EXPECT_NE(log.find("undefined_call"), std::string::npos) << log;
    Program* p = CreateProgram(kTextureVS, kTexturePS, {"in_Position", "in_UV"}, &log);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(Uniforms(p).size(), 1u);  // the layer's own uniform is not listed
    EXPECT_EQ(Uniforms(p)[0].name, "u_Texture");
    EXPECT_TRUE(Uniforms(p)[0].sampler);
    ReleaseProgram(p);
    DestroyDevice();
}

}  // namespace
