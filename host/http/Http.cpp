#include "host/http/Http.h"

#include "host/os/RunSeams.h"

#include <curl/curl.h>

#include <cstring>
#include <strings.h>

namespace {

constexpr long kMaxRedirects = 5;

struct Transfer {
    CURL* curl = nullptr;
    HostHttpSink* sink = nullptr;
    std::string lines;
    bool headersDelivered = false;
    bool stopped = false;
};

bool StartsWith(const char* text, size_t size, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return size >= n && std::strncmp(text, prefix, n) == 0;
}

size_t OnHeader(char* text, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    if (StartsWith(text, total, "HTTP/")) {
        // A new response (after a redirect or an interim answer): its headers replace the others.
        transfer->lines.clear();
        transfer->headersDelivered = false;
    }
    if (total <= 2 && (total == 0 || text[0] == '\r' || text[0] == '\n')) {
        long status = 0;
        curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(transfer->curl, CURLINFO_REDIRECT_URL, &location);
        const bool interim = status >= 100 && status < 200;
        const bool redirected = status >= 300 && status < 400 && location;
        if (!interim && !redirected && !transfer->headersDelivered) {
            curl_off_t length = -1;
            curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            transfer->sink->Headers(int(status), transfer->lines, int64_t(length));
            transfer->headersDelivered = true;
        }
        return total;
    }
    transfer->lines.append(text, total);
    return total;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    if (!transfer->sink->Body(reinterpret_cast<const uint8_t*>(bytes), total)) {
        transfer->stopped = true;
        return 0;
    }
    return total;
}

const char* OperationOf(CURLcode code) {
    switch (code) {
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return "InternetCanonicalizeUrl";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT: return "InternetConnect";
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_WRITE_ERROR: return "InternetReadFile";
        default: return "HttpSendRequest";
    }
}

// Whether one of the "Name: value" lines names the header (any case).
bool HasHeader(const std::vector<std::string>& lines, const char* name) {
    const size_t n = std::strlen(name);
    for (const std::string& line : lines) {
        if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0) return true;
    }
    return false;
}

// How long a wait for the transfer's sockets lasts at most: the longest a cancel goes unseen.
constexpr int kCancelLookMs = 50;

// Runs the transfer to its end, or until the cancel flag holds.
CURLcode PerformTransfer(CURL* curl, const std::atomic<bool>* cancel) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    CURLcode code = CURLE_OK;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) break;
        if (cancel && cancel->load()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kCancelLookMs, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
}

}  // namespace

bool HostHttp_Init() { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

HostHttpOutcome HostHttp_Perform(const HostHttpRequest& request, HostHttpSink& sink) {
    HostHttpOutcome outcome;
    Transfer transfer;
    transfer.sink = &sink;
    transfer.curl = curl_easy_init();
    if (!transfer.curl) {
        outcome.operation = "InternetConnect";
        outcome.message = "out of memory";
        return outcome;
    }
    CURL* curl = transfer.curl;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& authority = HostTestSeams_Get().httpsAuthority;
    if (!authority.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // A peer that stops sending is left after the stall time; one that trickles, at the time limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    // The request goes out with its own method. A HEAD answer has no body to wait for; the option
    // is set first, so that a body given with it still goes out.
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const bool sendsBody = request.method == "POST" || (request.hasBody && !request.body.empty());
    if (sendsBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.hasBody ? request.body.size() : 0));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.hasBody ? request.body.data() : "");
        if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method != "HEAD") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) headers = curl_slist_append(headers, line.c_str());
    // A body goes out with the headers the caller gave and its length only: the library's own form
    // type and its wait for a go-ahead before a large body are left out unless the caller names them.
    if (sendsBody) {
        if (!HasHeader(request.headers, "Content-Type")) headers = curl_slist_append(headers, "Content-Type:");
        if (!HasHeader(request.headers, "Expect")) headers = curl_slist_append(headers, "Expect:");
    }
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = PerformTransfer(curl, request.cancel);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = int(status);
    outcome.ok = code == CURLE_OK;
    if (!outcome.ok) {
        outcome.operation = OperationOf(code);
        outcome.message = curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return outcome;
}
