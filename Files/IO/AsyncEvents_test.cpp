// The asynchronous phase: posted events reach the instances that handle them, in posting order,
// with async_load set to their map only while they run; the maps are freed after.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Sound/SoundHardware.h"

namespace {

// Reads a map entry as text, and answers "(no map)" or "(no key)" where the lookup fails, so a
// missing map or key shows up in the compared string instead of crashing the handler. The key
// value is freed once the search is over; the entry belongs to the map and stays readable.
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
    // The reset comes before the base set-up, so the world is built on a clean runner and the
    // reset cannot wipe what was just built.
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
    }
    // The queue is emptied while the object world still exists; records left by a failed test
    // would otherwise reach the next one.
    void TearDown() override {
        Async_Reset();
        ObjectWorld::TearDown();
    }
    // What a handler saw, copied during the event: the map is freed afterwards, so its text could
    // not be read from the test body.
    struct Seen {
        int32_t instance;
        int32_t map;
        std::string status;
    };
    std::vector<Seen> seen;
};

// Three instances could hear the event: an active listener, a deactivated one and one whose object
// handles another number. Only the first may.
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
    // The index given to BodyOf is the last argument of AddEvent, so this body runs for
    // kAsyncSystem and body 1 for kAsyncSaveLoad.
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        seen.push_back({self->id, Async_CurrentMap(),
                        MapText(Async_CurrentMap(), "event_type") + "/" + MapText(Async_CurrentMap(), "status")});
        // Made during the event: it does not receive this one.
        Place(0);
    };
    BodyOf(1) = [&](CInstance*, CInstance*) { ADD_FAILURE() << "another event number ran"; };

    Audio_PostSystemStatus();
    // Posting only queues the map; async_load stays -1 until the drain publishes it.
    EXPECT_EQ(Async_CurrentMap(), -1);
    Async_ProcessRequests();
    // One entry proves two exclusions at once: the deactivated instance was skipped, and the
    // instance placed by the handler did not receive the event that was already running.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].instance, first->id);
    EXPECT_EQ(seen[0].status, "audio_system_status/available");
    EXPECT_EQ(Async_CurrentMap(), -1);
    EXPECT_EQ(DsMap_Find(seen[0].map), nullptr) << "the map is freed after the event";
    // By now the instance made in the handler exists and would hear a repeat, so an unchanged
    // count shows that the record left the list with its event.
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
    // Static, because the hook is a plain function pointer and its lambda can therefore capture
    // nothing. It is cleared since a static keeps its contents if the test runs again in the same
    // process.
    static std::vector<int32_t> freed;
    freed.clear();
    Async_SetBufferFree([](int32_t index) { freed.push_back(index); });
    // A pair holds the key, a number and a text; with a text the entry is a string, and with a
    // null text it is the number.
    const DsMapPair one[] = {{"n", 0, "one"}}, two[] = {{"n", 0, "two"}}, three[] = {{"n", 0, "three"}};
    Async_PostEvent(DsMap_CreateWithPairs(1, one), kAsyncAudioPlayback);
    // The 5 is only an index handed to the hook above, which records it; no buffer has to exist.
    Async_PostEventEx(DsMap_CreateWithPairs(1, two), 5, kAsyncAudioRecording);
    // A number the dispatcher does not accept runs nothing, and its map is freed all the same.
    const int32_t dropped = DsMap_CreateWithPairs(1, three);
    Async_PostEvent(dropped, 40);
    Async_ProcessRequests();
    // The hook is removed as soon as the drain is over, so no later test calls into this one's
    // list.
    Async_SetBufferFree(nullptr);
    // The playback event, 74, comes before the recording event, 73: posting order decides, not the
    // event number.
    EXPECT_EQ(order, (std::vector<std::string>{"74:one", "73:two"}));
    EXPECT_EQ(freed, (std::vector<int32_t>{5}));
    EXPECT_EQ(DsMap_Find(dropped), nullptr);
}

// The numeric counterpart of MapText: -999 stands for a missing map and -998 for a missing key,
// values the tests here never store.
double MapReal(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return -999;
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    return entry ? entry->value.real : -998;
}

