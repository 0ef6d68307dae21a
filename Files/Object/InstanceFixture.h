#pragma once
// A small room for tests: objects with parents, instances in the room's active list and the id map.

#include <gtest/gtest.h>

#include "Files/Object/Instance.h"

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_CurrentRoomInstances = &m_room;
        Object_Insert(new CObject(0, "obj_parent", -1));
        Object_Insert(new CObject(1, "obj_child", 0));
        Object_Insert(new CObject(2, "obj_other", -1));
    }
    void TearDown() override {
        g_CurrentRoomInstances = nullptr;
        Instance_PendingActivation.Clear();
        Instance_PendingObjectChange.Clear();
        Instance_DeleteAll();
        Object_FreeAll();
    }
    CInstance* Create(int32_t objectIndex, int32_t id, bool inRoom = true) {
        auto* instance = new CInstance(0, 0, id, objectIndex, inRoom);
        Instance_AddToIdMap(instance);
        if (inRoom) InstanceList_AddByDepth(&m_room.active, instance);
        return instance;
    }
    RoomInstanceLists m_room;
};
