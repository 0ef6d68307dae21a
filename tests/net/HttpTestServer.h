#pragma once
// A small HTTP server for the tests, on 127.0.0.1 and a port the kernel picks. Each path answers
// with raw bytes of its own (a status line or none, headers, a body plain or chunked), optionally
// slowly, held back until released, stalled part-way until released, or cut off mid-body. Every request is recorded.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/Net.h"

struct TestHttpAnswer {
    std::string raw;                     // sent as it stands
    size_t pieceSize = 0;                // > 0: sent in pieces of this size with a short pause between them
    bool hold = false;                   // sent only after Release()
    bool closeAfter = true;              // close the connection once sent
    size_t stallAt = std::string::npos;  // raw up to here goes at once, the rest only after Release()
};

struct TestHttpRequestSeen {
    std::string method, path, headers, body;
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    void Answer(const std::string& path, TestHttpAnswer answer);
    void Release() { m_released = true; }
    std::vector<TestHttpRequestSeen> Requests();
    int port = 0;

    // Helpers for answers.
    static std::string Response(int status, const std::vector<std::string>& headers, const std::string& body);

private:
    void Serve();
    void Handle(NetHandle connection);
    NetHandle m_listener = kNetNoHandle;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::map<std::string, TestHttpAnswer> m_answers;
    std::vector<TestHttpRequestSeen> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};
