/*
 * Implements the colour built-ins: each fetches its script arguments by position, does integer
 * arithmetic or calls a conversion helper, and returns a real. A packed colour has red in the low
 * byte, green in the second and blue in the third. The table at the end gives both spellings of a
 * name the same function.
 */
#include "Files/Graphics/Function_Colour.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/ColourConvert.h"

namespace {

// The cast keeps the bits of a negative argument, so -1 reads as 255 in all three channels.
uint32_t ColourArgument(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }

}  // namespace

// Integer arithmetic on the three arguments without masking, fetched blue first.
void F_MakeColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t blue = VLGetInt32(args, 2), green = VLGetInt32(args, 1), red = VLGetInt32(args, 0);
    // For red 255, green 128 and blue 0 this gives 128 << 8 = 32768, plus 255 = 33023. An
    // oversized channel carries into the next: red 256 alone gives the same colour as green 1.
    int32_t colour =
        static_cast<int32_t>(((static_cast<uint32_t>(blue) << 8) + static_cast<uint32_t>(green)) << 8) + red;
    Result_SetReal(result, colour);
}

void F_MakeColourHSV(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ColourHSV hsv = Colour_ClampHSV(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2));
    Result_SetReal(result, Colour_FromHSV(hsv));
}

void F_MergeColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Colour_Merge(ColourArgument(args, 0), ColourArgument(args, 1), VLGetFloat(args, 2)));
}

void F_ColourGetRed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, ColourArgument(args, 0) & 255u);
}

void F_ColourGetGreen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // For 33023 the shift leaves 128; the mask then drops blue and whatever lies above it.
    Result_SetReal(result, (ColourArgument(args, 0) >> 8) & 255u);
}

void F_ColourGetBlue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, (ColourArgument(args, 0) >> 16) & 255u);
}

void F_ColourGetHue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Colour_ToHSV(ColourArgument(args, 0)).hue);
}

void F_ColourGetSaturation(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Colour_ToHSV(ColourArgument(args, 0)).saturation);
}

void F_ColourGetValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Colour_ToHSV(ColourArgument(args, 0)).value);
}

// The last number in a row must cover the highest position its function reads, since the functions
// ignore the count passed to them.
constexpr BuiltinRow kColourBuiltins[] = {
    {"make_color", F_MakeColour, 3},
    {"make_colour", F_MakeColour, 3},
    {"make_color_rgb", F_MakeColour, 3},
    {"make_colour_rgb", F_MakeColour, 3},
    {"make_color_hsv", F_MakeColourHSV, 3},
    {"make_colour_hsv", F_MakeColourHSV, 3},
    {"color_get_red", F_ColourGetRed, 1},
    {"colour_get_red", F_ColourGetRed, 1},
    {"color_get_green", F_ColourGetGreen, 1},
    {"colour_get_green", F_ColourGetGreen, 1},
    {"color_get_blue", F_ColourGetBlue, 1},
    {"colour_get_blue", F_ColourGetBlue, 1},
    {"color_get_hue", F_ColourGetHue, 1},
    {"colour_get_hue", F_ColourGetHue, 1},
    {"color_get_saturation", F_ColourGetSaturation, 1},
    {"colour_get_saturation", F_ColourGetSaturation, 1},
    {"color_get_value", F_ColourGetValue, 1},
    {"colour_get_value", F_ColourGetValue, 1},
    {"merge_color", F_MergeColour, 3},
    {"merge_colour", F_MergeColour, 3},
};
const BuiltinTable Colour_Builtins = kColourBuiltins;
