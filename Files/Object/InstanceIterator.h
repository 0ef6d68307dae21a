#pragma once
// Instance targets: -1 self, -2 other, -3 every instance of the room's active list, 100000 and up
// one instance by id, any other value an object index (its instances and its descendants'). The
// iterator turns a target into candidates; callers skip the ones that are not live. An object
// target also yields the instances whose object was changed to it, or that were reactivated,
// during the current phase (they wait in the deferred arrays until the flush).

#include <cstdint>

class CInstance;
class CObject;
struct InstanceNode;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;

class InstanceIterator {
public:
    void Init(int32_t target, CInstance* self, CInstance* other);
    CInstance* Current();  // null ends the iteration
    void Next();

private:
    enum Stage : int32_t {
        STAGE_ROOM = -2,
        STAGE_SINGLE = -1,
        STAGE_OBJECT_LIST = 0,
        STAGE_OBJECT_CHANGES = 1,
        STAGE_ACTIVATIONS = 2,
        STAGE_DONE = 3,
    };

    InstanceNode* m_node = nullptr;
    CInstance* m_roomInstance = nullptr;
    CObject* m_object = nullptr;
    CInstance* m_single = nullptr;
    int32_t m_target = TARGET_NOONE;
    int32_t m_stage = STAGE_DONE;
    int32_t m_position = 0;
};
