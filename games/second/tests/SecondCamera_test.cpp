// test-runs: parts
// test-timeout: 900
// The camera in the running game: the first view, the easing toward the target, the zones that
// size the view and move the target's place in it, the check area that covers the view, and the
// screen effects' counter.
#include <gtest/gtest.h>

#include "games/second/player/PlayerCalls.h"
#include "games/second/testing/SecondPlayerFixture.h"

using namespace secondgame;

namespace {

class SecondCamera : public SecondPlayerTest {
protected:
    // introRoom without its zones: the camera and the player alone.
    void Enter() {
        StartIn(room::introRoom, {obj::localVars, obj::localCamera, obj::object_door, obj::mirvoFollow});
        camera = First(obj::objCam);
        player = First(obj::mirvo);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(player, nullptr);
    }
    double ViewNumber(const char* name) {
        ScriptValue id = calls::ViewCamera(camera);
        return ScriptValue_ToReal(CallBuiltin(name, {id}));
    }
    CInstance* camera = nullptr;
    CInstance* player = nullptr;
};

TEST_F(SecondCamera, TheFirstViewIsTheClosestZoom) {
    DrawNoPixels();
    Enter();
    EXPECT_NEAR(Global(VAR_view_width), 76.8, 1e-9);
    EXPECT_NEAR(Global(VAR_view_height), 43.2, 1e-9);
    EXPECT_EQ(Global(VAR_viewOffsetHor), 0.4);  // as the room's start sets it
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(ViewNumber("camera_get_view_width"), 76.8, 1e-4);
    EXPECT_NEAR(ViewNumber("camera_get_view_height"), 43.2, 1e-4);
}

// Each step covers 1/followSpeed of the distance to the point taken the step before; the view is
// placed so that the focus sits at the offsets' fractions of it.
TEST_F(SecondCamera, EasingTowardTheTarget) {
    DrawNoPixels();
    Enter();
    // From the centred view, not the room's start.
    SetGlobal(VAR_viewOffsetHor, 0.5);
    SetGlobal(VAR_viewOffsetVer, 0.5);
    const struct { double speed, after; } cases[] = {{25, 96}, {1, 0}, {4, 75}};
    for (const auto& c : cases) {
        SetOwn(camera, VAR_follow, -4);
        SetOwn(camera, VAR_followSpeed, c.speed);
        Set(camera, BV_x, 500);
        SetOwn(camera, VAR_xTo, 600);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_NEAR(600 - Get(camera, BV_x), c.after, 1e-4) << c.speed;
    }
    EXPECT_NEAR(ViewNumber("camera_get_view_x"), Get(camera, BV_x) - Global(VAR_view_width) * 0.5, 1e-3);
    // Following the player: the new point counts from the next step.
    SetOwn(camera, VAR_follow, obj::mirvo);
    SetOwn(camera, VAR_followSpeed, 1);
    Set(player, BV_x, 1000);
    Set(player, BV_y, 800);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Own(camera, VAR_xTo), 1000);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(camera, BV_x), 1000);
    EXPECT_EQ(Get(camera, BV_y), 800);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Inside a zone asking for 480 x 270 the view widens by 1 % of the gap and stops less than a pixel
