// test-runs: parts
// The intro in the running game: the player lifted to its height, the trigger that starts the
// lightning timeline, the timeline's moments, and the backdrop's damped height.
#include <gtest/gtest.h>

#include "games/second/testing/SecondStoryFixture.h"

using namespace secondgame;

namespace {

class SecondIntro : public SecondStoryTest {
protected:
    static ScriptValue LightningLayer() { return CallBuiltin("layer_get_id", {Text("lightning")}); }
    static double LightningAlpha() {
        ScriptValue background = CallBuiltin("layer_background_get_id", {LightningLayer()});
        return ScriptValue_ToReal(CallBuiltin("layer_background_get_alpha", {background}));
    }
    static bool LightningVisible() {
        return ScriptValue_ToReal(CallBuiltin("layer_get_visible", {LightningLayer()})) > 0.5;
    }
};

// The cut-scene stops the player's walking and lifts it by 0.2 a step while it is below 335, by
// the script comparison: within 0.00001 of 335 counts as there (and is stored as 335).
TEST_F(SecondIntro, ThePlayerRisesToItsHeightAndStays) {
    DrawNoPixels();
    const struct {
        double start;
        double after[3];
    } cases[] = {{335.1, {334.9, 334.9, 334.9}},
                 {335.000009, {335.000009, 335.000009, 335.000009}},
                 {335.5, {335.3, 335.1, 334.9}},
                 {300, {300, 300, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EnterQuietly(room::introCutScene);
        PutPlayer(960, c.start);
        Make(obj::oIntroCutScene, 0, 0);
        EXPECT_EQ(Var(obj::mirvo, VAR_walkSpeed), 0);
        for (double expected : c.after) {
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_NEAR(PlayerY(), expected, 1e-4);  // positions are kept as floats
        }
        TearDown();
        SetUp();
    }
}

// The trigger leaves the timeline stopped until the player overlaps it; then the timeline runs its
// moments: the zone values at once, the lightning layer shown and the room changed at its 30th step.
TEST_F(SecondIntro, TheTriggerRunsTheLightningTimelineOnContact) {
    DrawNoPixels();
    EnterQuietly(room::introCutScene);
    PutPlayer(960, 900);
    CInstance* trigger = Make(obj::oIntroEnd, 944, 380);
    CInstance* vars = Make(obj::localVars, 100, 100);
    CInstance* camera = Make(obj::localCamera, 100, 100);
    EXPECT_EQ(Get(trigger, BV_timeline_index), 1);
    ASSERT_FALSE(Step(120)) << Console();
    EXPECT_EQ(Get(trigger, BV_timeline_running), 0) << "never met";
    EXPECT_FALSE(LightningVisible());

    PutPlayer(960, 400);  // its box reaches into the trigger's
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Get(trigger, BV_timeline_running), 1);
    const struct {
        CInstance* zone;
        GameVariable variable;
        double value;
    } written[] = {{vars, VAR_vignetteAlpha, 1},      {vars, VAR_scanlineAlpha, 0.1}, {vars, VAR_scanlineSize, 4},
                   {vars, VAR_view_width, 1},         {vars, VAR_view_height, 1},     {camera, VAR_viewOffsetHor, 0.6},
                   {camera, VAR_viewOffsetVer, 0.75}, {camera, VAR_mySpeed, 0.01}};
    for (const auto& w : written) EXPECT_NEAR(Var(w.zone, w.variable), w.value, 1e-12) << w.variable;
    int steps = 3;
    while (Room() == room::introCutScene && steps < 60) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    EXPECT_EQ(Room(), room::introRoom) << Console();
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 32);
}

// Moments 2 to 4 set the lightning layer's alpha (and 2 shows it); without zones, moments 0 and 1
// write nothing and fail nothing.
TEST_F(SecondIntro, TheMomentsSetTheLightningLayer) {
    DrawNoPixels();
    EnterQuietly(room::introCutScene);
    CInstance* owner = Make(obj::oIntroEnd, 0, 0);
    Timeline_timeline_introLightning_0(owner, owner);
    Timeline_timeline_introLightning_1(owner, owner);
    EXPECT_FALSE(LightningVisible());
    const struct {
        void (*moment)(CInstance*, CInstance*);
        double alpha;
    } moments[] = {{Timeline_timeline_introLightning_3, 0.01},
                   {Timeline_timeline_introLightning_4, 1},
                   {Timeline_timeline_introLightning_2, 0.9}};
    for (const auto& m : moments) {
        m.moment(owner, owner);
        EXPECT_NEAR(LightningAlpha(), m.alpha, 1e-6);
    }
    EXPECT_TRUE(LightningVisible());
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), room::introRoom);
    EXPECT_EQ(Console().find("ERROR"), std::string::npos) << Console();
}

// The backdrop keeps 0.95 of the view's x and feeds its own height back: from 0 under a still view
// it settles toward 420; far below the view it is clamped to 520 at once. Its scale follows the view.
TEST_F(SecondIntro, TheBackdropFollowsTheViewWithItsOwnHeight) {
    DrawNoPixels();
    const struct {
        double viewX, viewY;
        double heights[4];
    } cases[] = {{0, 0, {350, 408.333333, 418.055556, 419.675926}}, {1000, 2000, {520, 520, 520, 520}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewY);
        EnterQuietly(room::introCutScene);
        PutPlayer(960, 900);
        PutView(c.viewX, c.viewY, 480, 270);
        CInstance* backdrop = Make(obj::introBackground, 0, 0);
        for (double expected : c.heights) {
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_NEAR(Get(backdrop, BV_y), expected, 1e-4);
        }
        EXPECT_NEAR(Get(backdrop, BV_x), c.viewX * 0.95, 1e-9);
        EXPECT_NEAR(Get(backdrop, BV_image_xscale), 480.0 / 2048, 1e-9);
        EXPECT_NEAR(Get(backdrop, BV_image_yscale), 480.0 / 2048, 1e-9);
        TearDown();
        SetUp();
    }
}

}  // namespace
