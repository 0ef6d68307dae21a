/*
 * Gives the built-in variables their ids and carries reads and writes from a target number to
 * instances. Variable_InitBuiltins adds the names in two fixed orders, taking getters and setters
 * from the modules' tables, and has to run before a name is looked up. A target of -3 means the
 * room's active instances, a number from INSTANCE_ID_BASE up one instance, and a smaller one from
 * 0 up the instances of an object. A read uses the first match, while a write reaches each match.
 * The helpers at the end turn script values into integers, flags and floats.
 */
#include "Files/Variable/Variable_BuiltIn.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/Instance.h"
#include "Files/Variable/Variable_FromTarget.h"
#include "Files/Variable/Variable_Globals.h"
#include "Platform/MemoryManager.h"

// The number of per-instance built-ins: ids below it belong to instances, ids from it up to the
// global list.
int32_t Variable_InstanceBuiltinCount = 0;
// Raised when a read finds no instance for its target, which lets Variable_GetFromTarget choose
// its message. Variable_TryGetFromTarget lowers it at the start of each read.
uint8_t Variable_TargetNotFound = 0;

namespace {

// The order that fixes every built-in variable's id. Compiled game code and saved games hold these
// ids: a new variable goes at the end of its group, and none moves.
const char* const kInstanceOrder[] = {
    "x",
    "y",
    "xprevious",
    "yprevious",
    "xstart",
    "ystart",
    "hspeed",
    "vspeed",
    "direction",
    "speed",
    "friction",
    "gravity",
    "gravity_direction",
    "in_collision_tree",
    "object_index",
    "id",
    "alarm",
    "solid",
    "visible",
    "persistent",
    "depth",
    "bbox_left",
    "bbox_right",
    "bbox_top",
    "bbox_bottom",
    "sprite_index",
    "image_index",
    "image_single",
    "image_number",
    "sprite_width",
    "sprite_height",
    "sprite_xoffset",
    "sprite_yoffset",
    "image_xscale",
    "image_yscale",
    "image_angle",
    "image_alpha",
    "image_blend",
    "image_speed",
    "mask_index",
    "path_index",
    "path_position",
    "path_positionprevious",
    "path_speed",
    "path_scale",
    "path_orientation",
    "path_endaction",
    "timeline_index",
    "timeline_position",
    "timeline_speed",
    "timeline_running",
    "timeline_loop",
    "async_load",
    "event_data",
    "phy_rotation",
    "phy_position_x",
    "phy_position_y",
    "phy_angular_velocity",
    "phy_linear_velocity_x",
    "phy_linear_velocity_y",
    "phy_speed_x",
    "phy_speed_y",
    "phy_angular_damping",
    "phy_linear_damping",
    "phy_bullet",
    "phy_fixed_rotation",
    "phy_active",
    "phy_mass",
    "phy_inertia",
    "phy_com_x",
    "phy_com_y",
    "phy_speed",
    "phy_dynamic",
    "phy_kinematic",
    "phy_sleeping",
    "phy_position_xprevious",
    "phy_position_yprevious",
    "phy_collision_points",
    "phy_collision_x",
    "phy_collision_y",
    "phy_col_normal_x",
    "phy_col_normal_y",
    "display_aa",
    "delta_time",
    "webgl_enabled",
    "layer",
};
// Ids here continue after kInstanceOrder, so they depend on that list's length: the first name has
// the id Variable_InstanceBuiltinCount.
const char* const kGlobalOrder[] = {
    "argument_relative",
    "argument",
    "argument0",
    "argument1",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument_count",
    "debug_mode",
    "pointer_invalid",
    "pointer_null",
    "undefined",
    "NaN",
    "infinity",
    "room",
    "room_first",
    "room_last",
    "transition_kind",
    "transition_steps",
    "score",
    "lives",
    "health",
    "game_id",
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
    "current_second",
    "event_type",
    "event_number",
    "event_object",
    "event_action",
    "secure_mode",
    "error_occurred",
    "error_last",
    "application_surface",
    "font_texture_page_size",
    "os_type",
    "os_device",
    "os_version",
    "os_browser",
    "browser_width",
    "browser_height",
};

// A variable whose owner has not landed: reads give undefined.
bool ReadsUndefined(VLObjectBase*, int32_t, ScriptValue* out) {
    out->kind = VALUE_UNDEFINED;
    out->flags = 0;
    out->v64 = 0;
    // True makes this a successful read of undefined, not a failed one.
    return true;
}

const BuiltinVariableRow* FindRow(std::span<const AreaModule* const> modules, const char* name) {
    for (const AreaModule* module : modules) {
        for (const BuiltinVariableTable* table : module->variables) {
            for (const BuiltinVariableRow& row : *table) {
                // The first row with the name wins, in module order and then table order; a later
                // row of the same name is not reached.
                if (std::strcmp(row.name, name) == 0) return &row;
            }
        }
    }
    return nullptr;
}

void AddFromRows(std::span<const AreaModule* const> modules, const char* name) {
    const BuiltinVariableRow* row = FindRow(modules, name);
    // A name with no row is still added, with a getter that gives undefined and with no setter.
    // Leaving it out would lower the id of each name after it by one.
    Variable_AddBuiltin(name, row ? row->getter : ReadsUndefined, row ? row->setter : nullptr);
}

// The first live instance of the room's active list.
CInstance* FirstLiveInRoom() {
    if (!g_CurrentRoomInstances) return nullptr;
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
        if (at->IsLive()) return at;
    }
    return nullptr;
}

