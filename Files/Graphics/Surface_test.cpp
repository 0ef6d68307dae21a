// Surfaces and the surface-target stack, through the built-ins scripts call: nesting limits of the
// stack and of the back end, what a pop restores, ids, sizes, pixels read back, copies, freeing,
// and a surface drawn into itself.

#include "Files/Graphics/Surface.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/Graphics_Module.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Bitmap.h"

namespace {

constexpr const char* kStackFull =
    "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
// Differs from kStackFull in nothing but the small first letter. Reported() respects case, so a
// test can tell which limit refused: the 17 script entries or the back end's render-target levels.
constexpr const char* kBackEndFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr const char* kUnbalanced = "Unbalanced surface stack. you are trying to pop a surface that has not been set.";
constexpr const char* kMissing = "Trying to use non-existing surface.";

// The wrappers go through the script built-ins rather than the Surface_ functions, so the tests
// cover argument handling and the script-side checks as well.
class Surfaces : public GraphicsDrawTest {
protected:
    // Gives -1 when no surface was made.
    int Create(int width, int height) { return static_cast<int>(Number("surface_create", {N(width), N(height)})); }
    bool SetTarget(int id) { return Number("surface_set_target", {N(id)}) == 1; }
    bool Reset() { return Number("surface_reset_target") == 1; }

    // Fills a rectangle of the current target with a colour word through a solid texture.
    void Fill(float x, float y, float width, float height, uint32_t colour) {
        // The texture is one texel, so the scale passed to the draw equals the size in pixels.
        // White and alpha 1 leave the texel unchanged, and since SetUp turned blending off the
        // exact word, alpha included, ends up in the target.
        const int texture = SolidTexture(1, 1, colour);
        GR_Texture_Draw(texture, 0, 0, x, y, width, height, 0, 0xFFFFFF, 1);
        // Flushed at once, so the quad is drawn into the target that is bound now.
        VertexBuilder_Flush();
    }
};

// Setting the surface that is already the target takes a script entry but no further back-end
// level, so this reaches the script limit of 17 while the back end stays at depth 1.
TEST_F(Surfaces, SeventeenNestedTargetsOfOneSurface) {
    const int s = Create(8, 8);
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(SetTarget(s)) << i;
    EXPECT_EQ(g_RenderTargets.depth, 1);  // one back-end level for the one surface
    // The eighteenth push is refused without taking an entry: the 17 pops below empty the stack,
    // and one more is unbalanced.
    EXPECT_FALSE(SetTarget(s));
    EXPECT_TRUE(Reported(kStackFull));

    ClearReports();
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Reset()) << i;
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(g_RenderTargets.depth, 0);
    EXPECT_FALSE(Reset());
    EXPECT_TRUE(Reported(kUnbalanced));
}

// A different surface each time needs its own back-end level, and the back end takes eight. The
// ninth push is within the 17 script entries, so the refusal comes from the back end.
TEST_F(Surfaces, NineDifferentTargetsExceedTheBackEnd) {
    std::vector<int> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(Create(4, 4));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SetTarget(ids[i])) << i;
    EXPECT_FALSE(SetTarget(ids[8]));
    EXPECT_TRUE(Reported(kBackEndFull));
    // The target drawn into is still the eighth surface after the refusal.
    EXPECT_EQ(Surface_GetTarget(), ids[7]);

    // The refused entry stays pushed and pops without touching the back end.
    ASSERT_TRUE(Reset());
    EXPECT_EQ(Surface_GetTarget(), ids[7]);
    // Popping entry i brings back the surface set before it: i = 7 leaves ids[6], and i = 0 leaves
    // no target. With the refused entry that makes nine pops for nine pushes.
    for (int i = 7; i >= 0; --i) {
        ASSERT_TRUE(Reset());
        EXPECT_EQ(Surface_GetTarget(), i > 0 ? ids[i - 1] : -1);
    }
    EXPECT_EQ(g_RenderTargets.depth, 0);
}

