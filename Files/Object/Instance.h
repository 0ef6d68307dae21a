#pragma once
// Instances of game objects, the object records they are listed under, and the runner-wide lists
// that hold them: the instance-id map, the current room's active and deactivated lists, and the
// deferred arrays of the current event phase. This is the record base that the object base, the
// collector, the variable registry and the with-iteration rely on; motion, drawing and events
// build on it.

#include <cstdint>

#include "Files/Code/ObjectBase.h"

class CInstance;
class CObject;
struct InstancePath;

// Flag word bits.
constexpr uint32_t INSTANCE_MARKED = 1u << 0;        // marked for destruction
constexpr uint32_t INSTANCE_DEACTIVATED = 1u << 1;
constexpr uint32_t INSTANCE_BBOX_DIRTY = 1u << 3;
constexpr uint32_t INSTANCE_VISIBLE = 1u << 4;
constexpr uint32_t INSTANCE_SOLID = 1u << 5;
constexpr uint32_t INSTANCE_PERSISTENT = 1u << 6;
constexpr uint32_t INSTANCE_CARRIED_PERSISTENT = 1u << 8;
constexpr uint32_t INSTANCE_ON_LAYER = 1u << 10;
constexpr uint32_t INSTANCE_TIMELINE_RUNNING = 1u << 11;
constexpr uint32_t INSTANCE_TIMELINE_LOOPS = 1u << 12;
constexpr uint32_t INSTANCE_OUTSIDE_ROOM = 1u << 13;
constexpr uint32_t INSTANCE_PLAIN_DRAW = 1u << 14;
constexpr uint32_t INSTANCE_IN_COLLISION_TREE = 1u << 15;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;
constexpr int32_t INSTANCE_ID_BASE = 100000;

// The runner-wide event counter; each event phase takes its value as the phase stamp.
extern int64_t g_EventStamp;

// The instance slot count of the game (from the link record); new instances declare it.
extern int32_t g_InstanceSlotCount;

// A doubly linked list of instances through their own previous and next links.
struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};

// Unlinks the instance; returns true.
bool InstanceList_Remove(InstanceList* list, CInstance* instance);
// Inserts ascending by depth, after every instance of equal depth.
void InstanceList_AddByDepth(InstanceList* list, CInstance* instance);

// The intrusive node that the with-iteration links instances through.
struct WithListNode {
    WithListNode* next;
    WithListNode* previous;
    void* list;  // the owning list, null when not in one
    CInstance* owner;
};

// The path-and-timeline record, made on first use.
struct InstancePath {
    int32_t pathIndex = -1;
    float position = 0, positionPrevious = 0, speed = 0, scale = 0, orientation = 0;
    float xStart = 0, yStart = 0;
    int32_t endAction = 0;
    int32_t timelineIndex = -1;
    float timelinePosition = 0;
    int32_t spare = 0;
    float timelineSpeed = 1.0f;
};

class CInstance : public VLObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists);
    ~CInstance() override;

    bool IsLive() const { return (instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED)) == 0; }
    // Makes the instance one of another object; -1 becomes 0.
    void SetObjectIndex(int32_t objectIndex, bool addToLists);
    // Leaves the lists of the object it was listed under, joins its current object's, and takes its
    // depth place again in the room's active list unless it is deactivated.
    void RelinkLists();
    void ComputeSpeedDirection();
    void AddMotion(float direction, float speed);
    void RebuildPhysics(void* room);

    int32_t id = 0;
    int32_t objectIndex = 0;
    CObject* object = nullptr;
    CObject* listedUnder = nullptr;  // the object whose lists hold it
    int32_t spriteIndex = -1;
    int32_t maskIndex = -1;
    int32_t layerId = -1;
    float x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;
    float hspeed = 0, vspeed = 0, speed = 0, direction = 0, friction = 0, gravity = 0;
    float gravityDirection = 270.0f;
    float depth = 0;
    float imageIndex = 0, imageSpeed = 1.0f, imageXScale = 1.0f, imageYScale = 1.0f, imageAngle = 0;
    float imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    uint32_t instanceFlags = 0;  // INSTANCE_ bits
    int64_t creationStamp = 0;
    int16_t hoverState = 0;
    float skeletonFrameCount = -1.0f;
    int32_t spare1 = 2;   // start values kept for the instance subsystem
    int32_t spare2 = -1;
    float sortDepth = 0;
    void* physicsObject = nullptr;
    void* skeleton = nullptr;
    InstancePath* path = nullptr;
    int32_t preCreateCode = -1;
    int32_t creationCode = -1;
    CInstance* previousInRoom = nullptr;
    CInstance* nextInRoom = nullptr;
    WithListNode withNode;
};

// Hooks into the subsystems that an instance's life touches; no-ops until they land.
struct InstanceHooks {
    void (*collisionTreeRemove)(CInstance* instance);
    void (*collisionTreeMarkMoved)(CInstance* instance);
    void (*destroyPhysics)(CInstance* instance);
    void (*createPhysicsBody)(CInstance* instance, void* room);
    void (*freeSkeleton)(CInstance* instance);
};
extern InstanceHooks g_InstanceHooks;

// Object records.
struct InstanceNode {
    InstanceNode* next;
    CInstance* instance;
};

class CObject {
public:
    CObject(int32_t index, const char* name, int32_t parentIndex);
    ~CObject();

    bool HasAncestor(int32_t index) const;
    // Appends to this object's list and to the all-instances lists of it and every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);

    int32_t index;
    char* name;
    int32_t parentIndex;
    CObject* parent = nullptr;
    uint32_t flags = 18;
    InstanceNode* instances = nullptr;     // its own instances
    InstanceNode* allInstances = nullptr;  // its instances and its descendants'
};

// The object table (the instance subsystem's loader fills it).
CObject* Object_Data(int32_t index);
// Enters a record under its index (replacing one there) and links parents.
void Object_Insert(CObject* object);
void Object_FreeAll();
const char* Object_Name(int32_t index);  // "<undefined>" when unknown
int32_t Object_Find(const char* name);

// The instance-id map.
CInstance* Instance_FindById(int32_t id);
void Instance_AddToIdMap(CInstance* instance);
void Instance_RemoveFromIdMap(CInstance* instance);
// Shutdown: deletes every instance the id map holds and clears it.
void Instance_DeleteAll();

// The current room's instance lists; rooms point this at their own lists.
struct RoomInstanceLists {
    InstanceList active;
    InstanceList inactive;
};
extern RoomInstanceLists* g_CurrentRoomInstances;

// Deferred arrays of the current event phase: instances whose activation changed and instances
// whose object changed (new instances wait in the latter until the flush).
struct InstanceArray {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    void Add(CInstance* instance);
    void Remove(CInstance* instance);  // keeps the order of the others
    void Clear();
};
extern InstanceArray Instance_PendingActivation;
extern InstanceArray Instance_PendingObjectChange;
void Instance_RemoveFromPendingLists(CInstance* instance);

// True when the rectangle's inscribed ellipse contains the point.
struct IntRect {
    int32_t left, top, right, bottom;
};
bool Rect_PointInEllipse(const IntRect& rect, double x, double y);