// Maps made on a worker thread reach the scripts in posting order, each in its own event; async_load
// names the map only while its event runs; instances marked destroyed hear nothing.
TEST_F(AsyncPhase, EventsPostedByAWorkerArriveInTheNextDrainInPostingOrder) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncSteam, 0);
    Complete();
    CInstance* listener = Place(0);
    CInstance* gone = Place(0);
    // Marked before the drain: if it still heard the events, the list below would hold four
    // entries instead of two.
    gone->instanceFlags |= INSTANCE_MARKED;
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        seen.push_back({self->id, Async_CurrentMap(), MapText(Async_CurrentMap(), "n")});
    };
    std::thread worker([] {
        const DsMapPair first[] = {{"n", 0, "first"}}, second[] = {{"n", 0, "second"}};
        Async_PostEvent(DsMap_CreateWithPairs(1, first), kAsyncSteam);
        Async_PostEvent(DsMap_CreateWithPairs(1, second), kAsyncSteam);
    });
    // Joining first guarantees that both records are linked before the drain starts, so a single
    // drain must deliver both.
    worker.join();
    EXPECT_EQ(Async_CurrentMap(), -1);
    Async_ProcessRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].instance, listener->id);
    EXPECT_EQ(seen[0].status, "first");
    EXPECT_EQ(seen[1].status, "second");
    // Both maps were made before either event ran, so they were alive together and cannot share an
    // index.
    EXPECT_NE(seen[0].map, seen[1].map);
    EXPECT_EQ(Async_CurrentMap(), -1);
    EXPECT_EQ(Async_PendingCount(), 0);
}

// Four producers post while the main thread drains frame after frame: every event arrives exactly
// once, and each producer's events in the order it posted them.
TEST_F(AsyncPhase, EventsPostedWhileFramesRunArriveExactlyOnce) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncSystem, 0);
    Complete();
    Place(0);
    constexpr int kThreads = 4, kEach = 10000;
    // One list per producer, sized in advance. Only the handler writes to them, and it runs inside
    // the drain on the main thread, so they need no lock.
    std::vector<std::vector<int>> arrived(kThreads);
    BodyOf(0) = [&](CInstance*, CInstance*) {
        const int32_t map = Async_CurrentMap();
        arrived[static_cast<size_t>(MapReal(map, "t"))].push_back(static_cast<int>(MapReal(map, "n")));
    };
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the thread
        // runs; the counter is shared by reference and is atomic.
        producers.emplace_back([t, &finished] {
            for (int n = 0; n < kEach; ++n) {
                const DsMapPair pairs[] = {{"t", static_cast<double>(t), nullptr},
                                           {"n", static_cast<double>(n), nullptr}};
                Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kAsyncSystem);
            }
            // Raised after the producer's last post, so once the main thread reads 4 every record
            // has been linked.
            ++finished;
        });
    }
    while (finished.load() < kThreads) Async_ProcessRequests();
    for (std::thread& producer : producers) producer.join();
    // The loop can end with records that were posted after its last drain passed but before the
    // counter reached 4; this drain delivers them.
    Async_ProcessRequests();
    for (int t = 0; t < kThreads; ++t) {
        // The size is asserted first, which also keeps the indexing below in range. With 10000
        // entries and entry n equal to n, nothing was lost, doubled or reordered within a
        // producer.
        ASSERT_EQ(arrived[t].size(), static_cast<size_t>(kEach)) << "thread " << t;
        for (int n = 0; n < kEach; ++n) ASSERT_EQ(arrived[t][n], n) << "thread " << t;
    }
    EXPECT_EQ(Async_PendingCount(), 0);
}

// A handler that destroys async_load and makes a map of its own gets the same index back; the queue
// frees only the map it owned, so the script's map survives the event with its contents.
TEST_F(AsyncPhase, AMapMadeInTheSlotOfADestroyedAsyncLoadSurvivesTheEvent) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncSaveLoad, 0);
    Complete();
    Place(0);
    int32_t own = -1;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        // The index is kept before the map is destroyed, to compare it with the index of the new
        // map.
        const int32_t published = Async_CurrentMap();
        DsMap_Destroy(published);
        const DsMapPair pairs[] = {{"kept", 0, "yes"}};
        own = DsMap_CreateWithPairs(1, pairs);
        // The equal index is the point of the test: a queue that freed its map by index alone
        // would now destroy the script's map.
        EXPECT_EQ(own, published) << "the lowest free slot is reused";
    };
    const DsMapPair pairs[] = {{"n", 1, nullptr}};
    Async_PostEvent(DsMap_CreateWithPairs(1, pairs), kAsyncSaveLoad);
    Async_ProcessRequests();
    // Still -1 if the handler never ran, in which case the checks below would mean nothing.
    ASSERT_GE(own, 0);
    EXPECT_EQ(MapText(own, "kept"), "yes");
    Async_Reset();
    EXPECT_EQ(MapText(own, "kept"), "yes") << "clearing the queue leaves it too";
}

