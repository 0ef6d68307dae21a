// Answers of an HTTP peer (status lines, headers, sized and chunked bodies, cut-off streams): each
// input is served on loopback to the runner's transfer, and the header lines it keeps become the
// request's header map, as a finished request's do.
#include <string>
#include <thread>

#include "Files/DataStructures/DsMap.h"
#include "Files/Networking/Http.h"
#include "host/http/Http.h"
#include "host/net/Net.h"
#include "tests/fuzz/Fuzz.h"

namespace {

// Keeps the headers and at most a little of the body, as a bounded request would.
class CollectingSink : public HostHttpSink {
public:
    void Headers(int statusCode, const std::string& text, int64_t length) override {
        status = statusCode;
        lines = text;
        announced = length;
    }
    bool Body(const uint8_t* bytes, size_t count) override {
        if (body.size() + count > kKept) return false;
        body.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    static constexpr size_t kKept = 1 << 20;
    int status = 0;
    int64_t announced = -1;
    std::string lines, body;
};

// One connection: the request is read up to its blank line, then the answer goes out as it is.
void ServeOnce(NetHandle listener, const std::string& answer) {
    NetAddress peer;
    const NetHandle connection = HostNet_Accept(listener, &peer);
    if (connection == kNetNoHandle) return;
    HostNet_SetTimeouts(connection, 2000, 2000);
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int got = HostNet_Receive(connection, chunk, sizeof chunk);
        if (got <= 0) break;
        request.append(chunk, size_t(got));
    }
    for (size_t at = 0; at < answer.size();) {
        const int sent = HostNet_Send(connection, answer.data() + at, int(answer.size() - at));
        if (sent <= 0) break;
        at += size_t(sent);
    }
    HostNet_Close(connection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = HostHttp_Init();
    if (!ready) return 0;
    const NetHandle listener = HostNet_Socket(false);
    NetAddress local{kNetLoopback, 0};
    if (listener == kNetNoHandle || HostNet_Bind(listener, local) != 0 || HostNet_Listen(listener, 1) != 0 ||
        !HostNet_LocalAddress(listener, &local)) {
        HostNet_Close(listener);
        return 0;
    }
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::thread server(ServeOnce, listener, answer);

    HostHttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(local.port) + "/answer";
    request.connectTimeoutMs = 2000;
    request.stallSeconds = 2;
    CollectingSink sink;
    HostHttp_Perform(request, sink);
    server.join();
    HostNet_Close(listener);

    const int32_t map = static_cast<int32_t>(DsMap_Create());
    Http_FillHeaderMap(map, sink.lines);
    DsMap_Destroy(map);
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {
        {"sized", Fuzz_Bytes("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-One: 1\r\nX-One: 2\r\n\r\nhello")},
        {"chunked", Fuzz_Bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"
                               "6\r\n world\r\n0\r\nTrailer: t\r\n\r\n")},
        {"not-found", Fuzz_Bytes("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nNoColon\r\n\r\n")},
        {"old", Fuzz_Bytes("HTTP/1.0 200 ok\r\n\r\nuntil the close")},
        {"cut", Fuzz_Bytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort")},
    };
}
