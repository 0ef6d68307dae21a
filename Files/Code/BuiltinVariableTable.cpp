// The built-in variables' table and the split of its variables into those of the game as a whole
// and those of each instance.
#include "Files/Code/BuiltinVariableTable.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/StringHashMap.h"
#include "Platform/MemoryManager.h"

namespace {

// Keeps the built-in variables in a fixed table and routes every variable read or write by its id.
// An id is the position at which the variable was registered, and a hash index maps names back to
// those ids. Ids below BUILTIN_VARIABLE_ID_END go to the registered getter or setter, while higher
// ones name slots on the object passed as self. Registration has to come before lookups, and
// clearing the table makes earlier ids invalid. The list of game-wide names stands apart from the
// table and does not depend on what is registered.
BuiltinVariable g_table[BUILTIN_VARIABLE_LIMIT];
int32_t g_count = 0;
// Null until the first registration and again after a clear, so each user tests it first.
StringHashMap* g_index = nullptr;
// Handed out by reference for an unknown id. Its getter and setter are null, so a caller has to
// check them before calling.
const BuiltinVariable kEmptyEntry = {nullptr, nullptr, nullptr, 0};

// Ids run without gaps from 0 to g_count - 1, so a range test is enough.
bool Registered(int32_t id) { return id >= 0 && id < g_count; }

// The names of the built-in variables that belong to the game as a whole.
constexpr const char* kGlobalBuiltIns[] = {
    "application_surface",
    "argument",
    "argument0",
    "argument1",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument_count",
    "argument_relative",
    "async_load",
    "background_alpha",
    "background_blend",
    "background_color",
    "background_colour",
    "background_foreground",
    "background_height",
    "background_hspeed",
    "background_htiled",
    "background_index",
    "background_showcolor",
    "background_showcolour",
    "background_visible",
    "background_vspeed",
    "background_vtiled",
    "background_width",
    "background_x",
    "background_xscale",
    "background_y",
    "background_yscale",
    "browser_height",
    "browser_width",
    "caption_health",
    "caption_lives",
    "caption_score",
    "current_day",
    "current_hour",
    "current_minute",
    "current_month",
    "current_second",
    "current_time",
    "current_weekday",
    "current_year",
    "cursor_sprite",
    "debug_mode",
    "delta_time",
    "display_aa",
    "error_last",
    "error_occurred",
    "event_action",
    "event_number",
    "event_object",
    "event_type",
    "fps",
    "fps_real",
    "game_display_name",
    "game_id",
    "game_project_name",
    "game_save_id",
    "zandrel_pro",
    "zandrel_registered",
    "zandrel_version",
    "health",
    "iap_data",
    "instance_count",
    "instance_id",
    "keyboard_key",
    "keyboard_lastchar",
    "keyboard_lastkey",
    "keyboard_string",
    "lives",
    "mouse_button",
    "mouse_lastbutton",
    "mouse_x",
    "mouse_y",
    "os_browser",
    "os_device",
    "os_type",
    "os_version",
    "pointer_invalid",
    "pointer_null",
    "program_directory",
    "room",
    "room_caption",
    "room_first",
    "room_height",
    "room_last",
    "room_persistent",
    "room_speed",
    "room_width",
    "score",
    "secure_mode",
    "show_health",
    "show_lives",
    "show_score",
    "temp_directory",
    "transition_color",
    "transition_kind",
    "transition_steps",
    "undefined",
    "view_angle",
    "view_current",
    "view_enabled",
    "view_hborder",
    "view_hport",
    "view_hspeed",
    "view_hview",
    "view_object",
    "view_surface_id",
    "view_camera",
    "view_vborder",
    "view_visible",
    "view_vspeed",
    "view_wport",
    "view_wview",
    "view_xport",
    "view_xview",
    "view_yport",
    "view_yview",
};
}  // namespace