// short, as the cut to hundredths eats the last gains; from above it reaches the size exactly.
TEST_F(SecondCamera, ZonesSizeTheView) {
    DrawNoPixels();
    Enter();
    CInstance* zone = Place(obj::localVars, Get(player, BV_x) - 32, Get(player, BV_y) - 32);
    Set(zone, BV_image_xscale, 4);
    Set(zone, BV_image_yscale, 4);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Global(VAR_view_width), 76.8 + (480 - 76.8) * 0.01 - 0.002, 0.01);
    ASSERT_FALSE(Step(1500)) << Console();
    const double grown = Global(VAR_view_width);
    EXPECT_LT(grown, 480);
    EXPECT_GT(grown, 479);
    EXPECT_LT(Global(VAR_view_height), 270);
    EXPECT_GT(Global(VAR_view_height), 269);
    ASSERT_FALSE(Step(50)) << Console();
    EXPECT_EQ(Global(VAR_view_width), grown) << "settled";

    SetGlobal(VAR_view_width, 600);
    SetGlobal(VAR_view_height, 400);
    ASSERT_FALSE(Step(1500)) << Console();
    EXPECT_NEAR(Global(VAR_view_width), 480, 1e-9);
    EXPECT_NEAR(Global(VAR_view_height), 270, 1e-9);
    EXPECT_NEAR(Global(VAR_vignetteAlpha), 0.1, 1e-6);

    // Outside every zone nothing pulls the size back.
    Set(player, BV_x, 3000);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_NEAR(Global(VAR_view_width), 480, 1e-9);
}

// A camera zone moves the player's place in the view toward its fractions; outside, it drifts back
// to the centre.
TEST_F(SecondCamera, CameraZonesMoveTheOffsets) {
    DrawNoPixels();
    Enter();
    SetGlobal(VAR_viewOffsetHor, 0.5);  // from the centred view, not the room's start
    CInstance* zone = Place(obj::localCamera, Get(player, BV_x) - 32, Get(player, BV_y) - 32);
    Set(zone, BV_image_xscale, 4);
    Set(zone, BV_image_yscale, 4);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Global(VAR_viewOffsetHor), 0.5 - 0.25 * 0.01, 1e-12);
    Set(player, BV_x, 3000);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Global(VAR_viewOffsetHor), 0.4975 + 0.0025 * 0.003, 1e-12);
}

// camCheck covers the view exactly, so scenery overlapping it draws and scenery beside it does not.
TEST_F(SecondCamera, TheCheckAreaCoversTheView) {
    DrawNoPixels();
    Enter();
    ASSERT_FALSE(Step(2)) << Console();
    CInstance* check = First(obj::camCheck);
    ASSERT_NE(check, nullptr);
    ASSERT_FALSE(Step(1)) << Console();
    const double vx = ViewNumber("camera_get_view_x"), vy = ViewNumber("camera_get_view_y");
    EXPECT_NEAR(Get(check, BV_x), vx, 1e-3);
    EXPECT_NEAR(Get(check, BV_y), vy, 1e-3);
    EXPECT_NEAR(Get(check, BV_image_xscale) * 16, Global(VAR_view_width), 1e-4);
    EXPECT_NEAR(Get(check, BV_image_yscale) * 16, Global(VAR_view_height), 1e-4);
    CInstance* inside = Place(obj::oCheck, vx + 10, vy + 10);
    CInstance* outside = Place(obj::oCheck, vx + 200, vy + 10);
    EXPECT_TRUE(calls::MeetingHere(inside, inside, Real(obj::camCheck)));
    EXPECT_FALSE(calls::MeetingHere(outside, outside, Real(obj::camCheck)));
}

// The counter reads 0.25 ... 14 and starts again, 56 steps a cycle; the scan-line scale follows the
// height at creation, and an unknown height leaves it alone.
TEST_F(SecondCamera, ScreenEffects) {
    DrawNoPixels();
    Enter();
    CInstance* effects = Place(obj::screenEffects, 0, 0);
    for (int i = 1; i <= 56; ++i) {
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_DOUBLE_EQ(Own(effects, VAR_vhsFrame), 0.25 * i);
    }
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Own(effects, VAR_vhsFrame), 0.25);
    const struct { double height, scale; } cases[] = {{480, 0.25}, {720, 0.66}, {1080, 1}, {768, 1}};
    for (const auto& c : cases) {
        SetGlobal(VAR_resHeight, c.height);
        Instance_DestroyTarget(nullptr, nullptr, obj::screenEffects, false);
        Place(obj::screenEffects, 0, 0);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Global(VAR_scanlineSize), c.scale) << c.height;
    }
}

}  // namespace
