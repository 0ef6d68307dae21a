/*
 * Creates, copies, changes and destroys instances, and keeps their derived state and the lists
 * that point at them in step. The constructor lists an instance under its object and enters it in
 * the object table; the id map and the room lists are filled by separate calls. Setters update the
 * paired motion values or the plain-draw flag and mark the bounding box dirty. Changes of object
 * or depth act on the fields at once but only queue the instance, so its place in the lists
 * follows later. Sprites, skeletons, physics and the collision tree are reached through
 * g_InstanceHooks.
 */
#include "Files/Object/Instance.h"

#include <cmath>
#include <cstring>

#include "Files/Code/BuiltinVariableTable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Object/SequentialIdMap.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Object/InstancePointBox.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

int64_t g_EventStamp = 0;
int32_t g_InstanceSlotCount = 0;
bool g_InstanceNewerModel = true;
bool g_ActiveListChanged = true;
bool g_DeactivatedListChanged = true;
RoomInstanceLists* g_CurrentRoomInstances = nullptr;

// Visits the active list before the inactive one. The next link is read after the visit, so the
// visitor must neither unlink nor delete the instance it is given.
void Instance_VisitRoomInstances(void (*visit)(VLObjectBase* object, void* context), void* context) {
    if (!g_CurrentRoomInstances) return;
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) visit(at, context);
    for (CInstance* at = g_CurrentRoomInstances->inactive.first; at; at = at->nextInRoom) visit(at, context);
}

namespace {

// The collector finds the room's instances through the runtime hooks from program start.
struct RegisterRoomInstances {
    RegisterRoomInstances() {
        // Written to the defaults as well as to the live hooks, so that hooks set again from the
        // defaults still find the room's instances.
        RuntimeHooks_Defaults().visitRoomInstances = Instance_VisitRoomInstances;
        g_RuntimeHooks.visitRoomInstances = Instance_VisitRoomInstances;
    }
} g_registerRoomInstances;

}  // namespace
// The three queues hold bare pointers and own nothing; an instance leaves them in its destructor.
InstanceArray Instance_PendingActivation;
InstanceArray Instance_PendingObjectChange;
InstanceArray Instance_PendingDepthChange;

