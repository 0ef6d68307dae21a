// The network built-ins. Misuse is a non-fatal script error; failures are results (-1 or a
// negative code). The bytes sent are the first size bytes of the buffer from its start, never more
// than the buffer holds.

#include "Files/Networking/Function_Network.h"

#include <algorithm>

#include "Files/Base/ErrorReport.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/Rely.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"

namespace {

constexpr const char* kBluetooth = "Error: Bluetooth not yet implemented";

void Report(const char* text) { Error_Report(text, false); }

// Makes a socket and enters it in the table under a new id, or returns -1 after reporting why not.
// The table entry holds the pointer, so the socket is reached through its id from then on.
int32_t CreateSocket(int32_t kind) {
    if (kind == kSocketBluetooth) {
        Report(kBluetooth);
        return -1;
    }
    const int32_t id = NetTable_Alloc();
    if (id < 0) {
        Report("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new vlSocket(kind);
    socket->id = id;
    socket->receive.resize(65536);
    NetTable_Entry(id)->socket = socket;
    // These kinds get their host socket at once. Others keep kNetNoHandle for now, which is why
    // F_CreateSocketExt tests for it before binding.
    if (kind == 1 || kind == 4 || kind == 5) {
        socket->Create();
        if (kind == 1) HostNet_SetNonBlocking(socket->handle, true);
    }
    return id;
}

void F_CreateSocket(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, CreateSocket(VLGetInt32(args, 0)));
}

// Like F_CreateSocket, but also binds the socket to a port, and hands out the id only once that
// worked.
void F_CreateSocketExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t kind = VLGetInt32(args, 0);
    const int32_t id = CreateSocket(kind);
    Result_SetReal(result, -1);
    if (id < 0) return;
    vlSocket* socket = NetTable_Entry(id)->socket;
    // A bind needs a host socket, which CreateSocket does not make for every kind.
    if (socket->handle == kNetNoHandle) socket->Create();
    if (kind == 1) HostNet_SetNonBlocking(socket->handle, true);
    // Kind 3 skips the bind, so its port argument is not used. When a bind fails the socket is
    // destroyed again, or it would hold a table entry whose id the script never learned.
    if (kind != 3 && socket->Bind(VLGetInt32(args, 1)) != 0) {
        Network_Destroy(id);
        return;
    }
    Result_SetReal(result, id);
}

// Shared by the framed and the raw built-in, which differ in the flag given to vlServer. The
// client count is checked before an id is taken, so a refused count leaves the table untouched.
void CreateServer(ScriptValue& result, ScriptValue* args, bool raw) {
    Result_SetReal(result, -1);
    const int32_t kind = VLGetInt32(args, 0);
    const int32_t port = VLGetInt32(args, 1);
    const int32_t maxClients = VLGetInt32(args, 2);
    if (maxClients > kMaxServerClients) {
        char text[128];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      kMaxServerClients);
        Report(text);
        return;
    }
    if (maxClients < 1) {
        Report("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (kind == kSocketBluetooth) Report(kBluetooth);
    const int32_t id = NetTable_Alloc();
    if (id < 0) {
        Report("Cannot allocate anymore sockets");
        return;
    }
    auto* server = new vlServer(raw);
    NetTable_Entry(id)->server = server;
    // The entry already points at the server while it starts. On failure both the server and the
    // entry must go: a filled entry would keep a deleted pointer and block the id.
    if (server->Start(kind, port, maxClients, false) != 0) {
        delete server;
        *NetTable_Entry(id) = NetTableEntry{};
        return;
    }
    // Given only after a successful start, so code inside Start cannot count on the id.
    server->SetId(id);
    Result_SetReal(result, id);
}

void F_CreateServer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CreateServer(result, args, false);
}
void F_CreateServerRaw(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CreateServer(result, args, true);
}

// The socket an id names for a connect: a socket entry only.
vlSocket* ConnectTarget(int32_t id) {
    // A server's id is refused here, since its entry has no socket of its own, and so is a socket
    // that is already closing.
    const NetTableEntry* entry = NetTable_Entry(id);
    if (!entry || !entry->used || !entry->socket || entry->socket->closing) {
        Report("Illegal socket index");
        return nullptr;
    }
    return entry->socket;
}

void F_Connect(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Misuse leaves 0 here, where the sends leave -1.
    Result_SetReal(result, 0);
    if (argc != 3) {
        Report("Illegal argument count");
        return;
    }
    vlSocket* socket = ConnectTarget(VLGetInt32(args, 0));
    if (!socket) return;
    // The last argument is the one difference from the raw connect of a WebSocket, which passes
    // false.
    Result_SetReal(result, socket->Connect(VLGetString(args, 1), VLGetInt32(args, 2), true));
}

void F_ConnectRaw(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    vlSocket* socket = ConnectTarget(VLGetInt32(args, 0));
    if (!socket) return;
    const char* host = VLGetString(args, 1);
    const int32_t port = VLGetInt32(args, 2);
    // Sockets other than WebSockets make a plain TCP connection here, without going through
    // Connect.
    Result_SetReal(
        result, socket->kind == kSocketWebSocket ? socket->Connect(host, port, false) : socket->ConnectTCP(host, port));
}

// The socket and the bytes of a send; false when the id or the buffer names nothing.
struct SendParts {
    // The bytes are borrowed from the script's buffer, not copied, so they have to be used before
    // that buffer can change or go away.
    vlSocket* socket = nullptr;
    const uint8_t* bytes = nullptr;
    int size = 0;
};

// Looks up both ids and limits the size to what the buffer has: for a buffer of 256 bytes, 1000
// becomes 256 and -5 becomes 0. On false the parts are incomplete and must not be used.
bool FetchSend(int32_t id, int32_t buffer, int size, SendParts* out) {
    out->socket = NetTable_SocketOf(id);
    IBuffer* source = g_NetworkServices.findBuffer(buffer);
    if (!out->socket || !source) return false;
    out->bytes = source->m_pData;
    out->size = std::clamp(size, 0, source->m_Size);
    return true;
}

void F_SendPacket(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SendParts parts;
    Result_SetReal(result, -1);
    if (!FetchSend(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), &parts)) return;
    // A WebSocket has its own framing, so both sends write a frame there and tell themselves apart
    // by the last flag: true here, false in F_SendRaw. Other kinds use WritePacket here and the
    // bare Write there.
    const int sent = parts.socket->kind == kSocketWebSocket
                         ? parts.socket->WriteWebSocketFrame(parts.bytes, parts.size, true)
                         : parts.socket->WritePacket(parts.bytes, parts.size);
    Result_SetReal(result, sent);
}

