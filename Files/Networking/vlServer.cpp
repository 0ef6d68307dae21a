#include "Files/Networking/vlServer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/vlSocket.h"

namespace {
void NoConnection(vlSocket*) {}
void NoPacket(vlSocket*, const uint8_t*, size_t) {}
constexpr DebugLinkHooks kNoDebugLink = {
    .connected = NoConnection,
    .packet = NoPacket,
    .disconnected = NoConnection,
};

// The most connections one pass closes unseen because their peers were gone before they were
// accepted (a flood of connections opened and closed at once).
constexpr int kGoneConnectionsAPass = 4096;

bool Readable(NetHandle handle) {
    NetPollEntry entry;
    entry.handle = handle;
    return HostNet_Poll(&entry, 1, 0) > 0 && entry.readable;
}

// The peer closed or reset the connection before sending anything: it can never answer a greeting.
bool GoneBeforeAnything(NetHandle handle) { return Readable(handle) && HostNet_Available(handle) == 0; }
}  // namespace

DebugLinkHooks g_DebugLinkHooks = kNoDebugLink;
void DebugLinkHooks_Reset() { g_DebugLinkHooks = kNoDebugLink; }

int SocketSet::Add(vlSocket* socket) {
    auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (free != m_slots.end()) {
        *free = socket;
    } else if (int(m_slots.size()) < kCapacity) {
        m_slots.push_back(socket);
    } else {
        return 0;
    }
    if (socket->handle != kNetNoHandle && int(m_handles.size()) < kCapacity &&
        std::find(m_handles.begin(), m_handles.end(), socket->handle) == m_handles.end()) {
        m_handles.push_back(socket->handle);
    }
    return 0;
}

bool SocketSet::Remove(vlSocket* socket) {
    auto slot = std::find(m_slots.begin(), m_slots.end(), socket);
    if (slot == m_slots.end()) return false;
    *slot = nullptr;
    auto handle = std::find(m_handles.begin(), m_handles.end(), socket->handle);
    if (handle != m_handles.end()) m_handles.erase(handle);
    return true;
}

bool SocketSet::Contains(const vlSocket* socket) const {
    return std::find(m_slots.begin(), m_slots.end(), socket) != m_slots.end();
}

size_t vlServer::MemoryBound(int32_t clients) {
    return kServerHeldBytesCap + size_t(kNetReadCap) + size_t(kNetReadCap) +
           size_t(kNetMessageCap + kPacketHeaderSize) / 2 + size_t(std::max(clients, 0)) * kServerClientReadArea;
}

vlServer::vlServer(bool raw) : raw(raw) { m_receive.resize(65536); }

vlServer::~vlServer() {
    FreeDropped();
    delete mainSocket;
}

void vlServer::FreeDropped() {
    for (vlSocket* connection : m_dropped) delete connection;
    m_dropped.clear();
}

int vlServer::Start(int32_t startKind, int port, int32_t clients, bool debug) {
    maxClients = clients;
    kind = startKind;
    if (kind != 0 && kind != 1 && !(kind >= 3 && kind <= 6)) return -1;
    delete mainSocket;
    mainSocket = new vlSocket(kind);
    mainSocket->debug = debug;
    // The debugger protocol reads and changes the game's memory: only this machine may reach it.
    if (debug) mainSocket->bindAddress = kNetLoopback;
    mainSocket->CreateForServer();
    if (mainSocket->handle == kNetNoHandle) {
        ReleaseConsole->Output("Error: Can't open main server socket\n");
        delete mainSocket;
        mainSocket = nullptr;
        return -1;
    }
    const int bound = mainSocket->Bind(port);
    if (bound != 0) {
        ReleaseConsole->Output("cannot bind port ");
        delete mainSocket;
        mainSocket = nullptr;
        return bound;
    }
    if (kind == 0 || kind == 6) {
        // Every connection the system completes for a burst of clients waits in its queue until it
        // is accepted: with a short queue the system answers clients that are then never served.
        const int listening = mainSocket->Listen(kNetSystemBacklog);
        if (listening != 0) {
            ReleaseConsole->Output("cannot listen on selected port");
            delete mainSocket;
            mainSocket = nullptr;
            return listening;
        }
    }
    mainSocket->port = port;
    if (port == 0) {
        // The kernel chose the port: tell it.
        NetAddress local;
        if (HostNet_LocalAddress(mainSocket->handle, &local)) mainSocket->port = local.port;
    }
    master.Add(mainSocket);
    return 0;
}

