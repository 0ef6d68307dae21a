// test-runs: parts
// The post-process objects in the running game: the glow and aberration passes read back from a
// surface, the screen of a room without them, the 30-frames-a-second mode and what a skipped step
// leaves on the screen, the glitch level's alternation, and the static overlay at full strength.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Platform/MemoryManager.h"
#include "games/second/testing/SecondPlayerFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

class SecondPicture : public SecondPlayerTest {
protected:
    ScriptValue AppSurface() { return GetBuiltin(First(obj::object_gameFunction), BV_application_surface); }
    int Width(const ScriptValue& s) { return ScriptValue_ToInt32(CallBuiltin("surface_get_width", {s})); }
    int Height(const ScriptValue& s) { return ScriptValue_ToInt32(CallBuiltin("surface_get_height", {s})); }
    Rgba Pixel(const ScriptValue& surface, int x, int y) {
        const uint32_t word =
            static_cast<uint32_t>(ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext", {surface, R(x), R(y)})));
        return {int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF), int(word >> 24 & 0xFF)};
    }
    // Runs the draw-GUI-begin event of the instance into a fresh surface of the application
    // surface's size and gives that surface.
    ScriptValue DrawInto(void (*event)(CInstance*, CInstance*), CInstance* instance) {
        const ScriptValue app = AppSurface();
        ScriptValue target = CallBuiltin("surface_create", {R(Width(app)), R(Height(app))});
        CallBuiltin("surface_set_target", {target});
        CallBuiltin("draw_clear_alpha", {R(0), R(0)});
        event(instance, instance);
        CallBuiltin("surface_reset_target", {});
        return target;
    }
    void FillAppSurface(double colour) {
        CallBuiltin("surface_set_target", {AppSurface()});
        CallBuiltin("draw_clear", {R(colour)});
        CallBuiltin("surface_reset_target", {});
    }
    // The presented frame: how many sampled pixels are not black, and a checksum.
    std::pair<int, uint64_t> Screen() {
        int width = g_D3DDisplay.backBufferWidth, height = g_D3DDisplay.backBufferHeight;
        uint8_t* pixels = GR_D3D_ReadScreenPixels(width, height, 0, 0, &width, &height);
        EXPECT_NE(pixels, nullptr);
        if (!pixels) return {0, 0};
        int lit = 0;
        uint64_t sum = 0;
        for (int i = 0; i < width * height; i += 7) {
            const uint8_t* p = pixels + 4 * i;
            if (p[0] || p[1] || p[2]) ++lit;
            sum = sum * 31 + p[0] + (p[1] << 8) + (p[2] << 16);
        }
        Mem_Free(pixels);
        return {lit, sum};
    }
    // The menu room with the post-process objects gone, and a new one of the object placed.
    CInstance* MenuWith(int object) {
        StartAtMenu();
        Instance_DestroyTarget(nullptr, nullptr, obj::mainShader, false);
        return object < 0 ? nullptr : Place(object, 0, 0);
    }
};

// A grey frame through the glow pass: 128 + 0.03 x 128 in every channel.
TEST_F(SecondPicture, TheGlowPassOfMainShader) {
    CInstance* shader = MenuWith(obj::mainShader);
    EXPECT_NEAR(Global(VAR_glitchLevel), 0.03, 1e-12);
    FillAppSurface(0x808080);
    ScriptValue out = DrawInto(zsl_Object_mainShader_Draw_74, shader);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {300, 200}}) {
        const Rgba p = Pixel(out, x, y);
        EXPECT_NEAR(p.r, 132, 1) << x;
        EXPECT_NEAR(p.g, 132, 1);
        EXPECT_NEAR(p.b, 132, 1);
    }
    CallBuiltin("surface_free", {out});
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The aberration pass over the glow pass: the red copy of a white line one texel to its left, the
// blue copy one to its right, green where the line is.
TEST_F(SecondPicture, TheAberrationOfEndingShader) {
    CInstance* shader = MenuWith(obj::endingShader);
    EXPECT_NEAR(Global(VAR_bloomLevel), 0.25, 1e-12);
    FillAppSurface(0);
    CallBuiltin("surface_set_target", {AppSurface()});
    CallBuiltin("draw_set_colour", {R(0xFFFFFF)});
    CallBuiltin("draw_rectangle", {R(40), R(0), R(40), R(100), R(0)});
    CallBuiltin("surface_reset_target", {});
    ScriptValue out = DrawInto(zsl_Object_endingShader_Draw_74, shader);
    int line = -1, lines = 0;
    for (int x = 30; x < 50; ++x) {
        if (Pixel(out, x, 50).g > 200) {
            line = x;
            ++lines;
        }
    }
    ASSERT_EQ(lines, 1) << "a line one pixel wide";
    const Rgba left = Pixel(out, line - 1, 50), at = Pixel(out, line, 50), right = Pixel(out, line + 1, 50);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 50);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 50);
    EXPECT_GT(at.g, 200);
    EXPECT_LT(at.r, 50);
    EXPECT_LT(at.b, 50);
    CallBuiltin("surface_free", {out});
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The application surface reaches the screen only through a post-process object.
TEST_F(SecondPicture, WithoutAPostProcessObjectTheScreenShowsOnlyTheGui) {
    MenuWith(-1);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Screen().first, 0);
    Place(obj::mainShader, 0, 0);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_GT(Screen().first, 0) << "the menu's text";
}

