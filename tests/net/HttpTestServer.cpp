/*
 * Serves canned HTTP answers on a loopback port and records the requests it receives. One thread
 * accepts connections and gives each its own thread, which reads a request, looks up the answer by
 * path and sends it at once, in pieces, or with a pause. The answers and the recorded requests are
 * shared with the test under one mutex, while the stop and release flags end the loops and waits.
 */
#include "tests/net/HttpTestServer.h"

#include <chrono>

namespace {

bool Readable(NetHandle handle, int timeoutMs) {
    NetPollEntry entry;
    entry.handle = handle;
    return HostNet_Poll(&entry, 1, timeoutMs) > 0 && entry.readable;
}

// A send may take only part of the bytes, so the rest is offered again. A failed send drops the
// remainder silently.
void SendAll(NetHandle handle, const char* bytes, size_t count) {
    while (count > 0) {
        const int sent = HostNet_Send(handle, bytes, int(count));
        if (sent <= 0) return;
        bytes += sent;
        count -= size_t(sent);
    }
}

}  // namespace

TestHttpServer::TestHttpServer() {
    m_listener = HostNet_Socket(false);
    HostNet_Bind(m_listener, NetAddress{kNetLoopback, 0});
    HostNet_Listen(m_listener, 32);
    NetAddress local;
    // Binding to port 0 lets the system choose a free port, so the real one is read back here,
    // before the thread starts.
    if (HostNet_LocalAddress(m_listener, &local)) port = local.port;
    m_thread = std::thread([this] { Serve(); });
}

// Both flags go up before any join, since a held or stalled connection waits for the release. The
// accepting thread is joined first because it is the one that appends to m_connections.
TestHttpServer::~TestHttpServer() {
    m_stop = true;
    m_released = true;
    m_thread.join();
    for (std::thread& t : m_connections) t.join();
    HostNet_Close(m_listener);
}

// A second answer for the same path replaces the first. Connections that have already copied
// theirs are unaffected.
void TestHttpServer::Answer(const std::string& path, TestHttpAnswer answer) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_answers[path] = std::move(answer);
}

std::vector<TestHttpRequestSeen> TestHttpServer::Requests() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

std::string TestHttpServer::Response(int status, const std::vector<std::string>& headers, const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Answer\r\n";
    for (const std::string& h : headers) out += h + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

void TestHttpServer::Serve() {
    while (!m_stop) {
        // The 20 ms limit lets the loop notice m_stop even when nobody connects.
        if (!Readable(m_listener, 20)) continue;
        const NetHandle connection = HostNet_Accept(m_listener, nullptr);
        if (connection == kNetNoHandle) continue;
        m_connections.emplace_back([this, connection] { Handle(connection); });
    }
}

void TestHttpServer::Handle(NetHandle connection) {
    std::string request;
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    // Reads the request: headers, then the body its Content-Length announces (bounded wait).
    for (int rounds = 0; rounds < 500 && !m_stop; ++rounds) {
        // An idle round costs up to 10 ms, so 500 of them give a silent client about five seconds.
        if (!Readable(connection, 10)) {
            if (headerEnd != std::string::npos && request.size() >= wanted) break;
            continue;
        }
        char chunk[65536];
        const int n = HostNet_Receive(connection, chunk, sizeof chunk);
        if (n <= 0) break;
        request.append(chunk, size_t(n));
        if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
            const size_t at = request.find("Content-Length: ");
            // The total counts the headers, the 4-byte blank line and the body: headers ending at
            // 60 with a length of 5 give 69. Without the header, the request ends at the blank
            // line.
            wanted =
                headerEnd + 4 + (at != std::string::npos && at < headerEnd ? std::stoul(request.substr(at + 16)) : 0);
        }
        if (headerEnd != std::string::npos && request.size() >= wanted) break;
    }
    TestHttpRequestSeen seen;
    const size_t space = request.find(' ');
    seen.method = request.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so 2 characters from 4 give "/a". A query
    // string stays part of the path.
    seen.path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
    seen.headers = request.substr(0, headerEnd);
    if (headerEnd != std::string::npos) seen.body = request.substr(headerEnd + 4);
    TestHttpAnswer answer;
    {
        // The answer is copied so that the lock is not held during the waits and sends below.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_requests.push_back(seen);
        auto it = m_answers.find(seen.path);
        answer = it != m_answers.end() ? it->second : TestHttpAnswer{Response(404, {}, "missing")};
    }
    while (answer.hold && !m_released) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // With 100 bytes and stallAt 40, 40 go out now and the other 60 after the release.
    if (answer.stallAt < answer.raw.size()) {
        SendAll(connection, answer.raw.data(), answer.stallAt);
        while (!m_released) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answer.raw.erase(0, answer.stallAt);
    }
    if (answer.pieceSize == 0) {
        SendAll(connection, answer.raw.data(), answer.raw.size());
    } else {
        // Ten bytes in pieces of 4 go out as 4, 4 and 2.
        for (size_t at = 0; at < answer.raw.size() && !m_stop; at += answer.pieceSize) {
            SendAll(connection, answer.raw.data() + at, std::min(answer.pieceSize, answer.raw.size() - at));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    HostNet_Close(connection);
}
