#pragma once
// The script built-ins that switch the application surface on and off, say where it is drawn in
// the window and size or scale the GUI layer. They only store settings that room drawing reads
// every frame (g_AppSurface, g_RoomDraw); the GUI transform is rebuilt at once when they run while
// the GUI events are being drawn.

#include "Files/Code/Code_Function.h"

void F_ApplicationSurfaceEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ApplicationSurfaceIsEnabled(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ApplicationSurfaceDrawEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_ApplicationGetPosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetGUISize(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DisplaySetGUIMaximise(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

extern const BuiltinTable ApplicationSurface_Builtins;