// fps30: drawn on the first step after the object is made, then every other step; a skipped step
// leaves the last drawn frame on the screen. Off, the switch is left alone.
TEST_F(SecondPicture, ThirtyFramesASecond) {
    MenuWith(-1);
    SetGlobal(VAR_fps30, 1);
    Place(obj::mainShader, 0, 0);
    const bool expected[] = {true, false, true, false, true};
    std::pair<int, uint64_t> last{};
    for (size_t i = 0; i < std::size(expected); ++i) {
        if (i == 3) Instance_DestroyTarget(nullptr, nullptr, obj::oMenu, false);  // the text goes on a skipped step
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Run_DrawEnabled, expected[i]) << i;
        const std::pair<int, uint64_t> screen = Screen();
        if (i < 4) EXPECT_GT(screen.first, 0) << "the menu's text, step " << i;
        if (!expected[i]) EXPECT_EQ(screen.second, last.second) << "the frame before stays, step " << i;
        if (i == 4) EXPECT_NE(screen.second, last.second) << "the next drawn frame shows the change";
        last = screen;
    }
    SetGlobal(VAR_fps30, 0);
    Run_DrawEnabled = false;
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_FALSE(Run_DrawEnabled) << "left alone";
    Run_DrawEnabled = true;
}

// The glitch level drifts a ten-thousandth of the way toward its target each step; the two alarms
// swap the level and the target every 10000 steps.
TEST_F(SecondPicture, TheGlitchLevelAlternates) {
    DrawNoPixels();
    CInstance* shader = MenuWith(obj::mainShader);
    SetGlobal(VAR_glitchLevel, 0.5);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Global(VAR_glitchLevel), 0.03 + 0.01 * 0.0001, 1e-12) << "alarm 0 one step after creation";
    EXPECT_EQ(Own(shader, VAR_levelTarget), 0.04);
    EXPECT_NEAR(ScriptValue_ToReal(CallBuiltin("alarm_get", {R(1)}, shader)), 10000, 1);
    CallBuiltin("alarm_set", {R(1), R(1)}, shader);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Global(VAR_glitchLevel), 0.04 - 0.01 * 0.0001, 1e-12);
    EXPECT_EQ(Own(shader, VAR_levelTarget), 0.03);
    EXPECT_NEAR(ScriptValue_ToReal(CallBuiltin("alarm_get", {R(0)}, shader)), 10000, 1);
}

// On the zone's reference point the overlay's alpha is 100, drawn at full strength; farther than
// 100 pixels the last alpha stays.
TEST_F(SecondPicture, TheStaticOverlayAtFullStrength) {
    StartIn(room::introRoom, {obj::localVars, obj::localCamera});
    CInstance* player = First(obj::mirvo);
    CInstance* zone = Place(obj::oStatic, 100, 100);
    CInstance* second = Place(obj::oStatic, 3000, 100);
    EXPECT_EQ(Own(zone, VAR_vhsAlpha), 0.025);
    Set(player, BV_x, 132);
    Set(player, BV_y, 132);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Own(zone, VAR_vhsAlpha), 100);
    EXPECT_EQ(Own(second, VAR_vhsAlpha), 100) << "every zone takes it";
    // The distance counts from the player's box.
    Set(player, BV_x, 132 + 60);
    ASSERT_FALSE(Step(1)) << Console();
    const double near = 100 - (Get(player, BV_bbox_left) - 132);
    EXPECT_NEAR(Own(zone, VAR_vhsAlpha), near, 1e-4);
    Set(player, BV_x, 132 + 400);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_NEAR(Own(zone, VAR_vhsAlpha), near, 1e-4) << "farther than 100 pixels the last value stays";

    SetOwn(zone, VAR_vhsAlpha, 100);
    SetOwn(zone, VAR_myCollision, 1);
    SetGlobal(VAR_scanlineSize, 1);
    ScriptValue out = DrawInto(zsl_Object_oStatic_Draw_64, zone);
    // The noise's specks (alpha 160 in its picture) come out at their own strength, the overlay's
    // alpha of 100 counting as 1: on the clear surface, whose alpha blends as the colour does, that
    // is 160 x 160 / 255, about 100 (0.025 would leave about 3).
    int strongest = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) strongest = std::max(strongest, static_cast<int>(Pixel(out, x, y).a));
    }
    EXPECT_GE(strongest, 95);
    SetOwn(zone, VAR_myCollision, 0);
    ScriptValue none = DrawInto(zsl_Object_oStatic_Draw_64, zone);
    EXPECT_EQ(Pixel(none, 8, 8).a, 0) << "outside the zone nothing is drawn";
    CallBuiltin("surface_free", {out});
    CallBuiltin("surface_free", {none});
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
