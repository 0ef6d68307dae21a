// The global group of built-in variables (ids 86 to 205) and the platform's six. Their getters
// ignore the self object. This file keeps the registration order and holds the arguments of the
// running script, the constant-like values, the running event and the error state; the game-wide
// values (Variable_GameGroup.cpp) and the input variables (Variable_InputGroup.cpp) come from their
// group files. Variables whose owners have not landed answer undefined and refuse writes, keeping
// their ids in place.

#include <cmath>
#include <cstdio>
#include <limits>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Font/Function_Font.h"
#include "Files/Graphics/Win32/Window.h"
#include "Files/OS/OS_Info.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Room/RoomVariables.h"
#include "Files/Variable/Variable_Groups.h"
#include "Files/Variable/Variable_Input.h"

namespace {

// Serves the variable named undefined, the placeholders, and the argument getters when there is
// nothing to return. It returns true, so reading a placeholder counts as a successful read of
// undefined. The fields are written directly and nothing is released here, so out must not still
// own a string or other counted value.
bool GV_Undefined(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_UNDEFINED;
    out->flags = 0;
    out->v64 = 0;
    return true;
}

// argumentN: element read and write of argument N; undefined past the count.
template <int N>
bool GV_ArgumentN(VLObjectBase*, int32_t index, ScriptValue* out) {
    // With two arguments supplied, argument1 passes this test and argument2 reads undefined.
    // Unlike argument[i], a missing argument raises no error here.
    if (N >= g_CurrentArgumentCount || !g_CurrentArguments) return GV_Undefined(nullptr, 0, out);
    // The index selects an element inside argument N, not another argument; N is fixed by the
    // template.
    ScriptValue_GetElement(out, &g_CurrentArguments[N], index);
    return true;
}
// Returns true even when the write is dropped, so the caller sees an accepted write, unlike a
// variable without a setter, whose write is refused.
template <int N>
bool SV_ArgumentN(VLObjectBase*, int32_t index, const ScriptValue* value) {
    // The argument array holds exactly the supplied arguments: a write past them is ignored.
    if (N < g_CurrentArgumentCount && g_CurrentArguments) ScriptValue_SetElement(&g_CurrentArguments[N], value, index);
    return true;
}

// argument[i]: a copy of the whole argument; an element that was not supplied is a fatal error.
bool GV_Argument(VLObjectBase*, int32_t index, ScriptValue* out) {
    if (index >= 0 && index < g_CurrentArgumentCount && g_CurrentArguments) {
        // Resetting the kind first keeps the assignment from acting on whatever kind out had
        // before.
        out->kind = VALUE_UNDEFINED;
        *out = g_CurrentArguments[index];
        return true;
    }
    Error_Report("illegal access of argument, argument is not provided to script", true);
    // Gives out a defined value should the error report return.
    return GV_Undefined(nullptr, 0, out);
}
// Clamping sends an index outside 0..15 to element 0, so argument[20] = v writes argument 0 if at
// least one argument was supplied. An index within 0..15 but past the supplied count, such as 3
// with two arguments, is ignored. Reading those same indices is a fatal error instead.
bool SV_Argument(VLObjectBase*, int32_t index, const ScriptValue* value) {
    int32_t n = Variable_ClampElement(index, 15);
    if (n < g_CurrentArgumentCount && g_CurrentArguments) g_CurrentArguments[n] = *value;
    return true;
}
// A count of 3 means argument0 to argument2 hold values and argument3 reads undefined.
bool GV_ArgumentCount(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_CurrentArgumentCount);
    return true;
}

// Sets all 64 payload bits, which keeps this value distinct from pointer_null although both have
// the pointer kind.
bool GV_PointerInvalid(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_PTR;
    out->flags = 0;
    out->v64 = -1;
    return true;
}
bool GV_PointerNull(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_PTR;
    out->flags = 0;
    out->ptr = nullptr;
    return true;
}
bool GV_NaN(VLObjectBase*, int32_t, ScriptValue* out) {
    // The quiet NaN with the sign bit set.
    out->kind = VALUE_REAL;
    out->flags = 0;
    // Stored as raw bits so that the sign is exact: 0xFFF8 is the sign bit, eleven exponent bits
    // all set, and the top fraction bit that makes the NaN quiet.
    out->v64 = static_cast<int64_t>(0xFFF8000000000000ull);
    return true;
}
bool GV_Infinity(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, std::numeric_limits<double>::infinity());
    return true;
}

