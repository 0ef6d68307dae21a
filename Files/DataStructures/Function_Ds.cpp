// The built-ins that belong to no single kind of data structure (ds_exists, ds_set_precision) and
// the release-mode switch of the grid cell accessors.
#include "Files/DataStructures/Function_Ds.h"

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

namespace {

// The kind numbers scripts pass as ds_type_map … ds_type_priority.
enum DsKind : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

bool Exists(int32_t kind, int32_t index) {
    switch (kind) {
        case DS_TYPE_MAP: return g_DsMaps.Find(index) != nullptr;
        case DS_TYPE_LIST: return g_DsLists.Find(index) != nullptr;
        case DS_TYPE_STACK: return g_DsStacks.Find(index) != nullptr;
        case DS_TYPE_QUEUE: return g_DsQueues.Find(index) != nullptr;
        case DS_TYPE_GRID: return g_DsGrids.Find(index) != nullptr;
        case DS_TYPE_PRIORITY: return g_DsPriorities.Find(index) != nullptr;
        default: return false;
    }
}

// Never reports: an unknown kind or a dead index is simply 0.
DS_BUILTIN(F_DsExists) {
    DsMutexHold hold;
    Result_SetReal(result, 1.0);
    const int32_t index = VLGetInt32(args, 0);
    const int32_t kind = VLGetInt32(args, 1);
    Result_SetReal(result, Exists(kind, index) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsSetPrecision) { Ds_SetPrecision(VLGetReal(args, 0)); }

}  // namespace

void DsGrid_SelectAccessors(bool checked) {
    DsChecks_Set(checked);
    Function_Replace("ds_grid_set", checked ? F_DsGridSet : DsGrid_SetUnchecked);
    Function_Replace("ds_grid_get", checked ? F_DsGridGet : DsGrid_GetUnchecked);
}

constexpr BuiltinRow kDsBuiltins[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
};
const BuiltinTable Ds_Builtins = kDsBuiltins;

// The runtime-wide release-mode switch swaps the same two bodies.
constexpr BuiltinRow kDsGridUncheckedBuiltins[] = {
    {"ds_grid_set", DsGrid_SetUnchecked, 4},
    {"ds_grid_get", DsGrid_GetUnchecked, 3},
};
const BuiltinTable DsGrid_UncheckedBuiltins = kDsGridUncheckedBuiltins;
