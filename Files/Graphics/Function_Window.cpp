/*
 * Connects the window functions that scripts call to the window, display and mouse code. A body
 * reads its arguments by position, calls one operation and, if it is a getter, writes the answer
 * into result; hardly any state or logic lives here. Setters leave result untouched, so the caller
 * sees whatever it held before. Settings that have no counterpart here are still registered, with
 * bodies that give a fixed answer or do nothing, so scripts that use them keep running. The table
 * at the end binds script names to bodies, and several names may share one body.
 */
#include "Files/Graphics/Function_Window.h"

#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Display.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"

// Writes a string result, unlike the other getters, which give a number or an array.
void F_WindowGetCaption(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_SetString(&result, Window_GetCaption());
}

void F_WindowSetCaption(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = VLGetString(args, 0);
    // In any other display mode the request is dropped without a message, and window_get_caption
    // goes on returning the earlier text.
    if (g_GameDisplayMode == 2 || g_GameDisplayMode == 3) Window_SetCaption(text);
}

// Gives the colour without its alpha bits: after window_set_colour(255) the stored value is
// 0xFF0000FF, and this returns 255.
void F_WindowGetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetColour());
}

void F_WindowSetColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetColour(VLGetInt32(args, 0));
}

void F_WindowGetCursor(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetCursor());
}

// The number is passed on without a range check here; negative values such as -3 are valid and are
// read back unchanged.
void F_WindowSetCursor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetCursor(VLGetInt32(args, 0));
}

// Scripts get the flag as a real, 1 or 0.
void F_WindowGetFullscreen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetFullscreen() ? 1.0 : 0.0);
}

// Records the wish and schedules the change for the frame loop; window_get_fullscreen reports the
// new value at once.
void F_WindowSetFullscreen(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetFullscreen(VLGetBool(args, 0));
}

void F_WindowGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientX());
}
void F_WindowGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientY());
}

// Reports the size the window has now. After window_set_size(800, 600) on a 640 by 480 window this
// still gives 640 until the frame loop has applied the request.
void F_WindowGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientWidth());
}

void F_WindowGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientHeight());
}

// Coordinates are fetched as 32-bit integers, so positions reach the window code as whole numbers.
void F_WindowSetPosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetPosition(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

// A size below one pixel is ignored, and so is the current size. Otherwise the size is stored as
// pending and a countdown of 10 starts; in full screen the size is recorded but no countdown is
// started.
void F_WindowSetSize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetSize(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

// The four arguments go on in the order the script gave them, in a single call and not as a
// separate move and resize.
void F_WindowSetRectangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetRectangle(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3));
}

void F_WindowCenter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Window_Center(); }

// The four limit setters only pass a number on to be stored; none of them checks here that a
// minimum stays below its maximum.
void F_WindowSetMinWidth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetMinWidth(VLGetInt32(args, 0));
}

void F_WindowSetMaxWidth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetMaxWidth(VLGetInt32(args, 0));
}

void F_WindowSetMinHeight(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetMinHeight(VLGetInt32(args, 0));
}

void F_WindowSetMaxHeight(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetMaxHeight(VLGetInt32(args, 0));
}

// Takes the position from the window code, whereas window_views_mouse_get_x asks the input code.
void F_WindowMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetMouseX());
}

void F_WindowMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetMouseY());
}

void F_WindowMouseSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetMousePosition(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

// A view outside 0..31, or one that is not drawn, gives 0.
void F_WindowViewMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Window_ViewMouseX(VLGetInt32(args, 0)));
}

// Vertical twin of F_WindowViewMouseGetX, with the same answer of 0 for a view that doesn't exist
// or isn't drawn.
void F_WindowViewMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Window_ViewMouseY(VLGetInt32(args, 0)));
}

// Takes no view argument and calls the input code with a fixed index of 0.
void F_WindowViewsMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, IO_MouseX(0));
}

void F_WindowViewsMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, IO_MouseY(0));
}

// A constant, in step with window_set_visible, which is bound to F_WindowNoEffect and so can't
// hide the window.
void F_WindowGetVisible(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, 1); }
// Shared by the getters whose matching setters do nothing, so a script that sets one of these
// options still reads back 0.
void F_WindowReturnZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, 0); }
// Reads no arguments, which lets rows with different argument counts share it. As result isn't
// written, a fresh value stays undefined.
void F_WindowNoEffect(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Passes the four arguments on as reals and returns the records as one flat array, so a script has
// to step through it by record length. If nothing is added to records, the array is empty.
void F_WindowGetVisibleRects(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    std::vector<double> records;
    Window_GetVisibleRects(VLGetReal(args, 0), VLGetReal(args, 1), VLGetReal(args, 2), VLGetReal(args, 3), records);
    // Whatever result held is released before the array is built in it.
    ScriptValue_Clear(&result);
    ScriptValue_MakeRealArray(&result, int(records.size()), records.data());
}

// The window's settings, position and size, its rectangles on the desktop, and the mouse in it.
constexpr BuiltinRow kWindowBuiltins[] = {
    {"window_set_visible", F_WindowNoEffect, 1},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_set_showborder", F_WindowNoEffect, 1},
    {"window_get_showborder", F_WindowReturnZero, 0},
    {"window_set_showicons", F_WindowNoEffect, 1},
    {"window_get_showicons", F_WindowReturnZero, 0},
    {"window_set_stayontop", F_WindowNoEffect, 1},
    {"window_get_stayontop", F_WindowReturnZero, 0},
    {"window_set_sizeable", F_WindowNoEffect, 1},
    {"window_get_sizeable", F_WindowReturnZero, 0},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_set_color", F_WindowSetColour, 1},
    {"window_set_colour", F_WindowSetColour, 1},
    {"window_get_color", F_WindowGetColour, 0},
    {"window_get_colour", F_WindowGetColour, 0},
    {"window_set_min_width", F_WindowSetMinWidth, 1},
    {"window_set_max_width", F_WindowSetMaxWidth, 1},
    {"window_set_min_height", F_WindowSetMinHeight, 1},
    {"window_set_max_height", F_WindowSetMaxHeight, 1},
    {"window_set_position", F_WindowSetPosition, 2},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_rectangle", F_WindowSetRectangle, 4},
    {"window_center", F_WindowCenter, 0},
    {"window_default", F_WindowNoEffect, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", F_WindowNoEffect, 3},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", F_WindowNoEffect, 2},
};
// Visible to other files through the extern declaration in the header; without it, a const at
// namespace scope would stay local to this file.
const BuiltinTable Window_Builtins = kWindowBuiltins;