namespace {

void NoInstance(CInstance*) {}
void NoRoom(CInstance*, void*) {}
void PointBox(CInstance* instance, bool) { Instance_SetPointBox(instance); }
// Without the sprite table every sprite is missing: no frames, no skeleton.
int32_t NoSpriteFrames(int32_t) { return -1; }
bool NoSkeletonSprite(int32_t) { return false; }
void* NoSkeleton(CInstance*) { return nullptr; }
float NoSkeletonFrames(CInstance*) { return 0.0f; }
void NoSkeletonScale(CInstance*, float) {}
void NoSkeletonCopy(CInstance*, CInstance*) {}
void* NoPhysicsRoom() { return nullptr; }

// Every hook called in this file has a default here, so the calls need no null check. With the
// defaults a sprite counts as missing because its frame count is negative.
constexpr InstanceHooks kDefaultHooks = {
    .collisionTreeRemove = NoInstance,
    .collisionTreeMarkMoved = NoInstance,
    .computeBoundingBox = PointBox,
    .destroyPhysics = NoInstance,
    .createPhysicsBody = NoRoom,
    .freeSkeleton = NoInstance,
    .spriteFrameCount = NoSpriteFrames,
    .spriteIsSkeleton = NoSkeletonSprite,
    .createSkeleton = NoSkeleton,
    .skeletonAnimationFrames = NoSkeletonFrames,
    .scaleSkeletonFrame = NoSkeletonScale,
    .copySkeleton = NoSkeletonCopy,
    .currentPhysicsRoom = NoPhysicsRoom,
};

// Open addressing: a lookup or a removal reads one run of slots, where a chained map also reads
// its nodes, each a trip to memory once the instances outgrow the caches.
SequentialIdMap<CInstance*>& InstancesById() {
    // Built at the first call, so it can be used from other static initialisers whatever their
    // order.
    static SequentialIdMap<CInstance*> instances(1024);
    return instances;
}

// Values within 0.0001 of a whole number (nearest, ties to even) are taken as that number.
float Snap(float value) {
    // For example 89.99995 becomes 90, while 89.9 is returned unchanged.
    float whole = std::nearbyint(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

constexpr float kPi = 3.1415927f;

float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

InstanceHooks g_InstanceHooks = kDefaultHooks;

void InstanceHooks_Reset() { g_InstanceHooks = kDefaultHooks; }

// Returns whether anything was unlinked. An instance with neighbours is taken to be in the given
// list, so the caller must pass the list that really holds it; otherwise the wrong count goes
// down.
bool InstanceList_Remove(InstanceList* list, CInstance* instance) {
    // An instance with no neighbour that is not the list's head is in no list: nothing to unlink,
    // and the count must stay as it is.
    if (!instance->previousInRoom && !instance->nextInRoom && list->first != instance) return false;
    ++g_InstanceListEdits;
    if (instance->previousInRoom)
        instance->previousInRoom->nextInRoom = instance->nextInRoom;
    else if (list->first == instance)
        list->first = instance->nextInRoom;
    if (instance->nextInRoom)
        instance->nextInRoom->previousInRoom = instance->previousInRoom;
    else if (list->last == instance)
        list->last = instance->previousInRoom;
    instance->previousInRoom = nullptr;
    instance->nextInRoom = nullptr;
    // A later InstanceList_Holds on this list must answer no. A mark naming another list is left
    // alone.
    if (instance->roomList == list) instance->roomList = nullptr;
    --list->count;
    return true;
}

// Puts the instance at the tail whatever its depth. sortDepth is not written here, though
// InstanceList_AddByDepth compares against it.
void InstanceList_Append(InstanceList* list, CInstance* instance) {
    ++g_InstanceListEdits;
    instance->nextInRoom = nullptr;
    instance->previousInRoom = list->last;
    if (list->last)
        list->last->nextInRoom = instance;
    else
        list->first = instance;
    list->last = instance;
    instance->roomList = list;
    ++list->count;
}

bool InstanceList_Holds(const InstanceList& list, const CInstance* instance) { return instance->roomList == &list; }

// Keeps the list in ascending sortDepth, with equal depths in order of arrival. The search runs
// from the tail: adding depth 5 to 0, 5, 10 passes the 10, stops at the 5 and links in behind it.
void InstanceList_AddByDepth(InstanceList* list, CInstance* instance) {
    ++g_InstanceListEdits;
    ++list->count;
    instance->roomList = list;
    // The depth the instance is sorted by is frozen here. A later write to depth then cannot upset
    // the order the search relies on; the instance has to be removed and added again to move.
    instance->sortDepth = instance->depth;
    if (!list->first) {
        list->first = list->last = instance;
        instance->previousInRoom = instance->nextInRoom = nullptr;
        return;
    }
    CInstance* at = list->last;
    while (at && instance->depth < at->sortDepth) at = at->previousInRoom;
    // The walk ran off the front, so this depth is below all the others and the instance becomes
    // the new head.
    if (!at) {
        instance->previousInRoom = nullptr;
        instance->nextInRoom = list->first;
        list->first->previousInRoom = instance;
        list->first = instance;
        return;
    }
    instance->previousInRoom = at;
    instance->nextInRoom = at->nextInRoom;
    if (at->nextInRoom)
        at->nextInRoom->previousInRoom = instance;
    else
        list->last = instance;
    at->nextInRoom = instance;
}

// Enters the instance under its object and in the object table, but not in the id map or a room
// list.
CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists)
    : VLObjectBase(g_InstanceSlotCount, VALUE_UNSET),
      x(x),
      y(y),
      xprevious(x),
      yprevious(y),
      id(id),
      xstart(x),
      ystart(y) {
    for (int32_t& alarm : alarms) alarm = -1;
    creationStamp = g_EventStamp;
    // Both links point at the node itself, a ring of one. The node stores its own address, so the
    // instance must stay where it was built.
    withNode = {&withNode, &withNode, nullptr, this};
    // The steps below hand out pointers to this instance before it is complete. If one throws, the
    // destructor does not run, so the handler has to take the pointers back itself.
    try {
        SetObjectIndex(objectIndex, addToLists);
        ObjectTable_Add(this);
        if (GC_IsEnabled()) {
            generation = 0;
            touched = GC_CollectionNumber();
            GC_NoteNewObject(this);
            // Script code of the object model reaches the instance's built-in variables as
            // accessor properties; the global built-ins stay on the global object.
            for (int32_t i = 0; i < Variable_BuiltinCount(); ++i) {
                const BuiltinVariable& entry = Variable_BuiltinEntry(i);
                if (Variable_IsGlobalBuiltIn(entry.name)) continue;
                // The hook may give no accessor, and then the instance simply goes without that
                // property.
                if (VLObjectBase* accessor = g_RuntimeHooks.createAccessor(entry.getter, entry.setter)) {
                    AddObject(entry.name, accessor, 1);
                }
            }
        }
    } catch (...) {
        ObjectTable_Remove(this);
        if (listedUnder) listedUnder->RemoveInstance(this);
        throw;
    }
    // Set last, so that a walk of the object table by kind, such as Instance_ForgetObject, passes
    // over an instance still being built.
    objectKind = OBJECT_KIND_INSTANCE;
}

// Builds the global object on the instance type: it has no object, is listed under none and is not
// marked as an instance. Unlike the instance constructor, it reports to the collector without
// asking whether collection is enabled.
CInstance::CInstance(GlobalObjectTag, int32_t slotCount) : VLObjectBase(slotCount, VALUE_UNSET), objectIndex(-1) {
    for (int32_t& alarm : alarms) alarm = -1;
    withNode = {&withNode, &withNode, nullptr, this};
    // Entered as every plain object is (VLObjectBase_Alloc); the kind stays plain.
    ObjectTable_Add(this);
    generation = 0;
    touched = GC_CollectionNumber();
    GC_NoteNewObject(this);
}

CInstance* Instance_CreateGlobalObject(int32_t slotCount) {
    return new CInstance(CInstance::GlobalObjectTag{}, slotCount);
}

// Takes the instance out of the queues, the id map, the collision tree, its objects' lists and the
// object table. The room list is not touched here, so a listed instance must be unlinked before it
// is deleted.
CInstance::~CInstance() {
    Instance_RemoveFromPendingLists(this);
    Instance_RemoveFromIdMap(this);
    if (physicsObject) g_InstanceHooks.destroyPhysics(this);
    physicsObject = nullptr;
    delete path;
    path = nullptr;
    g_InstanceHooks.collisionTreeRemove(this);
    // Every node goes, whoever listed it: none may outlive the instance.
    while (objectNodes) ObjectList_Unlink(objectNodes);
    // The loop above has already removed the nodes, so the mark is only cleared; no RemoveInstance
    // is needed.
    listedUnder = nullptr;
    if (skeleton) g_InstanceHooks.freeSkeleton(this);
    skeleton = nullptr;
    ObjectTable_Remove(this);
}

// Only marks the box as out of date and tells the collision tree; the box is not computed here.
void CInstance::MarkMoved() {
    instanceFlags |= INSTANCE_BBOX_DIRTY;
    g_InstanceHooks.collisionTreeMarkMoved(this);
}

// Writing the same position does nothing unless the instance has a skeleton; then it is marked as
// moved all the same. The skeleton test can create the skeleton.
void CInstance::SetPosition(float newX, float newY) {
    if (newX == x && newY == y && !GetSkeletonInstance()) return;
    x = newX;
    y = newY;
    MarkMoved();
}

// hspeed and vspeed describe the same motion as speed and direction. A write to either pair
// recomputes the other, so the fields must not be set singly.
void CInstance::SetHspeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVspeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

// A negative speed is kept as it is: at direction 0, speed -3 gives hspeed -3 and the direction
// stays 0.
void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeHVSpeed();
}

void CInstance::SetDirection(float degrees) {
    // The remainder keeps the sign: 450 becomes 90, but -90 stays -90.
    direction = std::fmod(degrees, 360.0f);
    ComputeHVSpeed();
}

// Adds a vector to the motion. y grows downwards, hence the minus: from rest, direction 90 with
// amount 2 gives vspeed -2. The tiny hspeed left by the cosine is not snapped, but the direction
// worked out from it is, to 90.
void CInstance::AddMotion(float dir, float amount) {
    float radians = dir * kPi / 180.0f;
    hspeed = static_cast<float>(hspeed + std::cos(radians) * amount);
    vspeed = static_cast<float>(vspeed - std::sin(radians) * amount);
    ComputeSpeedDirection();
}

// Derives direction and speed from the components. atan2 measures clockwise here because y points
// down, so the angle is turned round into 0 to 360: (3, -4) gives about 53.13 and speed 5, (3, 4)
// gives about 306.87. No motion at all gives direction 0.
void CInstance::ComputeSpeedDirection() {
    if (hspeed != 0.0f) {
        float b = static_cast<float>(std::atan2(vspeed, hspeed)) * 180.0f / kPi;
        direction = b <= 0.0f ? -b : 360.0f - b;
    } else {
        direction = vspeed > 0 ? 270.0f : vspeed < 0 ? 90.0f : 0.0f;
    }
    // Snapping comes before the remainder, so that 359.99995 becomes 360 and then 0; the other way
    // round would leave 360.
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    MarkMoved();
}

// The inverse of ComputeSpeedDirection. Direction is not written, so an instance stopped by speed
// 0 still knows where it was heading. Snapping removes rounding dust: direction 90 at speed 4
// gives hspeed 0 and vspeed -4.
void CInstance::ComputeHVSpeed() {
    float radians = direction * kPi / 180.0f;
    hspeed = Snap(static_cast<float>(std::cos(radians)) * speed);
    vspeed = Snap(-(static_cast<float>(std::sin(radians)) * speed));
    MarkMoved();
}

// The flag sums up five fields, compared exactly, so whatever writes one of them has to call this.
// Assign need not, as it copies the fields and the flags together.
void CInstance::UpdatePlainDraw() {
    bool plain = imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFF &&
                 imageAlpha == 1.0f;
    if (plain)
        instanceFlags |= INSTANCE_PLAIN_DRAW;
    else
        instanceFlags &= ~INSTANCE_PLAIN_DRAW;
}

void CInstance::SetImageAngle(float value) {
    if (value == imageAngle) return;
    imageAngle = value;
    UpdatePlainDraw();
    MarkMoved();
}

void CInstance::SetImageXScale(float value) {
    if (value == imageXScale) return;
    imageXScale = value;
    UpdatePlainDraw();
    MarkMoved();
}

void CInstance::SetImageYScale(float value) {
    if (value == imageYScale) return;
    imageYScale = value;
    UpdatePlainDraw();
    MarkMoved();
}

// Colour and alpha do not change the bounding box, so neither setter marks the instance as moved.
void CInstance::SetImageBlend(uint32_t value) {
    imageBlend = value;
    UpdatePlainDraw();
}

void CInstance::SetImageAlpha(float value) {
    imageAlpha = value;
    UpdatePlainDraw();
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == spriteIndex) return;
    // Forgets the old sprite's frame count, so that GetImageIndex does not rescale the frame
    // against it.
    skeletonFrameCount = -1.0f;
    spriteIndex = index;
    int32_t frames = 0;
    int32_t count = g_InstanceHooks.spriteFrameCount(index);
    if (count >= 0) {
        frames = count;
        if (skeleton) g_InstanceHooks.freeSkeleton(this);
        skeleton = nullptr;
        // Called for its effect: it creates the skeleton if the new sprite, already stored above,
        // calls for one.
        GetSkeletonInstance();
    }
    // The fraction is cut off first: with 4 frames, 3.7 is kept and 4.0 starts again at 0. A
    // missing sprite counts as 0 frames, so an index of 0 or more is reset.
    if (static_cast<int64_t>(imageIndex) >= frames) imageIndex = 0;
    MarkMoved();
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == maskIndex) return;
    instanceFlags |= INSTANCE_BBOX_DIRTY;
    maskIndex = index;
    MarkMoved();
}