bool MatchesObject(CInstance* instance, int32_t objectIndex, bool withAncestors) {
    if (instance->objectIndex == objectIndex) return true;
    return withAncestors && instance->object && instance->object->HasAncestor(objectIndex);
}

CInstance* FirstLiveInArray(const InstanceArray& array, int32_t objectIndex, bool withAncestors) {
    for (int32_t i = 0; i < array.count; ++i) {
        CInstance* instance = array.items[i];
        if (instance->IsLive() && MatchesObject(instance, objectIndex, withAncestors)) return instance;
    }
    return nullptr;
}

CInstance* FirstLiveOfObject(int32_t objectIndex, bool withAncestors, bool searchActivation) {
    if (CObject* object = Object_Data(objectIndex)) {
        // The object's own list is searched first, then the instances waiting to change object,
        // then those waiting for activation. The first live one answers, so this order decides
        // which instance is read. withAncestors bears on the two arrays alone.
        for (InstanceNode* node = object->allInstances; node && node->instance; node = node->next) {
            if (node->instance->IsLive()) return node->instance;
        }
    }
    if (CInstance* found = FirstLiveInArray(Instance_PendingObjectChange, objectIndex, withAncestors)) return found;
    if (!searchActivation) return nullptr;
    return FirstLiveInArray(Instance_PendingActivation, objectIndex, withAncestors);
}

// An instance by id that is not marked for destruction (a deactivated one is accepted).
CInstance* UnmarkedById(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    return instance && (instance->instanceFlags & INSTANCE_MARKED) == 0 ? instance : nullptr;
}

// The instance a read addresses; null when the target denotes none.
CInstance* ReadTarget(int32_t target, bool ancestorsInDeferred, bool searchActivation) {
    if (target == -3) return FirstLiveInRoom();
    // Tested before the object case, since an instance id is also 0 or more. Negative targets
    // other than -3 fall through to null.
    if (target >= INSTANCE_ID_BASE) return UnmarkedById(target);
    if (target >= 0) return FirstLiveOfObject(target, ancestorsInDeferred, searchActivation);
    return nullptr;
}

}  // namespace

void Variable_InitBuiltins(std::span<const AreaModule* const> modules) {
    // Clearing first makes a second call number the names from the start again and not after the
    // old ones.
    Variable_ClearBuiltins();
    for (const char* name : kInstanceOrder) AddFromRows(modules, name);
    // Read between the two loops, when the table holds the instance names alone; taken later, it
    // would count global variables as per-instance.
    Variable_InstanceBuiltinCount = Variable_BuiltinCount();
    for (const char* name : kGlobalOrder) AddFromRows(modules, name);
}

void Variable_FreeBuiltins() {
    Variable_ClearBuiltins();
    Variable_FreeGlobalFlags();
}

bool Variable_TryGetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    // A false result has two causes: no instance, or a failed Variable_GetValue. The flag is
    // lowered first so that a 1 left by an earlier read cannot be taken for the first cause.
    Variable_TargetNotFound = 0;
    CInstance* instance = ReadTarget(target, true, true);
    if (!instance) {
        Variable_TargetNotFound = 1;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, out);
}

void Variable_GetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    // Dropped before the read so that an index error left by an earlier one is not reported for a
    // failure with another cause.
    g_ArrayIndexError.set = false;
    if (Variable_TryGetFromTarget(target, id, arrayIndex, out)) return;
    if (g_ArrayIndexError.set) {
        const ArrayIndexError& e = g_ArrayIndexError;
        Error_Fatal("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", e.row, e.column, e.rowCount,
                    e.rowLength, target, id, id, arrayIndex);
    } else if (Variable_TargetNotFound) {
        Error_Fatal("Unable to find any instance for object index '%d' name '%s'", target, Object_Name(target));
    } else {
        Error_Fatal("Variable Get %d (%d, %d)", target, id, arrayIndex);
    }
}

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    // With several instances, result holds the outcome of the last write: if the first of two
    // fails and the second succeeds, the call returns true. found records that a write was tried,
    // so a failed write is not reported as a missing instance.
    bool result = false;
    bool found = false;
    if (target == -3) {
        if (g_CurrentRoomInstances) {
            for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
                if (!at->IsLive()) continue;
                found = true;
                result = Variable_SetValue(at, id, arrayIndex, value);
            }
        }
        if (!found) Error_Fatal("Unable to find any instance for object index '%d'", target);
        return result;
    }
    if (target < 0) return false;
    if (target >= INSTANCE_ID_BASE) {
        // An instance addressed by id needs only to be unmarked, so a deactivated one is written
        // too; the loops over many instances test IsLive instead.
        if (CInstance* instance = UnmarkedById(target)) return Variable_SetValue(instance, id, arrayIndex, value);
        Error_Fatal("Unable to find any instance for object index '%d'", target);
        return false;
    }
    if (CObject* object = Object_Data(target)) {
        for (InstanceNode* node = object->allInstances; node && node->instance; node = node->next) {
            if (!node->instance->IsLive()) continue;
            found = true;
            result = Variable_SetValue(node->instance, id, arrayIndex, value);
        }
    }
    // Waiting instances are matched by ancestor as well, so a write to a parent object reaches a
    // waiting child. If one of them is written, its outcome replaces the result from the object's
    // own list.
    for (const InstanceArray* array : {&Instance_PendingActivation, &Instance_PendingObjectChange}) {
        for (int32_t i = 0; i < array->count; ++i) {
            CInstance* instance = array->items[i];
            if (!instance->IsLive() || !MatchesObject(instance, target, true)) continue;
            found = true;
            result = Variable_SetValue(instance, id, arrayIndex, value);
        }
    }
    if (!found) {
        CObject* object = Object_Data(target);
        Error_Fatal("Unable to find any instance for object index '%d' name '%s'", target,
                    object && object->name ? object->name : "(null)");
    }
    return result;
}

