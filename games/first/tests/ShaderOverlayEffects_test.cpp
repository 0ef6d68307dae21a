// test-runs: parts
// The overlay, splash and shader effects in the game's own rooms: the bubble light's hand-overs,
// overlays pinned to the view, flickering and turning splashes, speed lines in a physics world, the
// inert bird, the blur controllers with their surfaces and keys, and the pulsing window surface.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/IO_Input.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kEastWaterEnd = 83;

class Effects : public FirstWorldTest {
protected:
    static void RunStep(CInstance* instance, int times = 1) {
        for (int i = 0; i < times; ++i) Instance_PerformEvent(instance, instance, EVENT_STEP, 0);
    }
    static int SurfaceCount() { return static_cast<int>(g_Surfaces.map.size()); }
};

// One light cycle after another on the same spot and layer: the fade-in lasts 90 steps, the
// fade-out 200 to 599, and the fade-out spends the end of a long life below 0.
TEST_F(Effects, TheBubbleLightHandsOverOnItsSpotAtTheRightIntervals) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    CInstance* first = Make(obj::velmariBubbleLighting, 300, 200);
    const double layer = Get(first, "layer");
    struct Phase {
        int object, steps;
    };
    std::vector<Phase> phases;
    int current = obj::velmariBubbleLighting, length = 0;
    double lowestAlpha = 1;
    for (int frame = 0; frame < 3000; ++frame) {
        ASSERT_FALSE(Step(1)) << Console();
        const int lights = Count(obj::velmariBubbleLighting), darks = Count(obj::velmariBubbleDarkening);
        ASSERT_EQ(lights + darks, 1) << "frame " << frame;
        const int now = lights ? obj::velmariBubbleLighting : obj::velmariBubbleDarkening;
        CInstance* bubble = Instance_Find(now);
        EXPECT_EQ(Get(bubble, "x"), 300);
        EXPECT_EQ(Get(bubble, "y"), 200);
        EXPECT_EQ(Get(bubble, "layer"), layer);
        if (now == obj::velmariBubbleDarkening) lowestAlpha = std::min(lowestAlpha, Get(bubble, "image_alpha"));
        if (now != current) {
            phases.push_back({current, length});
            current = now;
            length = 0;
        }
        ++length;
    }
    ASSERT_GE(phases.size(), 5u);
    // The first phase began with the instance made before the loop's first frame.
    for (size_t i = 1; i < phases.size(); ++i) {
        if (phases[i].object == obj::velmariBubbleLighting) {
            EXPECT_EQ(phases[i].steps, 90) << "phase " << i;
        } else {
            EXPECT_GE(phases[i].steps, 200) << "phase " << i;
            EXPECT_LE(phases[i].steps, 599) << "phase " << i;
        }
    }
    EXPECT_LT(lowestAlpha, 0);
}

// Two rain overlays both follow the view's corner, moved by each one's step; the clock rests on its
// first frame until its alarm lets it play.
TEST_F(Effects, OverlaysStayPinnedToTheViewCorner) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    CInstance* rainA = Make(obj::effect_rpgRain, 5, 5);
    CInstance* rainB = Make(obj::effect_rpgRain, 7, 7);
    CInstance* hsv = Make(obj::effect_rpgHsv, 9, 9);
    CInstance* clock = Make(obj::effect_rpgClock, 9, 9);
    Call("camera_set_view_pos", {Real(Global(VAR_cam)), Real(40), Real(24)});
    RunStep(rainA);
    for (CInstance* overlay : {rainA, rainB}) {
        EXPECT_EQ(Get(overlay, "x"), 40);
        EXPECT_EQ(Get(overlay, "y"), 24);
    }
    Set(clock, "image_index", 3);
    RunStep(hsv);
    RunStep(clock);
    EXPECT_EQ(Get(hsv, "x"), 40);
    EXPECT_EQ(Get(clock, "y"), 24);
    EXPECT_EQ(Get(clock, "image_index"), 0) << "resting on its first frame";
    EXPECT_EQ(Var(clock, VAR_animationStop), 1);
    Instance_PerformEvent(clock, clock, EVENT_ALARM, 0);
    Set(clock, "image_index", 3);
    RunStep(clock);
    EXPECT_EQ(Get(clock, "image_index"), 3) << "playing";
    Instance_PerformEvent(clock, clock, EVENT_OTHER, 7);
    EXPECT_EQ(Var(clock, VAR_animationStop), 1);
}

// A splash takes a new frame and alpha never on two steps in a row, within its table's ranges.
TEST_F(Effects, FlickeringSplashesChangeEveryThirdStepWithinTheirRanges) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    const struct {
        int object;
        double low, high, frames;
    } kinds[] = {{obj::rainSplash, 0.01, 0.1, 24}, {obj::rainSplash16, 0.25, 0.5, 24}};
    for (const auto& kind : kinds) {
        CInstance* splash = Make(kind.object, 100, 100);
        EXPECT_EQ(Get(splash, "image_speed"), 0);
        int changes = 0, last = -10;
        for (int step = 0; step < 300; ++step) {
            const double before = Var(splash, VAR_spriteCounter);
            RunStep(splash);
            if (Var(splash, VAR_spriteCounter) >= before) continue;  // no new frame this step
            EXPECT_GT(step - last, 1) << "two changes in a row";
            last = step;
            ++changes;
            EXPECT_GE(Get(splash, "image_alpha"), kind.low);
            EXPECT_LT(Get(splash, "image_alpha"), kind.high);
            EXPECT_LT(Get(splash, "image_index"), kind.frames);
        }
        EXPECT_GE(changes, 100) << "about one step in three";
    }
}