// Creates the skeleton at first need and returns null for a missing or ordinary sprite.
void* CInstance::GetSkeletonInstance() {
    if (!skeleton && g_InstanceHooks.spriteFrameCount(spriteIndex) >= 0 &&
        g_InstanceHooks.spriteIsSkeleton(spriteIndex)) {
        skeleton = g_InstanceHooks.createSkeleton(this);
    }
    return skeleton;
}

// Reading can change the frame. When a skeleton's frame count differs from the one last seen, the
// index is scaled to keep its relative place: frame 10 of 20 becomes 20 of 40. After a sprite
// change the stored count is -1, so the first read only records the new one.
float CInstance::GetImageIndex() {
    if (!skeleton) return imageIndex;
    int32_t frames = g_InstanceHooks.spriteFrameCount(spriteIndex);
    if (frames >= 0) {
        float now = g_InstanceHooks.spriteIsSkeleton(spriteIndex) ? g_InstanceHooks.skeletonAnimationFrames(this)
                                                                  : static_cast<float>(frames);
        if (now > 0.0f && skeletonFrameCount > 0.0f && skeletonFrameCount != now) {
            float factor = now / skeletonFrameCount;
            imageIndex *= factor;
            g_InstanceHooks.scaleSkeletonFrame(this, factor);
        }
        skeletonFrameCount = now;
    }
    return imageIndex;
}

