/*
 * Declares the bodies and the two tables through which scripts reach the display. Registration
 * code needs only the tables; the bodies are declared as well so that other code, such as the unit
 * tests, can call one directly without looking up its name. They share one signature, which is
 * what lets them sit in the same table rows. Answers go into result, while self and other are not
 * used by these bodies.
 */
#pragma once
// The display built-ins: display size, depth and refresh rate, mode changes, the mouse on the
// screen and the frame-timing choices.

#include "Files/Code/Code_Function.h"

// display_get_width … display_mouse_set.
extern const BuiltinTable Display_Builtins;
// display_get_windows_vertex_buffer_method … display_get_sleep_margin.
extern const BuiltinTable Display_TimingBuiltins;

void F_DisplayGetWidth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayGetHeight(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayGetColourDepth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayGetFrequency(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayGetOrientation(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Answers 1 or 0 for success, and resets the display in both cases, so surfaces must be created
// again afterwards.
void F_DisplaySetSize(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetColourDepth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetFrequency(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The one call of this family that leaves the display and its surfaces alone.
void F_DisplayTestAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Reads args[1] only when argc is above 1, so argc must be the true length of args.
void F_DisplayReset(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayMouseGetX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayMouseGetY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayMouseSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetSleepMargin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Answers the margin as an unsigned 32-bit number, so a negative setting reads back as a large
// positive one.
void F_DisplayGetSleepMargin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Accepts 0 and 1; other numbers keep the method in force.
void F_DisplaySetTimingMethod(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplayGetTimingMethod(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// display_set_ui_visibility, the two vertex-buffer-method and the two alternate-sync built-ins:
// no effect, result 0.
void F_DisplayReturnZero(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
