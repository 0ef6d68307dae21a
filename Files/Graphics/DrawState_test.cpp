// The draw state: precision rounding and its tables, alpha truncation, the colour word keeping the
// alpha, unmasked RGB packing, corner colours and their cache, and the clears.

#include "Files/Graphics/DrawState.h"

#include <cmath>

#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Function_DrawState.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/Function_DrawSprite.h"
#include "Files/Sprite/Function_Skeleton.h"

namespace {

// g_DrawState is global, so each test starts from a fresh one and leaves a fresh one behind.
// Assigning DrawState{} zeroes the circle tables, which is why Draw_InitState has to follow it.
class DrawStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_DrawState = DrawState{};
        Draw_InitState();
    }
    void TearDown() override {
        g_DrawState = DrawState{};
        Draw_InitState();
    }
};

// Calls a built-in with no arguments and null instances, so it suits only routines that need
// neither and return a number.
double Get(TRoutine routine) {
    ScriptValue result;
    routine(result, nullptr, nullptr, 0, nullptr);
    return result.real;
}

void Set(TRoutine routine, double value) {
    ScriptValue arg = ScriptValue::Real(value), result;
    routine(result, nullptr, nullptr, 1, &arg);
}

TEST_F(DrawStateTest, CirclePrecisionIsAMultipleOfFourFromFourTo64) {
    const int cases[][2] = {{3, 4}, {7, 4}, {24, 24}, {30, 28}, {100, 64}, {-5, 4}};
    for (const auto& c : cases) {
        Set(F_DrawSetCirclePrecision, c[0]);
        EXPECT_EQ(Get(F_DrawGetCirclePrecision), c[1]) << c[0];
    }
}

TEST_F(DrawStateTest, CircleTablesRunClockwiseOnScreenAndCloseTheRing) {
    Draw_SetCirclePrecision(64);
    const DrawState& s = g_DrawState;
    EXPECT_FLOAT_EQ(s.cosTable[0], 1.0f);
    // With 64 steps, index 16 is a quarter turn, 32 a half and 64 the full circle. The angle comes
    // from a single-precision pi, so the checks allow a small error.
    EXPECT_NEAR(s.sinTable[16], 1.0f, 1e-6);  // a quarter turn: +y, downward on screen
    EXPECT_NEAR(s.cosTable[32], -1.0f, 1e-6);
    EXPECT_NEAR(s.cosTable[64], 1.0f, 1e-6);
    EXPECT_NEAR(s.sinTable[64], 0.0f, 1e-6);
}

TEST_F(DrawStateTest, AlphaIsTruncatedAndTheColourKeepsIt) {
    Set(F_DrawSetAlpha, 0.5);
    EXPECT_EQ(g_DrawState.alpha, 127);
    // The expected value is divided in float and then widened, as the getter does; a division in
    // double would give a different number.
    EXPECT_DOUBLE_EQ(Get(F_DrawGetAlpha), static_cast<double>(127.0f / 255.0f));
    Set(F_DrawSetAlpha, 1.5);
    EXPECT_EQ(g_DrawState.alpha, 255);

    // Alpha goes to 0 before the colour is set, which shows that a new colour takes on the stored
    // alpha and that raising the alpha later keeps the red.
    Set(F_DrawSetAlpha, 0);
    Set(F_DrawSetColour, 255);  // c_red
    EXPECT_EQ(Draw_GetColour(), 0x000000FFu);
    Set(F_DrawSetAlpha, 1);
    EXPECT_EQ(Draw_GetColour(), 0xFF0000FFu);
    EXPECT_EQ(Get(F_DrawGetColour), 255.0);  // never the alpha bits
}

TEST_F(DrawStateTest, ColourPackingDoesNotMask) {
    // 256 << 16 is 0x1000000, which lands in the alpha bits, while Colour_FromBytes cuts 257 down
    // to 1.
    EXPECT_EQ(Colour_MakeRGB(255, 255, 256), 0x0100FFFFu);
    EXPECT_EQ(Colour_FromBytes(256 + 1, 2, 3), 0x030201u);
    EXPECT_EQ(Colour_SetAlpha(0x123456, 2.0), 0xFF123456u);
    EXPECT_EQ(Colour_SetAlpha(0x123456, -1.0), 0x00123456u);
}