float CInstance::GetImageNumber() {
    int32_t frames = g_InstanceHooks.spriteFrameCount(spriteIndex);
    if (frames < 0) return 0.0f;
    if (g_InstanceHooks.spriteIsSkeleton(spriteIndex) && GetSkeletonInstance()) {
        return g_InstanceHooks.skeletonAnimationFrames(this);
    }
    return static_cast<float>(frames);
}

int32_t CInstance::SetAlarm(int32_t index, int32_t value) {
    // The unsigned comparison turns a negative index into a huge one, so a single test covers both
    // ends. The value is returned even when it was not stored.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT)) alarms[index] = value;
    return value;
}

int32_t CInstance::GetAlarm(int32_t index) const {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT) ? alarms[index] : -1;
}

// Only the flag changes here; the instance is not moved between the room's lists. The two change
// marks are raised only when the flag really flips.
void CInstance::SetDeactivated(bool deactivated) {
    uint32_t before = instanceFlags;
    if (!deactivated && (instanceFlags & INSTANCE_DEACTIVATED)) MarkMoved();
    if (deactivated)
        instanceFlags |= INSTANCE_DEACTIVATED;
    else
        instanceFlags &= ~INSTANCE_DEACTIVATED;
    if ((before ^ instanceFlags) & INSTANCE_DEACTIVATED) {
        g_ActiveListChanged = true;
        g_DeactivatedListChanged = true;
    }
}

