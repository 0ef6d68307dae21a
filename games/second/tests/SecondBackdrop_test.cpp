// test-runs: parts
// Scenery drawn by objects: the tiled backdrop's surface, shift and view test read back pixel by
// pixel, the raw backdrop drawing over what its surface held, the red overlay copy, surfaces made
// again after a loss; the layers that follow the camera, the sky dock's drift and the menus' train
// timeline.
#include <gtest/gtest.h>

#include <string>

#include "games/second/testing/SecondWorldFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

ScriptValue Name(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}

class SecondBackdrop : public SecondWorldTest {
protected:
    void SetView(double x, double y, double width, double height) {
        ScriptValue camera = CallBuiltin("view_get_camera", {R(0)});
        CallBuiltin("camera_set_view_pos", {camera, R(x), R(y)});
        CallBuiltin("camera_set_view_size", {camera, R(width), R(height)});
    }
    Rgba Pixel(const ScriptValue& surface, int x, int y) {
        const uint32_t word =
            static_cast<uint32_t>(ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext", {surface, R(x), R(y)})));
        return {int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF), int(word >> 24 & 0xFF)};
    }
    double Width(const ScriptValue& surface) { return ScriptValue_ToReal(CallBuiltin("surface_get_width", {surface})); }
    void Fill(const ScriptValue& surface, double colour, double alpha = 1) {
        CallBuiltin("surface_set_target", {surface});
        CallBuiltin("draw_clear_alpha", {R(colour), R(alpha)});
        CallBuiltin("surface_reset_target", {});
    }
    // The draw event run into the surface.
    void DrawInto(const ScriptValue& surface, void (*event)(CInstance*, CInstance*), CInstance* instance) {
        CallBuiltin("surface_set_target", {surface});
        event(instance, instance);
        CallBuiltin("surface_reset_target", {});
    }
    // An instance placed with the given scales: its create event runs once they are set.
    CInstance* Placed(int object, void (*create)(CInstance*, CInstance*), double x, double y, double xs, double ys) {
        CInstance* made = Make(object, x, y);
        Set(made, BV_image_xscale, xs);
        Set(made, BV_image_yscale, ys);
        create(made, made);
        return made;
    }
    ScriptValue NewSurface(int size) { return CallBuiltin("surface_create", {R(size), R(size)}); }
};