TEST_F(DrawStateTest, CornerColoursCarryCornerIdsAndCacheWhite) {
    const uint32_t* plain = Colour_GetCornerColours(0x123456, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain[i], 0xFF123456u) << i;

    g_DrawState.cornerIdMode = true;
    const uint32_t* ids = Colour_GetCornerColours(0x123457, 1.0f);
    // The input already has bit 0 of red set, so corner 0 also proves that the bit is cleared
    // before the ids go in.
    const uint32_t expected[4] = {0xFF123456u, 0xFF123457u, 0xFF133456u, 0xFF133457u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ids[i], expected[i]) << i;

    const uint32_t* white = Colour_GetCornerColours(0xFFFFFF, 0.5f);
    // 0.5 truncates to 127, or 0x7F. Corner 3 has both id bits set and so stays plain white.
    EXPECT_EQ(white[3], 0x7FFFFFFFu);
    EXPECT_EQ(white[0], 0x7FFEFFFEu);
    // Within 0.0001 of the cached alpha nothing is rebuilt.
    Colour_GetCornerColours(0xFFFFFF, 0.50005f);
    EXPECT_EQ(g_DrawState.whiteCornerAlpha, 0.5f);
    g_DrawState.cornerIdMode = false;
}

TEST_F(DrawStateTest, SkeletonAndSwfSwitches) {
    ScriptValue on = ScriptValue::Bool(true), result;
    F_DrawEnableSkeletonBlendModes(result, nullptr, nullptr, 1, &on);
    EXPECT_EQ(result.real, -1.0);
    EXPECT_EQ(Get(F_DrawGetEnableSkeletonBlendModes), 1.0);
    Set(F_DrawSetSwfAALevel, 3.0);
    EXPECT_EQ(Get(F_DrawGetSwfAALevel), 1.0);
}

// The default sprite of -2 is never drawn by the test, so finding it afterwards means spriteDraw
// was not called.
struct SpriteCall {
    int sprite = -2;
    float image = 0, x = 0, y = 0;
    uint32_t colour = 0;
    bool drawingInstanceSet = false;
};
// The record and the instance pointer are globals because only lambdas without captures convert to
// the plain function pointers in DrawServices.
SpriteCall g_spriteCall;
CInstance* g_drawInstance = nullptr;

TEST_F(DrawStateTest, DrawSelfDrawsTheInstanceSpriteOrReportsItMissing) {
    g_DrawServices.spriteExists = [](int sprite) { return sprite == 3; };
    // Whether an instance is set is sampled during the draw itself, since Draw_Self clears it
    // again before returning.
    g_DrawServices.spriteDraw = [](int sprite, float image, float x, float y, float, float, float, uint32_t colour,
                                   float) { g_spriteCall = {sprite, image, x, y, colour, g_drawInstance != nullptr}; };
    g_DrawServices.setDrawInstance = [](CInstance* instance) { g_drawInstance = instance; };
    auto* instance = new CInstance(5, 6, -1, -1, false);
    instance->spriteIndex = 3;
    instance->imageIndex = 2.5f;
    instance->imageBlend = 0x00FF00;
    ScriptValue result;
    F_DrawSelf(result, instance, instance, 0, nullptr);
    EXPECT_EQ(g_spriteCall.sprite, 3);
    EXPECT_EQ(g_spriteCall.image, 2.5f);
    EXPECT_EQ(g_spriteCall.x, 5.0f);
    EXPECT_EQ(g_spriteCall.colour, 0x00FF00u);
    EXPECT_TRUE(g_spriteCall.drawingInstanceSet);
    EXPECT_EQ(g_drawInstance, nullptr);  // cleared afterwards

    g_Headless = true;
    g_LastError.clear();
    instance->spriteIndex = 4;
    // Clearing the record keeps the first, successful draw from hiding an unwanted second one.
    g_spriteCall = {};
    F_DrawSelf(result, instance, instance, 0, nullptr);
    EXPECT_EQ(g_spriteCall.sprite, -2);
    EXPECT_NE(g_LastError.find("Trying to draw non-existing sprite."), std::string::npos) << g_LastError;
    // The stubs would otherwise stay installed for later tests. EXPECT failures do not leave the
    // function, so this cleanup still runs after one.
    g_DrawServices = DrawServices{};
    delete instance;
}

using DrawClearTest = FrontEndTest;

TEST_F(DrawClearTest, ClearIsOpaqueAndClearAlphaKeepsItsAlpha) {
    Set(F_DrawClear, 0x00FF00);
    EXPECT_EQ(Screen()[0], 0xFF00FF00u);
    ScriptValue args[2] = {ScriptValue::Real(0x0000FF), ScriptValue::Real(0)}, result;
    // With alpha 0 the red is still written, and only the top byte is zero.
    F_DrawClearAlpha(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(Screen()[0], 0x000000FFu);
}

}  // namespace
