#pragma once
// The script-facing side of the data structures: the "DS.." group of built-ins, the switch between
// the checked and unchecked grid cell accessors, and the entry points other subsystems call.

#include <cstdint>

struct ScriptValue;
class CInstance;

// Registers the "DS.." group (130 built-ins) in its fixed order; the registrar of built-in groups
// prints the group's label first. Binds the checked grid cell accessors.
void Function_Data_Structures_Register();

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

// Map filling for other subsystems (network event maps, platform results). Each takes "DsMutex";
// false when the index names no live map or the key already exists.
bool DsMap_AddString(int32_t mapIndex, const char* key, const char* value);
bool DsMap_AddReal(int32_t mapIndex, const char* key, double value);
// The entry point compiled code calls in place of ds_map_add: a missing map is a fatal error
// ("Data structure with index %d, does not exist").
bool DsMap_Add(int32_t mapIndex, const ScriptValue& key, const ScriptValue& value);

// The parts of the group, in the order Function_Data_Structures_Register runs them.
void Function_DsStack_Register();
void Function_DsQueue_Register();
void Function_DsList_Register();
void Function_DsMap_Register();  // ends with the four ds_map_secure_ built-ins
void Function_DsSecure_Register();
void Function_DsPriority_Register();
void Function_DsGrid_Register();

// json_encode and json_decode; they belong to the "File.." group, between the ini built-ins and
// zip_unzip.
void Function_Json_Register();