// Compares the name with each entry in turn, case included. The list is not in strict alphabetical
// order, so a binary search would miss names. A name listed here gives true even if no such
// variable has been registered.
bool Variable_IsGlobalBuiltIn(const char* name) {
    if (!name) return false;
    for (const char* entry : kGlobalBuiltIns) {
        if (std::strcmp(entry, name) == 0) return true;
    }
    return false;
}

void Variable_AddBuiltin(const char* name, BuiltinGetter getter, BuiltinSetter setter) {
    // When the table is full the variable is dropped with a console message. No id is used up and
    // the name will not be found.
    if (g_count >= BUILTIN_VARIABLE_LIMIT) {
        ReleaseConsole->Output("%s\n", "INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!g_index) g_index = new StringHashMap(128);
    BuiltinVariable& entry = g_table[g_count];
    Mem_Free(entry.name);
    entry.name = String_Duplicate(name);
    entry.getter = getter;
    entry.setter = setter;
    // A null setter marks the variable as read-only, and Variable_SetValue then refuses writes
    // without calling anything.
    entry.canSet = setter != nullptr;
    // The index keys the entry's own copy: a caller's text need not outlive the registration.
    g_index->Insert(entry.name, g_count);
    // Raised last, so the entry is complete before Registered accepts its id.
    ++g_count;
}

// The index uses the entries' names as its keys, so it is deleted together with them and must not
// be searched once they are freed. The next registration builds a new index and starts again at id
// 0.
void Variable_ClearBuiltins() {
    for (int32_t i = 0; i < BUILTIN_VARIABLE_LIMIT; ++i) {
        Mem_Free(g_table[i].name);
        g_table[i] = kEmptyEntry;
    }
    g_count = 0;
    delete g_index;
    g_index = nullptr;
}

int32_t Variable_FindBuiltin(const char* name) {
    // Before any registration there is no index, and the answer is the usual -1 for not found.
    if (!g_index || !name) return -1;
    return g_index->Find(name);
}

const char* Variable_BuiltinName(int32_t id) {
    return Registered(id) ? g_table[id].name : "<unknown built-in variable>";
}

int32_t Variable_BuiltinCount() { return g_count; }

const BuiltinVariable& Variable_BuiltinEntry(int32_t id) { return Registered(id) ? g_table[id] : kEmptyEntry; }

int32_t Variable_BuiltinIndexCapacity() { return g_index ? g_index->Capacity() : 0; }

bool Variable_GetValue(VLObjectBase* self, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    // Whatever out held is released first, so a live value left there by the caller is not lost
    // when it is marked unset.
    ScriptValue_Free(out);
    // Set before any lookup, so the early false returns below leave out as a valid unset value
    // rather than whatever the caller had in it.
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
    // As an unsigned number a negative id is huge, so this single comparison keeps it away from
    // the table.
    if (static_cast<uint32_t>(id) < static_cast<uint32_t>(BUILTIN_VARIABLE_ID_END)) {
        // Ids between the registered count and BUILTIN_VARIABLE_ID_END are reserved for built-ins
        // but have no getter to call.
        if (!Registered(id)) return false;
        return g_table[id].getter(self, arrayIndex, out);
    }
    if (!self || !self->DeclaresSlots()) return false;
    ScriptValue* slot = self->FindSlot(id - VARIABLE_SLOT_BASE);
    // Reading never creates a slot: a variable that was not set gives false, and out stays unset.
    if (!slot) return false;
    return ScriptValue_GetElement(out, slot, arrayIndex);
}

bool Variable_SetValue(VLObjectBase* self, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (id < BUILTIN_VARIABLE_ID_END) {
        // An unknown id and a read-only variable give the same false, so the caller cannot tell
        // them apart from the result.
        if (!Registered(id) || !g_table[id].canSet) return false;
        return g_table[id].setter(self, arrayIndex, value);
    }
    if (self && self->DeclaresSlots()) {
        // Unlike a read, a write creates the slot when it does not exist yet. With no object, or
        // one that declares no slots, nothing is stored and the call still returns true.
        ScriptValue_SetElement(self->FindOrAllocSlot(id - VARIABLE_SLOT_BASE), value, arrayIndex);
    }
    return true;
}
