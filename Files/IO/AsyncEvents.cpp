#include "Files/IO/AsyncEvents.h"

#include "Files/DataStructures/DsCore.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Platform/Mutex.h"

namespace {

struct PostedEvent {
    int32_t map;
    int32_t eventNumber;
    int32_t buffer;  // -1: none
};

// Made at program load, before any thread can post.
Mutex g_requestsMutex("HttpMutex");
AsyncRequest* g_head = nullptr;
int32_t g_nextId = 0;
int32_t g_asyncMap = -1;
void (*g_freeBuffer)(int32_t) = nullptr;
void (*g_httpReaper)() = nullptr;

bool Accepted(int32_t eventNumber) {
    return (eventNumber >= 60 && eventNumber <= 64) || eventNumber == 67 || (eventNumber >= 69 && eventNumber <= 75);
}

int32_t PostedComplete(AsyncRequest*, void* user, int32_t* map) {
    auto* posted = static_cast<PostedEvent*>(user);
    *map = posted->map;
    return posted->eventNumber;
}

void PostedCleanup(AsyncRequest* request) {
    auto* posted = static_cast<PostedEvent*>(request->user);
    // A map the event destroyed already is no error.
    DsMap_Destroy(posted->map);
    if (posted->buffer >= 0 && g_freeBuffer) g_freeBuffer(posted->buffer);
    delete posted;
}

void Unlink(AsyncRequest* request, AsyncRequest* previous) {
    if (previous) {
        previous->next = request->next;
    } else {
        g_head = request->next;
    }
}

void FinishRequest(AsyncRequest* request) {
    g_asyncMap = -1;
    if (request->completion) {
        int32_t map = -1;
        const int32_t eventNumber = request->completion(request, request->user, &map);
        g_asyncMap = map;
        if (eventNumber >= 60) Async_DispatchEvent(eventNumber);
        if (g_asyncMap >= 0) DsMap_Destroy(g_asyncMap);
    }
    g_asyncMap = -1;
    if (request->cleanup) request->cleanup(request);
    delete request;
}

}  // namespace

AsyncRequest* Async_CreateRequest(AsyncCompletion completion, AsyncCleanup cleanup, void* user, bool append) {
    MutexLock hold(g_requestsMutex);
    DsMutexHold dsHold;
    auto* request = new AsyncRequest();
    if (append && g_head) {
        AsyncRequest* last = g_head;
        while (last->next) last = last->next;
        last->next = request;
    } else {
        request->next = g_head;
        g_head = request;
    }
    request->completion = completion;
    request->cleanup = cleanup;
    request->user = user;
    request->id = g_nextId++;
    return request;
}

AsyncRequest* Async_PostEvent(int32_t map, int32_t eventNumber) {
    MutexLock hold(g_requestsMutex);
    AsyncRequest* request = Async_CreateRequest(PostedComplete, PostedCleanup, new PostedEvent{map, eventNumber, -1}, true);
    request->status = kAsyncStatusComplete;
    return request;
}

void Async_PostEventEx(int32_t map, int32_t buffer, int32_t eventNumber) {
    MutexLock hold(g_requestsMutex);
    AsyncRequest* request =
        Async_CreateRequest(PostedComplete, PostedCleanup, new PostedEvent{map, eventNumber, buffer}, true);
    request->status = kAsyncStatusComplete;
}

void Async_SetHttpReaper(void (*reap)()) { g_httpReaper = reap; }

int32_t Async_PeekNextId() {
    MutexLock hold(g_requestsMutex);
    return g_nextId;
}

void Async_ProcessRequests() {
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
        if (request->poll) request->poll(request);
        if (request->status == kAsyncStatusProgress && request->progress) {
            int32_t map = -1;
            const int32_t eventNumber = request->progress(request, &map);
            g_asyncMap = map;
            Async_DispatchEvent(eventNumber);
            if (g_asyncMap >= 0) DsMap_Destroy(g_asyncMap);
            g_asyncMap = -1;
        }
        if (request->status == kAsyncStatusComplete) {
            Unlink(request, previous);
            FinishRequest(request);
            // Events may have queued more: walk again from the head.
            previous = nullptr;
            request = g_head;
            continue;
        }
        previous = request;
        request = next;
    }
}

void Async_DispatchEvent(int32_t eventNumber) {
    if (!Accepted(eventNumber)) return;
    const int64_t old = g_EventStamp++;
    for (int32_t objectIndex : Object_EventList(EVENT_OTHER, eventNumber)) {
        CObject* object = Object_Data(objectIndex);
        if (!object) continue;
        InstanceNode* next = nullptr;
        for (InstanceNode* node = object->instances; node && node->instance; node = next) {
            next = node->next;
            CInstance* instance = node->instance;
            if (!instance->IsLive() || instance->creationStamp > old) continue;
            PerformEvent(instance, instance, instance->objectIndex, EVENT_OTHER, eventNumber);
        }
    }
}

int32_t Async_CurrentMap() { return g_asyncMap; }

void Async_SetCurrentMap(int32_t map) { g_asyncMap = map; }

void Async_SetBufferFree(void (*freeBuffer)(int32_t index)) { g_freeBuffer = freeBuffer; }

void Async_Reset() {
    MutexLock hold(g_requestsMutex);
    while (g_head) {
        AsyncRequest* request = g_head;
        g_head = request->next;
        if (request->cleanup) request->cleanup(request);
        delete request;
    }
    g_nextId = 0;
    g_asyncMap = -1;
}