// The player's splash follows the feet and turns with the walking sprite; another sprite keeps the
// last look.
TEST_F(Effects, ThePlayersSplashTurnsWithTheWalkingSprite) {
    DrawNoPixels();
    StartIn(kClosedRoom, 500, 300);
    CInstance* splash = Make(obj::velmariRainSplash, 0, 0);
    const struct {
        GameVariable walking;
        double sprite, xscale;
    } turns[] = {{VAR_Left, 457, 1}, {VAR_Right, 457, -1}, {VAR_Down, 458, 1}, {VAR_Up, 458, -1}};
    for (const auto& turn : turns) {
        Set(Player(), "sprite_index", Global(turn.walking));
        RunStep(splash);
        EXPECT_EQ(Get(splash, "sprite_index"), turn.sprite) << turn.walking;
        EXPECT_EQ(Get(splash, "image_xscale"), turn.xscale) << turn.walking;
        EXPECT_EQ(Get(splash, "x"), Get(Player(), "x"));
        EXPECT_EQ(Get(splash, "y"), Get(Player(), "y"));
        EXPECT_LE(Get(splash, "image_alpha"), 1);
    }
    Set(Player(), "sprite_index", 569);
    RunStep(splash);
    EXPECT_EQ(Get(splash, "sprite_index"), 458);
    EXPECT_EQ(Get(splash, "image_xscale"), -1);
}

// The speed lines of the train ride: each is a physics body given its rotation without an error,
// falls from where it is made, fades in, and dies when it reaches the water, so their number stays
// bounded by the length of the fall.
TEST_F(Effects, SpeedLinesFallIntoTheWaterOfAPhysicsRoom) {
    DrawNoPixels();
    StartIn(kEndingParallax, 224, -48);
    ASSERT_EQ(Count(obj::waterSpeedLineCreator), 1);
    CInstance* water = Instance_Find(obj::elmnt_waterWorldWater);
    ASSERT_NE(water, nullptr);
    // The line made in the next step: the one not there before it.
    const auto lines = [&] {
        std::set<int32_t> ids;
        for (int n = 0; n < Count(obj::waterSpeedLine); ++n)
            ids.insert(static_cast<int32_t>(Call("instance_find", {Real(obj::waterSpeedLine), Real(n)})));
        return ids;
    };
    const std::set<int32_t> before = lines();
    ASSERT_FALSE(Step(1)) << Console();
    int32_t made = -1;
    for (int32_t id : lines()) {
        if (!before.count(id)) made = id;
    }
    CInstance* line = Instance_FindById(made);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(Get(line, "phy_rotation"), 270, 1e-3);
    const double startY = Get(line, "y");
    double lastY = startY, lastAlpha = 0;
    int most = 0, life = 0;
    for (int frame = 0; frame < 600; ++frame) {
        ASSERT_FALSE(Step(1)) << Console();
        most = std::max(most, Count(obj::waterSpeedLine));
        if ((line = Instance_FindById(made))) {
            EXPECT_GE(Get(line, "y"), lastY) << "a line never rises";
            lastY = Get(line, "y");
            lastAlpha = Get(line, "image_alpha");
            life = frame + 1;
        }
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
    EXPECT_EQ(ConsoleCount("physics"), 0) << Console();
    EXPECT_NEAR(startY, 382, 1) << "made at the creator's height, one step of falling on";
    EXPECT_EQ(Instance_FindById(made), nullptr) << "the line reached the water";
    EXPECT_GT(lastY, Get(water, "y") - 20) << "it fell as far as the water in " << life << " steps";
    EXPECT_LE(lastY, Get(water, "y")) << "and died there";
    EXPECT_GT(lastAlpha, 0.5) << "it faded in on the way";
    EXPECT_GE(most, life - 2) << "a line a step";
    EXPECT_LE(most, life + 2) << "lines that reached the water are gone";
}

// The bird asks for an Up press every step: the press lands in the runner's own key state only,
// the call gives no result, and the bird neither moves nor grows.
TEST_F(Effects, TheBirdStaysStillAndOnlyTouchesTheRunnersOwnKeys) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    CInstance* bird = Make(obj::isometricBird, 163, 119);
    CInstance* placedLarge = Make(obj::isometricBird, 300, 119);
    EXPECT_NEAR(Get(bird, "image_xscale"), 0.1, 1e-6);
    EXPECT_NEAR(Get(bird, "image_yscale"), 0.1, 1e-6);
    EXPECT_FALSE(IO_KeyDown(38));
    RunStep(bird, 100);
    EXPECT_EQ(Get(bird, "x"), 163);
    EXPECT_EQ(Get(bird, "y"), 119);
    EXPECT_NEAR(Get(bird, "image_xscale"), 0.1, 1e-6);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
    EXPECT_EQ(Count(obj::isometricBird), 2);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Call("keyboard_check", {Real(38)}), 1) << "the synthesised press is held in the runner's key state";
    (void)placedLarge;
}