TEST_F(Surfaces, APopRestoresTheTargetViewportAndView) {
    const int s = Create(16, 16);
    ASSERT_TRUE(SetTarget(s));
    // The viewport and the view both take the surface's 16 pixels, so one drawing unit is one
    // surface pixel.
    EXPECT_EQ(g_GRState.viewportWidth, 16);
    EXPECT_EQ(g_GRState.viewWidth, 16.0f);
    // The surface's own pixels: a fill at (12, 12) lands at (12, 12) of the surface.
    Call("draw_clear", {N(0xFF0000)});
    // Covers x and y 12 to 13. The clear before it used script colour 0xFF0000, whose high byte is
    // blue, so the surroundings are kBlue.
    Fill(12, 12, 2, 2, kRed);
    ASSERT_TRUE(SetTarget(s));  // the same target again changes nothing until its pop
    ASSERT_TRUE(Reset());
    EXPECT_EQ(Surface_GetTarget(), s);
    ASSERT_TRUE(Reset());
    EXPECT_EQ(Surface_GetTarget(), -1);
    // The second pop takes the entry that was pushed while the screen was the target, so the
    // screen's 160 pixels return.
    EXPECT_EQ(g_GRState.viewportWidth, kDrawWidth);
    EXPECT_EQ(g_GRState.viewWidth, static_cast<float>(kDrawWidth));

    EXPECT_EQ(SurfacePixel(s, 12, 12), kRed);
    EXPECT_EQ(SurfacePixel(s, 11, 12), kBlue);
    Call("draw_surface", {N(s), N(10), N(20)});
    VertexBuilder_Flush();
    // Drawn at (10, 20), the 16 x 16 surface covers x 10 to 25 and y 20 to 35. Its pixel (12, 12)
    // lands on (22, 32), (25, 35) is its last pixel, and (26, 20) is the first one past its right
    // edge.
    EXPECT_EQ(ScreenPixel(10, 20), kBlue);
    EXPECT_EQ(ScreenPixel(22, 32), kRed);
    EXPECT_EQ(ScreenPixel(25, 35), kBlue);
    EXPECT_EQ(ScreenPixel(26, 20), kBlack);
}

// Slot 0 pushes an entry; slots 1 to 3 change the binding under the current entry.
TEST_F(Surfaces, OtherSlotsBindWithoutPushing) {
    const int a = Create(8, 8), b = Create(8, 8);
    ASSERT_TRUE(SetTarget(a));
    EXPECT_EQ(Number("surface_set_target_ext", {N(1), N(b)}), 1);
    EXPECT_EQ(Number("surface_get_target_ext", {N(1)}), b);
    // Slots run from 0 to 3, so 4 is out of range: reading it gives -1 and setting it gives 0.
    EXPECT_EQ(Number("surface_get_target_ext", {N(4)}), -1);
    EXPECT_EQ(Number("surface_set_target_ext", {N(4), N(b)}), 0);
    EXPECT_EQ(g_Surfaces.stackCount, 1);
    ASSERT_TRUE(Reset());
    // The pop restores all four slots as they were when surface a was pushed, so the binding in
    // slot 1 goes as well, without a pop of its own.
    EXPECT_EQ(Number("surface_get_target_ext", {N(1)}), -1);
    EXPECT_EQ(Number("surface_get_target"), -1);
}

TEST_F(Surfaces, SettingAMissingSurfaceIsFatal) {
    // Ids start at 0 in each test and nothing was created here, so 42 names no surface. The
    // refusal pushes no entry, so no pop is owed.
    EXPECT_FALSE(SetTarget(42));
    EXPECT_TRUE(Reported("Trying to set a surface target that does not exist."));
    EXPECT_EQ(g_Surfaces.stackCount, 0);
}

TEST_F(Surfaces, IdsAreNotReusedAfterAFree) {
    const int a = Create(4, 4), b = Create(4, 4);
    Call("surface_free", {N(a)});
    EXPECT_EQ(Number("surface_exists", {N(a)}), 0);
    EXPECT_EQ(Number("surface_get_width", {N(a)}), -1);
    const int c = Create(4, 4);
    // The ids run 0, 1, 2 although 0 is free again, so a script still holding a freed id cannot
    // reach a newer surface through it.
    EXPECT_EQ(c, b + 1);
    Call("surface_free", {N(-1)});  // nothing
    EXPECT_EQ(Number("surface_exists", {N(b)}), 1);
}

