#pragma once
// The script-facing side of the data structures: the "DS.." group of built-ins, the switch between
// the checked and unchecked grid cell accessors, and the entry points other subsystems call.

#include <cstdint>

#include "Files/Code/Code_Function.h"

struct ScriptValue;
class CInstance;

// The "DS.." group (130 built-ins) is these tables in this order: Ds_Builtins (ds_set_precision,
// ds_exists), DsStack_Builtins, DsQueue_Builtins, DsList_Builtins, DsMap_Builtins,
// DsSecure_Builtins (the four ds_map_secure_ built-ins), DsPriority_Builtins, DsGrid_Builtins.
extern const BuiltinTable Ds_Builtins;
extern const BuiltinTable DsStack_Builtins;
extern const BuiltinTable DsQueue_Builtins;
extern const BuiltinTable DsList_Builtins;
extern const BuiltinTable DsMap_Builtins;
extern const BuiltinTable DsSecure_Builtins;
extern const BuiltinTable DsPriority_Builtins;
extern const BuiltinTable DsGrid_Builtins;
// The unchecked bodies of ds_grid_set and ds_grid_get, which the runtime-wide release-mode switch
// puts in place of the checked ones (Function_SetUncheckedVariants).
extern const BuiltinTable DsGrid_UncheckedBuiltins;

// The release-mode switch: true binds the checked bodies of "ds_grid_set" and then "ds_grid_get",
// false the unchecked ones, and sets the checks switch the compiled grid accessors read.
void DsGrid_SelectAccessors(bool checked);
// The cell accessors themselves: the checked bodies report a bad index and print a cell outside the
// grid; the unchecked ones skip both, yet still ignore a call that names no cell.
void F_DsGridGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DsGridSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void DsGrid_GetUnchecked(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void DsGrid_SetUnchecked(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The list the instance and collision queries fill: the live list, or null after reporting
// "Data structure with index does not exist.".
class CDS_List;
CDS_List* DsList_FindOrReport(int32_t index);

// json_encode and json_decode; they belong to the "File.." group, between the ini built-ins and
// zip_unzip.
extern const BuiltinTable Json_Builtins;
