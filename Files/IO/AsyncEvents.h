#pragma once
// The asynchronous request list: work that finishes outside a script's flow (audio events today)
// reaches the scripts as an "other" event on the main thread. A producer on any thread links a
// record into one process-wide list; once a frame the asynchronous phase drains it: every
// complete record becomes a result map, published through async_load while its event runs on the
// instances that handle it; the map and the record are freed after.

#include <cstdint>

// The asynchronous "other" event numbers that the dispatcher accepts.
constexpr int32_t kAsyncSaveLoad = 72;      // buffer groups, audio groups
constexpr int32_t kAsyncAudioRecording = 73;
constexpr int32_t kAsyncAudioPlayback = 74;
constexpr int32_t kAsyncSystem = 75;        // gamepads, the audio system status

constexpr int32_t kAsyncStatusCreated = 1;
constexpr int32_t kAsyncStatusProgress = 3;
constexpr int32_t kAsyncStatusComplete = 7;

struct AsyncRequest;
// Turns a finished record into its result map (stored into *map) and returns the event number.
using AsyncCompletion = int32_t (*)(AsyncRequest* request, void* user, int32_t* map);
using AsyncCleanup = void (*)(AsyncRequest* request);
using AsyncPoll = void (*)(AsyncRequest* request);
// Builds the progress map of a record in status 3 (stored into *map) and returns the event number.
using AsyncProgress = int32_t (*)(AsyncRequest* request, int32_t* map);

struct AsyncRequest {
    AsyncRequest* next = nullptr;
    bool active = true;
    int32_t status = kAsyncStatusCreated;
    AsyncCompletion completion = nullptr;
    AsyncCleanup cleanup = nullptr;
    AsyncPoll poll = nullptr;
    AsyncProgress progress = nullptr;  // status 3: reported every frame while it lasts
    void* user = nullptr;
    int32_t id = 0;
};

// Links a new record (appended when `append`, else at the head) and returns it; any thread.
AsyncRequest* Async_CreateRequest(AsyncCompletion completion, AsyncCleanup cleanup, void* user, bool append);

// Queues an event whose result map is complete; the map belongs to the queue from now on. Any
// thread. The Ex form also frees the buffer at that index after the event.
AsyncRequest* Async_PostEvent(int32_t map, int32_t eventNumber);
void Async_PostEventEx(int32_t map, int32_t buffer, int32_t eventNumber);

// The drain of the frame's asynchronous phase (main thread). It first lets the HTTP worker pool
// collect its finished workers.
void Async_ProcessRequests();
void Async_SetHttpReaper(void (*reap)());
// The id the next record will get.
int32_t Async_PeekNextId();
// Runs the other event of that number on every live instance that handles it and existed before.
void Async_DispatchEvent(int32_t eventNumber);

// The map that async_load reads: -1 outside asynchronous events.
int32_t Async_CurrentMap();
// Network events run outside the drain and publish their own map.
void Async_SetCurrentMap(int32_t map);

// Frees a script buffer by index after an Ex event; the buffers' owner installs it.
void Async_SetBufferFree(void (*freeBuffer)(int32_t index));

// Drops every queued record (their clean-ups run) and puts the module back to its start.
void Async_Reset();