// With every default: sprite 58 tiled four times enlarged into a surface of 16 x the placed scales,
// shown at a quarter of that at (x, y); a camera movement of d shifts the pattern by d / 16. Out of
// the view-check box nothing is drawn.
TEST_F(SecondBackdrop, BackDrawTilesAtAQuarterAndFollowsTheCamera) {
    EnterQuietly(room::room_dolvane);
    CInstance* view = Make(obj::camCheck, 0, 0);
    Set(view, BV_image_xscale, 100);
    Set(view, BV_image_yscale, 100);
    CInstance* back = Placed(obj::backDraw, zsl_Object_backDraw_Create_0, 20, 30, 2, 2);
    EXPECT_EQ(Width(Slot(back, VAR_backSurf)), 32);
    EXPECT_EQ(Get(back, BV_image_xscale), 8);
    const ScriptValue target = NewSurface(96);

    const struct {
        double camX, camY;
        int shiftX, shiftY;  // sprite columns and rows the pattern moved by
    } cameras[] = {{0, 0, 0, 0}, {64, 32, 4, 2}, {-128, 16, -8, 1}};
    for (const auto& c : cameras) {
        SetView(c.camX, c.camY, 640, 360);
        zsl_Object_backDraw_Step_0(back, back);
        Fill(target, 0);
        DrawInto(target, zsl_Object_backDraw_Draw_0, back);
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const Rgba p = Pixel(target, 20 + i, 30 + j);
                const int column = ((i - c.shiftX) % 64 + 64) % 64, row = ((j - c.shiftY) % 64 + 64) % 64;
                ASSERT_EQ(p.r, 4 * column) << "camera " << c.camX << " pixel " << i << "," << j;
                ASSERT_EQ(p.g, 4 * row) << "camera " << c.camY << " pixel " << i << "," << j;
            }
        }
        EXPECT_EQ(Pixel(target, 28, 30).r, 0) << "a quarter of the 32-pixel surface";
        EXPECT_EQ(Pixel(target, 19, 30).r, 0);
    }

    // The view-check box elsewhere: nothing drawn.
    Set(view, BV_x, 3000);
    Fill(target, 0xFF0000);
    DrawInto(target, zsl_Object_backDraw_Draw_0, back);
    const Rgba untouched = Pixel(target, 22, 32);
    EXPECT_EQ(untouched.b, 255);
    EXPECT_EQ(untouched.r, 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The raw backdrop draws over its surface without clearing it: where the tiled glyph is
// transparent, what the surface held shows.
TEST_F(SecondBackdrop, BackDrawRawDrawsOverItsSurface) {
    EnterQuietly(room::room_dolvane);
    CInstance* raw = Make(obj::backDrawRaw, 10, 10);
    EXPECT_EQ(Width(Slot(raw, VAR_backSurf)), 16);
    EXPECT_EQ(Get(raw, BV_image_xscale), 1) << "the raw backdrop keeps its scales";
    SetVar(raw, VAR_spriteId, 38);  // a glyph: white strokes on nothing
    SetView(0, 0, 640, 360);
    zsl_Object_backDrawRaw_Step_0(raw, raw);
    Fill(Slot(raw, VAR_backSurf), 0x0000FF);
    const ScriptValue target = NewSurface(64);
    Fill(target, 0);
    DrawInto(target, zsl_Object_backDrawRaw_Draw_0, raw);
    int red = 0, white = 0;
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 12; ++i) {
            const Rgba p = Pixel(target, 10 + i, 10 + j);
            if (p.r == 255 && p.g == 0 && p.b == 0) ++red;
            if (p.g > 64) ++white;
        }
    }
    EXPECT_GT(red, 100) << "the old red shows through";
    EXPECT_GT(white, 0) << "the glyph is drawn over it";
    EXPECT_EQ(Pixel(target, 9, 10).r, 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The overlay copies the 36 x 32 pixels of the frame at (x, y) to (x, y) of its surface and shows
// the surface at (x, y) tinted red.
TEST_F(SecondBackdrop, OverlayShowsTheCopiedCornerInRed) {
    EnterQuietly(room::room_dolvane);
    CInstance* overlay = Placed(obj::overLayDraw, zsl_Object_overLayDraw_Create_0, 8, 8, 4, 4);
    const ScriptValue surf = Slot(overlay, VAR_surf);
    EXPECT_EQ(Width(surf), 64);
    Fill(surf, 0, 0);
    const ScriptValue app = GetBuiltin(overlay, BV_application_surface);
    Fill(app, 0xFFFFFF);
    const ScriptValue target = NewSurface(128);
    Fill(target, 0);
    DrawInto(target, zsl_Object_overLayDraw_Draw_0, overlay);
    for (const auto& [x, y] : {std::pair{16, 16}, {51, 16}, {16, 47}, {51, 47}}) {
        const Rgba p = Pixel(target, x, y);
        EXPECT_EQ(p.r, 255) << x << "," << y;
        EXPECT_EQ(p.g, 0) << x << "," << y;
        EXPECT_EQ(p.b, 0) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{52, 20}, {20, 48}, {15, 20}}) {
        EXPECT_EQ(Pixel(target, x, y).r, 0) << "beyond the copied part: " << x << "," << y;
    }
}

// A lost surface is made again at the next step: the tiled backdrop's four times as wide (its scales
// were multiplied), the others at their first size.
TEST_F(SecondBackdrop, LostSurfacesAreMadeAgainAtTheNextStep) {
    DrawNoPixels();
    EnterQuietly(room::room_dolvane);
    const struct {
        int object;
        void (*step)(CInstance*, CInstance*);
        GameVariable surface;
        double before, after;
    } cases[] = {
        {obj::backDraw, zsl_Object_backDraw_Step_0, VAR_backSurf, 16, 64},
        {obj::backDrawRaw, zsl_Object_backDrawRaw_Step_0, VAR_backSurf, 16, 16},
        {obj::overLayDraw, zsl_Object_overLayDraw_Step_0, VAR_surf, 16, 16},
    };
    for (const auto& c : cases) {
        CInstance* made = Make(c.object, 0, 0);
        EXPECT_EQ(Width(Slot(made, c.surface)), c.before) << c.object;
        CallBuiltin("surface_free", {Slot(made, c.surface)});
        c.step(made, made);
        EXPECT_EQ(Width(Slot(made, c.surface)), c.after) << c.object;
    }
}

class SecondParallax : public SecondBackdrop {
protected:
    double LayerX(const char* name) { return ScriptValue_ToReal(CallBuiltin("layer_get_x", {Name(name)})); }
    double LayerY(const char* name) { return ScriptValue_ToReal(CallBuiltin("layer_get_y", {Name(name)})); }
    double Alpha(const char* name) {
        ScriptValue element = CallBuiltin("layer_background_get_id", {Name(name)});
        return ScriptValue_ToReal(CallBuiltin("layer_background_get_alpha", {element}));
    }
};

