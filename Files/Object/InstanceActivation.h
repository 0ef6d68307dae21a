#pragma once
// Deactivating and reactivating instances. The deactivated flag changes at once, so every search,
// event and collision skips a deactivated instance from then on; the instance is recorded in
// Instance_PendingActivation and moves between the room's active and deactivated lists when the
// frame flushes the deferred lists after the event phase.

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Function.h"

class CInstance;

void Instance_Deactivate(CInstance* instance);
void Instance_Reactivate(CInstance* instance);

// The live instances of the current room's active list (followed, while activation changes are
// pending, by the live ones of its deactivated list); and the deactivated, not destroyed instances.
std::vector<CInstance*> Activation_ActiveSet();
std::vector<CInstance*> Activation_DeactivatedSet();

// Whether an instance lies outside the region: by its bounding box, or (boxOnly false and the
// instance without sprite and mask) by its position. Touching the edge is not outside.
bool Activation_Outside(CInstance* instance, float left, float top, float right, float bottom, bool boxOnly);

void Instance_DeactivateAll(CInstance* self, bool notMe);
void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_ActivateAll();
void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_ActivateRegion(float left, float top, float width, float height, bool inside);
void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe);
// keep and remove name instances by id or by object (with descendants).
void Instance_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height, bool inside,
                                      bool notMe, const std::vector<double>& keep, const std::vector<double>& remove);

// The activation built-ins in their table order.
extern const BuiltinTable InstanceActivation_Builtins;
