#pragma once
// Instances of game objects and the runner-wide lists that hold them: the instance-id map, the
// current room's active and deactivated lists, and the deferred arrays of the current event phase.
// An instance's built-in state is changed through the operations of CInstance, which keep the
// derived state consistent: speed and direction against hspeed and vspeed, the simple-draw flag,
// the bounding-box dirty flag and the collision tree's moved list, and the object's instance lists.

#include <cstddef>
#include <cstdint>

#include "Files/Code/ObjectBase.h"
#include "Files/Object/CollisionTreeIndex.h"
#include "Files/Object/Object.h"

class CInstance;
class IBuffer;

// Flag word bits.
constexpr uint32_t INSTANCE_MARKED = 1u << 0;  // destroyed: removed after the current phase
constexpr uint32_t INSTANCE_DEACTIVATED = 1u << 1;
constexpr uint32_t INSTANCE_CREATED = 1u << 2;  // its creation events have run
constexpr uint32_t INSTANCE_BBOX_DIRTY = 1u << 3;
constexpr uint32_t INSTANCE_VISIBLE = 1u << 4;
constexpr uint32_t INSTANCE_SOLID = 1u << 5;
constexpr uint32_t INSTANCE_PERSISTENT = 1u << 6;
constexpr uint32_t INSTANCE_DESTROYING = 1u << 7;  // its destroy event has been started
constexpr uint32_t INSTANCE_CARRIED_PERSISTENT = 1u << 8;
constexpr uint32_t INSTANCE_PRECISE = 1u << 9;
constexpr uint32_t INSTANCE_ON_LAYER = 1u << 10;
constexpr uint32_t INSTANCE_TIMELINE_RUNNING = 1u << 11;
constexpr uint32_t INSTANCE_TIMELINE_LOOPS = 1u << 12;
constexpr uint32_t INSTANCE_OUTSIDE_ROOM = 1u << 13;
constexpr uint32_t INSTANCE_PLAIN_DRAW = 1u << 14;  // untransformed: the drawer may take the fast path
constexpr uint32_t INSTANCE_IN_COLLISION_TREE = 1u << 15;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;
constexpr int32_t INSTANCE_ID_BASE = 100000;
constexpr int16_t INSTANCE_HOVER_OUTSIDE = 2;

// The runner-wide event counter; each event phase takes its value as the phase stamp.
extern int64_t g_EventStamp;

// The instance slot count of the game (from the link record); new instances declare it.
extern int32_t g_InstanceSlotCount;

// The newer engine model (layers) of the game header; start-up sets it. In the legacy model an
// object change also takes the new object's depth.
extern bool g_InstanceNewerModel;

// Set whenever an instance's deactivated flag changes (active list, deactivated list); the
// activation built-ins rebuild their cached arrays when they see them.
extern bool g_ActiveListChanged;
extern bool g_DeactivatedListChanged;

// A doubly linked list of instances through their own previous and next links.
struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};

// Unlinks the instance; returns false, changing nothing, when it is in no list.
bool InstanceList_Remove(InstanceList* list, CInstance* instance);
// Inserts ascending by depth, after every instance of equal depth.
void InstanceList_AddByDepth(InstanceList* list, CInstance* instance);
// Appends at the end, whatever the depth.
void InstanceList_Append(InstanceList* list, CInstance* instance);
// Whether the list holds the instance, without walking it.
bool InstanceList_Holds(const InstanceList& list, const CInstance* instance);

// The intrusive node that the with-iteration links instances through.
struct WithListNode {
    WithListNode* next;
    WithListNode* previous;
    void* list;  // the owning list, null when not in one
    CInstance* owner;
};

// The collision tree's bookkeeping of an instance: its places on the moved and update lists and
// where its entry sits in the tree's index.
struct CollisionTreeLinks {
    CInstance* movedPrevious = nullptr;
    CInstance* movedNext = nullptr;
    CInstance* updatePrevious = nullptr;
    CInstance* updateNext = nullptr;
    bool onMoved = false;
    bool onUpdate = false;
    TreeEntryPlace entry;
};

// The path-and-timeline record, made on first use.
struct InstancePath {
    int32_t pathIndex = -1;
    float position = 0, positionPrevious = 0, speed = 0, scale = 0, orientation = 0;
    int32_t endAction = 0;
    float xStart = 0, yStart = 0;
    int32_t timelineIndex = -1;
    float timelinePositionPrevious = 0, timelinePosition = 0, timelineSpeed = 1.0f;
};