// The new depth can be read at once, but the place in the room list stays until the instance is
// removed and added again.
void CInstance::SetDepth(float value) {
    depth = value;
    Instance_PendingDepthChange.AddOnce(this);
}

namespace {

// Solid, visible and persistent from the object (the steps an object change shares).
void TakeObjectFlags(CInstance* instance, const CObject* object) {
    if (object->flags & OBJECT_SOLID) {
        instance->instanceFlags |= INSTANCE_SOLID;
        instance->MarkMoved();
    } else {
        instance->instanceFlags &= ~INSTANCE_SOLID;
        // An instance that is not solid stays in the collision tree only if its object has
        // collisions or is queried.
        if ((object->flags & (OBJECT_HAS_COLLISIONS | OBJECT_QUERIED)) == 0)
            g_InstanceHooks.collisionTreeRemove(instance);
    }
    auto follow = [instance](bool on, uint32_t bit) {
        if (on)
            instance->instanceFlags |= bit;
        else
            instance->instanceFlags &= ~bit;
    };
    follow(object->flags & OBJECT_VISIBLE, INSTANCE_VISIBLE);
    follow(object->flags & OBJECT_PERSISTENT, INSTANCE_PERSISTENT);
}

}  // namespace

// Lists the instance under its new object at once, unlike ChangeObject. With no record behind the
// index only the number is kept, and the mask, depth, flags and sprite stay as they were.
void CInstance::SetObjectIndex(int32_t index, bool addToLists) {
    if (listedUnder) {
        listedUnder->RemoveInstance(this);
        listedUnder = nullptr;
    }
    // -1 is taken as object 0.
    objectIndex = index == -1 ? 0 : index;
    object = Object_Data(objectIndex);
    if (!object) return;
    if (addToLists) {
        object->AddInstance(this);
        listedUnder = object;
    }
    maskIndex = object->maskIndex;
    depth = static_cast<float>(object->depth);
    TakeObjectFlags(this, object);
    SetSpriteIndex(object->spriteIndex);
    MarkMoved();
}

