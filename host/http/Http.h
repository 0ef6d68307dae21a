#pragma once
// HTTP and HTTPS requests of the host, one blocking transfer per call (callers run it on a worker
// thread). Redirects are followed a few times, certificates and host names are checked, and the
// headers handed on are those of the last response only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HostHttpRequest {
    std::string url;
    std::string method = "GET";        // "GET", "POST" or any other verb
    std::vector<std::string> headers;  // "Name: value" lines
    std::string body;                  // sent when hasBody
    bool hasBody = false;
    std::string userAgent;
    int connectTimeoutMs = 30000;  // until connected (the TLS handshake included)
    int stallSeconds = 60;         // given up when no byte moves this long
    int totalTimeoutMs = 30000;    // given up when the whole request takes longer
    // Looked at while the transfer runs: once it holds, the transfer is given up within a tenth of
    // a second (the program is ending).
    const std::atomic<bool>* cancel = nullptr;
};

// Receives the response while it arrives (on the calling thread).
class HostHttpSink {
public:
    virtual ~HostHttpSink() = default;
    // The final response's status, its header lines (CR LF separated) and the announced body
    // length (-1 unknown).
    virtual void Headers(int status, const std::string& lines, int64_t contentLength) = 0;
    // A piece of the body; false stops the transfer.
    virtual bool Body(const uint8_t* bytes, size_t count) = 0;
};

struct HostHttpOutcome {
    bool ok = false;
    int status = 0;         // the last response's status, 0 when none was read
    std::string operation;  // the step that failed: "InternetConnect", "HttpSendRequest", ...
    std::string message;    // the library's text for the failure
};

// Once, on the main thread, before any request.
bool HostHttp_Init();
HostHttpOutcome HostHttp_Perform(const HostHttpRequest& request, HostHttpSink& sink);
