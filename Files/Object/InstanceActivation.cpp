/*
 * Switches instances of the current room off and on by flag, and answers which are on or off at
 * this moment. The all and region operations first copy the matching instances into a vector
 * through Activation_ActiveSet or Activation_DeactivatedSet and only then flip flags, so the walk
 * does not depend on the lists staying put. The set builders also look in the opposite room list
 * while Instance_PendingActivation has entries, because a flipped instance changes lists only at
 * the flush. A caller to be spared is reactivated at the end.
 */
#include "Files/Object/InstanceActivation.h"

#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Object/Object.h"

namespace {

// Either index naming an existing sprite is enough; the hook answers -1 for one that does not
// exist.
bool HasShape(CInstance* instance) {
    return g_InstanceHooks.spriteFrameCount(instance->spriteIndex) >= 0 ||
           g_InstanceHooks.spriteFrameCount(instance->maskIndex) >= 0;
}

// Flags of 2 pass but 3 do not, so an instance already destroyed never enters the deactivated set.
bool Deactivated(const CInstance* instance) {
    return (instance->instanceFlags & (INSTANCE_DEACTIVATED | INSTANCE_MARKED)) == INSTANCE_DEACTIVATED;
}

// Whether one of the numbers names the instance: its id, its object or an existing ancestor object.
bool Names(const std::vector<double>& numbers, const CInstance* instance) {
    for (double number : numbers) {
        // The cast drops the fraction: 100002.7 names instance 100002.
        auto n = static_cast<int32_t>(number);
        if (n == instance->id || n == instance->objectIndex) return true;
        if (Object_Exists(n) && instance->object && instance->object->HasAncestor(n)) return true;
    }
    return false;
}

void ApplyNotMe(CInstance* self, bool notMe) {
    if (notMe && self && (self->instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED)) == INSTANCE_DEACTIVATED) {
        Instance_Reactivate(self);
    }
}

}  // namespace

void Instance_Deactivate(CInstance* instance) {
    Instance_PendingActivation.Add(instance);
    instance->SetDeactivated(true);
}

void Instance_Reactivate(CInstance* instance) {
    Instance_PendingActivation.Add(instance);
    instance->SetDeactivated(false);
}

std::vector<CInstance*> Activation_ActiveSet() {
    std::vector<CInstance*> set;
    if (!g_CurrentRoomInstances) return set;
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
        if (at->IsLive()) set.push_back(at);
    }
    // An instance reactivated earlier in this phase has a clear flag but still sits in the
    // inactive list.
    if (Instance_PendingActivation.count > 0) {
        for (CInstance* at = g_CurrentRoomInstances->inactive.first; at; at = at->nextInRoom) {
            if (at->IsLive()) set.push_back(at);
        }
    }
    g_ActiveListChanged = false;
    return set;
}

std::vector<CInstance*> Activation_DeactivatedSet() {
    // Built afresh at every use: a cached set could outlive instances removed since.
    std::vector<CInstance*> set;
    if (!g_CurrentRoomInstances) return set;
    // The reverse case: deactivated during this phase, yet still linked in the active list until
    // the flush.
    if (Instance_PendingActivation.count > 0) {
        for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
            if (Deactivated(at)) set.push_back(at);
        }
    }
    for (CInstance* at = g_CurrentRoomInstances->inactive.first; at; at = at->nextInRoom) {
        if (Deactivated(at)) set.push_back(at);
    }
    g_DeactivatedListChanged = false;
    return set;
}

bool Activation_Outside(CInstance* instance, float left, float top, float right, float bottom, bool boxOnly) {
    // With neither sprite nor mask the position decides. Against a right edge of 100, x = 100 is
    // not outside, x = 101 is.
    if (!boxOnly && !HasShape(instance)) {
        return instance->y > bottom || top > instance->y || instance->x > right || instance->x < left;
    }
    // A stale box would be compared at the instance's former place, so it is recomputed first.
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) g_InstanceHooks.computeBoundingBox(instance, true);
    return bottom < static_cast<float>(instance->bboxTop) || top > static_cast<float>(instance->bboxBottom) ||
           right < static_cast<float>(instance->bboxLeft) || left > static_cast<float>(instance->bboxRight);
}

void Instance_DeactivateAll(CInstance* self, bool notMe) {
    for (CInstance* instance : Activation_ActiveSet()) Instance_Deactivate(instance);
    // The caller went off with the rest, so it is switched back on here. The kind test keeps out
    // the global object, which can also be self.
    if (notMe && self && self->objectKind == OBJECT_KIND_INSTANCE && (self->instanceFlags & INSTANCE_MARKED) == 0) {
        Instance_Reactivate(self);
    }
}

void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target) {
    std::vector<CInstance*> done;
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (CInstance* at = iterator.Current(); at; iterator.Next(), at = iterator.Current()) {
        // Skipping what is already off also stops an instance met in two iterator stages from
        // being queued twice.
        if (!at->IsLive()) continue;
        at->SetDeactivated(true);
        done.push_back(at);
    }
    // Queued only after the walk, because the iterator's last stage reads
    // Instance_PendingActivation itself and would meet entries added on the way.
    for (CInstance* instance : done) Instance_PendingActivation.Add(instance);
}

void Instance_ActivateAll() {
    for (CInstance* instance : Activation_DeactivatedSet()) {
        if (Deactivated(instance)) Instance_Reactivate(instance);
    }
}

void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* instance = target == TARGET_SELF ? self : other;
        // Unlike the id branch below, this does not ask whether the instance is deactivated; it is
        // queued either way.
        if (instance && instance->objectKind == OBJECT_KIND_INSTANCE &&
            (instance->instanceFlags & INSTANCE_MARKED) == 0) {
            Instance_Reactivate(instance);
        }
        return;
    }
    if (target == TARGET_ALL) {
        Instance_ActivateAll();
        return;
    }
    if (target >= INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance && Deactivated(instance)) Instance_Reactivate(instance);
        return;
    }
    for (CInstance* instance : Activation_DeactivatedSet()) {
        // With object 1 a child of object 0, target 0 matches instances of both, target 1 only its
        // own.
        if (instance->objectIndex == target || (instance->object && instance->object->HasAncestor(target))) {
            Instance_Reactivate(instance);
        }
    }
}

void Instance_ActivateRegion(float left, float top, float width, float height, bool inside) {
    float right = left + width, bottom = top + height;
    for (CInstance* instance : Activation_DeactivatedSet()) {
        if (!Deactivated(instance)) continue;
        // With inside true, an instance that is not outside gives false != true and is
        // reactivated; with inside false, only those outside are.
        if (Activation_Outside(instance, left, top, right, bottom, false) != inside) Instance_Reactivate(instance);
    }
}

void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe) {
    Instance_DeactivateRegionSpecial(self, left, top, width, height, inside, notMe, {}, {});
}

void Instance_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height, bool inside,
                                      bool notMe, const std::vector<double>& keep, const std::vector<double>& remove) {
    float right = left + width, bottom = top + height;
    for (CInstance* instance : Activation_ActiveSet()) {
        if (!instance->IsLive()) continue;
        // The order sets the precedence: an instance named in both lists is deactivated, and one
        // named only in keep is spared wherever it stands.
        if (!remove.empty() && Names(remove, instance)) {
            Instance_Deactivate(instance);
        } else if (!keep.empty() && Names(keep, instance)) {
            continue;
        } else if (Activation_Outside(instance, left, top, right, bottom, true) != inside) {
            Instance_Deactivate(instance);
        }
    }
    // Last, so that notMe wins even when the caller is named in remove.
    ApplyNotMe(self, notMe);
}
