// The asynchronous phase: posted events reach the instances that handle them, in posting order,
// with async_load set to their map only while they run; the maps are freed after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Sound/SoundHardware.h"

namespace {

std::string MapText(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return "(no map)";
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    return entry ? ScriptValue_GetCString(&entry->value) : "(no key)";
}

class AsyncPhase : public ObjectWorld {
protected:
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
    }
    void TearDown() override {
        Async_Reset();
        ObjectWorld::TearDown();
    }
    struct Seen {
        int32_t instance;
        int32_t map;
        std::string status;
    };
    std::vector<Seen> seen;
};

TEST_F(AsyncPhase, TheAudioStatusArrivesOnceWithItsMapWhileTheEventRuns) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncSystem, 0);
    CObject* other = Declare(1, "obj_deaf");
    other->AddEvent(EVENT_OTHER, kAsyncSaveLoad, 1);
    Complete();
    CInstance* first = Place(0);
    CInstance* sleeping = Place(0);
    sleeping->instanceFlags |= INSTANCE_DEACTIVATED;
    Place(1);
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        seen.push_back({self->id, Async_CurrentMap(), MapText(Async_CurrentMap(), "event_type") + "/" +
                                                          MapText(Async_CurrentMap(), "status")});
        // Made during the event: it does not receive this one.
        Place(0);
    };
    BodyOf(1) = [&](CInstance*, CInstance*) { ADD_FAILURE() << "another event number ran"; };

    Audio_PostSystemStatus();
    EXPECT_EQ(Async_CurrentMap(), -1);
    Async_ProcessRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].instance, first->id);
    EXPECT_EQ(seen[0].status, "audio_system_status/available");
    EXPECT_EQ(Async_CurrentMap(), -1);
    EXPECT_EQ(DsMap_Find(seen[0].map), nullptr) << "the map is freed after the event";
    Async_ProcessRequests();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AsyncPhase, EventsArriveInPostingOrderAndExFreesTheBuffer) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncAudioPlayback, 0);
    object->AddEvent(EVENT_OTHER, kAsyncAudioRecording, 1);
    Complete();
    Place(0);
    std::vector<std::string> order;
    BodyOf(0) = [&](CInstance*, CInstance*) { order.push_back("74:" + MapText(Async_CurrentMap(), "n")); };
    BodyOf(1) = [&](CInstance*, CInstance*) { order.push_back("73:" + MapText(Async_CurrentMap(), "n")); };
    static std::vector<int32_t> freed;
    freed.clear();
    Async_SetBufferFree([](int32_t index) { freed.push_back(index); });
    const DsMapPair one[] = {{"n", 0, "one"}}, two[] = {{"n", 0, "two"}}, three[] = {{"n", 0, "three"}};
    Async_PostEvent(DsMap_CreateWithPairs(1, one), kAsyncAudioPlayback);
    Async_PostEventEx(DsMap_CreateWithPairs(1, two), 5, kAsyncAudioRecording);
    // A number the dispatcher does not accept runs nothing, and its map is freed all the same.
    const int32_t dropped = DsMap_CreateWithPairs(1, three);
    Async_PostEvent(dropped, 40);
    Async_ProcessRequests();
    Async_SetBufferFree(nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"74:one", "73:two"}));
    EXPECT_EQ(freed, (std::vector<int32_t>{5}));
    EXPECT_EQ(DsMap_Find(dropped), nullptr);
}

}  // namespace
