/*
 * Walks the instances that a target number stands for, one at a time, as a small state machine.
 * Init picks the starting stage, Current returns the instance at the present place or null at the
 * end, and Next steps on. An object target runs through up to three sources in turn: the object's
 * own list, then the pending object changes, then the pending activations, so an instance can turn
 * up more than once.
 */
#include "Files/Object/InstanceIterator.h"

#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

void InstanceIterator::Init(int32_t target, CInstance* self, CInstance* other) {
    m_target = target;
    m_node = nullptr;
    m_roomInstance = nullptr;
    m_object = nullptr;
    m_single = nullptr;
    m_position = 0;
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        m_stage = STAGE_SINGLE;
        m_single = target == TARGET_SELF ? self : other;
    } else if (target == TARGET_ALL) {
        m_stage = STAGE_ROOM;
        m_roomInstance = g_CurrentRoomInstances ? g_CurrentRoomInstances->active.first : nullptr;
    } else if (target >= INSTANCE_ID_BASE) {
        m_stage = STAGE_SINGLE;
        m_single = Instance_FindById(target);
    } else {
        m_object = Object_Data(target);
        if (!m_object) {
            m_stage = STAGE_DONE;
        } else {
            m_node = m_object->allInstances;
            // An empty list does not end the walk, since new instances may still wait in the
            // deferred array.
            m_stage = m_node ? STAGE_OBJECT_LIST : STAGE_OBJECT_CHANGES;
        }
    }
}

// Moves past entries that do not match but stays on a match, so repeated calls give the same
// instance until Next. With object indices 3, 1, 3 and target 3, it stops at positions 0 and 2.
CInstance* InstanceIterator::Current() {
    switch (m_stage) {
        case STAGE_ROOM: return m_roomInstance;
        case STAGE_SINGLE: return m_single;
        case STAGE_OBJECT_LIST: return m_node ? m_node->instance : nullptr;
        default: break;
    }
    // The deferred arrays hold instances by their own object index only.
    while (m_stage == STAGE_OBJECT_CHANGES || m_stage == STAGE_ACTIVATIONS) {
        const InstanceArray& array =
            m_stage == STAGE_OBJECT_CHANGES ? Instance_PendingObjectChange : Instance_PendingActivation;
        for (; m_position < array.count; ++m_position) {
            CInstance* candidate = array.items[m_position];
            if (candidate->objectIndex == m_target) return candidate;
        }
        m_stage = m_stage == STAGE_OBJECT_CHANGES ? STAGE_ACTIVATIONS : STAGE_DONE;
        // The next array must be read from its start.
        m_position = 0;
    }
    return nullptr;
}

void InstanceIterator::Next() {
    switch (m_stage) {
        case STAGE_ROOM:
            if (m_roomInstance) m_roomInstance = m_roomInstance->nextInRoom;
            break;
        case STAGE_SINGLE: m_single = nullptr; break;
        case STAGE_OBJECT_LIST:
            m_node = m_node ? m_node->next : nullptr;
            if (!m_node || !m_node->instance) {
                m_stage = STAGE_OBJECT_CHANGES;
                m_position = 0;
            }
            break;
        case STAGE_OBJECT_CHANGES:
        case STAGE_ACTIVATIONS: ++m_position; break;
        default: break;
    }
}