class CInstance : public VLObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists);
    ~CInstance() override;
    // The global object's record (Instance_CreateGlobalObject).
    struct GlobalObjectTag {};
    CInstance(GlobalObjectTag, int32_t slotCount);
    // Records come from the instance pool (InstancePool.h).
    static void* operator new(size_t bytes);
    static void operator delete(void* record, size_t bytes);

    bool IsLive() const { return (instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED)) == 0; }
    // Sets the bounding box out of date and queues the instance for a collision-tree update.
    void MarkMoved();

    // Motion. A setter given the value already stored changes nothing.
    void SetPosition(float newX, float newY);
    void SetHspeed(float value);
    void SetVspeed(float value);
    void SetSpeed(float value);
    void SetDirection(float degrees);
    void AddMotion(float direction, float speed);
    void ComputeSpeedDirection();
    void ComputeHVSpeed();

    // Image and mask.
    void SetImageAngle(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageBlend(uint32_t value);
    void SetImageAlpha(float value);
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    float GetImageIndex();
    float GetImageNumber();
    void* GetSkeletonInstance();

    // Alarms 0 to 11; other indices are ignored on write and read as -1.
    int32_t SetAlarm(int32_t index, int32_t value);
    int32_t GetAlarm(int32_t index) const;

    void SetDeactivated(bool deactivated);
    void SetDepth(float value);

    // Makes the instance one of another object at once; -1 becomes 0.
    void SetObjectIndex(int32_t objectIndex, bool addToLists);
    // instance_change: the state changes now, the lists at the next flush of the deferred arrays.
    void ChangeObject(int32_t objectIndex);
    // Leaves the lists of the object it was listed under, joins its current object's, and takes its
    // depth place again in the room's active list unless it is deactivated (the flush of a change).
    void RelinkLists();
    // Copies another instance (instance_copy, room copies).
    void Assign(CInstance* source, bool addToLists);
    void RebuildPhysics(void* room);

    // The path record, made on first use; the position setters clamp to 0..1.
    InstancePath* Path();
    void SetPathIndex(int32_t value) { Path()->pathIndex = value; }
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value) { Path()->speed = value; }
    void SetPathScale(float value) { Path()->scale = value; }
    void SetPathOrientation(float value) { Path()->orientation = value; }
    void SetPathEndAction(int32_t value) { Path()->endAction = value; }
    void SetPathXStart(float value) { Path()->xStart = value; }
    void SetPathYStart(float value) { Path()->yStart = value; }

    // The saved-game record (game_save / game_load).
    void WriteState(IBuffer* buffer);
    // Fills a freshly constructed empty instance; register: it belongs to the current room.
    // False when the record runs short or is damaged.
    bool ReadState(IBuffer* buffer, bool registerInstance);

    // What the passes over every instance read (preparation and animation, the step events'
    // dispatch and the built-in position reads, motion, the simple drawing, the room's clean-up
    // walk) comes first, right after the object header whose kind the built-ins test: two or three
    // cache lines of the record rather than five. Instance_Prefetch (InstanceOrder.h) asks for the
    // lines from the header's kind to the block's last field, roomList.
    uint32_t instanceFlags = INSTANCE_PLAIN_DRAW;
    int64_t creationStamp = 0;
    float x = 0, y = 0, xprevious = 0, yprevious = 0;
    float hspeed = 0, vspeed = 0;
    float friction = 0, gravity = 0;
    CInstance* nextInRoom = nullptr;
    InstancePath* path = nullptr;
    CObject* object = nullptr;
    float imageIndex = 0, imageSpeed = 1.0f;
    int32_t spriteIndex = -1;
    int32_t objectIndex = 0;
    void* skeleton = nullptr;
    InstanceList* roomList = nullptr;  // the room list that holds it

    // Drawing beyond the simple path, then everything read by the odd instance or event.
    float imageXScale = 1.0f, imageYScale = 1.0f, imageAngle = 0, imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF;
    int32_t id = 0;
    int32_t maskIndex = -1;
    int32_t layerId = -1;
    float depth = 0;
    float sortDepth = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    float xstart = 0, ystart = 0;
    float speed = 0, direction = 0;
    float gravityDirection = 270.0f;
    float skeletonFrameCount = -1.0f;
    int64_t collisionPassStamp = -1;
    CObject* listedUnder = nullptr;  // the object whose lists hold it (the old object of a change)
    CInstance* previousInRoom = nullptr;
    InstanceNode* objectNodes = nullptr;  // its nodes in object instance lists, chained
    void* physicsObject = nullptr;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    int32_t preCreateCode = -1;
    int32_t creationCode = -1;
    int16_t hoverState = INSTANCE_HOVER_OUTSIDE;
    CollisionTreeLinks treeLinks;
    WithListNode withNode;

