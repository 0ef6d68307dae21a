#pragma once
// Creating, copying, changing, destroying, finding and counting the instances of the current room:
// the workers that the instance built-ins, the action library and the instance-layer built-ins
// share, and the two entries compiled code calls directly.

#include <cstdint>

class CInstance;
struct ScriptValue;

// Instances marked destroyed since the last removal pass (the removal uses it).
extern int32_t g_InstancesMarkedDestroyed;
// The header option that makes the creation and find built-ins return instances as object values.
extern bool g_InstancesAsReferences;

// Creation in the current room with the pre-create and create events; null when not created.
CInstance* Instance_Create(int32_t objectIndex, float x, float y);
CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, int32_t depth);
CInstance* Instance_CreateLayer(int32_t objectIndex, float x, float y, int32_t layerId);
CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName);

void Instance_Change(CInstance* instance, int32_t objectIndex, bool performEvents);
void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents);
// The full destroy path: destroy and clean-up events once, then marked for removal.
void Instance_Destroy(CInstance* instance);
void Instance_DestroyAtPosition(float x, float y);
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool performEvents);
int32_t Instance_Number(int32_t target);
CInstance* Instance_Nearest(float x, float y, int32_t target);
CInstance* Instance_Furthest(float x, float y, int32_t target);

// Entries for compiled code.
void ZSL_instance_destroy(CInstance* self, CInstance* other, int argc, ScriptValue* args);
bool ZSL_instance_exists(CInstance* self, CInstance* other, int32_t target);

// The id of the n-th entry of the current room's active list, -4 when out of range.
int32_t Instance_IdAt(int32_t n);
