#pragma once
// The asynchronous request list: work that finishes outside a script's flow (an HTTP download on a
// worker thread, a closed dialog, a buffer group saved on disk, a gamepad plugged in, a recorded
// audio block) reaches the scripts as an "other" event on the main thread. A producer on any
// thread links a record into one process-wide list; once a frame the asynchronous phase drains it:
// every complete record becomes a result map, published through async_load while its event runs on
// the instances that handle it; the map and the record are freed after.
//
// Lock order, everywhere: the list's "HttpMutex" first, then "DsMutex". Both are re-entrant, so the
// scripts that the drain runs may create records and maps.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The asynchronous "other" event numbers.
constexpr int32_t kAsyncImageLoaded = 60;
constexpr int32_t kAsyncHttp = 62;
constexpr int32_t kAsyncDialog = 63;
constexpr int32_t kAsyncCloud = 67;
constexpr int32_t kAsyncNetworking = 68;  // dispatched by the socket layer, never by this queue
constexpr int32_t kAsyncSteam = 69;
constexpr int32_t kAsyncSaveLoad = 72;  // buffer groups, audio groups
constexpr int32_t kAsyncAudioRecording = 73;
constexpr int32_t kAsyncAudioPlayback = 74;
constexpr int32_t kAsyncSystem = 75;  // gamepads, the audio system status

// A record's status. Workers write it and the main thread reads it: it is atomic.
constexpr int32_t kAsyncStatusCreated = 1;
constexpr int32_t kAsyncStatusProgress = 3;  // the drain reports progress every frame it stays so
constexpr int32_t kAsyncStatusRunning = 5;
constexpr int32_t kAsyncStatusRunningAlso = 6;
constexpr int32_t kAsyncStatusComplete = 7;
constexpr int32_t kAsyncStatusWaitPost = 8;  // waiting for an HTTP worker: post, get, full request
constexpr int32_t kAsyncStatusWaitGet = 9;
constexpr int32_t kAsyncStatusWaitFull = 10;

struct AsyncRequest;
// Turns a finished record into its result map (stored into *map) and returns the event number.
using AsyncCompletion = int32_t (*)(AsyncRequest* request, void* user, int32_t* map);
using AsyncCleanup = void (*)(AsyncRequest* request);
using AsyncPoll = void (*)(AsyncRequest* request);

// The request record of every producer. Constructing one links it into the list (appended when
// `append`, else at the head) under both locks; only the drain unlinks and deletes it. Producers
// derive their own records from it.
struct AsyncRequest {
    AsyncRequest(const char* url, int32_t size, AsyncCompletion completion, AsyncCleanup cleanup, void* user,
                 bool append);
    // Frees the data and the header map; does not unlink (the drain has done that).
    virtual ~AsyncRequest();
    AsyncRequest(const AsyncRequest&) = delete;
    AsyncRequest& operator=(const AsyncRequest&) = delete;

    AsyncRequest* next = nullptr;
    bool active = true;  // the drain skips a record whose active flag is clear
    std::atomic<int32_t> status{kAsyncStatusCreated};
    AsyncCompletion completion = nullptr;
    AsyncCleanup cleanup = nullptr;
    AsyncPoll poll = nullptr;  // called by every drain while the record is active
    void* user = nullptr;
    std::string url;
    bool hasUrl = false;
    int32_t id = 0;  // from the request counter, which HTTP and Steam share
    std::atomic<int32_t> httpStatus{200};
    int32_t headerMap = -1;  // made with the record; the HTTP layer fills it
    uint64_t headerMapSerial = 0;
    bool dialog = false;
    std::vector<uint8_t> data;  // the result buffer, every byte 0xFF at first
    std::atomic<int32_t> received{0};
    std::atomic<int32_t> contentLength{-1};  // -1: unknown
};

// A plain record without url or data, linked as above: the form polled records take.
AsyncRequest* Async_CreateRequest(AsyncCompletion completion, AsyncCleanup cleanup, void* user, bool append);

// Queues an event whose result map is complete; the map belongs to the queue from now on. Any
// thread. The Ex form also frees the buffer at that index after the event.
AsyncRequest* Async_PostEvent(int32_t map, int32_t eventNumber);
void Async_PostEventEx(int32_t map, int32_t buffer, int32_t eventNumber);

// The next request id; every record takes one, and requests made elsewhere (Steam calls) share
// the counter so that no two ids a script sees are equal. Any thread.
int32_t Async_TakeRequestId();
// The id the next request will take, without taking it (the cloud built-ins answer it).
int32_t Async_PeekRequestId();

// The drain of the frame's asynchronous phase (main thread). It first lets the HTTP worker pool
// collect its finished workers, through the reaper the pool installs.
void Async_ProcessRequests();
void Async_SetHttpReaper(void (*reap)());
// Runs the other event of that number on every live instance that handles it and existed before.
void Async_DispatchEvent(int32_t eventNumber);
// The progress map of a running download, published as the "HTTP" event (the drain's status 3).
void Async_ReportProgress(AsyncRequest* request);

// The map that async_load reads: -1 outside asynchronous events.
int32_t Async_CurrentMap();
// Network events run outside the drain and publish their own map.
void Async_SetCurrentMap(int32_t map);

// Frees a script buffer by index after an Ex event; the buffers' owner installs it.
void Async_SetBufferFree(void (*freeBuffer)(int32_t index));

// The number of records in the list (tests and the debugger).
int32_t Async_PendingCount();

// Drops every queued record (their clean-ups run) and puts the module back to its start.
void Async_Reset();
