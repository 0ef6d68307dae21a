/*
 * Each body turns script arguments into plain integers or booleans, passes them to the display,
 * device or timing module and writes any answer as a real number. The calls that change the
 * display mode funnel through one helper, so they share the same reset and the same 1 or 0 answer.
 * The remaining setters write state that outlives the call: the window's resize countdown and the
 * two timing globals that the frame pacing choices use. Two constant tables at the end tie script
 * names to bodies and argument counts and are what the header exports.
 */
#include "Files/Graphics/Function_Display.h"

#include <cstdint>
#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Platform/Timing.h"

namespace {

// A mode change answers whether it succeeded; the display is reset either way.
void ModeChangeResult(ScriptValue& result, bool changed) {
    // The change has already been attempted here, because the caller evaluates it as the argument
    // of this function. Keep the reset outside any test of the flag: a refused mode also costs the
    // script its surfaces.
    GR_ResetDisplay();
    Result_SetReal(result, changed ? 1.0 : 0.0);
}

}  // namespace

void F_DisplayGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetWidth());
}

void F_DisplayGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetHeight());
}

void F_DisplayGetColourDepth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetColourDepth());
}

void F_DisplayGetFrequency(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetFrequency());
}

// Nothing is queried; scripts get 0 whatever the monitor does.
void F_DisplayGetOrientation(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, 0);
}

void F_DisplaySetSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ModeChangeResult(result, Display_SetSize(VLGetInt32(args, 0), VLGetInt32(args, 1)));
}

void F_DisplaySetColourDepth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ModeChangeResult(result, Display_SetColourDepth(VLGetInt32(args, 0)));
}

void F_DisplaySetFrequency(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ModeChangeResult(result, Display_SetFrequency(VLGetInt32(args, 0)));
}

// The four values go on in script order, the same order display_test_all uses, so a script can
// test a combination and then set it with identical arguments.
void F_DisplaySetAll(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ModeChangeResult(result, Display_ChangeSettings(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2),
                                                    VLGetInt32(args, 3)));
}

// Only asks, so it bypasses ModeChangeResult: the display is not reset and existing surfaces
// survive the call.
void F_DisplayTestAll(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    bool ok = Display_TestSettings(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3));
    Result_SetReal(result, ok ? 1.0 : 0.0);
}

// Registered with one argument but reads two; a call that passes only the first keeps vsync as it is.
void F_DisplayReset(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Only the low byte counts as the sample count: 260 becomes 4, and -1 becomes 255.
    GR_D3D_SetMultisample(VLGetInt32(args, 0) & 255);
    // The count must be checked before args[1] is read, since a one-argument call supplies no
    // second value.
    if (argc > 1) GR_D3D_SetVSync(VLGetBool(args, 1));
    // Nothing is rebuilt inside this call; it only arms the countdown, which leaves the device
    // usable for the rest of the script.
    g_Window.resizeCountdown = 1;
}

void F_DisplayMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetMouseX());
}

void F_DisplayMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Display_GetMouseY());
}

void F_DisplayMouseSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Display_SetMousePosition(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

// The margin is stored as given, with no range check, so a negative number is kept.
void F_DisplaySetSleepMargin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Timing_SleepMargin = VLGetInt32(args, 0);
}

void F_DisplayGetSleepMargin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The margin is read back as unsigned, so a stored -1 comes out as 4294967295; a double holds
    // every 32-bit value exactly.
    Result_SetReal(result, double(uint32_t(Timing_SleepMargin)));
}

void F_DisplaySetTimingMethod(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int method = VLGetInt32(args, 0);
    // Values other than 0 and 1 fall through both tests and leave the current choice in place; 2
    // changes nothing and reports nothing.
    if (method == 0)
        Timing_SleepBased = true;
    else if (method == 1)
        Timing_SleepBased = false;
}

void F_DisplayGetTimingMethod(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Inverse of the setter's mapping: sleep-based timing reads as 0, the other method as 1.
    Result_SetReal(result, Timing_SleepBased ? 0.0 : 1.0);
}

// The arguments are ignored, which lets one body serve both the getter rows with no argument and
// the setter rows with one.
void F_DisplayReturnZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, 0); }

// The display size, depth and rate, mode changes and the mouse on the screen.
constexpr BuiltinRow kDisplayBuiltins[] = {
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_colordepth", F_DisplayGetColourDepth, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_set_size", F_DisplaySetSize, 2},
    {"display_set_colordepth", F_DisplaySetColourDepth, 1},
    {"display_set_frequency", F_DisplaySetFrequency, 1},
    {"display_set_all", F_DisplaySetAll, 4},
    {"display_test_all", F_DisplayTestAll, 4},
    {"display_reset", F_DisplayReset, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
};
// The extern declaration in the header gives this constant external linkage; without that include
// a const at namespace scope would be visible in this file only.
const BuiltinTable Display_Builtins = kDisplayBuiltins;

// The platform switches without effect and the frame-timing choices.
constexpr BuiltinRow kDisplayTimingBuiltins[] = {
    {"display_get_windows_vertex_buffer_method", F_DisplayReturnZero, 0},
    {"display_get_windows_alternate_sync", F_DisplayReturnZero, 0},
    {"display_set_windows_vertex_buffer_method", F_DisplayReturnZero, 1},
    {"display_set_windows_alternate_sync", F_DisplayReturnZero, 1},
    {"display_set_ui_visibility", F_DisplayReturnZero, 1},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
};
// The number in each row is the registered argument count, so a body that starts reading another
// argument needs its row changed too.
const BuiltinTable Display_TimingBuiltins = kDisplayTimingBuiltins;
