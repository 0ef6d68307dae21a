// The colour built-ins: construction without masking, HSV construction with its clamps and hue
// wrap, merging with round-half-even, and the HSV analysis.

#include "Files/Graphics/ColourConvert.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Function_Colour.h"

namespace {

// Boxes the numbers as reals and calls the built-in directly. The two arguments after result are
// null, so it suits only routines that need neither. A reply that is not a number fails the test
// but does not stop it.
double Call(TRoutine routine, std::initializer_list<double> arguments) {
    std::vector<ScriptValue> args;
    for (double a : arguments) args.push_back(ScriptValue::Real(a));
    ScriptValue result;
    routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    EXPECT_TRUE(result.IsNumber());
    return result.real;
}

// Red is the low byte, so 65280, which is 0xFF00, is full green.
constexpr double kRedValue = 255, kGreenValue = 65280, kWhiteValue = 16777215, kBlackValue = 0;

TEST(ColourBuiltins, ResultsOfTheSpecifiedCases) {
    struct Case {
        const char* what;
        TRoutine routine;
        std::initializer_list<double> arguments;
        double expected;
    } cases[] = {
        {"make_colour_rgb red", F_MakeColour, {255, 0, 0}, 255},
        {"make_colour_rgb blue", F_MakeColour, {0, 0, 255}, 16711680},
        {"make_colour_rgb unmasked", F_MakeColour, {256, 0, 0}, 256},
        {"make_colour_hsv white", F_MakeColourHSV, {0, 0, 255}, kWhiteValue},
        {"make_colour_hsv red", F_MakeColourHSV, {0, 255, 255}, kRedValue},
        {"make_colour_hsv hue 255 wraps to red", F_MakeColourHSV, {255, 255, 255}, kRedValue},
        {"make_colour_hsv hue clamps to 255", F_MakeColourHSV, {300, 255, 255}, kRedValue},
        {"make_colour_hsv green", F_MakeColourHSV, {85, 255, 255}, kGreenValue},
        {"merge halfway rounds to even", F_MergeColour, {kBlackValue, kWhiteValue, 0.5}, 0x808080},
        {"merge at 0", F_MergeColour, {0x123456, kWhiteValue, 0}, 0x123456},
        {"merge at 1 drops alpha", F_MergeColour, {0x123456, 0xFF00FF00u, 1}, 0x00FF00},
        {"red channel", F_ColourGetRed, {0x123456}, 0x56},
        {"green channel", F_ColourGetGreen, {0x123456}, 0x34},
        {"blue channel", F_ColourGetBlue, {0x123456}, 0x12},
        {"hue of red", F_ColourGetHue, {kRedValue}, 0},
        {"saturation of red", F_ColourGetSaturation, {kRedValue}, 255},
        {"value of red", F_ColourGetValue, {kRedValue}, 255},
        {"hue of green", F_ColourGetHue, {kGreenValue}, 85},
        {"hue of grey", F_ColourGetHue, {0x808080}, 0},
        {"saturation of grey", F_ColourGetSaturation, {0x808080}, 0},
    };
    // Merging 0 and 255 at 0.5 gives 127.5, which goes to the even 128, hence 0x808080. A red of
    // 256 is not cut to a byte and reads as a green of 1. Hue 85 is a third of 255, so 120°, which
    // is green.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Call(c.routine, c.arguments), c.expected) << c.what;
}

TEST(ColourBuiltins, HueIsNotRounded) {
    double hue = Call(F_ColourGetHue, {0x0080FF});  // orange: green 128 of 255 at 60°
    // The hue is 128 / 255 · 60 = 30.1°, or about 21.33 on the 255 scale; the tolerance leaves
    // room for single precision.
    EXPECT_NEAR(hue, 128.0 / 255.0 * 60.0 * 255.0 / 360.0, 1e-4);
    // Fails if the built-in returns a whole number.
    EXPECT_NE(hue, static_cast<double>(static_cast<int>(hue)));
}

TEST(ColourConversion, HsvRoundTripsThroughBytes) {
    // The first six colours have hues 0, 120, 240, 60, 300 and 180 degrees, so each takes a
    // different case of the sector switch. The last, with red 153, green 102 and blue 51, lies at
    // 30° and also tests partial saturation and value.
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0xFFFF00u, 0x336699u}) {
        ColourHSV hsv = Colour_ToHSV(colour);
        EXPECT_EQ(Colour_FromHSV(hsv), colour) << std::hex << colour;
    }
}

}  // namespace

TEST(ColourConversion, MergedChannelsRoundHalvesToEvenWhateverTheWeight) {
    // One channel (red) merged: a halfway value goes to the even neighbour; weights outside 0..1
    // give values below 0 or far above 255, of which the low byte is kept.
    struct Case {
        uint32_t from, to;
        float t;
        uint32_t expected;
    } cases[] = {
        {3, 0, 0.5f, 2},      {5, 0, 0.5f, 2},      {1, 0, 0.5f, 0},       {7, 0, 0.5f, 4},
        {0, 255, 0.25f, 64},  {1, 0, 2.0f, 0xFF},   {0, 3, -0.5f, 0xFE},   {0, 1, -0.5f, 0},
        {0, 255, 1e6f, 0xC0}, {200, 100, 1.5f, 50}, {255, 254, 0.5f, 254}, {253, 254, 0.5f, 254},
    };
    // Traced: 5 to 0 at 0.5 is 2.5, which goes to 2, while 7 to 0 is 3.5, which goes to 4. 1 to 0
    // at weight 2 is -1, kept as 0xFF; 0 to 3 at -0.5 is -1.5, rounded to -2 and kept as 0xFE. 0
    // to 255 at 1e6 is 255000000, whose low byte is 0xC0.
    for (const Case& c : cases) {
        EXPECT_EQ(Colour_Merge(c.from, c.to, c.t), c.expected) << c.from << " to " << c.to << " at " << c.t;
    }
}
