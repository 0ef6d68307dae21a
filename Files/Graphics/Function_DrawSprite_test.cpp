// The sprite and background drawing built-ins and the sprite draw workers behind them: which frame
// is drawn, where, what is refused for vector and skeleton sprites, culling, and the services
// compiled code draws through.

#include "Files/Graphics/Function_DrawSprite.h"

#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Sprite/SpriteTesting.h"

namespace {

using sprite_test::MakeFrames;

// Gives each test one sprite whose frames differ only in colour, so a single pixel tells which
// frame was drawn and where its edges lie.
class SpriteDrawing : public GraphicsDrawTest {
protected:
    // The order matters: the base fixture comes first, then old sprites and services are cleared,
    // and the drawing services are installed only after that reset, which would otherwise undo
    // them.
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDraw_InstallServices();
        sprite_ = Sprite_CreateEmpty();
        // Three 4 × 4 frames: red, green, blue.
        MakeFrames(
            *Sprite_Data(sprite_), 4, 4,
            {std::vector<uint32_t>(16, kRed), std::vector<uint32_t>(16, kGreen), std::vector<uint32_t>(16, kBlue)});
    }
    void TearDown() override {
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDrawTest::TearDown();
    }

    // Draws are gathered in the vertex builder, so it must be flushed before the screen holds the
    // pixels to be read.
    uint32_t DrawnAt(int x, int y) {
        VertexBuilder_Flush();
        return ScreenPixel(x, y);
    }

    int sprite_ = -1;
};

// Subimages wrap over three frames: 7 gives frame 1, green, and 3 gives frame 0, red. Any negative
// number in the table takes the caller's image index instead, here 2.6, which selects frame 2,
// blue.
TEST_F(SpriteDrawing, FramesWrapAndNegativeMeansTheCallersImage) {
    g_SpriteHost.imageIndexOf = [](CInstance*) { return 2.6; };
    struct Case {
        int subimage;
        uint32_t colour;
    } cases[] = {{0, kRed}, {7, kGreen}, {3, kRed}, {-1, kBlue}, {-7, kBlue}};
    for (const Case& c : cases) {
        Draw_Clear(kBlack);
        Call("draw_sprite", {N(sprite_), N(c.subimage), N(10), N(10)});
        EXPECT_EQ(DrawnAt(10, 10), c.colour) << c.subimage;
        // A frame 4 pixels wide drawn at 10 covers 10 to 13, so 13 is the last coloured pixel and
        // 14 must stay black.
        EXPECT_EQ(DrawnAt(13, 13), c.colour) << c.subimage;
        EXPECT_EQ(DrawnAt(14, 13), kBlack) << c.subimage;
    }
    // The four-corner form takes the subimage as given: -1 is the last frame.
    Draw_Clear(kBlack);
    Call("draw_sprite_pos", {N(sprite_), N(-1), N(30), N(30), N(40), N(30), N(40), N(40), N(30), N(40), N(1)});
    EXPECT_EQ(DrawnAt(35, 35), kBlue);
}