void F_SendRaw(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SendParts parts;
    Result_SetReal(result, -1);
    if (!FetchSend(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), &parts)) return;
    const int sent = parts.socket->kind == kSocketWebSocket
                         ? parts.socket->WriteWebSocketFrame(parts.bytes, parts.size, false)
                         : parts.socket->Write(parts.bytes, parts.size);
    Result_SetReal(result, sent);
}

void F_SendBroadcast(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    const int32_t buffer = VLGetInt32(args, 2);
    // Looked up ahead of FetchSend to report a bad buffer as an error; an unknown socket quietly
    // gives -1.
    if (!g_NetworkServices.findBuffer(buffer)) {
        Report("Illegal Buffer ID");
        return;
    }
    SendParts parts;
    if (!FetchSend(VLGetInt32(args, 0), buffer, VLGetInt32(args, 3), &parts)) return;
    const int sent = parts.socket->Broadcast(VLGetInt32(args, 1), parts.bytes, parts.size);
    // Success gives the number of bytes in the message, after clamping, and not what Broadcast
    // returned; a negative code is passed on.
    Result_SetReal(result, sent < 0 ? sent : parts.size);
}

// Serves both UDP sends. The framed one goes through the reliable layer when the socket was
// switched to it; the raw one never does.
void SendUDP(ScriptValue& result, ScriptValue* args, bool framed) {
    Result_SetReal(result, -1);
    const int32_t id = VLGetInt32(args, 0);
    const char* host = VLGetString(args, 1);
    const int32_t port = VLGetInt32(args, 2);
    SendParts parts;
    if (!FetchSend(id, VLGetInt32(args, 3), VLGetInt32(args, 4), &parts)) return;
    // FetchSend found a socket for this id, so the entry exists. For a server, entry->socket is
    // null and the plain send below is used.
    const NetTableEntry* entry = NetTable_Entry(id);
    if (framed && entry->socket && entry->socket->reliable) {
        // Rely_Send is given the buffer's id instead of its bytes, together with the size already
        // clamped.
        Result_SetReal(result, Rely_Send(id, host, port, VLGetInt32(args, 3), parts.size));
        return;
    }
    Result_SetReal(result, parts.socket->SendUDP(host, port, parts.bytes, parts.size, framed));
}

void F_SendUdp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) { SendUDP(result, args, true); }
void F_SendUdpRaw(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) { SendUDP(result, args, false); }

void F_Resolve(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetString(result, Net_ResolveToText(VLGetString(args, 0)));
}

void F_Destroy(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Network_Destroy(VLGetInt32(args, 0));
}

// An id without a socket leaves the result at 0.
void F_SetTimeout(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    vlSocket* socket = NetTable_SocketOf(VLGetInt32(args, 0));
    if (socket) Result_SetReal(result, socket->SetTimeouts(VLGetInt32(args, 1), VLGetInt32(args, 2)));
}

// Options 0 and 1 change settings shared by the whole area, and their second argument is the
// value. For 2 to 4 the second argument is a socket or server id. An id that names nothing leaves
// 0 without a report.
void F_SetConfig(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    const int32_t option = VLGetInt32(args, 0);
    switch (option) {
        case 0: g_NetworkOptions.connectTimeoutMs = VLGetInt32(args, 1); return;
        case 1: g_NetworkOptions.nonBlockingConnect = VLGetBool(args, 1); return;
        case 2:
        case 3:
        case 4: {
            // A server's id stands for its main socket.
            vlSocket* socket = NetTable_SocketOf(VLGetInt32(args, 1));
            if (!socket) return;
            if (option == 4) {
                Result_SetReal(result, socket->AvoidTimeWait());
            } else {
                // Option 2 switches reliable sending on and 3 switches it off; SendUDP reads the
                // flag at each framed send.
                socket->reliable = option == 2;
            }
            return;
        }
        default: Report("network_set_config : unknown parameter"); Result_SetReal(result, -1);
    }
}

constexpr BuiltinRow kRows[] = {
    {"network_create_socket", F_CreateSocket, 1},
    {"network_create_socket_ext", F_CreateSocketExt, 2},
    {"network_create_server", F_CreateServer, 3},
    {"network_create_server_raw", F_CreateServerRaw, 3},
    {"network_connect", F_Connect, 3},
    {"network_connect_raw", F_ConnectRaw, 3},
    {"network_send_packet", F_SendPacket, 3},
    {"network_send_raw", F_SendRaw, 3},
    {"network_send_broadcast", F_SendBroadcast, 4},
    {"network_send_udp", F_SendUdp, 5},
    {"network_send_udp_raw", F_SendUdpRaw, 5},
    {"network_resolve", F_Resolve, 1},
    {"network_destroy", F_Destroy, 1},
    {"network_set_timeout", F_SetTimeout, 3},
    {"network_set_config", F_SetConfig, 2},
};

}  // namespace

const BuiltinTable Network_Builtins = kRows;
