#pragma once
// Game objects: the object records of the object table, each with its defaults for new instances,
// its parent, its physics properties, its event map and the lists of its instances. After loading,
// every event map is completed with the events inherited from the ancestors and with collision
// events extended to the descendants of each collision partner, so that dispatch needs one lookup.
// From the completed maps the per-event object lists, which the frame's event phases walk, are
// derived.

#include <cstdint>
#include <vector>

#include "Platform/Hash.h"

class CInstance;
struct CCode;

// Event kinds.
enum EventKind : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t EVENT_KIND_COUNT = 15;
constexpr int32_t EVENT_LIST_SUBTYPES = 256;
constexpr int32_t EVENT_USER_BASE = 10;  // user event n is other event n + 10

// Object flags.
constexpr uint32_t OBJECT_SOLID = 0x1;
constexpr uint32_t OBJECT_VISIBLE = 0x2;
constexpr uint32_t OBJECT_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_HAS_COLLISIONS = 0x8;
constexpr uint32_t OBJECT_COLLISIONS_ENABLED = 0x10;
constexpr uint32_t OBJECT_QUERIED = 0x20;
constexpr uint32_t OBJECT_COLLISIONS_EXPANDED = 0x40;
constexpr uint32_t OBJECT_DEFAULT_FLAGS = OBJECT_VISIBLE | OBJECT_COLLISIONS_ENABLED;

// The 64-bit event key: the kind in the high word, the subtype sign-extended in the low word.
inline int64_t EventKey(int32_t kind, int32_t subtype) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) + subtype;
}
inline int32_t EventKey_Kind(int64_t key) { return static_cast<int32_t>((key - static_cast<int32_t>(key)) >> 32); }
inline int32_t EventKey_Subtype(int64_t key) { return static_cast<int32_t>(key); }

struct EventKeyTraits {
    using Key = int64_t;
    // The high word of key × 0x9E3779B97F4A7C55 (modulo 2^64), plus one, bit 31 cleared.
    static uint32_t Hash(int64_t key) {
        uint64_t product = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull;
        return HashMap_StoredHash(static_cast<uint32_t>(product >> 32) + 1);
    }
};

// The compiled code of one declared event and the object that declares it. Objects that inherit
// the event share the record; it lives until shutdown.
class CEvent {
public:
    CEvent(int32_t codeIndex, int32_t owner);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Runs the code with argument_relative cleared; script errors are reported inside.
    bool Execute(CInstance* self, CInstance* other);
    // Kept for callers that release an event: events stay in their maps and keep running.
    void Release() {}

    CCode* code;
    int32_t owner;
};

using EventMap = HashMap<EventKeyTraits, CEvent*>;

class CObject;

// A node of an object's instance list (the list is in the order the instances were added). Each
// node also knows its list and the instance's other nodes, so that an instance leaves its lists
// without searching them.
struct InstanceNode {
    InstanceNode* next;
    CInstance* instance;
    InstanceNode* previous;
    InstanceNode* nextOfInstance;  // the instance's node in another list
    CObject* owner;                // the object whose list holds the node
    bool all;                      // in the owner's all-instances list
};

struct PhysicsPoint {
    float x, y;
};

class CObject {
public:
    explicit CObject(int32_t index);
    CObject(int32_t index, const char* name, int32_t parentIndex);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the defaults: no name, flags 18, no sprite, depth 0, no parent, no mask, no
    // instances and no events (the map keeps its capacity).
    void Clear();
    void SetName(const char* text);  // copies; empty or null leaves no name
    void SetNameOwned(char* text);   // takes a text from the memory manager

    // Declares an event of this object (owner = this object), replacing one with the same key.
    CEvent* AddEvent(int32_t kind, int32_t subtype, int32_t codeIndex);
    CEvent* FindEvent(int32_t kind, int32_t subtype) const;
    CEvent* FindOwnEvent(int32_t kind, int32_t subtype) const;
    bool HasEvent(int32_t kind, int32_t subtype) const { return FindEvent(kind, subtype) != nullptr; }
    void RemoveInheritedEvents();
    // Adds every event of the ancestors that this object's map lacks (nearer ancestors first).
    void InheritEvents();
    // Extends collision events to the partners' descendants (once per object; parents first).
    void ExpandCollisionEvents();

