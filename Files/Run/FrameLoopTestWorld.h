#pragma once
// A small running game for the frame tests: the object world of the dispatch tests (compiled event
// functions whose bodies a test sets, objects with events) in a real room of 640 by 480 that the
// room flow has entered, with the room's index and speed the test's own through the current
// room's entries, and a log that event bodies append to.

#include <optional>
#include <string>
#include <vector>

#include "Files/Room/RoomTestWorld.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/InstancePhases.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Base/CurrentRoom.h"
#include "Files/Base/RunHooks.h"

class FrameWorld : public RoomWorld {
protected:
    struct Room {
        int32_t index = 0, speed = 30;
    };
    static Room& CurrentRoom() {
        static Room room;
        return room;
    }
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }

    void SetUp() override {
        RoomWorld::SetUp();
        CurrentRoom() = Room{};
        Log().clear();
        RoomFlow_InstallRoomServices();
        CurrentRoomServices& current = g_CurrentRoomServices;
        current.index = [] { return CurrentRoom().index; };
        current.speed = [] { return CurrentRoom().speed; };
        current.setSpeed = [](int32_t speed) { CurrentRoom().speed = speed; };
        // Rooms 0 to 2 exist; the game stands in the first.
        for (const char* name : {"rm_frame", "rm_second", "rm_third"}) AddRoom(Record(name));
        Room_SetOrder({0, 1, 2});
        Room_Start(0, false);
        g_RunState.pendingRoom = -1;
        g_RunState.roomFrameCounter = 0;
        g_RunState.running = true;
    }

    void TearDown() override {
        for (int i = 0; i < kFunctions; ++i) BodyOf(i) = nullptr;
        Room_EndGame();
        CurrentRoomServices_Reset();
        g_RunState.running = false;
        RoomWorld::TearDown();
    }

    // An instance in the room's active list; its depth is the object's unless one is given.
    CInstance* Place(int32_t object, std::optional<float> depth = std::nullopt) {
        auto* instance = new CInstance(0, 0, m_nextId++, object, true);
        if (depth) instance->depth = *depth;
        Instance_AddToIdMap(instance);
        InstanceList_AddByDepth(&Room_Current()->instances.active, instance);
        return instance;
    }

    // The current room's instance lists.
    static RoomInstanceLists& Lists() { return Room_Current()->instances; }

    // An event of the object whose body appends the text to the log.
    void LogEvent(CObject* object, int32_t kind, int32_t subKind, int function, const char* text) {
        object->AddEvent(kind, subKind, function);
        BodyOf(function) = [text](CInstance*, CInstance*) { Log().push_back(text); };
    }
};