// A program started after another in the same process (the tests run one after another) numbers
// its surfaces from 0 again once the device's shutdown freed them; a reset while a surface is
// still held leaves the table and its ids alone.
TEST_F(Surfaces, TheResetAfterShutdownNumbersSurfacesFromZero) {
    const int held = Create(4, 4);
    // This inner surface takes the id after held, which is why the one created after the reset is
    // held + 2.
    ASSERT_TRUE(SetTarget(Create(4, 4)));
    Graphics_Reset();
    EXPECT_EQ(Number("surface_exists", {N(held)}), 1);
    EXPECT_EQ(g_Surfaces.stackCount, 1);
    EXPECT_EQ(Create(4, 4), held + 2);

    End_Frame(false);
    // The shutdown empties the surface map, and the reset that follows is then free to clear the
    // counter, the stack and the slots.
    GR_Shutdown();
    EXPECT_TRUE(g_Surfaces.map.empty());
    Graphics_Reset();
    EXPECT_EQ(g_Surfaces.nextId, 0);
    EXPECT_EQ(g_Surfaces.stackCount, 0);
    EXPECT_EQ(g_Surfaces.slots[0], -1);
    // The device and a frame are started again for the last creation, and because TearDown ends a
    // frame and shuts a device down.
    ASSERT_TRUE(GR_D3D_Init(nullptr, kDrawWidth, kDrawHeight, 0));
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(Create(4, 4), 0);
}

// A side may be 1 to 8192. The cases sit on both edges: 0 and 8193 are refused, 1 and 8192
// accepted.
TEST_F(Surfaces, ResizeChecksItsDimensions) {
    const int s = Create(4, 4);
    struct Case {
        int width, height;
        bool accepted;
    } cases[] = {{0, 10, false}, {8193, 10, false},  {10, 8193, false},
                 {-3, 5, false}, {8192, 8192, true}, {1, 1, true}};
    for (const Case& c : cases) {
        // Needed in each round: the report of a refused size would otherwise still be there when
        // an accepted one is checked.
        ClearReports();
        ScriptValue result = Call("surface_resize", {N(s), N(c.width), N(c.height)});
        // The kind is tested first, so a refused call passes whether it returns another number or
        // something that is no number.
        EXPECT_EQ(result.Kind() == VALUE_REAL && result.real == 1, c.accepted) << c.width << "x" << c.height;
        EXPECT_EQ(Reported("Invalid surface dimensions"), !c.accepted) << c.width << "x" << c.height;
        if (c.accepted) EXPECT_EQ(Surface_GetWidth(s), c.width);
    }
    ClearReports();
    Call("surface_resize", {N(s + 100), N(8), N(8)});
    EXPECT_TRUE(Reported("Surface does not exist"));

    ClearReports();
    ASSERT_TRUE(SetTarget(s));
    // The size is valid here; the refusal comes from the surface being on the target stack. After
    // the pop it would no longer apply.
    EXPECT_FALSE(Surface_Resize(s, 8, 8));
    EXPECT_TRUE(Reported("It can not be resized until it has been removed from the surface stack."));
    ASSERT_TRUE(Reset());
}

TEST_F(Surfaces, TheApplicationSurfaceReportsTheApplicationSize) {
    const int app = Create(32, 24);
    g_Surfaces.applicationSurface = app;
    // Deliberately different from the 32 x 24 of the record, so the width read next shows which of
    // the two is reported.
    g_AppSurface.width = 320;
    g_AppSurface.height = 240;
    EXPECT_EQ(Number("surface_get_width", {N(app)}), 320);
    // A resize is only noted: room drawing applies it at its next frame.
    EXPECT_EQ(Number("surface_resize", {N(app), N(100), N(50)}), 1);
    EXPECT_TRUE(g_Surfaces.pendingResize);
    EXPECT_EQ(g_Surfaces.pendingWidth, 100);
    // Still the old width, since the request sits in the pending fields and g_AppSurface has not
    // changed.
    EXPECT_EQ(Number("surface_get_width", {N(app)}), 320);
    // Scripts cannot free it; a released texture leaves it 1 × 1.
    Call("surface_free", {N(app)});
    EXPECT_TRUE(Surface_Exists(app));
    // Releasing the texture keeps the record, so the id still exists, but the size no longer comes
    // from g_AppSurface.
    EXPECT_TRUE(Surface_ReleaseTexture(app));
    EXPECT_EQ(Number("surface_get_width", {N(app)}), 1);
    // TearDown does not reset g_AppSurface, so the test does it to keep 320 x 240 out of later
    // tests.
    g_AppSurface = AppSurfaceInfo{};
}

