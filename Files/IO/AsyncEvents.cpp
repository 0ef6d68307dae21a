/*
 * Holds the queue of asynchronous requests and turns finished ones into script events.
 * Async_ProcessRequests walks the list, polls active requests, reports progress and, for a
 * completed one, unlinks it, runs its event with the map published in g_asyncMap, then cleans up
 * and deletes it. A posted event is a request that is complete from the start, so it takes the
 * same path. The queue lock is taken before the data structure lock, and both stay held while
 * those events run, so handlers that post re-enter them on the same thread.
 */
#include "Files/IO/AsyncEvents.h"

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/Push.h"
#include "Platform/Mutex.h"

namespace {

// The user record of a posted event.
struct PostedEvent {
    int32_t map;
    uint64_t mapSerial;  // 0: no map lived at that index when the event was posted
    int32_t eventNumber;
    int32_t buffer;  // -1: none
};

// Made at program load, before any thread can post.
Mutex g_requestsMutex("HttpMutex");
AsyncRequest* g_head = nullptr;
std::atomic<int32_t> g_nextId{0};
int32_t g_asyncMap = -1;
void (*g_httpReaper)() = nullptr;
void (*g_freeBuffer)(int32_t) = nullptr;

// Map indices are handed out lowest first: a script that destroys async_load and makes a map of its
// own gets the same index. The queue therefore remembers which map it owns, not just where.
uint64_t MapSerial(int32_t index) {
    CDS_Map* map = DsMap_Find(index);
    return map ? map->serial : 0;
}

void DestroyOwnMap(int32_t index, uint64_t serial) {
    if (index < 0 || serial == 0) return;
    // The check and the destruction share one hold, so the index cannot change owner in between.
    // If map 3 had serial 10 and a script's new map 3 has serial 11, the new one is left alone.
    DsMutexHold hold;
    if (MapSerial(index) == serial) DsMap_Destroy(index);
}

int32_t PostedComplete(AsyncRequest*, void* user, int32_t* map) {
    auto* posted = static_cast<PostedEvent*>(user);
    *map = posted->map;
    return posted->eventNumber;
}

// After an event has run, RunEvent has normally destroyed the map already. When Async_Reset drops
// the request, no event ran and the map is freed here.
void PostedCleanup(AsyncRequest* request) {
    auto* posted = static_cast<PostedEvent*>(request->user);
    // A map the event destroyed already is no error.
    DestroyOwnMap(posted->map, posted->mapSerial);
    if (posted->buffer >= 0 && g_freeBuffer) g_freeBuffer(posted->buffer);
    delete posted;
}

AsyncRequest* Post(int32_t map, int32_t buffer, int32_t eventNumber) {
    // Held until the status is set, so a pass on another thread cannot see the half-made record.
    // The constructor takes the same lock again, which needs a re-entrant mutex.
    MutexLock hold(g_requestsMutex);
    DsMutexHold dsHold;
    auto* posted = new PostedEvent{map, MapSerial(map), eventNumber, buffer};
    auto* request = new AsyncRequest(nullptr, 0, PostedComplete, PostedCleanup, posted, true);
    request->status = kAsyncStatusComplete;
    return request;
}

void Unlink(AsyncRequest* request, AsyncRequest* previous) {
    if (previous) {
        previous->next = request->next;
    } else {
        g_head = request->next;
    }
}

// Publishes the map while its event runs, then frees it when it is still the one published.
void RunEvent(int32_t eventNumber, int32_t map) {
    g_asyncMap = map;
    // Taken before the event, since the handler may destroy this map and have its index reused.
    const uint64_t serial = MapSerial(map);
    // Numbers below 60 dispatch nothing, but the map is still destroyed.
    if (eventNumber >= 60) Async_DispatchEvent(eventNumber);
    DestroyOwnMap(map, serial);
    g_asyncMap = -1;
}

// The request must be off the list already, since it is deleted here. Without a completion no
// event runs, only the cleanup.
void FinishRequest(AsyncRequest* request) {
    g_asyncMap = -1;
    if (request->completion) {
        int32_t map = -1;
        const int32_t eventNumber = request->completion(request, request->user, &map);
        RunEvent(eventNumber, map);
    }
    g_asyncMap = -1;
    if (request->cleanup) request->cleanup(request);
    delete request;
}

}  // namespace

