#pragma once
// A small running game for the frame tests: the object world of the dispatch tests (compiled event
// functions whose bodies a test sets, objects with events, instances in the room's active list)
// with a room of a given size and speed behind the room-flow services, and a log that event bodies
// append to.

#include <string>
#include <vector>

#include "Files/Object/ObjectTestWorld.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/InstancePhases.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Base/RunHooks.h"

class FrameWorld : public ObjectWorld {
protected:
    struct Room {
        int32_t index = 0, width = 640, height = 480, speed = 30;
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
        ObjectWorld::SetUp();
        CurrentRoom() = Room{};
        Log().clear();
        CurrentRoomServices& current = g_CurrentRoomServices;
        current.index = [] { return CurrentRoom().index; };
        current.speed = [] { return CurrentRoom().speed; };
        current.setSpeed = [](int32_t speed) { CurrentRoom().speed = speed; };
        RoomFlowServices& rooms = g_RoomFlowServices;
        rooms.width = [] { return CurrentRoom().width; };
        rooms.height = [] { return CurrentRoom().height; };
        rooms.roomExists = [](int32_t index) { return index >= 0 && index < 3; };
        g_RunState.pendingRoom = -1;
        g_RunState.roomFrameCounter = 0;
        g_RunState.running = true;
    }

    void TearDown() override {
        RoomFlowServices_Reset();
        g_RunState.running = false;
        ObjectWorld::TearDown();
    }

    // An event of the object whose body appends the text to the log.
    void LogEvent(CObject* object, int32_t kind, int32_t subKind, int function, const char* text) {
        object->AddEvent(kind, subKind, function);
        BodyOf(function) = [text](CInstance*, CInstance*) { Log().push_back(text); };
    }
};