void vlServer::SetId(int32_t serverId) {
    id = serverId;
    if (mainSocket) mainSocket->id = serverId;
}

void vlServer::Poll() {
    if (!mainSocket || closing) return;
    if (kind == 0 || kind == 3 || kind == 6) {
        StreamPass();
    } else {
        DatagramPass();
    }
}

void vlServer::DropUnfinishedHandshakes() {
    const int64_t now = Net_Clock();
    const std::vector<vlSocket*> slots = master.slots();
    for (vlSocket* socket : slots) {
        if (closing) return;
        if (!socket || socket == mainSocket || socket->closing) continue;
        if (socket->state != kSocketGreeted && socket->state != kSocketAwaitUpgrade) continue;
        if (now - socket->acceptedAt <= kServerHandshakeMicroseconds) continue;
        ReleaseConsole->Output("Client(%d) Handshake timed out: %s\n", socket->id, socket->address.c_str());
        Drop(socket);
    }
}

// Connections still in their handshake whose peers are gone (a reset that had not shown when they
// were accepted): their game never heard of them, so their places are freed unseen, as their next
// read would free them.
void vlServer::DropGoneHandshakes() {
    const std::vector<vlSocket*> slots = master.slots();
    for (vlSocket* socket : slots) {
        if (!socket || socket == mainSocket || socket->closing || socket->handle == kNetNoHandle) continue;
        if (socket->state != kSocketGreeted && socket->state != kSocketAwaitUpgrade) continue;
        if (GoneBeforeAnything(socket->handle)) Drop(socket);
    }
}

bool vlServer::AccountHeldBytes(vlSocket* connection) {
    if (!master.Contains(connection)) return true;  // gone during its own events
    const size_t held = connection->HeldBytes();
    m_heldBytes = m_heldBytes - connection->heldCounted + held;
    connection->heldCounted = held;
    return m_heldBytes <= kServerHeldBytesCap;
}

void vlServer::StreamPass() {
    FreeDropped();
    DropUnfinishedHandshakes();
    if (closing) return;
    // What the connections keep of their sends goes on as their peers read; one whose send failed
    // is gone.
    std::vector<vlSocket*> slots = master.slots();
    for (vlSocket* socket : slots) {
        if (closing) return;
        if (!socket || socket == mainSocket || socket->closing || !master.Contains(socket)) continue;
        if (!socket->Flush() || socket->failed) Disconnect(socket);
    }
    // Readiness of every slot, looked at once.
    slots = master.slots();
    std::vector<NetPollEntry> entries;
    std::vector<vlSocket*> polled;
    for (vlSocket* socket : slots) {
        if (!socket || socket->handle == kNetNoHandle) continue;
        NetPollEntry entry;
        entry.handle = socket->handle;
        entries.push_back(entry);
        polled.push_back(socket);
    }
    if (entries.empty()) return;
    const int ready = HostNet_Poll(entries.data(), int(entries.size()), 0);
    if (ready == 0) return;
    if (ready < 0) Net_PrintLastError();
    for (size_t i = 0; i < polled.size() && !closing; ++i) {
        if (!entries[i].readable) continue;
        vlSocket* socket = polled[i];
        if (!master.Contains(socket)) continue;  // dropped by an event of this pass
        if (socket == mainSocket) {
            AcceptOne();
            continue;
        }
        if (socket->closing) continue;
        if (!socket->ReadPackets(this)) {
            Disconnect(socket);
        } else if (!AccountHeldBytes(socket)) {
            ReleaseConsole->Output("Client(%d) Dropped: %s holds more unfinished packet bytes than the server takes\n",
                                   socket->id, socket->address.c_str());
            Disconnect(socket);
        }
    }
}

void vlServer::Refuse(vlSocket* connection) {
    connection->ReadPeerName();
    ReleaseConsole->Output("Client Refused: %s\n", connection->address.c_str());
    if (connection->Write(kHandshakeRefusal, kHandshakeRefusalSize) < kHandshakeRefusalSize) {
        ReleaseConsole->Output("send error");
    }
    delete connection;
}

