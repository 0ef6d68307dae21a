/*
 * Stores what scripts ask for about the application surface and the GUI layer, and answers two
 * questions about them. The setters write to g_AppSurface and g_RoomDraw, where room drawing picks
 * the values up later. Setting a GUI size and maximising the GUI write the same group of fields,
 * so the later call replaces the earlier one whole. A table at the end ties script names to
 * functions and argument counts.
 */
#include "Files/Room/Function_ApplicationSurface.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Room/RoomDraw.h"

namespace {

// Strictly above one half: 0.6 is true, while 0.5 and negative numbers are false.
bool FlagArgument(const ScriptValue* args) { return VLGetFloat(args, 0) > 0.5f; }

// A GUI setting changed inside the GUI events applies to the rest of them.
void RecomputeGUIIfDrawing() {
    if (g_RoomDraw.drawingGUI) Render_ComputeVisibleBounds();
}

}  // namespace

void F_ApplicationSurfaceEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Turning an enabled surface off keeps its size: the next enabled frame creates it at that size.
    if (g_AppSurface.enabled) {
        // Saved only while the surface is still enabled. A second disable would otherwise
        // overwrite the saved size with the one in use while the surface is off.
        g_AppSurface.restoreWidth = g_AppSurface.width;
        g_AppSurface.restoreHeight = g_AppSurface.height;
    }
    // Stored last, because the test above needs the old state.
    g_AppSurface.enabled = FlagArgument(args);
}

void F_ApplicationSurfaceIsEnabled(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, g_AppSurface.enabled);
}

void F_ApplicationSurfaceDrawEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    g_RoomDraw.drawApplicationSurface = FlagArgument(args);
}

void F_ApplicationGetPosition(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int left = 0, top = 0, right = 0, bottom = 0;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    // The four numbers are edges, not a position with a width and height: a rectangle 80 wide
    // starting at 40 gives 40 and 120.
    ScriptValue_MakeRealArray(&result, {double(left), double(top), double(right), double(bottom)});
}

void F_DisplaySetGUISize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    g_RoomDraw.guiWidth = VLGetInt32(args, 0);
    g_RoomDraw.guiHeight = VLGetInt32(args, 1);
    g_RoomDraw.guiMaximised = false;
    // Clears what an earlier maximise left behind; its scales and offsets would otherwise still
    // apply to the fixed size.
    g_RoomDraw.guiXOffset = g_RoomDraw.guiYOffset = kGUIOffsetUnset;
    g_RoomDraw.guiXScale = g_RoomDraw.guiYScale = 1.0f;
    RecomputeGUIIfDrawing();
    Result_SetReal(result, 0);
}

// Registered with two arguments; the scales and offsets are read as far as they are given.
void F_DisplaySetGUIMaximise(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_RoomDraw.guiMaximised = true;
    // A size of -1 drops any size set before.
    g_RoomDraw.guiWidth = g_RoomDraw.guiHeight = -1;
    g_RoomDraw.guiXScale = argc > 0 ? VLGetFloat(args, 0) : 1.0f;
    g_RoomDraw.guiYScale = argc > 1 ? VLGetFloat(args, 1) : 1.0f;
    // An offset that was not given is marked as unset, while a missing scale simply becomes 1.
    g_RoomDraw.guiXOffset = argc > 2 ? VLGetFloat(args, 2) : kGUIOffsetUnset;
    g_RoomDraw.guiYOffset = argc > 3 ? VLGetFloat(args, 3) : kGUIOffsetUnset;
    RecomputeGUIIfDrawing();
}

// Both spellings of maximise lead to the same function.
constexpr BuiltinRow kApplicationSurfaceBuiltins[] = {
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"display_set_gui_size", F_DisplaySetGUISize, 2},
    {"display_set_gui_maximise", F_DisplaySetGUIMaximise, 2},
    {"display_set_gui_maximize", F_DisplaySetGUIMaximise, 2},
};
const BuiltinTable ApplicationSurface_Builtins = kApplicationSurfaceBuiltins;
