#pragma once
// One socket of the network: a TCP stream or UDP datagram socket with the runner's packet framing,
// connects that finish in a later frame, the runner handshake and the WebSocket client on top, and
// the hand-over of every received packet to the scripts as a network event.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Networking/NetFraming.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/WebSocket.h"
#include "host/net/Net.h"

class vlServer;

// Socket kinds, the first argument of network_create_socket.
constexpr int32_t kSocketTcp = 0;
constexpr int32_t kSocketUdp = 1;
constexpr int32_t kSocketBluetooth = 2;
constexpr int32_t kSocketWebSocket = 6;

// Connection states.
constexpr int32_t kSocketNew = 0;
constexpr int32_t kSocketGreeted = 1;    // accepted, the greeting sent
constexpr int32_t kSocketConnected = 2;  // data reaches scripts
constexpr int32_t kSocketClosed = 3;
constexpr int32_t kSocketAwaitUpgrade = 4;  // accepted on a WebSocket server

// A stream read takes what the system holds for the socket into one area that grows to it, at most
// this much a pass (the rest waits for the next pass, so a peer that never stops sending cannot keep
// the frame here). Packets are cut from what the reads bring however they fall.
constexpr int kNetReadCap = 4 * 1024 * 1024;
// What a socket keeps of its sends that the system has not taken yet, sent on as the peer reads.
// A send that would keep more fails as a whole: nothing of it is sent.
constexpr size_t kNetSendQueueCap = 32u * 1024u * 1024u;

// Client handshake steps.
constexpr int32_t kStepStart = 0;
constexpr int32_t kStepGreeting = 1;
constexpr int32_t kStepConfirmation = 3;
constexpr int32_t kStepUpgrade = 4;

class vlSocket {
public:
    explicit vlSocket(int32_t kind);
    // An accepted connection.
    vlSocket(NetHandle handle, int32_t kind, bool smallReceiveArea);
    ~vlSocket();
    vlSocket(const vlSocket&) = delete;
    vlSocket& operator=(const vlSocket&) = delete;

    // Set-up.
    NetHandle Create();
    int CreateForServer();
    int Bind(int port);
    int Listen(int backlog);
    NetHandle Accept(NetAddress* peer);
    int SetTimeouts(int readMs, int writeMs);
    int AvoidTimeWait();
    void Close();

    // Connecting: 0, or a negative result / error.
    int ConnectTCP(const char* host, int port);
    int Connect(const char* host, int port, bool handshake);
    // The per-frame service of a pending connect and a running handshake.
    void Tick();

    // Sending: bytes sent, or -1 / a negative code. A stream send is whole or nothing: what the
    // system does not take at once is kept, in order, and handed on by Flush.
    int Write(const void* bytes, int count);
    // Hands the system what it takes of the kept bytes (the network's tick and the server's poll,
    // once a frame). False when the connection failed; what was kept is then dropped.
    bool Flush();
    size_t QueuedBytes() const { return m_queue.size() - m_queueAt; }
    int WritePacket(const void* bytes, int count);
    int WriteWebSocketFrame(const void* bytes, int count, bool framed, int opcode = kWsOpBinary);
    int SendUDP(const char* host, int port, const void* bytes, int count, bool framed);
    int SendToHost(const char* host, int port, const void* bytes, int count);
    int Broadcast(int port, const void* bytes, int count);

    // Receiving.
    int BytesAvailable();
    // Reads what is there and hands every packet on (to the server when given). False when nothing
    // was read (for a server's connection: it closed) or the stream was refused.
    bool ReadPackets(vlServer* server);
    void ReadDatagrams();
    // Bytes kept for packets and messages that have not fully arrived.
    size_t HeldBytes() const;
    // The memory its read area and those stores take.
    size_t HeldCapacity() const;
    // Frees the read area and the stores, what they keep lost (a connection that is gone). Never
    // while the socket's own read is under way.
    void ReleaseStores();
    // Strips the runner header of a framed packet and raises the data event.
    void DispatchPacket(const uint8_t* bytes, size_t count);
    int ReadPeerName();

    // Client handshake (also used by the blocking connect).
    int ProcessHandshake();  // 0 failed, 1 in progress, 2 done

    NetHandle handle = kNetNoHandle;
    NetHandle broadcastHandle = kNetNoHandle;
    int32_t kind = 0;
    int32_t state = kSocketNew;
    bool debug = false;
    bool connectPending = false;
    bool handshakeAfterConnect = false;
    bool handshakeWanted = false;
    bool handshakeRunning = false;
    bool reliable = false;
    bool accepted = false;         // accepted by a server (sends unmasked WebSocket frames)
    bool closing = false;          // destroyed during an event; freed after the tick
    bool refused = false;          // the peer sent a length the runner does not take
    bool failed = false;           // a send failed: the connection is gone
    bool connectReported = false;  // a server delivered its connect (only such a client is reported gone)
    int32_t handshakeStep = kStepStart;
    int64_t handshakeStart = 0;
    int64_t connectStart = 0;
    int64_t acceptedAt = 0;  // Net_Clock when a server accepted it
    size_t heldCounted = 0;  // its share of the server's held bytes
    int32_t id = -1;
    std::string address;
    int32_t port = 0;
    int32_t otherPort = 0;
    uint32_t bindAddress = kNetAnyAddress;  // a debug server listens on loopback alone
    int32_t readTimeout = 120;
    int32_t writeTimeout = 120;
    vlServer* server = nullptr;

    std::vector<uint8_t> receive;
    PacketSplitter splitter;
    WebSocketDecoder frames;
    WebSocketRequestReader upgradeRequest;  // an accepted client's request, until its headers end
    std::string webSocketKey;               // the key of the client's upgrade request

private:
    void HandleChunk(const uint8_t* bytes, size_t count, vlServer* server);
    void HandleMessage(const uint8_t* bytes, size_t count, vlServer* server);
    // An accepted client's answer to the greeting, gathered over reads until it is whole (or
    // plainly wrong) and then judged by the server. Returns how many of the bytes it took.
    size_t GatherAnswer(const uint8_t* bytes, size_t count, vlServer* server);
    void HandleUpgradeRequest(const uint8_t* bytes, size_t count, vlServer* server);
    void Refuse(uint64_t length);
    int StartTcp(const NetAddress& target);
    // Blocking reads of the handshake: up to `wanted` bytes (a decoded message on WebSocket).
    int ReadSync(int timeoutMs, int wanted, std::vector<uint8_t>& out);
    int ReadUpgradeResponse(int timeoutMs, bool handshake);
    bool HandshakeStep1(int timeoutMs, const uint8_t* given, int count);
    bool HandshakeStep2(int timeoutMs);
    int SendHandshakeBytes(const void* bytes, int count);
    void FailConnect();
    void Keep(const uint8_t* bytes, size_t count);
    void DropQueue();
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_queue;  // kept sends, from m_queueAt on
    size_t m_queueAt = 0;
    uint8_t m_answer[kHandshakeAnswerSize] = {};
    size_t m_answerHave = 0;
};

// The last network error (0 after every socket construction).
int Net_LastError();
void Net_SetLastError(int error);
// Prints the text of the last socket error on the console, when it has one.
void Net_PrintLastError();
// The dotted address of a host, or "" when it cannot be resolved.
std::string Net_ResolveToText(const char* host);
// The text Net_PrintLastError prints for an error; null when none.
const char* Net_ErrorText(int error);