// The user data of the records below: it counts the callbacks, chooses the event number that the
// completion returns and remembers the map it made.
struct Download {
    int completions = 0;
    int cleanups = 0;
    int32_t eventNumber = kAsyncHttp;
    int32_t resultMap = -1;
};

// Hands the new map to the drain through *map and keeps a copy of the index, so the test can check
// later that the map was freed.
int32_t DownloadComplete(AsyncRequest*, void* user, int32_t* map) {
    auto* download = static_cast<Download*>(user);
    ++download->completions;
    const DsMapPair pairs[] = {{"status", 0, nullptr}};
    download->resultMap = *map = DsMap_CreateWithPairs(1, pairs);
    return download->eventNumber;
}

// The clean-up gets no user argument and reaches the counters through the record.
void DownloadCleanup(AsyncRequest* request) { ++static_cast<Download*>(request->user)->cleanups; }

// A record in progress reports a progress map every drain until it completes; its completion then
// fires once. A record without completion runs nothing but is cleaned up; a completion below 60
// runs nothing and its map is freed all the same.
TEST_F(AsyncPhase, ARecordInProgressReportsEveryFrameThenCompletesOnce) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncHttp, 0);
    Complete();
    Place(0);
    std::vector<std::string> events;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        const int32_t map = Async_CurrentMap();
        events.push_back(MapText(map, "url") + " " + std::to_string(static_cast<int>(MapReal(map, "status"))) + " " +
                         std::to_string(static_cast<int>(MapReal(map, "sizeDownloaded"))) + "/" +
                         std::to_string(static_cast<int>(MapReal(map, "contentLength"))));
    };
    // The record keeps a pointer to this local, so it has to outlive the drain that completes the
    // record.
    Download download;
    // Constructing the record links it, and the drain deletes it after completion; the test must
    // not delete it.
    auto* request = new AsyncRequest("http://host/file", 16, DownloadComplete, DownloadCleanup, &download, false);
    EXPECT_EQ(request->data.size(), 16u);
    EXPECT_EQ(request->data[15], 0xFF);
    EXPECT_EQ(request->httpStatus, 200);
    EXPECT_NE(DsMap_Find(request->headerMap), nullptr);
    // Copied now because the record is gone once it completes.
    const int32_t headerMap = request->headerMap;
    Async_ProcessRequests();  // still status 1: nothing
    request->contentLength = 100;
    request->received = 40;
    request->status = kAsyncStatusProgress;
    Async_ProcessRequests();
    request->received = 80;
    // The status is left at progress; only the received count changed, and the drain reports
    // again.
    Async_ProcessRequests();
    // The next drain deletes the record, so the pointer must not be used after it.
    request->status = kAsyncStatusComplete;
    Async_ProcessRequests();
    Async_ProcessRequests();
    // The first two lines come from progress maps, with status 1. The last comes from
    // DownloadComplete, whose map holds only a status of 0: the url reads "(no key)" and both
    // sizes read -998.
    EXPECT_EQ(events, (std::vector<std::string>{"http://host/file 1 40/100", "http://host/file 1 80/100",
                                                "(no key) 0 -998/-998"}));
    EXPECT_EQ(download.completions, 1);
    EXPECT_EQ(download.cleanups, 1);
    EXPECT_EQ(DsMap_Find(download.resultMap), nullptr);
    EXPECT_EQ(DsMap_Find(headerMap), nullptr) << "the header map lives as long as the record";

    Download silent, low;
    low.eventNumber = 12;
    auto* withoutCompletion = new AsyncRequest(nullptr, 0, nullptr, DownloadCleanup, &silent, true);
    auto* lowNumber = new AsyncRequest(nullptr, 0, DownloadComplete, DownloadCleanup, &low, true);
    withoutCompletion->status = kAsyncStatusComplete;
    lowNumber->status = kAsyncStatusComplete;
    // The ids are compared before the drain, which deletes both records.
    EXPECT_EQ(lowNumber->id, withoutCompletion->id + 1) << "ids count every record";
    Async_ProcessRequests();
    // Still the three events from the download: neither of these records reached the handler.
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(silent.cleanups, 1);
    EXPECT_EQ(low.completions, 1);
    EXPECT_EQ(DsMap_Find(low.resultMap), nullptr);
    EXPECT_EQ(Async_PendingCount(), 0);
}

}  // namespace