// The origin of 2 shifts the plain draw to 8 to 11, and at scale 2 it shifts by 4, giving 26 to
// 33. The stretched, part and general forms ignore it: they start exactly at 50, 70 and 90.
TEST_F(SpriteDrawing, FormsPlaceTheirFrames) {
    Sprite_Data(sprite_)->xOrigin = 2;
    Call("draw_sprite", {N(sprite_), N(1), N(10), N(10)});  // the origin moves the frame left
    Call("draw_sprite_ext", {N(sprite_), N(1), N(30), N(10), N(2), N(2), N(0), N(0xFFFFFF), N(1)});
    Call("draw_sprite_stretched", {N(sprite_), N(2), N(50), N(10), N(10), N(3)});
    Call("draw_sprite_part", {N(sprite_), N(0), N(1), N(1), N(2), N(2), N(70), N(10)});
    Call("draw_sprite_general", {N(sprite_), N(1), N(0), N(0), N(4), N(4), N(90), N(10), N(1), N(1), N(0), N(0xFFFFFF),
                                 N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF), N(1)});
    // Probes sit on both sides of an edge, for example 59 and 60 for the stretched frame that is
    // 10 wide from 50.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{8, 10, kGreen},  {11, 10, kGreen}, {12, 10, kBlack}, {26, 17, kGreen}, {33, 17, kGreen},
                  {34, 10, kBlack}, {59, 12, kBlue},  {60, 12, kBlack}, {59, 13, kBlack}, {71, 11, kRed},
                  {72, 10, kBlack}, {93, 13, kGreen}, {94, 13, kBlack}};
    for (const Probe& p : probes) EXPECT_EQ(DrawnAt(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// The tile placed at 3 repeats every 4 pixels in both directions, so the one starting at -1 covers
// the top left corner.
TEST_F(SpriteDrawing, TiledFormsCoverTheView) {
    Call("draw_sprite_tiled", {N(sprite_), N(1), N(3), N(3)});
    EXPECT_EQ(DrawnAt(0, 0), kGreen);
    EXPECT_EQ(DrawnAt(kDrawWidth - 1, kDrawHeight - 1), kGreen);
}

// A kind of -1 marks a missing sprite, tested with an index past the only one created; other kinds
// turn the existing sprite into a type the call refuses.
TEST_F(SpriteDrawing, MissingAndUnsupportedSpritesAreReported) {
    struct Case {
        const char* name;
        int argc;
        int kind;
        const char* message;
    } cases[] = {
        {"draw_sprite", 4, -1, "Trying to draw non-existing sprite."},
        {"draw_sprite_ext", 9, -1, "Trying to draw non-existing sprite."},
        {"draw_sprite_pos", 11, -1, "Trying to draw non-existing sprite."},
        {"draw_shape_string", 10, -1, "Trying to draw non-existing sprite."},
        {"draw_sprite_part", 8, kSpriteSkeleton, "draw_sprite_part: not supported for skeleton based sprites"},
        {"draw_sprite_part_ext", 12, kSpriteVector, "draw_sprite_part_ext: not supported for vector sprites"},
        {"draw_sprite_general", 16, kSpriteVector, "draw_sprite_general: not supported for vector sprites"},
        {"draw_sprite_pos", 11, kSpriteSkeleton, "draw_sprite_pos: not supported for skeleton based sprites"},
    };
    for (const Case& c : cases) {
        // Earlier messages are dropped, so a report from a previous row cannot satisfy this one.
        ClearReports();
        Sprite_Data(sprite_)->kind = c.kind < 0 ? kSpriteBitmap : c.kind;
        std::vector<ScriptValue> args(c.argc, N(1));
        args[0] = N(c.kind < 0 ? sprite_ + 5 : sprite_);
        Call(c.name, args);
        EXPECT_TRUE(Reported(c.message)) << c.name;
        // A refused draw must also queue no vertices.
        EXPECT_EQ(g_VertexBuilder.count, 0) << c.name;
    }
}

// The same index is found as a sprite while the newer model is on, and is reported as a missing
// background once it is off.
TEST_F(SpriteDrawing, BackgroundsAreSpritesUnderTheNewerModel) {
    GR_D3D_SetNewerModel(true);
    Call("draw_background", {N(sprite_), N(20), N(20)});
    EXPECT_EQ(DrawnAt(21, 21), kRed);
    Call("draw_background_stretched_ext", {N(sprite_), N(40), N(20), N(8), N(8), N(0xFFFFFF), N(1)});
    EXPECT_EQ(DrawnAt(47, 27), kRed);
    GR_D3D_SetNewerModel(false);
    ClearReports();
    Call("draw_background", {N(sprite_), N(20), N(20)});
    EXPECT_TRUE(Reported("Trying to draw non-existing background."));
}

TEST_F(SpriteDrawing, SimpleDrawsOutsideTheViewAreCulled) {
    Call("draw_sprite", {N(sprite_), N(0), N(1000), N(1000)});
    EXPECT_EQ(g_VertexBuilder.count, 0);
    Call("draw_sprite_ext", {N(sprite_), N(0), N(1000), N(1000), N(1), N(1), N(0), N(0xFFFFFF), N(1)});
    EXPECT_EQ(g_VertexBuilder.count, 0);
    // Parts are never culled; a world transform turns culling off.
    Call("draw_sprite_part", {N(sprite_), N(0), N(0), N(0), N(4), N(4), N(1000), N(1000)});
    // One quad is queued as two triangles, hence six vertices.
    EXPECT_EQ(g_VertexBuilder.count, 6);
    VertexBuilder_Flush();
    // The queued part is flushed beforehand so that the vertex count and this transform do not
    // mix. The translation brings 1000 to 10, so the sprite covers 10 to 13 and pixel 11 is red.
    GR_Transform_SetTranslation(-990, -990, 0);
    Call("draw_sprite", {N(sprite_), N(0), N(1000), N(1000)});
    EXPECT_EQ(DrawnAt(11, 11), kRed);
    // Restores the identity so that the translation does not leak into later tests.
    GR_Transform_SetIdentity();
}

// The subimage of 2.9 is cut down to frame 2, blue, not rounded up and wrapped to red. The part is
// 2 wide from 50, so 51 is its last pixel.
TEST_F(SpriteDrawing, CompiledCodeDrawsThroughTheServices) {
    ASSERT_NE(g_DrawServices.spriteDraw, nullptr);
    g_DrawServices.spriteDrawSimple(sprite_, 1, 10, 10);
    g_DrawServices.spriteDraw(sprite_, 2.9f, 30, 10, 1, 1, 0, 0xFFFFFF, 1);
    g_DrawServices.spriteDrawPart(sprite_, 0, 0, 0, 2, 2, 50, 10, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(DrawnAt(11, 11), kGreen);
    EXPECT_EQ(DrawnAt(31, 11), kBlue);
    EXPECT_EQ(DrawnAt(51, 11), kRed);
    EXPECT_EQ(DrawnAt(52, 11), kBlack);
}

// Without its textures the frame cannot be drawn; the draw is expected to leave exactly one
// console line and return.
TEST_F(SpriteDrawing, AFrameThatCannotBeDrawnIsNamedOnTheConsole) {
    CSprite* s = Sprite_Data(sprite_);
    s->FreeTextures();
    s->DrawSimple(0, 10, 10);
    EXPECT_EQ(Count("Error attempting to draw sprite "), 1);
}

}  // namespace