void vlServer::SendGreeting(vlSocket* connection) {
    connection->state = kSocketGreeted;
    const int sent = kind == 6 ? connection->WriteWebSocketFrame(kHandshakeGreeting, kHandshakeGreetingSize, false)
                               : connection->Write(kHandshakeGreeting, kHandshakeGreetingSize);
    if (sent < kHandshakeGreetingSize) {
        // The client is gone (a reset before the greeting, say): it is closed and forgotten by the
        // caller, outside any read of its own.
        connection->failed = true;
        ReleaseConsole->Output("send error");
    }
}

void vlServer::AcceptOne() {
    NetAddress peer;
    NetHandle handle = mainSocket->Accept(&peer);
    // A connection whose peer is already gone could never be greeted or upgraded, so its game never
    // hears of it: it is closed unseen and the next one waiting is taken in its place, so that a
    // flood of such connections does not hold the clients queued behind it a frame each. A raw TCP
    // server reports every connection at once, so it takes each in its own frame.
    const bool hearsAfterHandshake = !raw || kind == 6;
    for (int gone = 0; hearsAfterHandshake && handle != kNetNoHandle && GoneBeforeAnything(handle); ++gone) {
        HostNet_Close(handle);
        handle = kNetNoHandle;
        if (gone + 1 >= kGoneConnectionsAPass || !Readable(mainSocket->handle)) return;
        handle = mainSocket->Accept(&peer);
    }
    if (handle == kNetNoHandle) return;  // nothing is counted for a failed accept
    auto* connection = new vlSocket(handle, kind, true);
    connection->server = this;
    connection->acceptedAt = Net_Clock();
    HostNet_SetNonBlocking(handle, true);
    const bool outsider = (peer.ip >> 24) != (kNetLoopback >> 24);
    if (clientCount >= maxClients) DropGoneHandshakes();
    if (clientCount >= maxClients || (mainSocket->debug && outsider)) {
        Refuse(connection);
        return;
    }
    int32_t entry = -1;
    if (mainSocket->debug) {
        connection->debug = true;
    } else {
        entry = NetTable_Alloc();
        if (entry < 0) {
            Refuse(connection);
            return;
        }
        NetTableEntry* slot = NetTable_Entry(entry);
        slot->serverConnection = true;
        slot->socket = connection;
    }
    ++clientCount;
    master.Add(connection);
    connection->ReadPeerName();
    ReleaseConsole->Output("Client(%d) Connected: %s\n", entry, connection->address.c_str());
    connection->port = mainSocket->port;
    connection->id = entry;
    if (kind == 6) {
        connection->state = kSocketAwaitUpgrade;
    } else if (!raw) {
        SendGreeting(connection);
        if (connection->failed) Disconnect(connection);
    } else {
        ReportConnected(connection);
    }
}

void vlServer::ReportConnected(vlSocket* connection) {
    connection->state = kSocketConnected;
    connection->connectReported = true;
    if (connection->debug) {
        g_DebugLinkHooks.connected(connection);
    } else {
        Network_DispatchConnectEvent(id, connection->id, connection->port, connection->otherPort, connection->address,
                                     true);
    }
}

void vlServer::Disconnect(vlSocket* connection) {
    // Whatever state it went from, a client is reported gone only when it was reported come.
    const bool reported = connection->connectReported;
    ReleaseConsole->Output("Client(%d) Disconnected: %s\n", connection->id, connection->address.c_str());
    const int32_t port = connection->port;
    const int32_t otherPort = connection->otherPort;
    const std::string address = connection->address.substr(0, 64);
    if (RemoveClient(connection)) {
        // (counted down)
    }
    connection->Close();
    connection->state = kSocketClosed;
    // Its stores go now, not when the socket is freed after the tick: the bytes they hold no longer
    // count against the server's cap, and other clients may fill that room in the same pass.
    connection->ReleaseStores();
    if (connection->debug) {
        if (reported) g_DebugLinkHooks.disconnected(connection);
        delete connection;
        return;
    }
    const int32_t former = NetTable_ReleaseSocket(connection);
    if (reported) Network_DispatchConnectEvent(id, former, port, otherPort, address, false);
}

