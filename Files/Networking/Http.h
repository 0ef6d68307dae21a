#pragma once
// HTTP requests: each runs on a worker thread of its own, reports progress every frame while its
// body arrives, and completes in the asynchronous phase as other event 62 with a result map. The
// built-ins return the request's id at once. The pool of workers grows to what is asked, up to
// kHttpMaxWorkers at once; later requests wait in order, and their wait counts toward their own
// time limit, so that slow servers never hold another request past its limit.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Sprite/SpriteServices.h"

constexpr int32_t kHttpEvent = 62;
constexpr int kHttpMaxWorkers = 64;
constexpr const char* kHttpUserAgent = "Zandrel HTTP";
// The largest answer body a request keeps; a larger one (announced or arriving) fails the request.
constexpr int64_t kHttpBodyCap = 256ll * 1024 * 1024;

// How a finished request is handed to the scripts.
enum class HttpFinish { ToString, ToFile, ToBuffer, Image };

struct HttpStart {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;
    std::string body;
    bool hasBody = false;
    bool formBody = false;  // http_post_string's: sent with the form content type
    HttpFinish finish = HttpFinish::ToString;
    std::string path;     // ToFile: the full path written
    int32_t buffer = -1;  // ToBuffer: looked up again at completion
    // Image: the loader's completion.
    SpriteDownloadCompletion imageDone = nullptr;
    SpriteDownloadFree imageFree = nullptr;
    void* imageContext = nullptr;
};

// True for "http://" and "https://" (case-sensitive).
bool Http_IsWebAddress(const char* url);
// Starts (or queues) a request and returns its id.
int32_t Http_Start(HttpStart start);
// The header block of http_request: one "key: value" line per map entry; a "Content-Length" entry
// lowers (or sets) the body size, and its line carries the size used.
std::vector<std::string> Http_BuildHeaders(int32_t map, int64_t* bodySize);
// The answer's header lines ("Name: value", CR LF separated) into a map; a name seen twice keeps
// its first value and a line without ": " is left out.
void Http_FillHeaderMap(int32_t map, const std::string& lines);
// Switches on the "HttpError" console line.
void Http_MarkUsed();
// Collects finished workers (start of the asynchronous phase).
void Http_ReapWorkers();
int Http_RunningWorkers();
// How workers start: a thread each. Tests put in a starter that fails.
class Thread;
using HttpThreadStarter = bool (*)(Thread* thread, int32_t slot);
void Http_SetThreadStarter(HttpThreadStarter starter);
// The time a whole request may take (-httptimeout SECONDS sets it, within these bounds): past it
// the request completes as failed, so that a slow server frees its worker for the requests waiting.
constexpr int kHttpTimeLimitDefaultSeconds = 30;
constexpr int kHttpTimeLimitLongestSeconds = 24 * 60 * 60;
// The limits every request runs under; tests lower them to reach them quickly.
struct HttpLimits {
    int64_t bodyCap = kHttpBodyCap;
    int connectTimeoutMs = 30000;  // until the connection (and its TLS handshake) is made
    int stallSeconds = 60;         // a transfer that moves no byte this long is given up
    int timeLimitSeconds = kHttpTimeLimitDefaultSeconds;
};
extern HttpLimits g_HttpLimits;
// Gives up every running request and waits for its worker, which ends within a tenth of a second
// (end of the program). The requests complete as failures in the next asynchronous phase, if any.
void Http_Shutdown();
void Http_InstallServices();
void Http_Reset();
