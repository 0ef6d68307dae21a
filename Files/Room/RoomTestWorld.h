#pragma once
// A game world with rooms for tests: the object world's compiled event functions and objects, plus
// room templates built from plain records, the room order and the runner-wide room state reset
// after each test.

#include <string>
#include <vector>

#include "Files/Base/ErrorHooks.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"

class RoomWorld : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        g_CurrentRoomInstances = nullptr;
        g_InstanceNewerModel = true;
        g_InstanceIdCounter = 100100;
        g_TileIdCounter = 10000000;
        Room_Init();
        // Fatal script errors return here instead of ending the test program.
        g_ErrorHooks.isLaunchedGame = [] { return true; };
        g_ErrorHooks.endGame = [] {};
    }
    void TearDown() override {
        Room_Free();
        LayerPools_Destroy();
        RoomServices_Reset();
        Code_FreeAll();
        g_InstancesMarkedDestroyed = 0;
        g_InstancesAsReferences = false;
        ObjectWorld::TearDown();
    }

    static RoomInstanceRecord Placement(int32_t id, int32_t object, int32_t x = 0, int32_t y = 0) {
        return RoomInstanceRecord{x, y, object, id, -1, 1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFF, 0.0f, -1};
    }
    static RoomLayerRecord InstanceLayer(int32_t id, const char* name, int32_t depth, std::vector<int32_t> ids) {
        RoomLayerRecord layer;
        layer.name = name;
        layer.id = id;
        layer.kind = ROOM_LAYER_INSTANCES;
        layer.depth = depth;
        layer.instanceIds = std::move(ids);
        return layer;
    }
    static RoomChunkRecord Record(const char* name, std::vector<RoomInstanceRecord> instances = {},
                                  std::vector<RoomLayerRecord> layers = {}) {
        RoomChunkRecord record;
        record.present = true;
        record.name = name;
        record.formatVersion = kRoomLayersFormat;
        record.instances = std::move(instances);
        record.layers = std::move(layers);
        return record;
    }
    // Builds a template from a record into the next room slot; returns its index.
    int32_t AddRoom(const RoomChunkRecord& record) {
        auto* room = new CRoom();
        Room_LoadFromRecord(room, record, 17);
        int32_t index = Room_Count();
        Room_SetTemplate(index, room, record.name);
        return index;
    }
};
