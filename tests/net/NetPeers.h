#pragma once
// Test peers on 127.0.0.1 only, on ports the kernel picks: a TCP listener and client, a UDP peer.
// Every wait is bounded and ends as soon as what it waits for has arrived.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/net/Net.h"

// The generous bound of every wait for a peer (a sign of progress ends it sooner).
constexpr int kPeerWaitMs = 5000;

// Calls step until done() holds or the bound passes; true when done() held.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, int boundMs = kPeerWaitMs);

class TestTcpClient {
public:
    TestTcpClient() = default;
    ~TestTcpClient();
    TestTcpClient(const TestTcpClient&) = delete;
    TestTcpClient& operator=(const TestTcpClient&) = delete;
    bool Connect(int port);
    // Starts a connect without waiting for it (the socket stays non-blocking), so that many
    // clients can reach a server at once.
    bool StartConnect(int port);
    bool Send(const void* bytes, size_t count);
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }
    // Sends more than the system's buffers hold, running step while the other side catches up.
    bool SendLarge(const std::string& bytes, const std::function<void()>& step);
    // Reads whatever is there now (no wait).
    std::string Drain();
    // Reads until `count` bytes are in `received`, or the bound passes, running step meanwhile.
    bool ReadAtLeast(size_t count, const std::function<void()>& step);
    // True once the peer has closed the connection.
    bool PeerClosed();
    void Close();
    int LocalPort() const;
    NetHandle handle = kNetNoHandle;
    std::string received;
};

class TestTcpListener {
public:
    TestTcpListener();
    ~TestTcpListener();
    int port = 0;
    // Accepts one connection within the bound, running step meanwhile; kNetNoHandle when none came.
    NetHandle Accept(const std::function<void()>& step);
    NetHandle handle = kNetNoHandle;
};

class TestUdpPeer {
public:
    TestUdpPeer();
    ~TestUdpPeer();
    int port = 0;
    bool SendTo(int toPort, const void* bytes, size_t count);
    bool SendTo(int toPort, const std::vector<uint8_t>& bytes) { return SendTo(toPort, bytes.data(), bytes.size()); }
    // Waits for one datagram within the bound, running step meanwhile.
    bool Receive(std::vector<uint8_t>& out, const std::function<void()>& step, int* fromPort = nullptr,
                 int boundMs = kPeerWaitMs);
    NetHandle handle = kNetNoHandle;
};

// The runner's framing around a payload.
std::vector<uint8_t> FramedPacket(const std::string& payload);
std::vector<uint8_t> HeaderWithLength(uint32_t length);