// Gives the instance its new object's properties but leaves it in the old object's lists; it is
// queued so that RelinkLists can move it. Until then object and listedUnder may differ. It is
// queued even if the new object has no record.
void CInstance::ChangeObject(int32_t index) {
    Instance_PendingObjectChange.AddOnce(this);
    objectIndex = index;
    object = Object_Data(index);
    if (!object) return;
    maskIndex = object->maskIndex;
    if (!g_InstanceNewerModel) depth = static_cast<float>(object->depth);
    TakeObjectFlags(this, object);
    SetSpriteIndex(object->spriteIndex);
    if (!g_InstanceNewerModel) Instance_PendingDepthChange.AddOnce(this);
    // The old body goes first, and the new one is made only after the mask and sprite have been
    // taken over.
    if (physicsObject) g_InstanceHooks.destroyPhysics(this);
    physicsObject = nullptr;
    if (object->usesPhysics) g_InstanceHooks.createPhysicsBody(this, g_InstanceHooks.currentPhysicsRoom());
    MarkMoved();
}

void CInstance::RelinkLists() {
    // ChangeObject has already replaced object, so listedUnder is what still names the lists to
    // leave.
    if (listedUnder) listedUnder->RemoveInstance(this);
    listedUnder = nullptr;
    object = Object_Data(objectIndex);
    if (object) {
        object->AddInstance(this);
        listedUnder = object;
    }
    if ((instanceFlags & INSTANCE_DEACTIVATED) == 0 && g_CurrentRoomInstances) {
        InstanceList* active = &g_CurrentRoomInstances->active;
        // Only a listed instance takes its depth place again; one not listed yet is listed by the room.
        if (InstanceList_Remove(active, this)) InstanceList_AddByDepth(active, this);
    }
}

