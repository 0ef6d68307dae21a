// test-runs: parts
// Lights and darkness, read back from the drawn screen: the controller's darkness over a scene, a
// light cut into it, the list the scripts keep, the margin a light may lie off the view, and the
// controller's surface and list freed with it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr double kSceneSprite = 40;    // a 16 x 16 rectangle of red 192, green 96, blue 64
constexpr double kDiskLight = 516;     // a disk 64 pixels across of red 255, green 240, blue 200, centred
constexpr double kCheckerLight = 515;  // 64 x 64, centred

struct Rgb {
    int r, g, b;
};

class Lights : public FirstWorldTest {
protected:
    void SetUp() override {
        FirstWorldTest::SetUp();
        // The set-up's settling frames cost as much as a case: only the cases that read the
        // screen back draw pixels, in the frames just before their reads (the set-up ends at
        // frame 154; they read up to three frames later).
        if (ReadsTheScreen()) {
            StartInDrawingOnlyUpTo(kDarkHallway, 1100, 600, {kLastPictureFrame}, kPictureWarmUp);
        } else {
            DrawNoPixels();
            StartIn(kDarkHallway);
        }
        controller = Instance_Find(obj::obj_light_ctrl);
        ASSERT_NE(controller, nullptr);
        Set(Player(), "visible", 0);
        // The player's lantern is a light of its own around the player; these cases place theirs.
        Call("instance_destroy", {Real(obj::lntrnEffectDark)});
        ASSERT_FALSE(Step(1)) << Console();
        ReadView();
    }
    // The game's main camera, which its rooms bind to view 0 and the darkness follows.
    double ViewCamera() { return Global(VAR_cam); }
    void ReadView() {
        viewX = Call("camera_get_view_x", {Real(ViewCamera())});
        viewY = Call("camera_get_view_y", {Real(ViewCamera())});
        viewWidth = Call("camera_get_view_width", {Real(ViewCamera())});
        viewHeight = Call("camera_get_view_height", {Real(ViewCamera())});
    }

    // The scene colour over the whole view.
    void MakeScene() {
        CInstance* scene = Make(obj::element_biological, viewX, viewY);
        Set(scene, "sprite_index", kSceneSprite);
        Set(scene, "image_xscale", viewWidth / 16 + 1);
        Set(scene, "image_yscale", viewHeight / 16 + 1);
    }
    CInstance* MakeLight(double viewRelativeX, double viewRelativeY, double sprite, double colour, double flick = 1) {
        CInstance* light = Make(obj::element_biological, viewX + viewRelativeX, viewY + viewRelativeY);
        RegisterLight(light, sprite, 1, 1, colour, flick);
        return light;
    }
    static void RegisterLight(CInstance* light, double sprite, double xs, double ys, double colour, double flick) {
        ScriptValue args[] = {Real(Get(light, "id")), Real(sprite), Real(xs), Real(ys), Real(colour), Real(flick)};
        ScriptValue* argv[] = {&args[0], &args[1], &args[2], &args[3], &args[4], &args[5]};
        Local result;
        zsl_Script_fake_light_ini(light, light, &result, 6, argv);
    }
    static void RemoveLight(CInstance* light) {
        ScriptValue id = Real(Get(light, "id"));
        ScriptValue* argv[] = {&id};
        Local result;
        zsl_Script_fake_light_remove(light, light, &result, 1, argv);
    }
    double ListSize() { return Call("ds_list_size", {Real(Var(controller, VAR_Light_List))}); }