bool GV_ErrorOccurred(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_ErrorOccurred ? 1.0 : 0.0);
    return true;
}
bool SV_ErrorOccurred(VLObjectBase*, int32_t, const ScriptValue* value) {
    // Exactly 0.5 sets the flag here, whereas Variable_Flag takes 0.5 as false. Negative numbers
    // and NaN clear it, since the comparison fails for them.
    g_ErrorOccurred = Variable_RealOf(value) >= 0.5;
    return true;
}
bool GV_ErrorLast(VLObjectBase*, int32_t, ScriptValue* out) {
    // The kind is reset before the string is stored, so ScriptValue_SetString does not meet the
    // kind out had before.
    out->kind = VALUE_UNDEFINED;
    ScriptValue_SetString(out, g_LastError.c_str());
    return true;
}
// A value that is not a string clears the message: writing 5 stores an empty text, not "5". The
// null check is needed because a std::string must not be assigned a null pointer.
bool SV_ErrorLast(VLObjectBase*, int32_t, const ScriptValue* value) {
    const char* text = value->Kind() == VALUE_STRING ? ScriptValue_GetCString(value) : nullptr;
    g_LastError = text ? text : "";
    return true;
}

// The running event as the dispatcher keeps it.
bool GV_EventType(VLObjectBase*, int32_t, ScriptValue* out) {
    // Read from the dispatcher's record at the moment of the call, so the answer changes with the
    // running event.
    VariableOut_Real(out, g_CurrentEvent.type);
    return true;
}
bool GV_EventNumber(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_CurrentEvent.subtype);
    return true;
}
bool GV_EventObject(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_CurrentEvent.object);
    return true;
}
bool GV_EventAction(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, 0);  // an event holds one action
    return true;
}
bool GV_ArgumentRelative(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

// A variable whose owner supplies its accessors (the game values, the input layer, the rooms), else a
// placeholder.
void AddOwnedOrPlaceholder(const char* name) {
    // These defaults stand when no owner claims the name: it reads undefined, and the null setter
    // makes it read-only.
    BuiltinGetter getter = GV_Undefined;
    BuiltinSetter setter = nullptr;
    // The owners are asked in the order game, input, rooms, and the first to accept ends the
    // search, so a name known to two of them goes to the earlier one. The result of the last
    // lookup can be ignored because the defaults cover a miss.
    if (!Variable_GameAccessors(name, &getter, &setter) && !Variable_InputAccessors(name, &getter, &setter)) {
        Variable_RoomAccessors(name, &getter, &setter);
    }
    // Runs whether or not an owner was found; skipping a name would move every later id down by
    // one.
    Variable_AddBuiltin(name, getter, setter);
}

}  // namespace