TEST_F(Surfaces, PixelsReadWithAndWithoutAlpha) {
    const int s = Create(4, 4);
    ASSERT_TRUE(SetTarget(s));
    Call("draw_clear_alpha", {N(0x0000FF), N(1)});
    // The alpha byte 0x80 is stored as it is because blending is off.
    Fill(1, 0, 1, 1, 0x8000FF00u);
    ASSERT_TRUE(Reset());
    struct Case {
        int x;
        double colour, withAlpha;
    } cases[] = {{0, 255, 4278190335.0}, {1, 0x00FF00, static_cast<double>(0x8000FF00u)}};
    // Pixel 0 holds 0xFF0000FF, which is 4278190335 with alpha and 255 without it. Pixel 1 holds
    // 0x8000FF00, which loses its top byte and gives 0x00FF00. A double holds any 32-bit word
    // exactly.
    for (const Case& c : cases) {
        EXPECT_EQ(Number("surface_getpixel", {N(s), N(c.x), N(0)}), c.colour) << c.x;
        EXPECT_EQ(Number("surface_getpixel_ext", {N(s), N(c.x), N(0)}), c.withAlpha) << c.x;
    }
    EXPECT_EQ(Number("surface_getpixel", {N(s), N(9), N(0)}), 0);  // outside
    // A position outside the surface and a missing surface both give 0; the missing one is
    // reported as well.
    EXPECT_EQ(Number("surface_getpixel_ext", {N(s + 1), N(0), N(0)}), 0);
    EXPECT_TRUE(Reported(kMissing));
}

TEST_F(Surfaces, GrabbingOutsideTheSurfaceLeavesZeros) {
    const int s = Create(4, 4);
    ASSERT_TRUE(SetTarget(s));
    Call("draw_clear", {N(0x00FF00)});
    ASSERT_TRUE(Reset());
    // The rectangle starts two pixels left of the surface, so bitmap columns 0 and 1 lie outside
    // and column 2 is surface column 0. The grab is reported but still returns a bitmap.
    TBitmap* bitmap = Surface_GetPixels(s, -2, 0, 4, 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Count("Trying to grab data from outside surface bounds: x = -2, y = 0, w = 4, h = 1\n"), 1);
    uint8_t* row = nullptr;
    bitmap->GetScanLine(0, &row, nullptr);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(row);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0u);
    EXPECT_EQ(pixels[2], kGreen);
    // The caller owns the bitmap. The row is read before this, while the bitmap still exists.
    delete bitmap;
    EXPECT_EQ(Surface_GetPixels(s + 1, 0, 0, 1, 1), nullptr);
}

TEST_F(Surfaces, ASurfaceInUseIsNotFreed) {
    const int s = Create(4, 4);
    ASSERT_TRUE(SetTarget(s));
    // Freeing is refused, not postponed: the surface exists afterwards and stays the target until
    // the pop.
    Call("surface_free", {N(s)});
    EXPECT_TRUE(Reported("Surface in use via surface_set_target(). It can not be freed"));
    EXPECT_TRUE(Surface_Exists(s));
    ASSERT_TRUE(Reset());
}

TEST_F(Surfaces, FreeingEverySurfacePopsTheirTargets) {
    const int a = Create(4, 4), b = Create(4, 4);
    g_Surfaces.applicationSurface = a;
    ASSERT_TRUE(SetTarget(b));
    // Goes further than a script's surface_free: it takes the application surface and a surface
    // that is the current target, and empties both stacks.
    Surface_FreeAll();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(g_Surfaces.stackCount, 0);
    EXPECT_EQ(g_RenderTargets.depth, 0);
    EXPECT_EQ(g_Surfaces.applicationSurface, kNoApplicationSurface);
    // Numbering goes on after b. Freeing all surfaces does not restart the ids, unlike a device
    // shutdown followed by Graphics_Reset.
    EXPECT_EQ(Create(4, 4), b + 1);
}

TEST_F(Surfaces, CreationReportsZeroSizesAndTheUnsupportedForm) {
    Create(0, 16);
    EXPECT_TRUE(Reported("Can't create a surface with either a width or height of 0"));
    ClearReports();
    EXPECT_EQ(Number("surface_create_ext", {N(0), N(8), N(8)}), -1);
    EXPECT_TRUE(Reported("surface_create_ext() not supported"));
    // The height is the second argument, so the 4 read back also shows that width and height were
    // not swapped.
    const int special = static_cast<int>(Number("surface_create_special", {N(8), N(4), N(0)}));
    EXPECT_EQ(Number("surface_get_height", {N(special)}), 4);
}