    // The screen as the last frame left it, at a view-relative room position.
    Rgb Pixel(double viewRelativeX, double viewRelativeY) {
        const double portWidth = Call("view_get_wport", {Real(0)}), portHeight = Call("view_get_hport", {Real(0)});
        const int x = static_cast<int>(viewRelativeX * portWidth / viewWidth);
        const int y = static_cast<int>(viewRelativeY * portHeight / viewHeight);
        const ScreenPicture screen = SaveScreen();
        EXPECT_FALSE(screen.Empty());
        if (x >= screen.width || y >= screen.height) return {-1, -1, -1};
        const uint8_t* p = &screen.rgba[(size_t(y) * screen.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    virtual bool ReadsTheScreen() const { return false; }
    static constexpr int64_t kLastPictureFrame = 157;

    CInstance* controller = nullptr;
    double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
};

// The cases that check the lit screen itself: the frames before their reads are drawn with pixels.
class LightPictures : public Lights {
protected:
    bool ReadsTheScreen() const override { return true; }
};

// An alpha as the runner stores it: a byte, truncated.
double AlphaByte(double alpha) { return std::floor(alpha * 255) / 255; }

void ExpectNear(Rgb actual, double r, double g, double b, double tolerance, const char* what) {
    EXPECT_NEAR(actual.r, r, tolerance) << what;
    EXPECT_NEAR(actual.g, g, tolerance) << what;
    EXPECT_NEAR(actual.b, b, tolerance) << what;
}

// The surface is cleared to black at the darkness and laid over the view at the darkness again: a
// pixel no light touches keeps 1 - B * B of its value (each B a byte). Darkness 0 leaves the scene
// as it is.
TEST_F(LightPictures, TheDarknessCoversTheSceneAtItsSquare) {
    MakeScene();
    SetVar(controller, VAR_Blackness_Value, 0);
    ASSERT_FALSE(Step(1)) << Console();
    const Rgb scene = Pixel(viewWidth / 2, viewHeight / 2);
    ExpectNear(scene, 192, 96, 64, 1, "no darkness");
    for (double darkness : {0.98, 0.5}) {
        SetVar(controller, VAR_Blackness_Value, darkness);
        ASSERT_FALSE(Step(1)) << Console();
        const double keep = 1 - AlphaByte(darkness) * AlphaByte(darkness);
        ExpectNear(Pixel(viewWidth / 2, viewHeight / 2), scene.r * keep, scene.g * keep, scene.b * keep, 1.01,
                   darkness == 0.5 ? "darkness 0.5" : "darkness 0.98");
    }
}

// Inside a light the darkness is cut out (subtract, black at alpha 1) and the light's colour added
// at alpha 0.5 (add): the surface there holds half the light's picture at alpha 0.25, laid over the
// scene at the darkness.
TEST_F(LightPictures, ALightCutsItsShapeOutAndAddsItsColour) {
    MakeScene();
    SetVar(controller, VAR_Blackness_Value, 0.98);
    MakeLight(viewWidth / 2, viewHeight / 2, kDiskLight, c_white);
    ASSERT_FALSE(Step(2)) << Console();
    const double coverage = 0.25 * AlphaByte(0.98);
    ExpectNear(Pixel(viewWidth / 2 + 0.5, viewHeight / 2 + 0.5), 0.5 * 255 * coverage + 192 * (1 - coverage),
               0.5 * 240 * coverage + 96 * (1 - coverage), 0.5 * 200 * coverage + 64 * (1 - coverage), 2,
               "inside the light");
    const double keep = 1 - AlphaByte(0.98) * AlphaByte(0.98);
    ExpectNear(Pixel(viewWidth / 2 - 40, viewHeight / 2), 192 * keep, 96 * keep, 64 * keep, 1.01, "outside the light");
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The margin is the furthest edge of the scaled sprite from its origin, times the flicker factor.
TEST_F(Lights, TheMarginIsTheFurthestScaledEdgeTimesTheFlicker) {
    DrawNoPixels();
    struct RangeCase {
        const char* name;
        double originX, originY, xs, ys, flick, range;
    };
    const RangeCase cases[] = {
        {"centred", 32, 32, 1, 1, 1, 32},
        {"origin at the corner", 0, 0, 1, 1, 1, 64},
        {"centred, flickering by 1.5", 32, 32, 1, 1, 1.5, 48},
        {"wider than high", 32, 32, 2, 0.5, 1, 64},
        {"mirrored: the other axis decides", 0, 0, -1, 1, 1, 64},
        {"off-centre", 10, 50, 1, 1, 1, 54},
    };
    for (const RangeCase& c : cases) {
        Call("sprite_set_offset", {Real(kDiskLight), Real(c.originX), Real(c.originY)});
        ScriptValue args[] = {Real(kDiskLight), Real(c.xs), Real(c.ys), Real(c.flick)};
        ScriptValue* argv[] = {&args[0], &args[1], &args[2], &args[3]};
        Local range;
        zsl_Script_fake_light_max_range(controller, controller, &range, 4, argv);
        EXPECT_EQ(ScriptValue_ToReal(range), c.range) << c.name;
    }
    CInstance* light = MakeLight(10, 10, kCheckerLight, c_white);
    EXPECT_EQ(Var(light, VAR_Light_Range), 32);
}

// Registering again updates the light in place; removing takes it out; removing and registering
// again puts it last.
TEST_F(Lights, TheListHoldsEachLightOnceInRegistrationOrder) {
    DrawNoPixels();
    const double before = ListSize();  // the destroyed lantern's id may stay listed
    CInstance* first = MakeLight(100, 100, kCheckerLight, c_white);
    CInstance* second = MakeLight(200, 100, kCheckerLight, c_white);
    EXPECT_EQ(ListSize(), before + 2);
    Set(first, "x", viewX + 300);
    RegisterLight(first, kCheckerLight, 2, 2, 255, 1);
    EXPECT_EQ(ListSize(), before + 2);
    EXPECT_EQ(Var(first, VAR_Light_X), viewX + 300);
    EXPECT_EQ(Var(first, VAR_Light_Range), 64);
    EXPECT_EQ(Call("ds_list_find_value", {Real(Var(controller, VAR_Light_List)), Real(before)}), Get(first, "id"));
    RemoveLight(first);
    RemoveLight(first);
    EXPECT_EQ(ListSize(), before + 1);
    RegisterLight(first, kCheckerLight, 1, 1, c_white, 1);
    EXPECT_EQ(Call("ds_list_find_value", {Real(Var(controller, VAR_Light_List)), Real(before)}), Get(second, "id"));
    EXPECT_EQ(Call("ds_list_find_value", {Real(Var(controller, VAR_Light_List)), Real(before + 1)}), Get(first, "id"));
    // A light destroyed without leaving the list stays listed and is skipped.
    Call("instance_destroy", {Real(Get(second, "id"))});
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(ListSize(), before + 2);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A light is on view while it lies strictly inside the view widened by its margin on every side.
TEST_F(Lights, ALightExactlyOnTheWidenedViewEdgeIsOffView) {
    DrawNoPixels();
    const double width = viewWidth, height = viewHeight;
    struct EdgeCase {
        double x, y;  // view-relative
        double onView;
    };
    const EdgeCase cases[] = {
        {-32, 100, 0}, {-31, 100, 1}, {width + 32, 100, 0},  {width + 31, 100, 1},
        {100, -32, 0}, {100, -31, 1}, {100, height + 32, 0}, {100, height + 31, 1},
    };
    for (const EdgeCase& c : cases) {
        CInstance* light = MakeLight(c.x, c.y, kCheckerLight, c_white);
        ScriptValue args[] = {Real(0), Real(Var(light, VAR_Light_Range))};
        ScriptValue* argv[] = {&args[0], &args[1]};
        Local onView;
        zsl_Script_fake_light_is_on_view(light, light, &onView, 2, argv);
        EXPECT_EQ(ScriptValue_ToReal(onView), c.onView) << c.x << ", " << c.y;
        Call("instance_destroy", {Real(Get(light, "id"))});
    }
}

// The surface and the list go with the controller: at the end of its room, and when it is
// destroyed before (a scene may do so on purpose).
TEST_F(Lights, TheSurfaceAndListAreFreedWhenTheControllerGoes) {
    DrawNoPixels();
    for (bool destroyed : {true, false}) {
        if (!destroyed) GoAndSettle(kDarkHallway);
        controller = Instance_Find(obj::obj_light_ctrl);
        ASSERT_NE(controller, nullptr);
        const double surface = Var(controller, VAR_Surf_Light), list = Var(controller, VAR_Light_List);
        ASSERT_EQ(Call("surface_exists", {Real(surface)}), 1);
        ASSERT_EQ(Call("ds_exists", {Real(list), Real(2)}), 1);
        if (destroyed) {
            Call("instance_destroy", {Real(Get(controller, "id"))});
            ASSERT_FALSE(Step(1)) << Console();
        } else {
            GoAndSettle(24);  // the reverse underground's first room has no controller
        }
        EXPECT_EQ(Call("surface_exists", {Real(surface)}), 0) << (destroyed ? "destroyed" : "room end");
        EXPECT_EQ(Call("ds_exists", {Real(list), Real(2)}), 0) << (destroyed ? "destroyed" : "room end");
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The surface is the view's size whatever the room's; a lost one is made again, and when none can
// be made the darkness is left out without an error.
TEST_F(Lights, TheSurfaceIsTheViewsSizeAndALostOneIsMadeAgain) {
    DrawNoPixels();
    GoAndSettle(8);  // the nexus: 1280 x 1088
    controller = Instance_Find(obj::obj_light_ctrl);
    ASSERT_NE(controller, nullptr);
    const double width = Call("camera_get_view_width", {Real(ViewCamera())}),
                 height = Call("camera_get_view_height", {Real(ViewCamera())});
    EXPECT_EQ(Call("surface_get_width", {Real(Var(controller, VAR_Surf_Light))}), width);
    EXPECT_EQ(Call("surface_get_height", {Real(Var(controller, VAR_Surf_Light))}), height);

    Call("surface_free", {Real(Var(controller, VAR_Surf_Light))});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Call("surface_exists", {Real(Var(controller, VAR_Surf_Light))}), 1);
    EXPECT_EQ(Call("surface_get_width", {Real(Var(controller, VAR_Surf_Light))}), width);

    Call("camera_set_view_size", {Real(ViewCamera()), Real(1 << 20), Real(1 << 20)});
    Call("surface_free", {Real(Var(controller, VAR_Surf_Light))});
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Call("surface_exists", {Real(Var(controller, VAR_Surf_Light))}), 0);
    Call("camera_set_view_size", {Real(ViewCamera()), Real(width), Real(height)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Call("surface_exists", {Real(Var(controller, VAR_Surf_Light))}), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The darkness the room set is kept one step after the start, for the effects that restore it.
TEST_F(Lights, TheRoomsDarknessIsKeptAfterItsFirstStep) {
    DrawNoPixels();
    EXPECT_EQ(Var(controller, VAR_Blackness_Value), 0.5);
    EXPECT_EQ(Var(controller, VAR_originalValue), 0.5);
    EXPECT_EQ(Var(controller, VAR_color), 0);
}

}  // namespace