void vlServer::Drop(vlSocket* connection) {
    RemoveClient(connection);
    if (connection->debug) {
        if (connection->connectReported) g_DebugLinkHooks.disconnected(connection);
        connection->Close();
        connection->closing = true;
        m_dropped.push_back(connection);
    } else {
        NetTable_ReleaseSocket(connection);
    }
}

bool vlServer::RemoveClient(vlSocket* connection) {
    if (!master.Remove(connection)) return false;
    m_heldBytes -= connection->heldCounted;
    connection->heldCounted = 0;
    --clientCount;
    return true;
}

void vlServer::DatagramPass() {
    // A bounded number a pass, so that a flood cannot hold the frame.
    for (int taken = 0; taken < 4096 && mainSocket && !closing && mainSocket->handle != kNetNoHandle; ++taken) {
        NetPollEntry entry;
        entry.handle = mainSocket->handle;
        if (HostNet_Poll(&entry, 1, 0) <= 0 || !entry.readable) return;
        const int available = HostNet_Available(mainSocket->handle);
        if (available > int(m_receive.size())) m_receive.resize(m_receive.size() + 32768);
        NetAddress from;
        const int got = HostNet_ReceiveFrom(mainSocket->handle, m_receive.data(), int(m_receive.size()), &from);
        if (got < 0) return;
        if (got == 0) continue;
        mainSocket->address = HostNet_AddressText(from.ip);
        mainSocket->port = from.port;
        mainSocket->otherPort = from.port;
        HandlePacket(mainSocket, m_receive.data(), size_t(got));
    }
}

void vlServer::HandlePacket(vlSocket* connection, const uint8_t* bytes, size_t count) {
    if (connection->state == kSocketAwaitUpgrade) {
        AcceptWebSocket(connection, bytes, count);
        return;
    }
    const bool datagrams = kind == 1 || kind == 4 || kind == 5;
    if (connection->state == kSocketGreeted && !datagrams) {
        bool matches = count >= 12;
        for (int i = 0; matches && i < 3; ++i) matches = Net_ReadLE32(bytes + i * 4) == kHandshakeAnswer[i];
        if (!matches) {
            ReleaseConsole->Output("ERROR: login failed\n");
            Drop(connection);
            return;
        }
        uint8_t confirmation[kHandshakeConfirmationSize];
        for (int i = 0; i < 3; ++i) Net_WriteLE32(confirmation + i * 4, kHandshakeConfirmation[i]);
        const int sent = kind == 6 ? connection->WriteWebSocketFrame(confirmation, kHandshakeConfirmationSize, false)
                                   : connection->Write(confirmation, kHandshakeConfirmationSize);
        // A client gone before its confirmation was never connected: its read ends and it is
        // closed and forgotten without events.
        if (sent < 0) {
            connection->failed = true;
            return;
        }
        ReportConnected(connection);
        return;
    }
    if (connection->debug && connection->state == kSocketConnected) {
        // Everything a debugger sends goes to the debugger link, which checks it; on a script
        // connection the debugger's packets are data like any other.
        g_DebugLinkHooks.packet(connection, bytes, count);
    } else if (connection->state == kSocketConnected || datagrams) {
        connection->DispatchPacket(bytes, count);
    }
}

void vlServer::AcceptWebSocket(vlSocket* connection, const uint8_t* bytes, size_t count) {
    const WebSocketUpgrade upgrade = WebSocket_ParseUpgrade(bytes, count);
    if (!upgrade.ok) {
        ReleaseConsole->Output("Socket(%d): WS handshake failed (%s).\n", connection->id, upgrade.error.c_str());
        if (upgrade.error == "first packet isn't a HTTP request") {
            std::string dump = "Request data:";
            char piece[8];
            for (size_t i = 0; i < count; ++i) {
                std::snprintf(piece, sizeof piece, bytes[i] < 0x20 ? " %02x" : " %c", bytes[i]);
                dump += piece;
            }
            ReleaseConsole->Output("%s\n", dump.c_str());
        }
        Drop(connection);
        return;
    }
    const std::string answer = WebSocket_UpgradeAnswer(WebSocket_AcceptValue(upgrade.key));
    if (connection->Write(answer.data(), int(answer.size())) < 0) {
        connection->failed = true;  // closed and forgotten once its read ends
        return;
    }
    ReleaseConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", connection->id);
    if (raw) {
        ReportConnected(connection);
    } else {
        SendGreeting(connection);
    }
}