TEST_F(Surfaces, ASideLargerThanTheDeviceHoldsMakesNoSurface) {
    const int largest = GR_D3D_GetMaxTextureSize();
    // The first two pairs are one past the limit on a single side. The last multiplies to 2^40,
    // which wraps to 0 in 32 bits, so the sides have to be checked by themselves and not by their
    // product.
    for (auto [width, height] : {std::pair{largest + 1, 8}, std::pair{8, largest + 1}, std::pair{1 << 20, 1 << 20}}) {
        EXPECT_EQ(Create(width, height), -1) << width << " x " << height;
    }
    // A side of exactly the largest size is accepted.
    const int fits = Create(largest, 8);
    EXPECT_GE(fits, 0);
    EXPECT_EQ(Number("surface_exists", {N(fits)}), 1);
    EXPECT_EQ(Number("surface_get_width", {N(fits)}), largest);
}

TEST_F(Surfaces, ASurfaceDrawnIntoItselfReadsACopy) {
    const int s = Create(16, 16);
    ASSERT_TRUE(SetTarget(s));
    // Columns 0 to 7 are red and 8 to 15 blue. Drawn 8 to the right, the red columns land on 8 to
    // 15, so (12, 4) turns from blue to red while (4, 4) keeps its red.
    Fill(0, 0, 8, 16, kRed);
    Fill(8, 0, 8, 16, kBlue);
    // Shifted right by 8: the left half's red now covers the right half too.
    Call("draw_surface", {N(s), N(8), N(0)});
    ASSERT_TRUE(Reset());
    EXPECT_EQ(SurfacePixel(s, 4, 4), kRed);
    EXPECT_EQ(SurfacePixel(s, 12, 4), kRed);
    // No report that a texture being read was also bound as the target, because the draw read the
    // spare copy.
    EXPECT_EQ(Count("also bound as surface"), 0);

    // A surface copied onto itself goes through the copy too.
    Call("surface_copy_part", {N(s), N(0), N(0), N(s), N(8), N(0), N(8), N(16)});
    // Both halves are red by now, so this copy of columns 8 to 15 onto 0 to 7 changes no colour.
    // The right half is made blue next, and the second copy then has to turn (4, 4), read from
    // (12, 4), blue.
    EXPECT_EQ(SurfacePixel(s, 4, 4), kRed);
    ASSERT_TRUE(SetTarget(s));
    Fill(8, 0, 8, 16, kBlue);
    ASSERT_TRUE(Reset());
    Call("surface_copy_part", {N(s), N(0), N(0), N(s), N(8), N(0), N(8), N(16)});
    EXPECT_EQ(SurfacePixel(s, 4, 4), kBlue);
    EXPECT_EQ(Count("also bound as surface"), 0);
}

TEST_F(Surfaces, CopiesReplaceTheDestinationsPixels) {
    const int source = Create(8, 8), destination = Create(8, 8);
    ASSERT_TRUE(SetTarget(source));
    // Red with alpha 0, stored as 0x000000FF. Ordinary source-alpha blending would leave the green
    // destination as it is, so finding this word there shows that the copy replaced the pixels.
    Call("draw_clear_alpha", {N(0x0000FF), N(0)});
    ASSERT_TRUE(Reset());
    ASSERT_TRUE(SetTarget(destination));
    Call("draw_clear", {N(0x00FF00)});
    ASSERT_TRUE(Reset());
    // Blending is turned on to show that Surface_Copy ignores it: it pushes its own render states
    // and pops them, so the value is 1 again below.
    StateManager_SetRenderState(RS_BlendEnable, 1);
    Call("surface_copy_part", {N(destination), N(2), N(2), N(source), N(0), N(0), N(4), N(4)});
    EXPECT_EQ(SurfacePixel(destination, 2, 2), 0x000000FFu);
    // The 4 x 4 block placed at (2, 2) covers 2 to 5 in both directions; (1, 1) and (6, 6) are the
    // nearest diagonal pixels outside it.
    EXPECT_EQ(SurfacePixel(destination, 5, 5), 0x000000FFu);
    EXPECT_EQ(SurfacePixel(destination, 6, 6), kGreen);
    EXPECT_EQ(SurfacePixel(destination, 1, 1), kGreen);
    EXPECT_EQ(StateManager_GetRenderState(RS_BlendEnable), 1u);
    // Surface_Copy makes the destination the target while it works and pops it again before it
    // returns.
    EXPECT_EQ(Surface_GetTarget(), -1);

    Call("surface_copy", {N(destination), N(0), N(0), N(source + 10)});
    EXPECT_TRUE(Reported(kMissing));
}

