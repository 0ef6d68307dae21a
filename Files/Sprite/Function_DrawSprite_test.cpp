// test-program: Sprite_DrawBuiltins
// (Its surface fixture names the same colours as the device fixture the other sprite tests use.)
// The sprite and background drawing built-ins and the sprite draw workers behind them: which frame
// is drawn, where, what is refused for vector and skeleton sprites, culling, and the services
// compiled code draws through.

#include "Files/Sprite/Function_DrawSprite.h"

#include <memory>

#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SpriteTesting.h"
#include "tests/e2e/DataGame.h"

namespace {

using sprite_test::MakeFrames;

// The test sprite has one solid colour per frame, so a single pixel read tells both whether a draw
// landed there and which frame it used. Tests may change its origin, kind or textures, because
// SetUp builds a new sprite for each one.
class SpriteDrawing : public GraphicsDrawTest {
protected:
    // The resets come before the two install calls, so nothing that the installs register is reset
    // again before the test body runs.
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDraw_InstallServices();
        Sprite_InstallDrawServices();
        sprite_ = Sprite_CreateEmpty();
        // Three 4 × 4 frames: red, green, blue.
        MakeFrames(
            *Sprite_Data(sprite_), 4, 4,
            {std::vector<uint32_t>(16, kRed), std::vector<uint32_t>(16, kGreen), std::vector<uint32_t>(16, kBlue)});
    }
    // Undoes SetUp in reverse: the sprites go while the graphics fixture is still up, and the base
    // TearDown runs last.
    void TearDown() override {
        Sprite_Free();
        SpriteServices_Reset();
        GraphicsDrawTest::TearDown();
    }

    // Draw calls queue vertices, so the batch is flushed before the read; without that the pixel
    // would still show the target as it was before the draw. Checks on g_VertexBuilder.count
    // therefore have to come before this call.
    uint32_t DrawnAt(int x, int y) {
        VertexBuilder_Flush();
        return ScreenPixel(x, y);
    }

    int sprite_ = -1;
};

TEST_F(SpriteDrawing, FramesWrapAndNegativeMeansTheCallersImage) {
    // A negative subimage draws the caller's image index, rounded down.
    const std::unique_ptr<CInstance> caller(new CInstance(0, 0, -1, -1, false));
    // 2.6 tells two roundings apart: down gives frame 2, blue, while rounding to the nearest would
    // give 3, which wraps to 0, red.
    caller->imageIndex = 2.6f;
    // With three frames, 7 wraps to 1 (green) and 3 wraps to 0 (red). Both -1 and -7 give way to
    // the caller's image, frame 2 (blue).
    struct Case {
        int subimage;
        uint32_t colour;
    } cases[] = {{0, kRed}, {7, kGreen}, {3, kRed}, {-1, kBlue}, {-7, kBlue}};
    for (const Case& c : cases) {
        Draw_Clear(kBlack);
        Call("draw_sprite", {N(sprite_), N(c.subimage), N(10), N(10)}, caller.get());
        EXPECT_EQ(DrawnAt(10, 10), c.colour) << c.subimage;
        EXPECT_EQ(DrawnAt(13, 13), c.colour) << c.subimage;
        // A 4 × 4 frame drawn at 10 fills pixels 10 to 13, so 14 is the first column outside it.
        EXPECT_EQ(DrawnAt(14, 13), kBlack) << c.subimage;
    }
    // The four-corner form takes the subimage as given: -1 is the last frame.
    Draw_Clear(kBlack);
    // The corners run clockwise from the top left. No caller is passed, so there is no image index
    // to fall back on, and -1 wraps to frame 2.
    Call("draw_sprite_pos", {N(sprite_), N(-1), N(30), N(30), N(40), N(30), N(40), N(40), N(30), N(40), N(1)});
    EXPECT_EQ(DrawnAt(35, 35), kBlue);
}