    bool HasAncestor(int32_t index) const;
    // Stores the parent index; for 0 to 999999 the parent link follows it.
    void SetParentIndex(int32_t index);

    // Appends to this object's list and to the all-instances lists of it and every ancestor.
    void AddInstance(CInstance* instance);
    // Takes the instance out of every object list that holds it (those of the object it was
    // added to and of that object's ancestors).
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    // Marks the object, and recursively its children, as queried by a collision query.
    void MarkQueried();

    char* name = nullptr;
    CObject* parent = nullptr;
    IntHashMap<CObject*> children{4};
    EventMap events{8};
    std::vector<PhysicsPoint> physicsPoints;
    bool usesPhysics = false;
    bool physicsSensor = false;
    bool physicsAwake = true;
    bool physicsKinematic = false;
    int32_t physicsShape = 0;
    int32_t physicsGroup = 0;
    float physicsDensity = 0.5f;
    float physicsRestitution = 0.1f;
    float physicsLinearDamping = 0.1f;
    float physicsAngularDamping = 0.1f;
    float physicsFriction = 0.2f;
    InstanceNode* instances = nullptr;     // its own instances
    InstanceNode* allInstances = nullptr;  // its instances and its descendants'
    uint32_t flags = OBJECT_DEFAULT_FLAGS;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    int32_t index;

private:
    InstanceNode* m_instancesTail = nullptr;
    InstanceNode* m_allInstancesTail = nullptr;
    friend void ObjectList_Append(CObject*, bool, CInstance*);
    friend void ObjectList_Unlink(InstanceNode*);
};

// Appends to or removes from one of an object's two instance lists (all: the all-instances list).
void ObjectList_Append(CObject* object, bool all, CInstance* instance);
void ObjectList_Remove(CObject* object, bool all, CInstance* instance);
// Takes the node out of its list and out of its instance's nodes, and frees it.
void ObjectList_Unlink(InstanceNode* node);

// Settings the per-event list rebuild reads: forcePairs is bit 57 of the game header's flag word
// (all bits are set below format version 12). Whether the collision tree is in use is the
// collision settings' g_CollisionTreeEnabled.
struct ObjectListSettings {
    bool forcePairs = true;
};
extern ObjectListSettings g_ObjectListSettings;

// Marker word of the version line of the debug overlay (from the objects' sprite words).
extern uint32_t Object_MarkerFlag;

// The object table.
void Object_Init();
// Enters a record under its index (a record already there is destroyed) and raises the object
// count past it; the parent link and the parent's children map follow the parent index.
void Object_Insert(CObject* object);
// Links parents, inherits events and expands collision events; prints the time it took.
void Object_LinkParents();
bool Object_Prepare();
CObject* Object_Data(int32_t index);
bool Object_Exists(int32_t index);
int32_t Object_Find(const char* name);
const char* Object_Name(int32_t index);  // "<undefined>" when unknown
int32_t Object_Count();
void Object_SetCount(int32_t count);
int32_t Object_Add();
// Destroys the record; instances of the object keep their index but lose the record.
void Object_Delete(int32_t index);
void Object_ClearInstanceLists();
void Object_FreeAll();

// Per-event object lists and the collision pair list.
struct CollisionPair {
    int32_t first, second;
    CObject* firstObject;
    CObject* secondObject;
    bool enabled;
};
void Object_RebuildEventLists();
void Object_FreeEventLists();
// Changes whenever a record is entered or destroyed or any object's event table changes, so that
// an event looked up once stays valid while it does not.
extern uint32_t g_ObjectEventTablesVersion;
const std::vector<int32_t>& Object_EventList(int32_t kind, int32_t subtype);
const std::vector<CollisionPair>& Object_CollisionPairs();