// The blur room: uniforms found, view 0 drawing into the controller's surface, Q and A adjusting,
// Space's release switching the second pass, and Escape ending the game with code 0.
TEST_F(Effects, TheBlurControllerRedirectsViewZeroAndAnswersItsKeys) {
    DrawNoPixels();
    StartIn(kClosedRoomNormal, 600, 400);
    CInstance* blur = Instance_Find(obj::obj_controller_gaussian_blur);
    ASSERT_NE(blur, nullptr);
    EXPECT_GE(Call("shader_get_uniform", {Real(3), Text("resolution")}), 0);
    EXPECT_GE(Call("shader_get_uniform", {Real(4), Text("blur_amount")}), 0);
    for (GameVariable handle :
         {VAR_uni_resolution_hoz, VAR_uni_resolution_vert, VAR_uni_blur_amount_hoz, VAR_uni_blur_amount_vert})
        EXPECT_GE(Var(blur, handle), 0) << handle;
    EXPECT_EQ(ViewVariable_Get(ViewField::SurfaceId, 0), Var(blur, VAR_surf));
    EXPECT_TRUE(Call("surface_exists", {Real(Var(blur, VAR_final_surface))}) > 0.5);
    EXPECT_EQ(Var(blur, VAR_shader_enabled), 1);

    const double amount = Var(blur, VAR_var_blur_amount);
    KeyDown(81);
    ASSERT_FALSE(Step(10));
    KeyUp(81);
    EXPECT_NEAR(Var(blur, VAR_var_blur_amount), amount + 0.1, 1e-9);
    KeyDown(65);
    ASSERT_FALSE(Step(150));
    KeyUp(65);
    EXPECT_LT(Var(blur, VAR_var_blur_amount), 0) << "no lower bound";

    Press(32);
    ASSERT_FALSE(Step(3));
    EXPECT_EQ(Var(blur, VAR_shader_enabled), 0);
    Press(32);
    ASSERT_FALSE(Step(3));
    EXPECT_EQ(Var(blur, VAR_shader_enabled), 1);

    Press(27);
    EXPECT_EQ(Step(3), std::optional<int>(0));
}

// A lost surface is made again and handed to view 0.
TEST_F(Effects, TheBlurMakesALostSurfaceAgain) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    GoAndSettle(kClosedRoomNormal, 600, 400);
    CInstance* blur = Instance_Find(obj::obj_controller_gaussian_blur);
    Call("surface_free", {Real(Var(blur, VAR_surf))});
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_TRUE(Call("surface_exists", {Real(Var(blur, VAR_surf))}) > 0.5);
    EXPECT_EQ(ViewVariable_Get(ViewField::SurfaceId, 0), Var(blur, VAR_surf));
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The rpg variant: a fixed 640 x 480 pair and its second pass off.
TEST_F(Effects, TheTopDownBlurHasAFixedSizeAndOnlyItsFirstPass) {
    DrawNoPixels();
    StartIn(kClosedRoom, 1000, 360);
    CInstance* blur = Make(obj::obj_controller_gaussian_blur_rpg, 0, 0);
    EXPECT_EQ(Var(blur, VAR_shader_enabled), 0);
    for (GameVariable surface : {VAR_surf, VAR_final_surface}) {
        EXPECT_EQ(Call("surface_get_width", {Real(Var(blur, surface))}), 640);
        EXPECT_EQ(Call("surface_get_height", {Real(Var(blur, surface))}), 480);
    }
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(ViewVariable_Get(ViewField::SurfaceId, 0), Var(blur, VAR_surf));
}

// The window's scale stays within 1 and 10 whatever the arrows do, so the size asked of the window
// runs from 128 x 64 to 1280 x 640.
TEST_F(Effects, ThePulsingSurfaceKeepsTheWindowScaleWithinOneAndTen) {
    DrawNoPixels();
    StartIn(kEastWaterEnd, 1000, 360);
    CInstance* blue = Instance_Find(obj::oBluestuff);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(Count(obj::oDrawShader), 1);
    EXPECT_EQ(Var(blue, VAR_scale), 3);
    const struct {
        int key, presses;
        double scale;
    } cases[] = {{39, 3, 6}, {39, 10, 10}, {37, 4, 6}, {37, 12, 1}, {39, 1, 2}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.presses; ++i) {
            Press(c.key);
            ASSERT_FALSE(Step(2)) << Console();
        }
        EXPECT_EQ(Var(blue, VAR_scale), c.scale) << "after " << c.presses << " presses of " << c.key;
        EXPECT_EQ(g_Window.pendingHeight, 64 * c.scale);
        EXPECT_EQ(g_Window.pendingWidth, 128 * c.scale);
    }
    EXPECT_GE(Get(blue, "image_alpha"), 0);
    EXPECT_LE(Get(blue, "image_alpha"), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
