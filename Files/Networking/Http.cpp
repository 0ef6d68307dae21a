/*
 * Runs HTTP requests on a limited set of worker threads and hands each result to the script or to
 * an image callback. Http_Start makes a record and gives it a worker, or queues it when the
 * workers are busy. The worker fills the record through its Headers and Body methods and sets
 * finished; Http_ReapWorkers then joins the thread, marks the request complete and starts queued
 * ones. Complete turns the record into the event's map. The running list, the queue and the slots
 * have no lock, so they may change on the main thread alone.
 */
#include "Files/Networking/Http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Networking/HttpBody.h"
#include "Files/Networking/NetTable.h"
#include "Platform/Thread.h"
#include "host/http/Http.h"

HttpLimits g_HttpLimits;

namespace {

constexpr int kStatusRunning = kAsyncStatusRunning;
constexpr int kStatusRunningPost = kAsyncStatusRunningAlso;
constexpr int kStatusWaitPost = kAsyncStatusWaitPost;
constexpr int kStatusWaitGet = kAsyncStatusWaitGet;
constexpr int kStatusWaitFull = kAsyncStatusWaitFull;
constexpr size_t kErrorTextSize = 512;

int32_t Complete(AsyncRequest* request, void* user, int32_t* map);

int64_t NowMs() {
    // The steady clock does not follow changes of the system time, so a limit cannot jump when the
    // clock is set.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The limits are read when a request starts, on the main thread, and handed to its worker.

// The request record: the worker writes the status (3 once the headers are read), the received
// count, the content length and the body; the main thread reads only the first three while it runs.
struct HttpRecord : AsyncRequest, HostHttpSink {
    // The base is built first, so it reads begin's address before begin is moved into start.
    // Swapping these would hand it an emptied string.
    explicit HttpRecord(HttpStart begin)
        : AsyncRequest(begin.url.c_str(), 0, Complete, nullptr, nullptr, false), start(std::move(begin)) {}
    ~HttpRecord() override;

    HttpStart start;
    int waitStatus = kStatusWaitGet;
    Thread* thread = nullptr;
    int slot = -1;
    // The worker's last write to the record. Until it is true, the error, the header lines and the
    // body belong to the worker.
    std::atomic<bool> finished{false};
    std::string headerLines;
    std::string error;
    bool failed = false;
    bool headersRead = false;
    bool tooLarge = false;
    // The limits are copied per request, so a later change of g_HttpLimits does not touch one
    // already made.
    int64_t bodyCap = g_HttpLimits.bodyCap;
    int connectTimeoutMs = g_HttpLimits.connectTimeoutMs;
    int stallSeconds = g_HttpLimits.stallSeconds;
    int timeLimitSeconds = g_HttpLimits.timeLimitSeconds;
    int64_t madeAtMs = NowMs();  // its limit runs from here, a wait for a worker included
    int64_t timeLeftMs = 0;      // what is left of the limit when its worker starts
    HttpBody body;

    void Headers(int statusCode, const std::string& lines, int64_t length) override {
        httpStatus = statusCode;
        headerLines = lines;
        headersRead = true;
        // A length that does not fit counts as unknown; one past the cap fails the request before
        // a byte is kept.
        const int64_t known = length > INT32_MAX || length < 0 ? -1 : length;
        // The count is a 32-bit field, so an announced length above INT32_MAX shows as -1.
        contentLength = int32_t(known);
        if (length > bodyCap) tooLarge = true;
        // Announces the size ahead so the body can prepare for it; skipped when the length is
        // unknown or the request has already failed on its size.
        if (known > 0 && !tooLarge) body.Expect(size_t(known));
        status = kAsyncStatusProgress;
    }
    bool Body(const uint8_t* bytes, size_t count) override {
        // Catches answers that announced no length or a wrong one: with a cap of 1000 and 900
        // held, a piece of 200 is refused whole. Once tooLarge is set, every later piece is
        // refused too.
        if (tooLarge || body.size() + count > size_t(bodyCap)) {
            tooLarge = true;
            return false;
        }
        body.Append(bytes, count);
        received = int32_t(body.size());
        return true;
    }
};

int32_t Worker(Thread* thread);
bool StartThread(Thread* thread, int32_t slot) {
    return thread->Start(Worker, slot, "HttpWorker", THREAD_PRIORITY_NORMAL_KIND);
}
// Held in a pointer so that Http_SetThreadStarter can put another starter in its place.
HttpThreadStarter g_startThread = StartThread;

// Failures go to the console only once this is set, by a built-in or by the sprite host's request
// to report errors.
bool g_used = false;
bool g_initialised = false;
// Set at the end of the program: every worker gives up its transfer.
std::atomic<bool> g_givingUp{false};
std::vector<HttpRecord*> g_running;
std::deque<HttpRecord*> g_waiting;
// A worker is given just a number and finds its record here. The slot must be filled before the
// thread starts and may be emptied only after it has ended.
HttpRecord* g_slots[kHttpMaxWorkers] = {};

void SetError(HttpRecord* record, const std::string& operation, const std::string& message) {
    record->failed = true;
    // Cuts the whole text, prefix included, to 511 characters, so a long message loses its end and
    // the line break.
    record->error = (operation + ": " + message + "\n").substr(0, kErrorTextSize - 1);
}

int32_t Worker(Thread* thread) {
    HttpRecord* record = g_slots[thread->argument];
    HostHttpRequest request;
    request.url = record->start.url;
    request.method = record->start.method;
    request.headers = record->start.headers;
    request.body = record->start.body;
    request.hasBody = record->start.hasBody;
    request.userAgent = kHttpUserAgent;
    if (record->start.formBody) {
        request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    if (request.method != "GET") request.headers.push_back("Accept: */*");
    request.connectTimeoutMs = record->connectTimeoutMs;
    request.stallSeconds = record->stallSeconds;
    // The time left, not the full limit: what the request spent in the queue is already taken off.
    request.totalTimeoutMs = record->timeLeftMs;
    request.cancel = &g_givingUp;
    const HostHttpOutcome outcome = HostHttp_Perform(request, *record);
    // A failed request hands nothing on, so nothing of it is kept until it completes.
    if (record->tooLarge || !outcome.ok) {
        record->body.Release();
    } else {
        record->body.Join();
    }
    // Asked before the outcome, so the size is the reported reason even when the refused piece
    // also made the transfer fail.
    if (record->tooLarge) {
        SetError(record, "InternetReadFile", "the answer is larger than " + std::to_string(record->bodyCap) + " bytes");
        // Set after the error text on both ways out, because the main thread reads that text once
        // it sees this.
        record->finished = true;
        return -1;
    }
    if (!outcome.ok) SetError(record, outcome.operation, outcome.message);
    if (!record->headersRead) {
        // No response was read at all.
        record->httpStatus = outcome.status ? outcome.status : 200;
    }
    record->finished = true;
    return outcome.ok ? 0 : -1;
}

void StartWorker(HttpRecord* record) {
    // A limit of 60 seconds with 15 spent waiting leaves 45000 ms. The floor of 1 keeps a used-up
    // limit from reaching the host as 0 or less.
    record->timeLeftMs = std::max<int64_t>(1, int64_t(record->timeLimitSeconds) * 1000 - (NowMs() - record->madeAtMs));
    // Callers start a worker only while fewer than kHttpMaxWorkers run, so a free slot exists;
    // without that check the index would run past the array.
    int slot = 0;
    while (slot < kHttpMaxWorkers && g_slots[slot]) ++slot;
    record->slot = slot;
    g_slots[slot] = record;
    record->status = record->start.method == "POST" ? kStatusRunningPost : kStatusRunning;
    record->thread = new Thread();
    // Everything set up for the thread is undone here. A thread pointer left in the record would
    // make its destructor wait for a thread that never ran.
    if (!g_startThread(record->thread, slot)) {
        // It completes all the same, as a failure, in the next asynchronous phase.
        ReleaseConsole->Output("Create Http Thread: %s\n", std::strerror(record->thread->lastError));
        SetError(record, "Create Http Thread", std::strerror(record->thread->lastError));
        delete record->thread;
        record->thread = nullptr;
        g_slots[slot] = nullptr;
        record->httpStatus = 0;
        record->status = kAsyncStatusComplete;
        return;
    }
    // Reached only with a started thread, so the list's size is the number of workers in use.
    g_running.push_back(record);
}

// A waiting request whose limit has passed completes as failed without being made.
void ExpireWaiting() {
    const int64_t now = NowMs();
    for (auto it = g_waiting.begin(); it != g_waiting.end();) {
        HttpRecord* record = *it;
        // Widened to 64 bits before the multiplication, which would overflow an int above about
        // 2.1 million seconds.
        if (now - record->madeAtMs < int64_t(record->timeLimitSeconds) * 1000) {
            ++it;
            continue;
        }
        // The erase returns the next element, so this branch does not advance the iterator itself.
        it = g_waiting.erase(it);
        SetError(record, "InternetConnect", "Timeout was reached while the request waited for a worker");
        record->httpStatus = 200;  // as for any request that read no response
        if (g_used) ReleaseConsole->Output("HttpError:%s\n", record->error.c_str());
        record->status = kAsyncStatusComplete;
    }
}

void StartQueued() {
    // Expired requests leave first, so none of them takes a worker from one that still has time.
    ExpireWaiting();
    while (!g_waiting.empty() && int(g_running.size()) < kHttpMaxWorkers) {
        HttpRecord* record = g_waiting.front();
        g_waiting.pop_front();
        record->status = kAsyncStatusCreated;
        // A failed start adds nothing to g_running, so the loop goes straight to the next request;
        // it ends because each round shortens the queue.
        StartWorker(record);
    }
}

// A text entry whose value takes over the block (a NUL-terminated text from the memory manager)
// instead of copying it.
void AddTextTaken(CDS_Map* map, const char* key, char* text) {
    // The length is counted up to the first NUL, so an answer with a zero byte in it ends there
    // for the script.
    RefString* record = RefString_Adopt(text, int32_t(std::strlen(text)));
    ScriptValue name;
    ScriptValue_InitString(&name, key);
    ScriptValue value;
    ScriptValue_ShareString(&value, record);
    // Drops this function's own reference; the value keeps the text alive through its share.
    RefString_Release(record);
    // On success the map has taken over name and value. When it refuses, they are still owned here
    // and have to be freed.
    if (!map->AddTaking(name, value)) {
        ScriptValue_Free(&name);
        ScriptValue_Free(&value);
    }
}

// Builds what the event hands to the script and returns the event number; for an image it returns
// the callback's answer instead, or 0 without a callback.
int32_t Complete(AsyncRequest* request, void*, int32_t* map) {
    auto* record = static_cast<HttpRecord*>(request);
    const HttpStart& start = record->start;
    // A failed request's body was given back on its worker: it carries none.
    HttpBody& body = record->body;
    // An answer of no bytes counts like a failure: the script sees status -1, even if http_status
    // says 200.
    const bool gotBytes = body.size() > 0 && !record->failed;
    if (start.finish == HttpFinish::Image) {
        SpriteDownloadResult result;
        result.url = start.url;
        result.httpStatus = record->failed ? 0 : record->httpStatus.load();
        // Points into the record's body, so the callback must copy what it wants to keep beyond
        // the record's life.
        result.bytes = gotBytes ? body.bytes() : nullptr;
        result.size = gotBytes ? int(body.size()) : 0;
        return start.imageDone ? start.imageDone(result, start.imageContext, map) : 0;
    }
    Http_FillHeaderMap(record->headerMap, record->headerLines);
    *map = static_cast<int32_t>(DsMap_Create());
    CDS_Map* out = DsMap_Find(*map);
    out->AddKeyValue("id", request->id, nullptr);
    out->AddKeyValue("url", 0, start.url.c_str());
    int status = gotBytes ? 0 : -1;
    switch (start.finish) {
        case HttpFinish::ToString: {
            if (char* text = gotBytes ? body.Take() : nullptr) {
                AddTextTaken(out, "result", text);
            } else {
                out->AddKeyValue("result", 0, "");
            }
            break;
        }
        case HttpFinish::ToFile: {
            // The status also covers the write: a complete download that cannot be saved gives -1.
            // The path is reported either way.
            status = gotBytes && LoadSave_ReplaceFile(start.path, body.bytes(), body.size()) ? 0 : -1;
            out->AddKeyValue("result", 0, start.path.c_str());
            break;
        }
        case HttpFinish::ToBuffer: {
            // The buffer is looked up again: one the script deleted meanwhile receives nothing.
            int position = -1;
            const size_t received = gotBytes ? body.size() : 0;
            // Writes at the buffer's own position and moves that position to the end of the data;
            // growing and wrapping follow the buffer's type. A negative end leaves the position
            // where it was, and a buffer that is gone reports -1.
            if (IBuffer* buffer = g_NetworkServices.findBuffer(start.buffer)) {
                position = buffer->m_Position;
                if (received > 0) {
                    const int end =
                        Buffer_CopyMemory(buffer, body.bytes(), int(received), 0, int(received), buffer->m_Position,
                                          buffer->m_Type == eBuffer_Grow, buffer->m_Type == eBuffer_Wrap, false);
                    if (end >= 0) position = buffer->m_Position = end;
                }
            }
            out->AddKeyValue("result", position, nullptr);
            out->AddKeyValue("contentLength", double(received), nullptr);
            out->AddKeyValue("sizeDownloaded", double(received), nullptr);
            break;
        }
        case HttpFinish::Image: break;
    }
    out->AddKeyValue("http_status", record->httpStatus.load(), nullptr);
    out->AddKeyValue("response_headers", record->headerMap, nullptr);
    out->AddKeyValue("status", status, nullptr);
    return kHttpEvent;
}

HttpRecord::~HttpRecord() {
    if (thread) {
        // Only at a reset: a record is otherwise freed after its worker was reaped.
        thread->WaitForExit();
        delete thread;
        g_slots[slot] = nullptr;
        // The list holds plain pointers, so a record has to take itself out before its memory
        // goes.
        g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
    }
    g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), this), g_waiting.end());
    // The image context is released here and nowhere else, so it lives as long as the record,
    // whether or not the completion ran.
    if (start.imageFree) start.imageFree(start.imageContext);
}