// The sky layers stand at their share of the camera plus the counter times that share; the counter
// is 1 in the first step and starts over after the width of sprite 186 plus one steps.
TEST_F(SecondParallax, SkyDockLayersFollowTheCameraAndDrift) {
    DrawNoPixels();
    EnterQuietly(room::room_skyDock);
    const double width = ScriptValue_ToReal(CallBuiltin("sprite_get_width", {R(186)}));
    ASSERT_GT(width, 1);
    const std::pair<const char*, double> layers[] = {
        {"skyBase", 0.9}, {"cloud0", 0.5}, {"cloud1", 0.3}, {"cloud2", 0.1}};

    // Camera at the origin and the counter at 0: every layer at the origin.
    SetView(0, 0, 640, 360);
    CInstance* sky = Make(obj::skyDockParallax, 0, 0);
    SetVar(sky, VAR_increment, width);
    zsl_Object_skyDockParallax_Step_0(sky, sky);
    EXPECT_EQ(Var(sky, VAR_increment), 0);
    for (const auto& [name, share] : layers) {
        EXPECT_EQ(LayerX(name), 0) << name;
        EXPECT_EQ(LayerY(name), 0) << name;
    }

    SetView(100, 40, 640, 360);
    CInstance* fresh = Make(obj::skyDockParallax, 0, 0);
    zsl_Object_skyDockParallax_Step_0(fresh, fresh);
    EXPECT_EQ(Var(fresh, VAR_increment), 1);
    for (const auto& [name, share] : layers) {
        EXPECT_NEAR(LayerX(name), 100 * share + share, 1e-4) << name;
        EXPECT_NEAR(LayerY(name), 40 * share + share, 1e-4) << name;
    }
    for (int step = 2; step <= width; ++step) zsl_Object_skyDockParallax_Step_0(fresh, fresh);
    EXPECT_EQ(Var(fresh, VAR_increment), width);
    zsl_Object_skyDockParallax_Step_0(fresh, fresh);
    EXPECT_EQ(Var(fresh, VAR_increment), 0) << "a period of the width plus one";
    EXPECT_NEAR(LayerX("cloud0"), 50, 1e-4);
    zsl_Object_skyDockParallax_Step_0(fresh, fresh);
    EXPECT_EQ(Var(fresh, VAR_increment), 1);
}

// The plain parallax object puts its layer at nine tenths of the camera.
TEST_F(SecondParallax, BackgroundLayerAtNineTenthsOfTheCamera) {
    DrawNoPixels();
    EnterQuietly(room::morgueRoom);
    CInstance* parallax = Make(obj::backgroundParallax, 0, 0);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {200.0, 100.0}, {-50.0, 30.0}}) {
        SetView(x, y, 640, 360);
        zsl_Object_backgroundParallax_Step_0(parallax, parallax);
        EXPECT_NEAR(LayerX("Backgrounds_1"), 0.9 * x, 1e-4);
        EXPECT_NEAR(LayerY("Backgrounds_1"), 0.9 * y, 1e-4);
    }
}

// In the main menu the train's timeline clears the detail layers in its order and takes the sky's
// darkening down step by step to nothing at its last moment.
TEST_F(SecondParallax, TheTrainTimelineClearsTheDetailsAndTheDarkening) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::room_mainMenu);
    EXPECT_NEAR(Alpha("starSkyDarken"), 0.8, 1e-6) << "the menu room's creation code sets the darkening";
    const struct {
        const char* cleared;
        double darkening;
    } moments[] = {{"detail2", 0.75}, {"detail0", 0.73}, {"detail4", 0.7},     {"detailOverlay1", 0.67},
                   {"detail8", 0.65}, {"detail3", 0.6},  {"detailOverlay2", 0}};
    int frames = 2;
    for (const auto& m : moments) {
        EXPECT_GT(Alpha(m.cleared), 0.5) << m.cleared << " before its moment";
        int waited = 0;
        while (Alpha(m.cleared) > 0.00001 && waited < 100) {
            ASSERT_FALSE(Step()) << Console();
            ++waited;
            ++frames;
        }
        EXPECT_NEAR(Alpha("starSkyDarken"), m.darkening, 1e-6) << m.cleared << " at frame " << frames;
    }
    EXPECT_LE(frames, 430);
    for (const char* name : {"detail0", "detail1", "detail2", "detail3", "detail4", "detail5", "detail6", "detail7",
                             "detail8", "detailOverlay0", "detailOverlay1", "detailOverlay2"}) {
        EXPECT_LE(Alpha(name), 0.00001) << name;
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
