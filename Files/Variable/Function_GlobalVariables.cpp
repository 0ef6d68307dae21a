// The global group of built-in variables (ids 86 to 205) and the platform's six. Their getters
// ignore the self object. This file holds the arguments of the running script, the constant-like
// values, the running event and the error state; the game-wide values
// (Function_GameVariables.cpp), the input variables (Function_InputVariables.cpp) and the room's
// (Files/Room/RoomVariables.cpp) come from their group files. The order of the ids stands in
// Variable_BuiltIn.cpp.

#include <cmath>
#include <cstdio>
#include <limits>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Font/Function_Font.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/OS/OS_Info.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Function_VariableGroups.h"

namespace {

bool GV_Undefined(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_UNDEFINED;
    out->flags = 0;
    out->v64 = 0;
    return true;
}

// argumentN: element read and write of argument N; undefined past the count.
template <int N>
bool GV_ArgumentN(VLObjectBase*, int32_t index, ScriptValue* out) {
    if (N >= g_CurrentArgumentCount || !g_CurrentArguments) return GV_Undefined(nullptr, 0, out);
    ScriptValue_GetElement(out, &g_CurrentArguments[N], index);
    return true;
}
template <int N>
bool SV_ArgumentN(VLObjectBase*, int32_t index, const ScriptValue* value) {
    // The argument array holds exactly the supplied arguments: a write past them is ignored.
    if (N < g_CurrentArgumentCount && g_CurrentArguments) ScriptValue_SetElement(&g_CurrentArguments[N], value, index);
    return true;
}

// argument[i]: a copy of the whole argument; an element that was not supplied is a fatal error.
bool GV_Argument(VLObjectBase*, int32_t index, ScriptValue* out) {
    if (index >= 0 && index < g_CurrentArgumentCount && g_CurrentArguments) {
        out->kind = VALUE_UNDEFINED;
        *out = g_CurrentArguments[index];
        return true;
    }
    Error_Report("illegal access of argument, argument is not provided to script", true);
    return GV_Undefined(nullptr, 0, out);
}
bool SV_Argument(VLObjectBase*, int32_t index, const ScriptValue* value) {
    int32_t n = Variable_ClampElement(index, 15);
    if (n < g_CurrentArgumentCount && g_CurrentArguments) g_CurrentArguments[n] = *value;
    return true;
}
bool GV_ArgumentCount(VLObjectBase*, int32_t, ScriptValue* out) {
    VariableOut_Real(out, g_CurrentArgumentCount);
    return true;
}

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
    g_ErrorOccurred = Variable_RealOf(value) >= 0.5;
    return true;
}
bool GV_ErrorLast(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_UNDEFINED;
    ScriptValue_SetString(out, g_LastError.c_str());
    return true;
}
bool SV_ErrorLast(VLObjectBase*, int32_t, const ScriptValue* value) {
    const char* text = value->Kind() == VALUE_STRING ? ScriptValue_GetCString(value) : nullptr;
    g_LastError = text ? text : "";
    return true;
}

// The running event as the dispatcher keeps it.
bool GV_EventType(VLObjectBase*, int32_t, ScriptValue* out) {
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

bool GV_Real(ScriptValue* out, double value) {
    *out = ScriptValue::Real(value);
    return true;
}
// Games compare os_type with os_windows: the platform answers as that system's runner did.
bool GV_OsType(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, 0); }
bool GV_OsDevice(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, OS_GetDevice()); }
bool GV_OsVersion(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, OS_GetVersion()); }
bool GV_OsBrowser(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, -1); }
bool GV_BrowserWidth(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, g_Window.clientWidth); }
bool GV_BrowserHeight(VLObjectBase*, int32_t, ScriptValue* out) { return GV_Real(out, g_Window.clientHeight); }

// The group's own rows and the platform's six read-only variables; the game-wide values, the input
// variables and the room's come from their group files.
const BuiltinVariableRow kRows[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    {"argument0", GV_ArgumentN<0>, SV_ArgumentN<0>},
    {"argument1", GV_ArgumentN<1>, SV_ArgumentN<1>},
    {"argument2", GV_ArgumentN<2>, SV_ArgumentN<2>},
    {"argument3", GV_ArgumentN<3>, SV_ArgumentN<3>},
    {"argument4", GV_ArgumentN<4>, SV_ArgumentN<4>},
    {"argument5", GV_ArgumentN<5>, SV_ArgumentN<5>},
    {"argument6", GV_ArgumentN<6>, SV_ArgumentN<6>},
    {"argument7", GV_ArgumentN<7>, SV_ArgumentN<7>},
    {"argument8", GV_ArgumentN<8>, SV_ArgumentN<8>},
    {"argument9", GV_ArgumentN<9>, SV_ArgumentN<9>},
    {"argument10", GV_ArgumentN<10>, SV_ArgumentN<10>},
    {"argument11", GV_ArgumentN<11>, SV_ArgumentN<11>},
    {"argument12", GV_ArgumentN<12>, SV_ArgumentN<12>},
    {"argument13", GV_ArgumentN<13>, SV_ArgumentN<13>},
    {"argument14", GV_ArgumentN<14>, SV_ArgumentN<14>},
    {"argument15", GV_ArgumentN<15>, SV_ArgumentN<15>},
    {"argument_count", GV_ArgumentCount, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"NaN", GV_NaN, nullptr},
    {"infinity", GV_Infinity, nullptr},
    {"event_type", GV_EventType, nullptr},
    {"event_number", GV_EventNumber, nullptr},
    {"event_object", GV_EventObject, nullptr},
    {"event_action", GV_EventAction, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    {"font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize},
    {"os_type", GV_OsType, nullptr},
    {"os_device", GV_OsDevice, nullptr},
    {"os_version", GV_OsVersion, nullptr},
    {"os_browser", GV_OsBrowser, nullptr},
    {"browser_width", GV_BrowserWidth, nullptr},
    {"browser_height", GV_BrowserHeight, nullptr},
};

}  // namespace

extern const BuiltinVariableTable Variable_GlobalVariables = kRows;
