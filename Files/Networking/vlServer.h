#pragma once
// A server listening on one port: a TCP server accepts clients and greets them with the runner
// handshake (a raw one lets them straight through), a WebSocket server first upgrades each
// client's request, a UDP server receives datagrams on its one socket. Connections and data reach
// the scripts as network events.

#include <cstddef>
#include <cstdint>
#include <vector>

class vlSocket;

// Where a server with the debug flag hands its connections: after the handshake, each complete
// packet, and the close. The debugger link installs them; the defaults do nothing.
struct DebugLinkHooks {
    void (*connected)(vlSocket* connection);
    void (*packet)(vlSocket* connection, const uint8_t* bytes, size_t count);
    void (*disconnected)(vlSocket* connection);
};
extern DebugLinkHooks g_DebugLinkHooks;
void DebugLinkHooks_Reset();

// The sockets a server serves, its main socket included: slots that keep their places (a new
// socket takes the first free one) and the distinct handles in insertion order. No limit of the
// system's select sets applies; the 1,024 slots are the runner's own limit.
class SocketSet {
public:
    static constexpr int kCapacity = 1024;
    int Add(vlSocket* socket);
    bool Remove(vlSocket* socket);
    bool Contains(const vlSocket* socket) const;
    const std::vector<vlSocket*>& slots() const { return m_slots; }
    const std::vector<int>& handles() const { return m_handles; }

private:
    std::vector<vlSocket*> m_slots;
    std::vector<int> m_handles;
};

// What a server keeps for its clients' packets that have not fully arrived, all clients together:
// past it, the client whose bytes would exceed it is dropped.
constexpr size_t kServerHeldBytesCap = 64u * 1024u * 1024u;
// A client that has not finished the handshake (or its WebSocket upgrade) this long after it was
// accepted is dropped, so that silent connections cannot fill the server's places.
constexpr int64_t kServerHandshakeMicroseconds = 5000000;
// The read area each client keeps between reads.
constexpr size_t kServerClientReadArea = 4096;

class vlServer {
public:
    // The most memory a server's reading holds for that many clients: their unfinished packets up
    // to the cap, the one read pass that shows a client past it, the one read area in use (at most
    // the read cap), the old block of a store while it grows (at most half the largest packet) and
    // every client's resting read area.
    static size_t MemoryBound(int32_t clients);

    explicit vlServer(bool raw);
    ~vlServer();
    vlServer(const vlServer&) = delete;
    vlServer& operator=(const vlServer&) = delete;

    int Start(int32_t kind, int port, int32_t maxClients, bool debug);
    void SetId(int32_t id);
    void Poll();
    void HandlePacket(vlSocket* connection, const uint8_t* bytes, size_t count);
    bool RemoveClient(vlSocket* connection);

    vlSocket* mainSocket = nullptr;
    SocketSet master;
    int32_t id = -1;
    bool raw = false;
    int32_t kind = 0;
    int32_t maxClients = 1014;
    int32_t clientCount = 0;
    bool closing = false;  // destroyed during an event; freed after the tick
    size_t heldBytes() const { return m_heldBytes; }

private:
    void StreamPass();
    void DatagramPass();
    void AcceptOne();
    void Disconnect(vlSocket* connection);
    void Refuse(vlSocket* connection);
    void Drop(vlSocket* connection);
    void AcceptWebSocket(vlSocket* connection, const uint8_t* bytes, size_t count);
    void SendGreeting(vlSocket* connection);
    // State 2, and the connect event (or the debugger's connect) delivered.
    void ReportConnected(vlSocket* connection);
    void DropUnfinishedHandshakes();
    void DropGoneHandshakes();
    // Counts what the connection now keeps; false when the server's cap would be passed.
    bool AccountHeldBytes(vlSocket* connection);
    // Debugger connections dropped while their own read may be under way; freed at the next pass.
    void FreeDropped();
    std::vector<vlSocket*> m_dropped;
    std::vector<uint8_t> m_receive;
    size_t m_heldBytes = 0;
};
