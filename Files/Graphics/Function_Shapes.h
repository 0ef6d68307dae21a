/*
 * Declares the shape built-ins and the table that lists them for scripts. All handlers share one
 * signature so that they fit the same table row type, and they have external linkage, so C++ code
 * can also call them directly with an args array laid out as a script call would fill it. They use
 * only args: result is left untouched, and argc is not checked.
 */
#pragma once
// The shape built-ins: each fetches its arguments and calls the shape helper of Shapes.h.

#include "Files/Code/Code_Function.h"

// draw_point … draw_ellipse_colour.
extern const BuiltinTable Shapes_Builtins;

void F_DrawPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// args holds x, y and then one colour.
void F_DrawPointColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawLine(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawLineColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawLineWidth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// args holds four coordinates, the width and then two colours, seven values in all.
void F_DrawLineWidthColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// args holds four coordinates, four colours and the outline flag last.
void F_DrawRectangleColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawRoundRect(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawRoundRectExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawRoundRectColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawRoundRectColourExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawTriangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawTriangleColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawCircle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawCircleColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawEllipse(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawEllipseColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawArrow(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawButton(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// args holds four coordinates, the amount, one colour, the minimum and maximum colours, an integer
// and two flags.
void F_DrawHealthbar(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawPath(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
