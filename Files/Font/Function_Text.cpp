// Text-drawing built-ins: any value is drawn as its text form (a whole number as an integer,
// another number with two decimals), and the text state is set and read.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueText.h"
#include "Files/Font/Function_Font.h"
#include "Files/Font/Text_Layout.h"
#include "Platform/MemoryManager.h"

namespace {

// The text form of argument 2, in a buffer that starts at 1024 bytes and grows as needed.
struct TextArgument {
    // Owned by this object and freed with it, so the pointer is good only while the built-in that
    // made it runs.
    char* text;
    // The index is fixed because every drawing built-in takes x, y and the text as its first three
    // arguments.
    explicit TextArgument(const ScriptValue* args) : text(ScriptValue_ToNewText(args[2], 1024)) {}
    ~TextArgument() { Mem_Free(text); }
    // A copy would free the same buffer a second time.
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;
};

// Goes through a signed 32-bit read and keeps the bit pattern, so -1 becomes 0xFFFFFFFF.
uint32_t Colour(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }

}  // namespace

// The two -1 values stand for separation and wrap width: lines are spaced by the font's own height
// and break only at line breaks in the text.
void F_DrawText(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_Draw(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, -1, -1);
}

// Arguments 3 and 4 are the line separation and the wrap width, in that order; -1 for both gives
// the same result as draw_text.
void F_DrawTextExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_Draw(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, VLGetInt32(args, 3), VLGetInt32(args, 4));
}

// Arguments 3 to 6 colour the corners clockwise from the top left: top left, top right, bottom
// right, bottom left. Argument 7 is the alpha.
void F_DrawTextColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawColour(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, -1, -1, Colour(args, 3), Colour(args, 4),
                    Colour(args, 5), Colour(args, 6), VLGetFloat(args, 7));
}

// Separation and width sit before the colours and push them two places on, to 5 to 8, with the
// alpha at 9.
void F_DrawTextExtColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawColour(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, VLGetInt32(args, 3), VLGetInt32(args, 4),
                    Colour(args, 5), Colour(args, 6), Colour(args, 7), Colour(args, 8), VLGetFloat(args, 9));
}

// Arguments 3 and 4 are the horizontal and vertical scale, 5 the angle in degrees; at 90 the text
// runs up the screen.
void F_DrawTextTransformed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawTransformed(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, -1, -1, VLGetFloat(args, 3),
                         VLGetFloat(args, 4), VLGetFloat(args, 5));
}

void F_DrawTextExtTransformed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawTransformed(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, VLGetInt32(args, 3), VLGetInt32(args, 4),
                         VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetFloat(args, 7));
}

// Scales and angle come first (3 to 5), then the corner colours (6 to 9) and the alpha (10).
void F_DrawTextTransformedColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawTransformedColour(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, -1, -1, VLGetFloat(args, 3),
                               VLGetFloat(args, 4), VLGetFloat(args, 5), Colour(args, 6), Colour(args, 7),
                               Colour(args, 8), Colour(args, 9), VLGetFloat(args, 10));
}

// The longest form: separation and width, scales and angle, four colours, alpha. It reads up to
// index 12, hence 13 arguments.
void F_DrawTextExtTransformedColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextArgument text(args);
    Text_DrawTransformedColour(VLGetFloat(args, 0), VLGetFloat(args, 1), text.text, VLGetInt32(args, 3),
                               VLGetInt32(args, 4), VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetFloat(args, 7),
                               Colour(args, 8), Colour(args, 9), Colour(args, 10), Colour(args, 11),
                               VLGetFloat(args, 12));
}

// The index is passed on unchecked; one that names no font reads back as -1, and text then uses
// the default font.
void F_DrawSetFont(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Text_SetFont(VLGetInt32(args, 0)); }
void F_DrawGetFont(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(Text_GetFont());
}
void F_DrawSetHAlign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Text_SetHAlign(VLGetInt32(args, 0));
}
void F_DrawGetHAlign(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(Text_GetHAlign());
}
// No range check here either: 5 reads back as 0.
void F_DrawSetVAlign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Text_SetVAlign(VLGetInt32(args, 0));
}
void F_DrawGetVAlign(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(Text_GetVAlign());
}

// Each row holds the script name, the handler and its argument count. The handlers ignore the
// count they are passed, so a row's number must be at least one more than the highest index its
// handler reads.
constexpr BuiltinRow kTextStateBuiltins[] = {
    {"draw_get_font", F_DrawGetFont, 0},     {"draw_set_font", F_DrawSetFont, 1},
    {"draw_get_halign", F_DrawGetHAlign, 0}, {"draw_set_halign", F_DrawSetHAlign, 1},
    {"draw_get_valign", F_DrawGetVAlign, 0}, {"draw_set_valign", F_DrawSetVAlign, 1},
};
const BuiltinTable Text_StateBuiltins = kTextStateBuiltins;

// Both spellings of a colour form share one handler and must carry the same count. Each _ext form
// takes two arguments more than its plain form, as in 3 and 5 or 11 and 13.
constexpr BuiltinRow kTextDrawBuiltins[] = {
    {"draw_text", F_DrawText, 3},
    {"draw_text_ext", F_DrawTextExt, 5},
    {"draw_text_transformed", F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
    {"draw_text_color", F_DrawTextColour, 8},
    {"draw_text_colour", F_DrawTextColour, 8},
    {"draw_text_transformed_color", F_DrawTextTransformedColour, 11},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11},
    {"draw_text_ext_color", F_DrawTextExtColour, 10},
    {"draw_text_ext_colour", F_DrawTextExtColour, 10},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13},
};
const BuiltinTable Text_DrawBuiltins = kTextDrawBuiltins;
