#include "Files/Graphics/Function_Window.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Display.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/Window/WindowMapping.h"

void F_WindowGetCaption(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_SetString(&result, Window_GetCaption());
}

void F_WindowSetCaption(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = VLGetString(args, 0);
    if (g_GameDisplayMode == 2 || g_GameDisplayMode == 3) Window_SetCaption(text);
}

void F_WindowGetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetColour());
}

void F_WindowSetColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetColour(VLGetInt32(args, 0));
}

void F_WindowGetCursor(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetCursor());
}

void F_WindowSetCursor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetCursor(VLGetInt32(args, 0));
}

void F_WindowGetFullscreen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetFullscreen() ? 1.0 : 0.0);
}

void F_WindowSetFullscreen(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetFullscreen(VLGetBool(args, 0));
}

void F_WindowGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientX());
}
void F_WindowGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientY());
}

void F_WindowGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientWidth());
}

void F_WindowGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Window_GetClientHeight());
}

void F_WindowSetPosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetPosition(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_WindowSetSize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetSize(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_WindowSetRectangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Window_SetRectangle(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3));
}

void F_WindowCenter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Window_Center(); }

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

void F_WindowViewMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Window_ViewMouseY(VLGetInt32(args, 0)));
}

void F_WindowViewsMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, IO_MouseX(0));
}

void F_WindowViewsMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, IO_MouseY(0));
}

void F_WindowGetVisible(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, 1); }
void F_WindowReturnZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, 0); }
void F_WindowNoEffect(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
