/*
 * Drives both ends of loopback sockets from a single test thread. The waits for accepting, reading
 * and bulk sending go through WaitUntil, which alternates a non-blocking check with the caller's
 * step, so the code under test can run between checks. Bytes read by a TCP client pile up in its
 * received string, which ReadAtLeast measures. The last two functions build framed packets as
 * plain bytes, without touching a socket.
 */
#include "tests/net/NetPeers.h"

#include <chrono>
#include <algorithm>
#include <cstring>

namespace {

// The steady clock keeps a deadline right even when the system's time of day is changed during a
// wait.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Readable(NetHandle handle, int timeoutMs) {
    NetPollEntry entry;
    entry.handle = handle;
    return HostNet_Poll(&entry, 1, timeoutMs) > 0 && entry.readable;
}

}  // namespace

// The condition is checked before the deadline, so one that already holds succeeds even with a
// bound of 0. An empty step is allowed and skipped. The bound is looked at only between steps, so
// a step that blocks prolongs the wait.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, int boundMs) {
    const int64_t end = NowMs() + boundMs;
    while (!done()) {
        if (NowMs() > end) return false;
        if (step) step();
        // Give the other side a moment without burning the processor: ends at once when data comes.
        NetPollEntry none;
        HostNet_Poll(&none, 0, 1);
    }
    return true;
}

TestTcpClient::~TestTcpClient() { Close(); }

bool TestTcpClient::Connect(int port) {
    handle = HostNet_Socket(false);
    if (handle == kNetNoHandle) return false;
    return HostNet_Connect(handle, NetAddress{kNetLoopback, port}) == 0;
}

bool TestTcpClient::StartConnect(int port) {
    handle = HostNet_Socket(false);
    if (handle == kNetNoHandle || !HostNet_SetNonBlocking(handle, true)) return false;
    const int result = HostNet_Connect(handle, NetAddress{kNetLoopback, port});
    // A non-blocking connect normally reports would-block while the handshake goes on, so that
    // counts as started.
    return result == 0 || result == kNetErrorWouldBlock;
}

bool TestTcpClient::Send(const void* bytes, size_t count) {
    return HostNet_Send(handle, bytes, int(count)) == int(count);
}

// Non-blocking mode lets a full buffer hand control back to WaitUntil, which runs step so the
// reader can make room. The offset outlives each attempt, so sending resumes where it stopped.
// True also when a send ends with an error other than would-block.
bool TestTcpClient::SendLarge(const std::string& bytes, const std::function<void()>& step) {
    HostNet_SetNonBlocking(handle, true);
    size_t at = 0;
    const bool done = WaitUntil(
        [&] {
            while (at < bytes.size()) {
                const int sent =
                    HostNet_Send(handle, bytes.data() + at, int(std::min<size_t>(bytes.size() - at, 65536)));
                if (sent <= 0) return HostNet_LastError() != kNetErrorWouldBlock;  // a closed peer ends it too
                at += size_t(sent);
            }
            return true;
        },
        step);
    HostNet_SetNonBlocking(handle, false);
    return done;
}

// Polling with no timeout before each receive keeps a blocking socket from stalling here. The
// return value holds this call's bytes only, while received keeps the running total.
std::string TestTcpClient::Drain() {
    std::string got;
    while (handle != kNetNoHandle && Readable(handle, 0)) {
        char chunk[65536];
        const int n = HostNet_Receive(handle, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, size_t(n));
    }
    received += got;
    return got;
}

// The count is a total over received, not an amount still to come: with 10 bytes already there,
// waiting for 5 more takes a count of 15.
bool TestTcpClient::ReadAtLeast(size_t count, const std::function<void()>& step) {
    return WaitUntil(
        [&] {
            Drain();
            return received.size() >= count;
        },
        step);
}

// A closed connection polls as readable and then yields no bytes. Data still queued is kept in
// received and gives false, so a close behind it shows only on a later call.
bool TestTcpClient::PeerClosed() {
    if (handle == kNetNoHandle) return true;
    if (!Readable(handle, 0)) return false;
    char chunk[4096];
    const int n = HostNet_Receive(handle, chunk, sizeof chunk);
    if (n > 0) received.append(chunk, size_t(n));
    return n <= 0;
}

void TestTcpClient::Close() {
    HostNet_Close(handle);
    // Forgetting the handle keeps the destructor from closing a number the system may have reused
    // since.
    handle = kNetNoHandle;
}

int TestTcpClient::LocalPort() const {
    NetAddress local;
    return HostNet_LocalAddress(handle, &local) ? local.port : 0;
}

TestTcpListener::TestTcpListener() {
    handle = HostNet_Socket(false);
    HostNet_Bind(handle, NetAddress{kNetLoopback, 0});
    HostNet_Listen(handle, 8);
    NetAddress local;
    if (HostNet_LocalAddress(handle, &local)) port = local.port;
}

TestTcpListener::~TestTcpListener() { HostNet_Close(handle); }

// Polls first so that a blocking accept can't keep step from running. The listener doesn't keep
// the accepted handle, so closing it is up to the caller.
NetHandle TestTcpListener::Accept(const std::function<void()>& step) {
    NetHandle accepted = kNetNoHandle;
    WaitUntil(
        [&] {
            if (Readable(handle, 0)) accepted = HostNet_Accept(handle, nullptr);
            return accepted != kNetNoHandle;
        },
        step);
    return accepted;
}

TestUdpPeer::TestUdpPeer() {
    handle = HostNet_Socket(true);
    HostNet_Bind(handle, NetAddress{kNetLoopback, 0});
    NetAddress local;
    if (HostNet_LocalAddress(handle, &local)) port = local.port;
}

TestUdpPeer::~TestUdpPeer() { HostNet_Close(handle); }

bool TestUdpPeer::SendTo(int toPort, const void* bytes, size_t count) {
    return HostNet_SendTo(handle, NetAddress{kNetLoopback, toPort}, bytes, int(count)) == int(count);
}

bool TestUdpPeer::Receive(std::vector<uint8_t>& out, const std::function<void()>& step, int* fromPort, int boundMs) {
    return WaitUntil(
        [&] {
            if (!Readable(handle, 0)) return false;
            // Room for the largest UDP datagram, cut down to the real size afterwards. An empty
            // datagram counts as received and leaves out empty.
            out.resize(65536);
            NetAddress from;
            const int n = HostNet_ReceiveFrom(handle, out.data(), int(out.size()), &from);
            if (n < 0) return false;
            out.resize(size_t(n));
            if (fromPort) *fromPort = from.port;
            return true;
        },
        step, boundMs);
}

std::vector<uint8_t> HeaderWithLength(uint32_t length) {
    std::vector<uint8_t> out(12);
    const uint32_t words[3] = {0xDEADC0DE, 12, length};
    for (int w = 0; w < 3; ++w) {
        // Low byte first: a length of 300 (0x12C) becomes 2C 01 00 00 in bytes 8 to 11.
        for (int b = 0; b < 4; ++b) out[size_t(w * 4 + b)] = uint8_t(words[w] >> (8 * b));
    }
    return out;
}

std::vector<uint8_t> FramedPacket(const std::string& payload) {
    std::vector<uint8_t> out = HeaderWithLength(uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