// Surface_DrawPart reports a missing surface itself, while the other drawing functions just return
// false and leave the report to their caller. The count of exactly one catches a built-in that
// reports twice or not at all.
TEST_F(Surfaces, DrawingAMissingSurfaceReportsOnce) {
    const int s = Create(4, 4);
    Call("surface_free", {N(s)});
    struct Case {
        const char* name;
        int argc;
    } cases[] = {{"draw_surface", 3},       {"draw_surface_ext", 8},       {"draw_surface_stretched", 5},
                 {"draw_surface_part", 7},  {"draw_surface_part_ext", 11}, {"draw_surface_general", 15},
                 {"draw_surface_tiled", 3}, {"draw_surface_tiled_ext", 7}, {"draw_surface_stretched_ext", 7}};
    for (const Case& c : cases) {
        ClearReports();
        std::vector<ScriptValue> args(c.argc, N(1));
        // The remaining arguments are all 1, so the surface id is the one thing wrong with the
        // call.
        args[0] = N(s);
        Call(c.name, args);
        EXPECT_EQ(Count(kMissing), 1) << c.name;
    }
    // None of the nine calls left vertices waiting in the builder.
    EXPECT_EQ(g_VertexBuilder.count, 0);

    // A stretch to no width draws nothing and reports nothing.
    const int t = Create(4, 4);
    ClearReports();
    Call("draw_surface_stretched", {N(t), N(0), N(0), N(0), N(10)});
    // Surface_DrawStretched returns true for a width of 0 before it draws, so the built-in sees no
    // failure to report.
    EXPECT_EQ(g_VertexBuilder.count, 0);
    EXPECT_TRUE(console.text.empty());
}

TEST_F(Surfaces, SurfaceDrawingFormsPlaceTheirQuads) {
    const int s = Create(4, 4);
    ASSERT_TRUE(SetTarget(s));
    Call("draw_clear", {N(0x0000FF)});
    ASSERT_TRUE(Reset());
    // The scales are 12 / 4 = 3 and 6 / 4 = 1.5. The quad covers x 10 to 21 and y 10 to 15, so
    // (22, 15) stays black.
    Call("draw_surface_stretched", {N(s), N(10), N(10), N(12), N(6)});
    // Scale 2 makes 4 pixels 8: x 40 to 47 and y 10 to 17.
    Call("draw_surface_ext", {N(s), N(40), N(10), N(2), N(2), N(0), N(0xFFFFFF), N(1)});
    // A 2 x 2 part at scale 1 covers x 70 to 71, although the surface is 4 wide.
    Call("draw_surface_part", {N(s), N(1), N(1), N(2), N(2), N(70), N(10)});
    // The whole surface at scale 1 covers x 100 to 103 and y 10 to 13.
    Call("draw_surface_general", {N(s), N(0), N(0), N(4), N(4), N(100), N(10), N(1), N(1), N(0), N(0xFFFFFF),
                                  N(0xFFFFFF), N(0xFFFFFF), N(0xFFFFFF), N(1)});
    VertexBuilder_Flush();
    EXPECT_EQ(ScreenPixel(21, 15), kRed);
    EXPECT_EQ(ScreenPixel(22, 15), kBlack);
    EXPECT_EQ(ScreenPixel(47, 17), kRed);
    EXPECT_EQ(ScreenPixel(48, 17), kBlack);
    EXPECT_EQ(ScreenPixel(71, 11), kRed);
    EXPECT_EQ(ScreenPixel(72, 11), kBlack);
    EXPECT_EQ(ScreenPixel(103, 13), kRed);
    EXPECT_EQ(ScreenPixel(104, 13), kBlack);
}

