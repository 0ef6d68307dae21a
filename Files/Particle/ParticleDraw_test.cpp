// Particles drawn on the GPU (headless): shapes from the built-in images, additive types, sprite
// frames, the draw order and the blend switches, compared with a small golden image. Set
// RUNNER_UPDATE_GOLDEN=1 to write the image anew.

#include "Files/Particle/ParticleDraw.h"

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/SpriteTesting.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

class ParticleDrawing : public GraphicsDrawTest {
protected:
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        EmbeddedImages_SetTable(BuiltinImages_Default());
        Particle_CreateShapeTextures();
        StateManager_SetRenderState(RS_BlendEnable, 1);
        GR_SetBlendMode(0);
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDraw_InstallServices();
        Sprite_InstallDrawServices();
        sprite_ = Sprite_CreateEmpty();
        sprite_test::MakeFrames(
            *Sprite_Data(sprite_), 4, 4,
            {std::vector<uint32_t>(16, kRed), std::vector<uint32_t>(16, kGreen), std::vector<uint32_t>(16, kBlue)}, 2,
            2);
        system_ = ParticleSystem_Create(-1, true);
    }
    void TearDown() override {
        Particle_FreeShapeTextures();
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDrawTest::TearDown();
    }

    // One particle of the type at (x, y): still, unchanging.
    void Place(int32_t type, float x, float y) { ParticleSystem_CreateParticles(system_, x, y, type, 1); }
    int32_t Shape(int32_t shape, float size, int32_t colour, float alpha, bool additive) {
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, shape);
        ParticleType_SetSize(t, size, size, 0, 0);
        ParticleType_SetColour1(t, colour);
        ParticleType_SetAlpha1(t, alpha);
        ParticleType_SetBlend(t, additive);
        return t;
    }

    std::vector<uint8_t> Rgba() {
        const std::vector<uint32_t> screen = ReadTexture(g_ScreenTexture, kDrawWidth, kDrawHeight);
        std::vector<uint8_t> rgba(screen.size() * 4);
        for (size_t i = 0; i < screen.size(); ++i) {
            rgba[i * 4] = screen[i] & 0xFF;
            rgba[i * 4 + 1] = screen[i] >> 8 & 0xFF;
            rgba[i * 4 + 2] = screen[i] >> 16 & 0xFF;
            rgba[i * 4 + 3] = 255;
        }
        return rgba;
    }

    int sprite_ = -1;
    int32_t system_ = -1;
};

TEST_F(ParticleDrawing, ShapesAdditiveTypesAndSpritesMatchTheGoldenImage) {
    const int32_t disk = Shape(PT_SHAPE_DISK, 0.5f, 0x00FFFF, 1, false);
    const int32_t glow = Shape(PT_SHAPE_SQUARE, 0.4f, 0x0000FF, 0.5f, true);
    const int32_t sprite = ParticleType_Create();
    ParticleType_SetSprite(sprite, sprite_, false, false, false);
    ParticleType_SetScale(sprite, 4, 4);
    const int32_t star = Shape(PT_SHAPE_STAR, 0.6f, 0xFF8040, 1, false);
    ParticleType_SetOrientation(star, 30, 30, 0, 0, false);
    Place(disk, 40, 40);
    Place(glow, 52, 48);  // half over the disk: added to it
    Place(sprite, 110, 40);
    Place(star, 80, 90);
    ParticleSystem_SetPosition(system_, 4, 2);
    ParticleSystem_Draw(system_);

    const std::vector<uint8_t> rgba = Rgba();
    ExpectMatchesGolden(rgba, kDrawWidth, kDrawHeight, Fixture_Path("particles/shapes-additive-sprite.png"));

    // Spot checks that need no picture: the sprite's first frame (red, 16 × 16 about its origin),
    // the disk's yellow centre, and red added onto it where the square overlaps.
    EXPECT_EQ(ScreenPixel(114, 42), kRed);
    EXPECT_EQ(ScreenPixel(44, 42), 0xFF00FFFFu);
    const uint32_t overlap = ScreenPixel(50, 46);
    EXPECT_EQ(overlap & 0xFF, 0xFFu);
    EXPECT_EQ(overlap >> 8 & 0xFF, 0xFFu);
}

