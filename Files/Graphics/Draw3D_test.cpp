// 3D drawing on the GPU (headless): a textured block on a floor under a perspective projection
// with the depth test, culling of faces turned away, and the picture against a golden image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/SurfaceTesting.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kGrey = 0xFF808080u;

class Draw3D : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Function_RegisterGroup("3D..", false);
        surface_ = static_cast<int>(Number("surface_create", {N(kWidth), N(kHeight)}));
        ASSERT_GE(surface_, 0);
        ASSERT_EQ(Number("surface_set_target", {N(surface_)}), 1);
        Call("draw_clear", {N(0)});
        Call("d3d_start");
        // From above and in front of the origin, z up, 60 degrees wide.
        Call("d3d_set_projection_ext", {N(0), N(-45), N(35), N(0), N(0), N(0), N(0), N(0), N(1), N(60),
                                        N(double(kWidth) / kHeight), N(1), N(1000)});
        // A 2 × 2 texture: red and green above, blue and yellow below.
        const uint32_t checker[4] = {kRed, kGreen, kBlue, 0xFF00FFFFu};
        texture_ = GR_Texture_CreateFromData(2, 2, reinterpret_cast<const uint8_t*>(checker), sizeof checker);
        GR_SetTextureInterpolation(false);
    }
    void TearDown() override {
        Call("d3d_end");
        Call("surface_reset_target");
        Call("surface_free", {N(surface_)});
        GraphicsDrawTest::TearDown();
    }

    std::vector<uint32_t> Picture() {
        return ReadTexture(GR_Texture_Get(Surface_GetTexture(surface_)), kWidth, kHeight);
    }
    static int CountOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
        int n = 0;
        for (uint32_t p : pixels) n += p == colour;
        return n;
    }

    void DrawScene() {
        Call("d3d_set_culling", {N(1)});
        Call("d3d_draw_block", {N(-10), N(-10), N(0), N(10), N(10), N(20), N(texture_), N(1), N(1)});
        Call("draw_set_colour", {N(0x808080)});
        // Corners in this order turn the floor's front to the camera above it.
        Call("d3d_draw_floor", {N(40), N(-40), N(0), N(-40), N(40), N(0), N(-1), N(1), N(1)});
    }

    int surface_ = -1;
    int texture_ = -1;
};

// The floor is drawn after the block: where the block stands in front of it, the block stays.
TEST_F(Draw3D, TheNearerFaceHidesTheFartherAndThePictureMatchesTheGolden) {
    DrawScene();
    std::vector<uint32_t> pixels = Picture();
    EXPECT_GT(CountOf(pixels, kGrey), 200) << "the floor is drawn";
    const int textured =
        CountOf(pixels, kRed) + CountOf(pixels, kGreen) + CountOf(pixels, kBlue) + CountOf(pixels, 0xFF00FFFFu);
    EXPECT_GT(textured, 100) << "the block stays in front of the floor drawn after it";

    ExpectMatchesGolden(pixels, kWidth, kHeight, Fixture_Path("draw3d/block_on_floor.png"));
}

// Without the depth test the floor drawn last covers the block where they overlap.
TEST_F(Draw3D, WithoutTheDepthTestTheLastDrawWins) {
    auto blockPixels = [this] {
        const std::vector<uint32_t> pixels = Picture();
        return CountOf(pixels, kRed) + CountOf(pixels, kGreen) + CountOf(pixels, kBlue) + CountOf(pixels, 0xFF00FFFFu);
    };
    DrawScene();
    const int hidden = blockPixels();
    Call("draw_clear", {N(0)});
    Call("d3d_set_hidden", {N(0)});
    DrawScene();
    const int unhidden = blockPixels();
    EXPECT_GT(hidden, 150);
    EXPECT_LT(unhidden, hidden / 4);
}

// A model draws from its GPU buffers what the immediate calls draw, moved by the draw's position,
// and a second draw (from the kept buffers) draws the same again.
TEST_F(Draw3D, AModelDrawsWhatItsCommandsDraw) {
    Call("d3d_set_culling", {N(1)});
    Call("d3d_draw_block", {N(-10), N(-10), N(0), N(10), N(10), N(20), N(texture_), N(1), N(1)});
    const std::vector<uint32_t> immediate = Picture();
    const int model = static_cast<int>(Number("d3d_model_create"));
    Call("d3d_model_block", {N(model), N(-15), N(-10), N(0), N(5), N(10), N(20), N(1), N(1)});
    for (int draw = 0; draw < 2; ++draw) {
        Call("draw_clear", {N(0)});
        Call("d3d_model_draw", {N(model), N(5), N(0), N(0), N(texture_)});
        EXPECT_EQ(Picture(), immediate) << "draw " << draw;
    }
    Call("d3d_model_destroy", {N(model)});
}

// A wall seen from its back disappears with culling on; seen from its front it stays.
TEST_F(Draw3D, CullingRemovesOnlyFacesTurnedAway) {
    struct Case {
        bool cull;
        double x1, x2;
        bool visible;
    };
    for (const Case& c : {Case{false, -20, 20, true}, Case{false, 20, -20, true}, Case{true, -20, 20, true},
                          Case{true, 20, -20, false}}) {
        Call("draw_clear", {N(0)});
        Call("d3d_set_culling", {N(c.cull)});
        Call("draw_set_colour", {N(0x808080)});
        Call("d3d_draw_wall", {N(c.x1), N(0), N(0), N(c.x2), N(0), N(20), N(-1), N(1), N(1)});
        EXPECT_EQ(CountOf(Picture(), kGrey) > 100, c.visible) << "cull " << c.cull << " from x " << c.x1;
    }
}

// 3D switched on in a draw event with nothing cleared first, as a legacy game's room draw leaves a
// new application surface: its depth buffer starts at the far plane, so the drawing shows.
class Draw3DUncleared : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Function_RegisterGroup("3D..", false);
    }
};

TEST_F(Draw3DUncleared, ANewSurfacesDepthBufferLetsTheFirstDrawsThrough) {
    for (int round = 0; round < 2; ++round) {  // the second surface may reuse the first one's memory
        const int surface = static_cast<int>(Number("surface_create", {N(kWidth), N(kHeight)}));
        ASSERT_GE(surface, 0);
        ASSERT_EQ(Number("surface_set_target", {N(surface)}), 1);
        Call("d3d_start");
        Call("draw_set_colour", {N(0x0000FF)});
        Call("draw_rectangle", {N(4), N(4), N(40), N(30), N(0)});
        Call("d3d_end");
        Call("surface_reset_target");
        EXPECT_EQ(SurfacePixel(surface, 10, 10), kRed) << "round " << round;
        // Depth written here must not reach the next surface, should it get the same memory.
        Call("surface_set_target", {N(surface)});
        Call("d3d_start");
        Call("draw_rectangle", {N(0), N(0), N(kWidth), N(kHeight), N(0)});
        Call("d3d_end");
        Call("surface_reset_target");
        Call("surface_free", {N(surface)});
    }
}

}  // namespace
