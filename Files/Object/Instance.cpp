#include "Files/Object/Instance.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

int64_t g_EventStamp = 0;
int32_t g_InstanceSlotCount = 0;
RoomInstanceLists* g_CurrentRoomInstances = nullptr;
InstanceArray Instance_PendingActivation;
InstanceArray Instance_PendingObjectChange;

namespace {

void NoInstance(CInstance*) {}
void NoRoom(CInstance*, void*) {}

std::unordered_map<int32_t, CObject*>& Objects() {
    static std::unordered_map<int32_t, CObject*> objects;
    return objects;
}

std::unordered_map<int32_t, CInstance*>& InstancesById() {
    static std::unordered_map<int32_t, CInstance*> instances(512);
    return instances;
}

void ListAppend(InstanceNode** head, CInstance* instance) {
    InstanceNode** at = head;
    while (*at) at = &(*at)->next;
    *at = new InstanceNode{nullptr, instance};
}

void ListRemove(InstanceNode** head, CInstance* instance) {
    for (InstanceNode** at = head; *at; at = &(*at)->next) {
        if ((*at)->instance == instance) {
            InstanceNode* gone = *at;
            *at = gone->next;
            delete gone;
            return;
        }
    }
}

void ListFree(InstanceNode** head) {
    while (*head) {
        InstanceNode* gone = *head;
        *head = gone->next;
        delete gone;
    }
}

// Values within 0.0001 of a whole number are taken as that number.
float Snap(float value) {
    float whole = std::round(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

}  // namespace

InstanceHooks g_InstanceHooks = {NoInstance, NoInstance, NoInstance, NoRoom, NoInstance};

bool InstanceList_Remove(InstanceList* list, CInstance* instance) {
    if (instance->previousInRoom) instance->previousInRoom->nextInRoom = instance->nextInRoom;
    else if (list->first == instance) list->first = instance->nextInRoom;
    if (instance->nextInRoom) instance->nextInRoom->previousInRoom = instance->previousInRoom;
    else if (list->last == instance) list->last = instance->previousInRoom;
    instance->previousInRoom = nullptr;
    instance->nextInRoom = nullptr;
    --list->count;
    return true;
}

void InstanceList_AddByDepth(InstanceList* list, CInstance* instance) {
    ++list->count;
    instance->sortDepth = instance->depth;
    if (!list->first) {
        list->first = list->last = instance;
        instance->previousInRoom = instance->nextInRoom = nullptr;
        return;
    }
    CInstance* at = list->last;
    while (at && instance->depth < at->sortDepth) at = at->previousInRoom;
    if (!at) {
        instance->previousInRoom = nullptr;
        instance->nextInRoom = list->first;
        list->first->previousInRoom = instance;
        list->first = instance;
        return;
    }
    instance->previousInRoom = at;
    instance->nextInRoom = at->nextInRoom;
    if (at->nextInRoom) at->nextInRoom->previousInRoom = instance;
    else list->last = instance;
    at->nextInRoom = instance;
}

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists)
    : VLObjectBase(g_InstanceSlotCount, VALUE_UNSET), id(id), x(x), y(y), xstart(x), ystart(y), xprevious(x), yprevious(y) {
    for (int32_t& alarm : alarms) alarm = -1;
    creationStamp = g_EventStamp;
    withNode = {&withNode, &withNode, nullptr, this};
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
                if (g_RuntimeHooks.isGlobalBuiltIn(entry.name)) continue;
                if (VLObjectBase* accessor = g_RuntimeHooks.createAccessor(entry.getter, entry.setter)) {
                    AddObject(entry.name, accessor, 1);
                }
            }
        }
    } catch (...) {
        ObjectTable_Remove(this);
        if (object) object->RemoveInstance(this);
        throw;
    }
    objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance() {
    Instance_RemoveFromPendingLists(this);
    Instance_RemoveFromIdMap(this);
    if (physicsObject) g_InstanceHooks.destroyPhysics(this);
    physicsObject = nullptr;
    delete path;
    path = nullptr;
    g_InstanceHooks.collisionTreeRemove(this);
    if (listedUnder) listedUnder->RemoveInstance(this);
    listedUnder = nullptr;
    if (skeleton) g_InstanceHooks.freeSkeleton(this);
    skeleton = nullptr;
    ObjectTable_Remove(this);
    g_InstanceHooks.collisionTreeRemove(this);
}

void CInstance::SetObjectIndex(int32_t index, bool addToLists) {
    if (listedUnder) {
        listedUnder->RemoveInstance(this);
        listedUnder = nullptr;
    }
    objectIndex = index == -1 ? 0 : index;
    object = Object_Data(objectIndex);
    if (addToLists && object) {
        object->AddInstance(this);
        listedUnder = object;
    }
}

void CInstance::RelinkLists() {
    if (listedUnder) listedUnder->RemoveInstance(this);
    listedUnder = nullptr;
    object = Object_Data(objectIndex);
    if (object) {
        object->AddInstance(this);
        listedUnder = object;
    }
    if ((instanceFlags & INSTANCE_DEACTIVATED) == 0 && g_CurrentRoomInstances) {
        InstanceList* active = &g_CurrentRoomInstances->active;
        InstanceList_Remove(active, this);
        InstanceList_AddByDepth(active, this);
    }
}