// Makes this instance a copy of the source, id included. Path data and variables are copied into
// storage of its own, since each destructor frees what its instance holds.
void CInstance::Assign(CInstance* source, bool addToLists) {
    if (listedUnder) listedUnder->RemoveInstance(this);
    listedUnder = nullptr;
    skeletonFrameCount = -1.0f;

    // The id map is not updated. While the copy shares its id with the source, the value check in
    // Instance_RemoveFromIdMap keeps the source's entry from being removed with the copy.
    id = source->id;
    spriteIndex = source->spriteIndex;
    imageIndex = source->imageIndex;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravityDirection = source->gravityDirection;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    if (source->instanceFlags & INSTANCE_BBOX_DIRTY)
        MarkMoved();
    else
        instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;

    objectIndex = source->objectIndex;
    object = Object_Data(objectIndex);
    if (addToLists && object) {
        object->AddInstance(this);
        listedUnder = object;
    }
    std::memcpy(alarms, source->alarms, sizeof alarms);

    if (source->variables) {
        if (variables) FreeVariables(true, nullptr, nullptr);
        for (const auto& [slot, cell] : *source->variables) {
            ScriptValue* target = FindOrAllocSlot(slot);
            *target = *cell;
            // The collector must be told of an object reference stored by plain assignment.
            if (target->Kind() == VALUE_OBJECT && target->obj) GC_WriteBarrier(this, target->obj);
        }
    }

    // Replaces the flags as a whole, including the dirty bit handled above; the branch there is
    // still needed because MarkMoved also tells the collision tree.
    instanceFlags = source->instanceFlags;

    if (source->path) {
        InstancePath* own = Path();
        const InstancePath* from = source->path;
        own->pathIndex = from->pathIndex;
        own->position = Clamp01(from->position);
        own->positionPrevious = from->positionPrevious;
        own->speed = from->speed;
        own->scale = from->scale;
        own->orientation = from->orientation;
        own->endAction = from->endAction;
        own->timelineIndex = from->timelineIndex;
        own->timelinePositionPrevious = from->timelinePositionPrevious;
        own->timelinePosition = from->timelinePosition;
        own->timelineSpeed = from->timelineSpeed;
    }
    creationCode = source->creationCode;
    preCreateCode = source->preCreateCode;
    if (source->skeleton) {
        if (skeleton) g_InstanceHooks.freeSkeleton(this);
        skeleton = nullptr;
        g_InstanceHooks.copySkeleton(this, source);
    }
    layerId = source->layerId;
}

// Makes a body only for an object that uses physics and a sprite that exists; otherwise the
// instance is left without one.
void CInstance::RebuildPhysics(void* room) {
    if (physicsObject) g_InstanceHooks.destroyPhysics(this);
    physicsObject = nullptr;
    if (object && object->usesPhysics && g_InstanceHooks.spriteFrameCount(spriteIndex) >= 0) {
        g_InstanceHooks.createPhysicsBody(this, room);
    }
}

// Allocated at first use, so instances that never follow a path or timeline do without it. The
// instance owns it.
InstancePath* CInstance::Path() {
    if (!path) path = new InstancePath();
    return path;
}

void CInstance::SetPathPosition(float value) { Path()->position = Clamp01(value); }

void CInstance::SetPathPositionPrevious(float value) { Path()->positionPrevious = Clamp01(value); }

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    auto* found = InstancesById().FindEntry(id);
    return found ? found->value : nullptr;
}

void Instance_PrefetchFindById(int32_t id) { HashMap_PrefetchSlot(InstancesById(), id); }

void Instance_AddToIdMap(CInstance* instance) { InstancesById().Insert(instance->id, instance); }

void Instance_RemoveFromIdMap(CInstance* instance) {
    SequentialIdMap<CInstance*>& instances = InstancesById();
    const int index = instances.FindIndex(instance->id);
    // Another instance may hold the entry for the same id, so it is removed only if it points at
    // this one.
    if (index >= 0 && instances.entries[index].value == instance) instances.RemoveAt(index);
}

// Gives cache hints for a coming deletion and changes no data. The far stage asks for the map slot
// and the first node; the later stages read that node to reach its neighbours, the middle one for
// the first node only.
void Instance_PrefetchRemoval(const CInstance* instance, LookAhead stage) {
    if (stage == LookAhead::kFar) {
        HashMap_PrefetchSlot(InstancesById(), instance->id);
        if (instance->objectNodes) __builtin_prefetch(instance->objectNodes);
        return;
    }
    // Unlinking a node rewrites its neighbours in the object's list. The nodes of one instance
    // were made together, so the first one's arrival brings the others with it.
    for (const InstanceNode* node = instance->objectNodes; node; node = node->nextOfInstance) {
        if (node->previous) __builtin_prefetch(node->previous);
        if (node->next) __builtin_prefetch(node->next);
        if (stage == LookAhead::kMid) return;
    }
}