TEST_F(SpriteDrawing, FormsPlaceTheirFrames) {
    // With the origin at 2 the plain draw at x 10 covers 8 to 11. The draw scaled by 2 moves twice
    // as far, 30 - 4, and covers 26 to 33.
    Sprite_Data(sprite_)->xOrigin = 2;
    Call("draw_sprite", {N(sprite_), N(1), N(10), N(10)});  // the origin moves the frame left
    Call("draw_sprite_ext", {N(sprite_), N(1), N(30), N(10), N(2), N(2), N(0), N(0xFFFFFF), N(1)});
    // The stretched and part forms ignore the origin: the first fills x 50 to 59 and y 10 to 12,
    // the second copies 2 × 2 pixels to x 70 and 71.
    Call("draw_sprite_stretched", {N(sprite_), N(2), N(50), N(10), N(10), N(3)});
    Call("draw_sprite_part", {N(sprite_), N(0), N(1), N(1), N(2), N(2), N(70), N(10)});
    Call("draw_sprite_general", {N(sprite_), N(1), N(0), N(0), N(4), N(4), N(90), N(10), N(1), N(1), N(0), N(0xFFFFFF),
                                 N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF), N(1)});
    // Pairs of probes sit on the last pixel inside an edge and the first one outside, so a shift
    // or a size wrong by one pixel fails.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{8, 10, kGreen},  {11, 10, kGreen}, {12, 10, kBlack}, {26, 17, kGreen}, {33, 17, kGreen},
                  {34, 10, kBlack}, {59, 12, kBlue},  {60, 12, kBlack}, {59, 13, kBlack}, {71, 11, kRed},
                  {72, 10, kBlack}, {93, 13, kGreen}, {94, 13, kBlack}};
    for (const Probe& p : probes) EXPECT_EQ(DrawnAt(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(SpriteDrawing, TiledFormsCoverTheView) {
    // Tiles of 4 pixels starting at 3 leave a gap of 3 at the left and top unless tiling also runs
    // backwards, to -1; pixel (0, 0) checks that.
    Call("draw_sprite_tiled", {N(sprite_), N(1), N(3), N(3)});
    EXPECT_EQ(DrawnAt(0, 0), kGreen);
    EXPECT_EQ(DrawnAt(kDrawWidth - 1, kDrawHeight - 1), kGreen);
}

TEST_F(SpriteDrawing, MissingAndUnsupportedSpritesAreReported) {
    // A kind of -1 stands for a sprite that does not exist; the other kinds are given to the real
    // sprite.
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
        ClearReports();
        Sprite_Data(sprite_)->kind = c.kind < 0 ? kSpriteBitmap : c.kind;
        std::vector<ScriptValue> args(c.argc, N(1));
        // The fixture creates one sprite, so an index 5 above it names nothing.
        args[0] = N(c.kind < 0 ? sprite_ + 5 : sprite_);
        Call(c.name, args);
        EXPECT_TRUE(Reported(c.message)) << c.name;
        // An empty batch shows that the refusal came before any vertex was queued.
        EXPECT_EQ(g_VertexBuilder.count, 0) << c.name;
    }
}

TEST_F(SpriteDrawing, BackgroundsAreSpritesUnderTheNewerModel) {
    // The model flag is global, so the test sets it back itself; the second half then looks the
    // same index up as a background and finds none.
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
    // One quad is queued as two triangles, six vertices, even though it lies far outside the view.
    EXPECT_EQ(g_VertexBuilder.count, 6);
    // The queued part must go out before the transform is set. Moved by -990 it would land on (10,
    // 10) as well and turn the probed pixel red without the draw under test.
    VertexBuilder_Flush();
    GR_Transform_SetTranslation(-990, -990, 0);
    Call("draw_sprite", {N(sprite_), N(0), N(1000), N(1000)});
    EXPECT_EQ(DrawnAt(11, 11), kRed);
    GR_Transform_SetIdentity();
}

TEST_F(SpriteDrawing, CompiledCodeDrawsThroughTheServices) {
    // The calls below go straight through these function pointers, so the test stops here if they
    // were not installed.
    ASSERT_NE(g_DrawServices.spriteDraw, nullptr);
    g_DrawServices.spriteDrawSimple(sprite_, 1, 10, 10);
    // The frame is a float here; 2.9 is cut to 2, blue, and does not round up and wrap to red.
    g_DrawServices.spriteDraw(sprite_, 2.9f, 30, 10, 1, 1, 0, 0xFFFFFF, 1);
    g_DrawServices.spriteDrawPart(sprite_, 0, 0, 0, 2, 2, 50, 10, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(DrawnAt(11, 11), kGreen);
    EXPECT_EQ(DrawnAt(31, 11), kBlue);
    EXPECT_EQ(DrawnAt(51, 11), kRed);
    EXPECT_EQ(DrawnAt(52, 11), kBlack);
}

TEST_F(SpriteDrawing, AFrameThatCannotBeDrawnIsNamedOnTheConsole) {
    CSprite* s = Sprite_Data(sprite_);
    // With its textures freed the frame has nothing to draw from, and the single draw must leave
    // exactly one message.
    s->FreeTextures();
    s->DrawSimple(0, 10, 10);
    EXPECT_EQ(Count("Error attempting to draw sprite "), 1);
}

}  // namespace

namespace {

// draw_background in the older engine model draws the background resource of the data file's
// BGND chunk: played by the runner on a small data file whose one instance draws a red
// background at (20, 0) on a black room, and read back from the frame's screenshot.

const char kOlderModelBackgroundGame[] = R"({"chunks": [
  {"tag": "GEN8", "project_name": "OlderBackground", "model_version": 1, "window_width": 64, "window_height": 64,
   "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "TPAG", "entries": [{"image": {"width": 16, "height": 16, "colour": "0xFF0000FF"}}]},
  {"tag": "TXTR", "pages": []},
  {"tag": "BGND", "backgrounds": [{"name": "bg_red", "page_entry": "TPAG#0"}]},
  {"tag": "OBJT", "objects": [{"name": "obj_painter", "events": [{"type": 8, "code_index": 0}]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Object_obj_painter_Draw_0", "source": "draw_background(bg_red, 20, 0);\n",
     "asm": ["push.i 0", "conv.i.v", "push.i 20", "conv.i.v", "push.i 0", "conv.i.v",
             "call.i draw_background 3", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_black", "width": 64, "height": 64, "colour": 0,
    "instances": [{"x": 0, "y": 0, "object": 0}]}]}
]})";

// The pixel's red, green and blue.
std::string ShotRgb(const e2e::Image& image, int x, int y) {
    // Pixels are stored row by row, four bytes each: (35, 15) in an image 64 wide starts at byte
    // (15 * 64 + 35) * 4 = 3980. Nothing checks the range, so callers must stay inside the image.
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(OlderModelBackgroundRun, DrawBackgroundDrawsTheBackgroundResource) {
    e2e::RunOptions options;
    options.frameLimit = 4;
    // Shot 3 lies within the limit of four frames, so the run lasts long enough to write it.
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=3"};
    const e2e::RunResult run = e2e::PlayDescribedGame(kOlderModelBackgroundGame, "OlderBackground", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.output.find("non-existing background"), std::string::npos) << run.output;
    e2e::Image shot;
    ASSERT_TRUE(e2e::LoadPNG(run.saveArea / "shot-3.png", &shot)) << run.output;
    ASSERT_EQ(shot.width, 64);
    // The 16 × 16 image at (20, 0) covers x 20 to 35 and y 0 to 15. The two red probes are its
    // opposite corners, and the black ones lie one pixel beyond three of its edges.
    EXPECT_EQ(ShotRgb(shot, 20, 0), "255,0,0");
    EXPECT_EQ(ShotRgb(shot, 35, 15), "255,0,0");
    EXPECT_EQ(ShotRgb(shot, 19, 0), "0,0,0") << "left of the background";
    EXPECT_EQ(ShotRgb(shot, 36, 0), "0,0,0") << "right of it";
    EXPECT_EQ(ShotRgb(shot, 20, 16), "0,0,0") << "below it";
}

}  // namespace