TEST_F(Surfaces, TextureBuiltins) {
    const int s = Create(8, 8);
    ScriptValue texture = Call("surface_get_texture", {N(s)});
    EXPECT_EQ(texture.Kind(), VALUE_PTR);
    EXPECT_EQ(Number("texture_exists", {texture}), 1);
    // The answer is 1 for a surface 8 pixels wide, so this built-in does not count in pixels.
    EXPECT_EQ(Number("texture_get_width", {texture}), 1.0);
    EXPECT_EQ(Number("texture_exists", {N(-1)}), 0);

    // A missing texture still gives an array of eight values, which a script can index without a
    // check.
    ScriptValue uvs = Call("texture_get_uvs", {N(-1)});
    ASSERT_EQ(uvs.Kind(), VALUE_ARRAY);
    std::vector<double> values;
    for (int i = 0; i < uvs.arr->rows[0].length; ++i) values.push_back(uvs.arr->rows[0].items[i].real);
    EXPECT_EQ(values, (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    // The array belongs to the caller, so it is released once its values are copied out.
    ScriptValue_Free(&uvs);

    // 3 is not a power of 2 and is refused; 1 is 2 to the power 0 and passes without a report.
    Call("texture_global_scale", {N(3)});
    EXPECT_TRUE(Reported("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"));
    ClearReports();
    Call("texture_global_scale", {N(1)});
    EXPECT_TRUE(g_LastError.empty());

    Call("surface_depth_disable", {N(1)});
    EXPECT_EQ(Number("surface_get_depth_disable"), 1);
    // Turned off again, so the test does not end with depth disabled.
    Call("surface_depth_disable", {N(0)});
    EXPECT_EQ(Number("surface_get_depth_disable"), 0);
}

TEST_F(Surfaces, UnderTheNewerModelTheDefaultCameraShowsTheSurface) {
    GR_D3D_SetNewerModel(true);
    CCamera* fallback = g_CameraManager.CreateCamera();
    // Names the camera that setting a target switches to. The room camera is made active below, so
    // the switch can be seen.
    g_DefaultCameraId = fallback->GetID();
    CCamera* room = g_CameraManager.CreateCamera();
    room->SetViewX(100);
    room->SetViewY(50);
    room->SetViewWidth(kDrawWidth);
    room->SetViewHeight(kDrawHeight);
    room->SetViewAngle(0);
    room->Rebuild();
    g_CameraManager.SetActiveCamera(room->GetID());
    room->Apply();

    const int s = Create(16, 16);
    ASSERT_TRUE(SetTarget(s));
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), fallback);
    EXPECT_EQ(g_GRState.viewWidth, 16.0f);
    Call("draw_clear", {N(0)});
    // Lands on (3, 4) of the surface only if the view starts at its corner; the room view starting
    // at (100, 50) would put it elsewhere.
    Fill(3, 4, 1, 1, kRed);
    ASSERT_TRUE(Reset());
    EXPECT_EQ(SurfacePixel(s, 3, 4), kRed);
    EXPECT_EQ(SurfacePixel(s, 4, 4), kBlack);
    // The pop shows the saved view again, with the saved matrices, through the camera that is
    // active: the default one stays active and is what a script asking for it reads.
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), fallback);
    EXPECT_NEAR(fallback->GetViewX(), 100.0f, 0.01f);
    EXPECT_NEAR(fallback->GetViewY(), 50.0f, 0.01f);
    EXPECT_NEAR(g_GRState.viewX, 100.0f, 0.01f);
    EXPECT_NEAR(g_GRState.viewWidth, static_cast<float>(kDrawWidth), 0.01f);
    float saved[16], restored[16];
    room->GetViewMat(saved);
    g_CameraManager.GetActiveCamera()->GetViewMat(restored);
    // All 16 floats must be equal, with no tolerance, because the pop puts back the saved matrix
    // instead of computing one from the view.
    EXPECT_TRUE(std::equal(saved, saved + 16, restored));
    // TearDown clears the cameras but not this id, which could otherwise name a camera made by a
    // later test.
    g_DefaultCameraId = -1;
}

TEST_F(Surfaces, NegativeSizesMakeNoUsableSurface) {
    const int s = Create(-5, 10);
    // Both outcomes are allowed, -1 or an id. With an id, the calls below must get through without
    // leaving a target set.
    if (s >= 0) {
        SetTarget(s);
        Call("draw_clear", {N(0)});
        // Popped only if the set took effect, since a pop with no entry is a fatal error.
        if (Surface_GetTarget() == s) Reset();
        Call("draw_surface", {N(s), N(0), N(0)});
        Number("surface_getpixel", {N(s), N(0), N(0)});
        Call("surface_free", {N(s)});
    }
    // Draws whatever the calls above have queued, so trouble with it shows in this test.
    VertexBuilder_Flush();
    EXPECT_EQ(Surface_GetTarget(), -1);
}

}  // namespace