void Instance_DeleteAll() {
    // Each instance leaves the map before its deletion, which then finds nothing to remove. A
    // removal may move a later entry into the freed slot, so the cursor stays on it.
    SequentialIdMap<CInstance*>& instances = InstancesById();
    int cursor = 0;
    while (instances.count > 0) {
        auto* entry = instances.Next(cursor, nullptr);
        // The end of the table was reached with entries remaining, so the search starts again from
        // the front.
        if (!entry) {
            cursor = 0;
            continue;
        }
        // Next leaves the cursor one past the entry it returned; stepping back gives the slot to
        // remove.
        --cursor;
        CInstance* instance = entry->value;
        instances.RemoveAt(cursor);
        delete instance;
    }
    instances.Init(1024);  // gives a large room's table back
}

// Walks the whole object table, because an instance awaiting RelinkLists can be listed under one
// object while pointing at another. The two links are therefore tested separately. objectIndex
// keeps its number.
void Instance_ForgetObject(CObject* object) {
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VLObjectBase* entry = g_ObjectTable.entries[i];
        if (!entry || entry->objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(entry);
        if (instance->listedUnder == object) {
            object->RemoveInstance(instance);
            instance->listedUnder = nullptr;
        }
        if (instance->object == object) instance->object = nullptr;
    }
}

void Instance_InvalidateBBoxForSprite(int32_t sprite) {
    if (!g_CurrentRoomInstances) return;
    for (InstanceList* list : {&g_CurrentRoomInstances->active, &g_CurrentRoomInstances->inactive}) {
        for (CInstance* at = list->first; at; at = at->nextInRoom) {
            if (at->spriteIndex == sprite) at->MarkMoved();
        }
    }
}

// Capacity grows from 0 to 8 and then doubles. Duplicates are accepted here; AddOnce scans the
// whole array to avoid them.
void InstanceArray::Add(CInstance* instance) {
    if (count >= capacity) {
        capacity = capacity ? capacity * 2 : 8;
        items = static_cast<CInstance**>(Mem_ReAlloc(items, sizeof(CInstance*) * static_cast<size_t>(capacity)));
    }
    items[count++] = instance;
}

void InstanceArray::AddOnce(CInstance* instance) {
    if (!Contains(instance)) Add(instance);
}

bool InstanceArray::Contains(const CInstance* instance) const {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == instance) return true;
    }
    return false;
}

// Closes the gaps in place: the others keep their order, and every occurrence of the instance
// goes.
void InstanceArray::Remove(CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != instance) items[kept++] = items[i];
    }
    count = kept;
}

// The storage is kept for the next round.
void InstanceArray::Clear() { count = 0; }

void Instance_RemoveFromPendingLists(CInstance* instance) {
    Instance_PendingActivation.Remove(instance);
    Instance_PendingObjectChange.Remove(instance);
    Instance_PendingDepthChange.Remove(instance);
}

// Tests against the ellipse inscribed in the rectangle, edge included. Centre and half sizes are
// whole numbers: for 0,0 to 10,6 they are (5, 3) and (5, 3), so (8, 4) gives about 0.47 and is
// inside, while (9, 5) gives about 1.08 and is outside.
bool Rect_PointInEllipse(const IntRect& rect, double x, double y) {
    int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    int32_t hx = (rect.right - rect.left) / 2, hy = (rect.bottom - rect.top) / 2;
    // Half sizes are cut to whole numbers, so a side of 0 or 1 ends here; such a rectangle holds
    // no point, and the division below never meets a zero.
    if (hx == 0 || hy == 0) return false;
    double dx = (x - cx) / hx, dy = (y - cy) / hy;
    return dx * dx + dy * dy <= 1.0;
}