bool Variable_GetSlotFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out) {
    // Waiting instances are matched here by their exact object, unlike in
    // Variable_TryGetFromTarget. Variable_TargetNotFound is left as it is, so the return value is
    // the one sign of a missing instance.
    CInstance* instance = ReadTarget(target, false, true);
    if (!instance) return false;
    ScriptValue_GetElement(out, instance->FindOrAllocSlot(slot), arrayIndex);
    return true;
}

bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value) {
    auto write = [&](CInstance* instance) {
        ScriptValue_SetElement(instance->FindOrAllocSlot(slot), value, arrayIndex);
    };
    if (target == -3) {
        if (g_CurrentRoomInstances) {
            for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
                if (at->IsLive()) write(at);
            }
        }
        // True does not mean that an instance was written: an empty room gives it as well, as do
        // an unknown id and an object without instances. False is kept for negative targets other
        // than -3.
        return true;
    }
    if (target < 0) return false;
    if (target >= INSTANCE_ID_BASE) {
        if (CInstance* instance = UnmarkedById(target)) write(instance);
        return true;
    }
    if (CObject* object = Object_Data(target)) {
        for (InstanceNode* node = object->allInstances; node && node->instance; node = node->next) {
            if (node->instance->IsLive()) write(node->instance);
        }
    }
    for (int32_t i = 0; i < Instance_PendingObjectChange.count; ++i) {
        CInstance* instance = Instance_PendingObjectChange.items[i];
        // Narrower than Variable_SetOnTarget: instances waiting for activation are left out, and
        // those waiting to change object must have this very object index, not a child's.
        if (instance->IsLive() && instance->objectIndex == target) write(instance);
    }
    return true;
}

const char* Variable_TargetObjectName(int32_t target) {
    if (target == -3) {
        // The name for -3 is that of the first live instance, the one a read would use.
        if (CInstance* first = FirstLiveInRoom()) return Object_Name(first->objectIndex);
        Variable_TargetNotFound = 1;
        return "<unknown_object>";
    }
    if (target >= INSTANCE_ID_BASE) {
        if (CInstance* instance = UnmarkedById(target)) return Object_Name(instance->objectIndex);
        return "<unknown_object>";
    }
    if (target >= 0) return Object_Name(target);
    return "<unknown_object>";
}

double Variable_RealOf(const ScriptValue* value) {
    return value->Kind() == VALUE_REAL ? value->real : ScriptValue_ToReal(*value);
}

namespace {

int32_t RoundHalfEven(double real) {
    if (!std::isfinite(real)) return 0;
    double rounded = std::nearbyint(real);  // the default rounding mode: halves to even
    // The range is tested after rounding, since a cast outside int32 is undefined: 2147483647.4
    // becomes 2147483647 and passes, while 2147483647.5 rounds to 2147483648 and gives 0.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return 0;
    return static_cast<int32_t>(rounded);
}

}  // namespace

// 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
int32_t Variable_RoundedInt(const ScriptValue* value) { return RoundHalfEven(Variable_RealOf(value)); }

int32_t Variable_RoundedSingle(const ScriptValue* value) {
    // Narrowed to float before rounding, which can change the result: 2.50000001 becomes exactly
    // 2.5 and gives 2, where Variable_RoundedInt gives 3.
    return RoundHalfEven(static_cast<float>(Variable_RealOf(value)));
}

// On an integer, > 0.5 means 1 or more: 0.5 rounds to 0 and is false, 0.6 is true, and -1 is
// false.
bool Variable_Flag(const ScriptValue* value) { return Variable_RoundedInt(value) > 0.5; }

float Variable_FloatField(const ScriptValue* value) { return static_cast<float>(Variable_RealOf(value)); }

int32_t Variable_ClampElement(int32_t arrayIndex, int32_t lastElement) {
    // An index out of range falls to element 0, not to the nearest end: with a lastElement of 11,
    // both 12 and -1 give 0.
    return (arrayIndex < 0 || arrayIndex > lastElement) ? 0 : arrayIndex;
}