private:
    void UpdatePlainDraw();
};

// Hooks into the areas above the object model that an instance's life touches, filled by their
// modules at start-up. Until then each does nothing, or answers as if the area held nothing.
struct InstanceHooks {
    void (*collisionTreeRemove)(CInstance* instance);
    void (*collisionTreeMarkMoved)(CInstance* instance);
    // Recomputes the bounding box from the mask (the collision area's Instance_ComputeBoundingBox);
    // without it an instance has no mask, and its box is the point it stands on.
    void (*computeBoundingBox)(CInstance* instance, bool updateTree);
    void (*destroyPhysics)(CInstance* instance);
    void (*createPhysicsBody)(CInstance* instance, void* room);
    void (*freeSkeleton)(CInstance* instance);
    // Sprites (no sprite exists until the sprite module installs them): the frame count of a
    // sprite, -1 when it does not exist; whether it is a skeleton sprite; a new skeleton object for
    // the instance's sprite (null when none).
    int32_t (*spriteFrameCount)(int32_t sprite);
    bool (*spriteIsSkeleton)(int32_t sprite);
    void* (*createSkeleton)(CInstance* instance);
    // The frame count of the skeleton's current animation; its last frame scaled by a factor.
    float (*skeletonAnimationFrames)(CInstance* instance);
    void (*scaleSkeletonFrame)(CInstance* instance, float factor);
    void (*copySkeleton)(CInstance* to, CInstance* from);
    // The room's physics world (null: none) for bodies made by object changes.
    void* (*currentPhysicsRoom)();
};
extern InstanceHooks g_InstanceHooks;
void InstanceHooks_Reset();

// The global object. Code run with the global object as self and other (global initialisation,
// game end, room creation) is called through the instance signature, so the global object is an
// instance record: one of no object, in no room and not in the id map. It stays a plain object
// (object kind 0), so variables and built-ins read through it reach the global variables and the
// global built-ins, as for any plain global object, and no instance built-in.
CInstance* Instance_CreateGlobalObject(int32_t slotCount);

// The instance-id map.
CInstance* Instance_FindById(int32_t id);
// Asks for what Instance_FindById(id) reads first, ahead of a pass that looks many ids up.
void Instance_PrefetchFindById(int32_t id);
void Instance_AddToIdMap(CInstance* instance);
void Instance_RemoveFromIdMap(CInstance* instance);
// Asks for what deleting the instance reads besides its record (its id-map slot, its object-list
// nodes and their neighbours), a stage at a time; the record itself should have been asked for.
enum class LookAhead;
void Instance_PrefetchRemoval(const CInstance* instance, LookAhead stage);
// Shutdown: deletes every instance the id map holds and clears it.
void Instance_DeleteAll();
// An object record is about to be destroyed: its instances leave its lists and keep their index
// without a record.
void Instance_ForgetObject(CObject* object);

// The current room's instance lists; rooms point this at their own lists (null: no room).
struct RoomInstanceLists {
    InstanceList active;
    InstanceList inactive;
};
extern RoomInstanceLists* g_CurrentRoomInstances;
// Hands every instance of the current room, active or not, to visit (the collector's roots).
void Instance_VisitRoomInstances(void (*visit)(VLObjectBase* object, void* context), void* context);

// Deferred arrays of the current event phase: instances whose activation changed, instances
// whose object changed (new instances wait in the latter until the flush) and instances whose
// depth changed. The frame flushes them after each phase.
struct InstanceArray {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    void Add(CInstance* instance);
    void AddOnce(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    void Remove(CInstance* instance);  // keeps the order of the others
    void Clear();
};
extern InstanceArray Instance_PendingActivation;
extern InstanceArray Instance_PendingObjectChange;
extern InstanceArray Instance_PendingDepthChange;
// An instance being deleted leaves every deferred array.
void Instance_RemoveFromPendingLists(CInstance* instance);

// Every instance of the current room whose sprite is the given one needs a new bounding box.
void Instance_InvalidateBBoxForSprite(int32_t sprite);

// True when the rectangle's inscribed ellipse contains the point.
struct IntRect {
    int32_t left, top, right, bottom;
};
bool Rect_PointInEllipse(const IntRect& rect, double x, double y);
