/*
 * Binds the script names of the shape drawing calls to the helpers that do the drawing. A call
 * arrives through the table at the end, its handler picks the arguments out of args by position
 * with a few short fetch helpers, and passes them on in the order the Draw_ function expects. The
 * handlers keep no state of their own and write no script result. Little is decided here: the
 * default corner radius, the middle healthbar colour, which flags use the looser test, and the
 * report for a path that could not be drawn.
 */
#include "Files/Graphics/Function_Shapes.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/ColourConvert.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shapes.h"

namespace {

// F, C and B keep the argument lists below readable: the letter shows the type an argument is
// fetched as, and the number is its position in the script call.
float F(const ScriptValue* args, int i) { return VLGetFloat(args, i); }
// Fetched as a signed integer and reinterpreted as unsigned, so the bits survive: -1 becomes
// 0xFFFFFFFF. No masking happens here, so any high byte goes on to the helper.
uint32_t C(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }
bool B(const ScriptValue* args, int i) { return VLGetBool(args, i); }
// A few outline arguments count as set for any number above 0, not only above 0.5.
bool Positive(const ScriptValue* args, int i) { return VLGetFloat(args, i) > 0.0f; }

// Used for both radii by the round rectangle calls whose scripts give no radius; the _ext forms
// take the two radii from the script instead.
constexpr float kDefaultCornerRadius = 10.0f;

}  // namespace

void F_DrawPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Draw_Point(F(args, 0), F(args, 1)); }

// The colour follows the position, a pattern the other coloured forms share: geometry first, then
// colours, then the outline flag where there is one.
void F_DrawPointColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_PointColour(F(args, 0), F(args, 1), C(args, 2));
}

void F_DrawLine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}

// Two colours are read, at positions 4 and 5, so both must be given even for a line of one colour.
void F_DrawLineColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5));
}

void F_DrawLineWidth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

// The width sits at position 4, ahead of the colours, which moves them to 5 and 6 compared with
// F_DrawLineColour.
void F_DrawLineWidthColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), C(args, 6));
}

void F_DrawRectangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}

// Takes four separate colours at 4 to 7, which pushes the outline flag from position 4 in the
// plain form to position 8.
void F_DrawRectangleColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), C(args, 6), C(args, 7),
                         B(args, 8));
}

// Shares Draw_RoundRect with the _ext form; the constant fills both radius parameters, so the
// script's fifth argument is the outline flag and not a radius.
void F_DrawRoundRect(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kDefaultCornerRadius, kDefaultCornerRadius,
                   B(args, 4));
}

void F_DrawRoundRectExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}

// As in F_DrawRoundRect the radii are fixed, so the two colours follow directly after the four
// coordinates.
void F_DrawRoundRectColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kDefaultCornerRadius, kDefaultCornerRadius,
                         C(args, 4), C(args, 5), B(args, 6));
}

void F_DrawRoundRectColourExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), C(args, 7),
                         B(args, 8));
}

// The outline flag goes through Positive: 0.3 draws an outline here, while the same 0.3 given to
// F_DrawTriangleColour goes through B and does not.
void F_DrawTriangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Positive(args, 6));
}

void F_DrawTriangleColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), C(args, 7),
                        C(args, 8), B(args, 9));
}

void F_DrawCircle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Circle(F(args, 0), F(args, 1), F(args, 2), B(args, 3));
}

// Two colours come after the three geometry values, so the flag moves from position 3 to position
// 5.
void F_DrawCircleColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4), B(args, 5));
}

void F_DrawEllipse(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}

void F_DrawEllipseColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), B(args, 6));
}

void F_DrawArrow(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

void F_DrawButton(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}

// The mid colour lies halfway between the min and max colours.
void F_DrawHealthbar(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The script gives only the two end colours; the helper wants three, so the middle one is
    // worked out here. Eleven arguments are read in all, positions 0 to 10.
    const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
    // The minimum colour loses its top byte before the blend: 0xFF0000FF enters it as 0x0000FF.
    // The helper below still receives minColour with all its bits.
    const uint32_t midColour = Colour_Merge(minColour & 0xFFFFFFu, maxColour, 0.5f);
    Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), minColour, midColour,
                   maxColour, VLGetInt32(args, 8), B(args, 9), B(args, 10));
}

void F_DrawPath(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int path = VLGetInt32(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const bool absolute = B(args, 3);
    // Draw_Path says through its return value whether it could draw; a failure is reported as
    // non-fatal, so the script carries on.
    if (!Draw_Path(path, x, y, absolute)) Error_Report("Trying to drawn non-existing path.", false);
}

// The color and colour spellings are separate rows with the same handler, so a change to one row
// of a pair must be repeated in the other. The plain forms need one row each.
constexpr BuiltinRow kShapesBuiltins[] = {
    {"draw_point", F_DrawPoint, 2},
    {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5},
    {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_roundrect", F_DrawRoundRect, 5},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 5},
    {"draw_triangle", F_DrawTriangle, 7},
    {"draw_circle", F_DrawCircle, 4},
    {"draw_ellipse", F_DrawEllipse, 5},
    {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5},
    {"draw_healthbar", F_DrawHealthbar, 11},
    {"draw_path", F_DrawPath, 4},
    {"draw_point_color", F_DrawPointColour, 3},
    {"draw_point_colour", F_DrawPointColour, 3},
    {"draw_line_color", F_DrawLineColour, 6},
    {"draw_line_colour", F_DrawLineColour, 6},
    {"draw_line_width_color", F_DrawLineWidthColour, 7},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7},
    {"draw_rectangle_color", F_DrawRectangleColour, 9},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7},
    {"draw_triangle_color", F_DrawTriangleColour, 10},
    {"draw_triangle_colour", F_DrawTriangleColour, 10},
    {"draw_circle_color", F_DrawCircleColour, 6},
    {"draw_circle_colour", F_DrawCircleColour, 6},
    {"draw_ellipse_color", F_DrawEllipseColour, 7},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7},
};
// The name under which the rest of the program sees the rows; the array itself is local to this
// source file.
const BuiltinTable Shapes_Builtins = kShapesBuiltins;