AsyncRequest::AsyncRequest(const char* url, int32_t size, AsyncCompletion completion, AsyncCleanup cleanup, void* user,
                           bool append)
    : completion(completion), cleanup(cleanup), user(user) {
    MutexLock hold(g_requestsMutex);
    DsMutexHold dsHold;
    if (size > 0) data.assign(static_cast<size_t>(size), 0xFF);
    // Appended requests are served in order of arrival; the others go to the front of the list.
    if (append && g_head) {
        AsyncRequest* last = g_head;
        while (last->next) last = last->next;
        last->next = this;
    } else {
        next = g_head;
        g_head = this;
    }
    if (url) {
        this->url = url;
        hasUrl = true;
    }
    id = g_nextId++;
    headerMap = DsMap_CreateWithBuckets(CDS_Map::kDefaultBuckets);
    headerMapSerial = MapSerial(headerMap);
}

// Does not unlink: whoever deletes a request takes it off the list first.
AsyncRequest::~AsyncRequest() {
    MutexLock hold(g_requestsMutex);
    DestroyOwnMap(headerMap, headerMapSerial);
}

AsyncRequest* Async_CreateRequest(AsyncCompletion completion, AsyncCleanup cleanup, void* user, bool append) {
    return new AsyncRequest(nullptr, 0, completion, cleanup, user, append);
}

AsyncRequest* Async_PostEvent(int32_t map, int32_t eventNumber) { return Post(map, -1, eventNumber); }

void Async_PostEventEx(int32_t map, int32_t buffer, int32_t eventNumber) { Post(map, buffer, eventNumber); }

// Draws from the same counter as the requests, so an id taken here is not given to a later request
// until Async_Reset restarts the count.
int32_t Async_TakeRequestId() { return g_nextId++; }
int32_t Async_PeekRequestId() { return g_nextId.load(); }

void Async_ReportProgress(AsyncRequest* request) {
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", 1, nullptr},
        {"url", 0, request->hasUrl ? request->url.c_str() : ""},
        {"contentLength", static_cast<double>(request->contentLength.load()), nullptr},
        {"sizeDownloaded", static_cast<double>(request->received.load()), nullptr},
    };
    // RunEvent destroys the map afterwards, so each report builds a new one. The request itself
    // stays queued.
    RunEvent(kAsyncHttp, DsMap_CreateWithPairs(5, pairs));
}

void Async_SetHttpReaper(void (*reap)()) { g_httpReaper = reap; }

void Async_ProcessRequests() {
    // These three run before the queue lock is taken, so requests they add or complete can be
    // served in this pass.
    Push_ProcessNotifications();
    Callbacks_RunQueued();
    if (g_httpReaper) g_httpReaper();
    MutexLock hold(g_requestsMutex);
    DsMutexHold dsHold;
    AsyncRequest* previous = nullptr;
    for (AsyncRequest* request = g_head; request;) {
        AsyncRequest* next = request->next;
        if (!request->active) {
            previous = request;
            request = next;
            continue;
        }
        // Polled before the status is read, so a request that its poll completes is finished in
        // this same pass.
        if (request->poll) request->poll(request);
        const int32_t status = request->status.load();
        if (status == kAsyncStatusProgress) {
            g_asyncMap = -1;
            if (request->completion) Async_ReportProgress(request);
        } else if (status == kAsyncStatusComplete) {
            // Must come before FinishRequest: previous is still right at this point, whereas the
            // events may change the list and the request is deleted.
            Unlink(request, previous);
            FinishRequest(request);
            // Events may have queued more: walk again from the head.
            previous = nullptr;
            // Requests nearer the head are visited again, so one pass may poll them more than
            // once.
            request = g_head;
            continue;
        }
        // The events above may have linked records after this one: read its link again.
        previous = request;
        request = request->next;
    }
}

int32_t Async_CurrentMap() { return g_asyncMap; }

void Async_SetCurrentMap(int32_t map) { g_asyncMap = map; }

void Async_SetBufferFree(void (*freeBuffer)(int32_t index)) { g_freeBuffer = freeBuffer; }

int32_t Async_PendingCount() {
    MutexLock hold(g_requestsMutex);
    int32_t count = 0;
    for (AsyncRequest* request = g_head; request; request = request->next) ++count;
    return count;
}

// Drops whatever is queued without running completions or events; only the cleanups run.
void Async_Reset() {
    MutexLock hold(g_requestsMutex);
    while (g_head) {
        AsyncRequest* request = g_head;
        // Unlinked before its cleanup, so a request that a cleanup queues is drained by the same
        // loop.
        g_head = request->next;
        if (request->cleanup) request->cleanup(request);
        delete request;
    }
    g_nextId = 0;
    g_asyncMap = -1;
}
