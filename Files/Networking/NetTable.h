#pragma once
// The network socket table: 1,024 entries indexed by the ids scripts hold, each a socket, a
// server, or a connection a server accepted. Once a frame the network tick services every entry;
// what arrives runs at once as a network event (other event 68) on every instance that handles it,
// with the one network map in async_load.

#include <cstdint>
#include <string>

class IBuffer;
class vlServer;
class vlSocket;

constexpr int32_t kNetTableSize = 1024;
constexpr int32_t kMaxServerClients = 1014;
constexpr int32_t kNetworkEvent = 68;

// Event types ("type" of the network map).
constexpr int32_t kNetEventConnect = 1;
constexpr int32_t kNetEventDisconnect = 2;
constexpr int32_t kNetEventData = 3;
constexpr int32_t kNetEventConnectResult = 4;

struct NetTableEntry {
    bool used = false;
    bool serverConnection = false;
    vlSocket* socket = nullptr;
    vlServer* server = nullptr;
};

// Options of network_set_config.
struct NetworkOptions {
    int32_t connectTimeoutMs = 50000;
    bool nonBlockingConnect = false;
    bool debugDump = false;  // -networkdebug
};
extern NetworkOptions g_NetworkOptions;

// What the network needs of the rest of the runner: the script buffer table and the clock (tests
// put a clock of their own in).
struct NetworkServices {
    int32_t (*createBuffer)(int size, int kind, int alignment);
    IBuffer* (*findBuffer)(int32_t index);
    void (*freeBuffer)(int32_t index);
    int64_t (*clock)();  // microseconds
};
extern NetworkServices g_NetworkServices;
int64_t Net_Clock();

// The table.
NetTableEntry* NetTable_Entry(int32_t id);  // null outside the table
int32_t NetTable_Alloc();                   // -1 when full
void NetTable_Clear();
// Finds the used entry holding the socket, empties it and destroys the socket; its former index.
int32_t NetTable_ReleaseSocket(vlSocket* socket);
// The socket an id stands for: its socket, or its server's main socket; null otherwise (and for
// entries being destroyed).
vlSocket* NetTable_SocketOf(int32_t id);

void Network_Destroy(int32_t id);
void Network_Tick();
void Network_PollServers();
void Network_Shutdown();

// Events (run at once).
void Network_DispatchConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                  const std::string& address, bool connected);
void Network_DispatchEvent(int32_t socketId, int32_t buffer, int32_t size);
void Network_DispatchConnectResult(int32_t socketId, bool succeeded);

// Start-up: the tick, the shutdown and -networkdebug.
void Network_InstallServices(bool debugDump);
void Networking_Reset();
