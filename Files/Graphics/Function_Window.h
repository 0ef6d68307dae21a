/*
 * Declares the table that registers the window functions with the script runtime, along with the
 * bodies behind it, so that they can also be called directly from C++. The bodies share one
 * signature because the table stores them as the same routine type. Getters write their answer
 * into result, while setters leave it as it was. The bodies use neither self nor other nor argc,
 * so a direct caller must pass at least as many arguments as the table row states.
 */
#pragma once
// The window built-ins: caption, background colour, cursor, full screen, position and size, size
// limits, the rectangles of the desktop outputs, and the mouse in window and room coordinates. They
// forward to the window operations of Files/Graphics/Window/Window.h.

#include "Files/Code/Code_Function.h"

// window_set_visible … window_views_mouse_set.
extern const BuiltinTable Window_Builtins;

// The result is a string value, which the caller has to release with ScriptValue_Clear.
void F_WindowGetCaption(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Takes effect only while g_GameDisplayMode is 2 or 3.
void F_WindowSetCaption(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// window_get_color and window_get_colour; window_set_color and window_set_colour.
void F_WindowGetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// One argument, the colour as an integer; its alpha bits don't come back from the getter.
void F_WindowSetColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowGetCursor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowSetCursor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowGetFullscreen(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The getter shows the new flag immediately, but the switch itself waits for the frame loop.
void F_WindowSetFullscreen(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowGetX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowGetY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Width and height are those of the window as it stands, not of a resize that is still pending.
void F_WindowGetWidth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowGetHeight(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowSetPosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Width, then height. The resize is delayed, and a size below one pixel is ignored.
void F_WindowSetSize(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Four integers, handed over in one call.
void F_WindowSetRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowCenter(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Limits are plain integers, one for each bound, and are set independently of one another.
void F_WindowSetMinWidth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowSetMaxWidth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowSetMinHeight(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowSetMaxHeight(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowMouseGetX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowMouseGetY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowMouseSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The argument is a view index from 0 to 31.
void F_WindowViewMouseGetX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowViewMouseGetY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Unlike the window_view_ forms, these two take no arguments.
void F_WindowViewsMouseGetX(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowViewsMouseGetY(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Expects four reals and returns a flat array of reals whose length depends on how many records
// were found.
void F_WindowGetVisibleRects(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// window_get_visible: always 1.
void F_WindowGetVisible(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// window_get_showborder, window_get_showicons, window_get_sizeable, window_get_stayontop: always 0.
void F_WindowReturnZero(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The window_set_ visible/showborder/showicons/sizeable/stayontop forms, window_default,
// window_view_mouse_set and window_views_mouse_set: no effect.
void F_WindowNoEffect(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