// Registration order decides the ids, so this must run when the 86 instance variables are already
// in the table. Inserting, removing or moving a name here shifts all ids after it, the platform's
// six included; the table test pins several of them.
void Variable_RegisterGlobalBuiltins() {
    Variable_AddBuiltin("argument_relative", GV_ArgumentRelative, nullptr);
    Variable_AddBuiltin("argument", GV_Argument, SV_Argument);
    // A template argument must be a compile-time constant, so the loop cannot instantiate the
    // accessors from i. Position i in both arrays must hold the accessor for N = i, or a name
    // would reach the wrong argument.
    const BuiltinGetter argumentGetters[16] = {GV_ArgumentN<0>,  GV_ArgumentN<1>,  GV_ArgumentN<2>,  GV_ArgumentN<3>,
                                               GV_ArgumentN<4>,  GV_ArgumentN<5>,  GV_ArgumentN<6>,  GV_ArgumentN<7>,
                                               GV_ArgumentN<8>,  GV_ArgumentN<9>,  GV_ArgumentN<10>, GV_ArgumentN<11>,
                                               GV_ArgumentN<12>, GV_ArgumentN<13>, GV_ArgumentN<14>, GV_ArgumentN<15>};
    const BuiltinSetter argumentSetters[16] = {SV_ArgumentN<0>,  SV_ArgumentN<1>,  SV_ArgumentN<2>,  SV_ArgumentN<3>,
                                               SV_ArgumentN<4>,  SV_ArgumentN<5>,  SV_ArgumentN<6>,  SV_ArgumentN<7>,
                                               SV_ArgumentN<8>,  SV_ArgumentN<9>,  SV_ArgumentN<10>, SV_ArgumentN<11>,
                                               SV_ArgumentN<12>, SV_ArgumentN<13>, SV_ArgumentN<14>, SV_ArgumentN<15>};
    for (int i = 0; i < 16; ++i) {
        // The buffer lasts for one pass, so this relies on the table keeping its own copy of the
        // name. The longest, argument15, takes 11 bytes with its terminator. Argument i gets id 88
        // + i.
        char name[16];
        std::snprintf(name, sizeof name, "argument%d", i);
        Variable_AddBuiltin(name, argumentGetters[i], argumentSetters[i]);
    }
    Variable_AddBuiltin("argument_count", GV_ArgumentCount, nullptr);
    AddOwnedOrPlaceholder("debug_mode");
    Variable_AddBuiltin("pointer_invalid", GV_PointerInvalid, nullptr);
    Variable_AddBuiltin("pointer_null", GV_PointerNull, nullptr);
    Variable_AddBuiltin("undefined", GV_Undefined, nullptr);
    Variable_AddBuiltin("NaN", GV_NaN, nullptr);
    Variable_AddBuiltin("infinity", GV_Infinity, nullptr);
    // These eight take ids 111 to 118, which puts score at 116.
    for (const char* name :
         {"room", "room_first", "room_last", "transition_kind", "transition_steps", "score", "lives", "health"}) {
        AddOwnedOrPlaceholder(name);
    }
    // These 78 names take ids 119 to 196. The color and colour spellings are separate entries with
    // their own ids, so each needs its own accessors from an owner.
    for (const char* name : {"game_id",
                             "game_guid",
                             "game_display_name",
                             "game_project_name",
                             "game_save_id",
                             "working_directory",
                             "temp_directory",
                             "program_directory",
                             "instance_count",
                             "instance_id",
                             "room_width",
                             "room_height",
                             "room_caption",
                             "room_speed",
                             "room_persistent",
                             "background_color",
                             "background_showcolor",
                             "background_colour",
                             "background_showcolour",
                             "background_visible",
                             "background_foreground",
                             "background_index",
                             "background_x",
                             "background_y",
                             "background_width",
                             "background_height",
                             "background_htiled",
                             "background_vtiled",
                             "background_xscale",
                             "background_yscale",
                             "background_hspeed",
                             "background_vspeed",
                             "background_blend",
                             "background_alpha",
                             "view_enabled",
                             "view_current",
                             "view_visible",
                             "view_xview",
                             "view_yview",
                             "view_wview",
                             "view_hview",
                             "view_xport",
                             "view_yport",
                             "view_wport",
                             "view_hport",
                             "view_angle",
                             "view_hborder",
                             "view_vborder",
                             "view_hspeed",
                             "view_vspeed",
                             "view_object",
                             "view_surface_id",
                             "view_camera",
                             "mouse_x",
                             "mouse_y",
                             "mouse_button",
                             "mouse_lastbutton",
                             "keyboard_key",
                             "keyboard_lastkey",
                             "keyboard_lastchar",
                             "keyboard_string",
                             "cursor_sprite",
                             "show_score",
                             "show_lives",
                             "show_health",
                             "caption_score",
                             "caption_lives",
                             "caption_health",
                             "fps",
                             "fps_real",
                             "current_time",
                             "current_year",
                             "current_month",
                             "current_day",
                             "current_weekday",
                             "current_hour",
                             "current_minute",
                             "current_second"}) {
        AddOwnedOrPlaceholder(name);
    }
    // Ids 197 to 200, all without a setter: scripts can read the running event but not change it
    // through these names.
    Variable_AddBuiltin("event_type", GV_EventType, nullptr);
    Variable_AddBuiltin("event_number", GV_EventNumber, nullptr);
    Variable_AddBuiltin("event_object", GV_EventObject, nullptr);
    Variable_AddBuiltin("event_action", GV_EventAction, nullptr);
    AddOwnedOrPlaceholder("secure_mode");
    Variable_AddBuiltin("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred);
    Variable_AddBuiltin("error_last", GV_ErrorLast, SV_ErrorLast);
    AddOwnedOrPlaceholder("application_surface");
    // Id 205, the last of the global group; the platform's first variable must follow it directly.
    Variable_AddBuiltin("font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize);
}

namespace {

// Shared by the platform's six getters, so they all answer with a real and report success.
bool GV_Real(ScriptValue* out, double value) {
    *out = ScriptValue::Real(value);
    return true;
}
// Games compare os_type with os_windows: the platform answers as that system's runner did.
bool GV_OsType(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, 0); }
// Asked again on every read; no result is cached here.
bool GV_OsDevice(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, OS_GetDevice()); }
bool GV_OsVersion(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, OS_GetVersion()); }
bool GV_OsBrowser(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, -1); }
// Takes the client width the window record holds at the time of the read, so a changed record
// shows up on the next read.
bool GV_BrowserWidth(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, g_Window.clientWidth); }
bool GV_BrowserHeight(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, g_Window.clientHeight); }

}  // namespace

// The platform's six read-only variables.
void Variable_RegisterPlatformBuiltins() {
    // Must run after the global group has been registered: os_type then gets id 206 and
    // browser_height 211, which ends the table at 212 entries. The null setters make writes to all
    // six fail.
    Variable_AddBuiltin("os_type", GV_OsType, nullptr);
    Variable_AddBuiltin("os_device", GV_OsDevice, nullptr);
    Variable_AddBuiltin("os_version", GV_OsVersion, nullptr);
    Variable_AddBuiltin("os_browser", GV_OsBrowser, nullptr);
    Variable_AddBuiltin("browser_width", GV_BrowserWidth, nullptr);
    Variable_AddBuiltin("browser_height", GV_BrowserHeight, nullptr);
}