TEST_F(ParticleDrawing, DrawingNewToOldPutsTheOldestOnTop) {
    const int32_t red = Shape(PT_SHAPE_SQUARE, 0.2f, 0x0000FF, 1, false);
    const int32_t green = Shape(PT_SHAPE_SQUARE, 0.2f, 0x00FF00, 1, false);
    Place(red, 60, 60);
    Place(green, 60, 60);
    ParticleSystem_Draw(system_);
    EXPECT_EQ(ScreenPixel(60, 60), kGreen);
    ParticleSystem_SetDrawOrder(system_, false);
    ParticleSystem_Draw(system_);
    EXPECT_EQ(ScreenPixel(60, 60), kRed);
}

TEST_F(ParticleDrawing, AnAdditiveTypeBetweenNormalOnesSwitchesTheBlendTwice) {
    const int32_t normal = Shape(PT_SHAPE_DISK, 0.2f, 0xFFFFFF, 1, false);
    const int32_t additive = Shape(PT_SHAPE_DISK, 0.2f, 0xFFFFFF, 1, true);
    // The batch grows as it overflows: make it hold a hundred quads first.
    for (int i = 0; i < 100; ++i) Place(normal, 30, 30);
    for (int pass = 0; pass < 4; ++pass) ParticleSystem_Draw(system_);
    ParticleSystem_ClearParticles(system_);
    // The batches of one draw of the system.
    auto batches = [this] {
        VertexBuilder_Flush();
        const int before = g_VertexBuilder.drawCalls;
        ParticleSystem_Draw(system_);
        VertexBuilder_Flush();
        return g_VertexBuilder.drawCalls - before;
    };
    for (int32_t t : {normal, normal, normal, normal}) Place(t, 30, 30);
    EXPECT_EQ(batches(), 1);
    // One texture throughout: only the two blend switches split the batch.
    ParticleSystem_ClearParticles(system_);
    for (int32_t t : {normal, normal, additive, additive, normal}) Place(t, 30, 30);
    EXPECT_EQ(batches(), 3);
    EXPECT_EQ(StateManager_GetRenderState(RS_DestBlend), 6u) << "the frame goes on in normal blend";
}

TEST_F(ParticleDrawing, ParticlesWithNothingToDrawLeaveTheBatchAndTheBlendAlone) {
    const int32_t normal = Shape(PT_SHAPE_DISK, 0.2f, 0xFFFFFF, 1, false);
    const int32_t additive = Shape(PT_SHAPE_DISK, 0.2f, 0xFFFFFF, 1, true);
    const int32_t noFrames = ParticleType_Create();  // a sprite with no frames draws nothing
    ParticleType_SetSprite(noFrames, Sprite_CreateEmpty(), false, false, false);
    ParticleType_SetBlend(noFrames, true);
    const int32_t gone = Shape(PT_SHAPE_SQUARE, 0.2f, 0xFFFFFF, 1, true);  // destroyed below
    const int32_t noSprite = ParticleType_Create();                        // a missing sprite draws the type's shape
    ParticleType_SetSprite(noSprite, 999, false, false, false);
    ParticleType_SetShape(noSprite, PT_SHAPE_DISK);
    for (int i = 0; i < 100; ++i) Place(normal, 30, 30);
    for (int pass = 0; pass < 4; ++pass) ParticleSystem_Draw(system_);
    struct Row {
        std::vector<int32_t> types;
        int batches;
    };
    const Row rows[] = {
        {{normal, gone, normal, noFrames, normal}, 1},
        {{normal, gone, additive, gone, additive, noFrames, normal}, 3},
        {{additive, noFrames, gone, gone}, 1},
        {{normal, noSprite, gone, normal}, 1},
    };
    // Places every row's particles first, then destroys the type, so that its particles stay.
    std::vector<int32_t> systems;
    for (const Row& row : rows) {
        const int32_t s = ParticleSystem_Create(-1, true);
        for (int32_t t : row.types) ParticleSystem_CreateParticles(s, 30, 30, t, 1);
        systems.push_back(s);
    }
    ParticleType_Destroy(gone);
    for (size_t r = 0; r < std::size(rows); ++r) {
        VertexBuilder_Flush();
        const int before = g_VertexBuilder.drawCalls;
        ParticleSystem_Draw(systems[r]);
        VertexBuilder_Flush();
        EXPECT_EQ(g_VertexBuilder.drawCalls - before, rows[r].batches) << "row " << r;
        EXPECT_EQ(StateManager_GetRenderState(RS_DestBlend), 6u) << "row " << r;
    }
}

}  // namespace