void CInstance::ComputeSpeedDirection() {
    if (hspeed == 0.0f) {
        direction = vspeed > 0 ? 270.0f : vspeed < 0 ? 90.0f : 0.0f;
    } else {
        float a = static_cast<float>(std::atan2(vspeed, hspeed) * 180.0 / 3.1415927);
        direction = a <= 0 ? -a : 360.0f - a;
    }
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    instanceFlags |= INSTANCE_BBOX_DIRTY;
    g_InstanceHooks.collisionTreeMarkMoved(this);
}

void CInstance::AddMotion(float dir, float amount) {
    float radians = dir * 3.1415927f / 180.0f;
    hspeed = static_cast<float>(hspeed + std::cos(radians) * amount);
    vspeed = static_cast<float>(vspeed - std::sin(radians) * amount);
    ComputeSpeedDirection();
}

void CInstance::RebuildPhysics(void* room) {
    if (physicsObject) g_InstanceHooks.destroyPhysics(this);
    physicsObject = nullptr;
    g_InstanceHooks.createPhysicsBody(this, room);
}

CObject::CObject(int32_t index, const char* objectName, int32_t parentIndex)
    : index(index), name(String_Duplicate(objectName)), parentIndex(parentIndex) {}

CObject::~CObject() {
    ListFree(&instances);
    ListFree(&allInstances);
    Mem_Free(name);
}

bool CObject::HasAncestor(int32_t ancestor) const {
    for (const CObject* at = Object_Data(parentIndex); at; at = Object_Data(at->parentIndex)) {
        if (at->index == ancestor) return true;
        if (at->parentIndex == at->index) break;
    }
    return false;
}

void CObject::AddInstance(CInstance* instance) {
    ListAppend(&instances, instance);
    for (CObject* at = this; at; at = Object_Data(at->parentIndex)) {
        ListAppend(&at->allInstances, instance);
        if (at->parentIndex == at->index) break;
    }
}

void CObject::RemoveInstance(CInstance* instance) {
    ListRemove(&instances, instance);
    for (CObject* at = this; at; at = Object_Data(at->parentIndex)) {
        ListRemove(&at->allInstances, instance);
        if (at->parentIndex == at->index) break;
    }
}

CObject* Object_Data(int32_t index) {
    auto found = Objects().find(index);
    return found == Objects().end() ? nullptr : found->second;
}

void Object_Insert(CObject* object) {
    auto& objects = Objects();
    auto found = objects.find(object->index);
    if (found != objects.end() && found->second != object) delete found->second;
    objects[object->index] = object;
    for (auto& [index, record] : objects) record->parent = Object_Data(record->parentIndex);
}

void Object_FreeAll() {
    for (auto& [index, record] : Objects()) delete record;
    Objects().clear();
}

const char* Object_Name(int32_t index) {
    CObject* object = Object_Data(index);
    return object && object->name ? object->name : "<undefined>";
}

int32_t Object_Find(const char* name) {
    int32_t best = -1;
    for (auto& [index, record] : Objects()) {
        if (record->name && name && std::strcmp(record->name, name) == 0 && (best < 0 || index < best)) best = index;
    }
    return best;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    auto found = InstancesById().find(id);
    return found == InstancesById().end() ? nullptr : found->second;
}

void Instance_AddToIdMap(CInstance* instance) { InstancesById()[instance->id] = instance; }

void Instance_RemoveFromIdMap(CInstance* instance) {
    auto found = InstancesById().find(instance->id);
    if (found != InstancesById().end() && found->second == instance) InstancesById().erase(found);
}

void Instance_DeleteAll() {
    auto& instances = InstancesById();
    while (!instances.empty()) {
        auto first = instances.begin();
        CInstance* instance = first->second;
        instances.erase(first);
        delete instance;
    }
}

void InstanceArray::Add(CInstance* instance) {
    if (count >= capacity) {
        capacity = capacity ? capacity * 2 : 8;
        items = static_cast<CInstance**>(Mem_ReAlloc(items, sizeof(CInstance*) * static_cast<size_t>(capacity)));
    }
    items[count++] = instance;
}

void InstanceArray::Remove(CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != instance) items[kept++] = items[i];
    }
    count = kept;
}

void InstanceArray::Clear() { count = 0; }

void Instance_RemoveFromPendingLists(CInstance* instance) {
    Instance_PendingActivation.Remove(instance);
    Instance_PendingObjectChange.Remove(instance);
}

bool Rect_PointInEllipse(const IntRect& rect, double x, double y) {
    int32_t cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    int32_t hx = (rect.right - rect.left) / 2, hy = (rect.bottom - rect.top) / 2;
    if (hx == 0 || hy == 0) return false;
    double dx = (x - cx) / hx, dy = (y - cy) / hy;
    return dx * dx + dy * dy <= 1.0;
}