// Fits the sprite host's download hook onto Http_Start. It returns true whatever happens, as a
// failure arrives later through the completion.
bool ImageGet(const char* url, int, SpriteDownloadCompletion completion, SpriteDownloadFree free, void* context) {
    HttpStart start;
    start.url = url ? url : "";
    start.finish = HttpFinish::Image;
    start.imageDone = completion;
    start.imageFree = free;
    start.imageContext = context;
    Http_Start(std::move(start));
    return true;
}

}  // namespace

bool Http_IsWebAddress(const char* url) {
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

void Http_MarkUsed() { g_used = true; }

int32_t Http_Start(HttpStart start) {
    // Set up at the first request; if that fails, the next request tries again.
    if (!g_initialised) g_initialised = HostHttp_Init();
    // Must be worked out before start is moved into the record. A plain GET waits as
    // kStatusWaitGet and a header-less POST for a string as kStatusWaitPost; a GET with headers or
    // a POST into a buffer waits as kStatusWaitFull.
    const int waitStatus = start.finish == HttpFinish::ToString && start.method == "POST" && start.headers.empty()
                               ? kStatusWaitPost
                               : (start.method == "GET" && start.headers.empty() ? kStatusWaitGet : kStatusWaitFull);
    auto* record = new HttpRecord(std::move(start));
    record->waitStatus = waitStatus;
    const int32_t id = record->id;
    if (int(g_running.size()) < kHttpMaxWorkers) {
        StartWorker(record);
    } else {
        record->status = waitStatus;
        g_waiting.push_back(record);
    }
    return id;
}

std::vector<std::string> Http_BuildHeaders(int32_t mapIndex, int64_t* bodySize) {
    std::vector<std::string> lines;
    // Held until the function returns, so the map cannot change or vanish between lookup and walk.
    DsMutexHold hold;
    CDS_Map* map = DsMap_Find(mapIndex);
    if (!map) return lines;
    auto text = [](const ScriptValue& value) {
        if (value.IsString()) return std::string(ScriptValue_GetCString(&value));
        char number[64];
        // Numbers become text without needless decimals: 5.0 gives "5".
        std::snprintf(number, sizeof number, "%.15g", value.real);
        return std::string(number);
    };
    // Walk in the map's order.
    for (DsMapEntry* entry = map->FindFirst(); entry; entry = map->FindNextAfter(entry->key)) {
        const std::string key = text(entry->key);
        std::string value = text(entry->value);
        if (entry->key.IsString() && key == "Content-Length") {
            const long long announced = std::strtoll(value.c_str(), nullptr, 10);
            // Takes the smaller of the body's size and the entry, and writes it back for the
            // caller: 100 bytes with an entry of 500 stay 100. A size below 0 means unknown, and
            // then the entry is used as it stands.
            if (*bodySize < 0 || *bodySize > announced) *bodySize = announced;
            value = std::to_string(*bodySize);
        }
        lines.push_back(key + ": " + value);
    }
    return lines;
}

void Http_ReapWorkers() {
    for (size_t i = 0; i < g_running.size();) {
        HttpRecord* record = g_running[i];
        if (!record->finished) {
            ++i;
            continue;
        }
        // The worker has little more to do than return once finished is set, so this wait is
        // short; it must come before the thread object is deleted.
        record->thread->WaitForExit();
        delete record->thread;
        record->thread = nullptr;
        g_slots[record->slot] = nullptr;
        if (record->failed && g_used) ReleaseConsole->Output("HttpError:%s\n", record->error.c_str());
        record->status = kAsyncStatusComplete;
        // The next record moves into place i, so the index stays as it is.
        g_running.erase(g_running.begin() + std::ptrdiff_t(i));
    }
    // Runs after the loop, so queued requests can use the slots just freed in the same call.
    StartQueued();
}

int Http_RunningWorkers() { return int(g_running.size()); }

// Tells running transfers to give up and waits for their threads. The records and thread objects
// stay; the flag falls back only after the last wait, or a worker could miss it.
void Http_Shutdown() {
    g_givingUp = true;
    for (HttpRecord* record : g_running) {
        if (record->thread) record->thread->WaitForExit();
    }
    g_givingUp = false;
}

void Http_InstallServices() {
    Async_SetHttpReaper(Http_ReapWorkers);
    g_SpriteHost.httpGet = ImageGet;
    g_SpriteHost.httpReportErrors = Http_MarkUsed;
}

void Http_FillHeaderMap(int32_t index, const std::string& text) {
    CDS_Map* map = DsMap_Find(index);
    if (!map) return;
    size_t at = 0;
    while (at < text.size()) {
        // Splits at either character, so a CR LF pair leaves an empty line between, which is
        // skipped. The status line has no ": " and drops out as well.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t separator = line.find(": ");
        if (line.empty() || separator == std::string::npos) continue;
        // Split at the first ": ", so a value that contains another one stays whole.
        map->AddKeyValue(line.substr(0, separator).c_str(), 0, line.substr(separator + 2).c_str());
    }
}

// Null brings back the normal starter.
void Http_SetThreadStarter(HttpThreadStarter starter) { g_startThread = starter ? starter : StartThread; }

void Http_Reset() {
    g_startThread = StartThread;
    g_HttpLimits = HttpLimits();
    // The records themselves go with the asynchronous list, which waits for their workers.
    g_givingUp = true;
    // Freeing a record waits for its thread. With g_givingUp raised beforehand, that wait ends
    // when the transfer gives up instead of when it completes.
    Async_Reset();
    g_givingUp = false;
    g_running.clear();
    g_waiting.clear();
    for (HttpRecord*& slot : g_slots) slot = nullptr;
    // g_initialised is not put back, so the host's HTTP layer is not set up a second time after a
    // reset.
    g_used = false;
}
