/*
 * Keeps the fixed table that maps small integer ids to sockets and servers, drives them once per
 * tick, and reports what happens to scripts as network events. An id comes from NetTable_Alloc and
 * ends in Network_Destroy or NetTable_ReleaseSocket, which empty the entry and bury the objects
 * behind it. A handler can destroy the very socket being walked, so ticks, polls and dispatches
 * run inside a BusyScope and deletion waits until the outermost one ends. Events share one map,
 * which is emptied and refilled before each dispatch.
 */
#include "Files/Networking/NetTable.h"

#include <memory>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/Rely.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Base/RunHooks.h"
#include "Platform/Timing.h"
#include "Files/Networking/Networking_Module.h"

NetworkOptions g_NetworkOptions;

namespace {

NetTableEntry g_table[kNetTableSize];

// Sockets and servers destroyed while the tick (or a server poll) walks them: freed when the
// outermost walk returns.
int g_busy = 0;
std::vector<vlSocket*> g_deadSockets;
std::vector<vlServer*> g_deadServers;

// The one network map: kept between events and made again when a script destroyed it.
int32_t g_eventMap = -1;
uint64_t g_eventMapSerial = 0;  // a map made in the same slot (even at the same address) differs

int64_t DefaultClock() { return Timing_Time(); }

constexpr NetworkServices kDefaultServices{
    .createBuffer = Buffer_Create,
    .findBuffer = Buffer_Get,
    .freeBuffer = Buffer_Free,
    .clock = DefaultClock,
};

// Each list is swapped into a local before its deletes, so whatever runs during them cannot change
// the vector being walked.
void FreeDead() {
    std::vector<vlSocket*> sockets;
    sockets.swap(g_deadSockets);
    for (vlSocket* socket : sockets) delete socket;
    std::vector<vlServer*> servers;
    servers.swap(g_deadServers);
    for (vlServer* server : servers) delete server;
}

// Nests by counting: a tick makes g_busy 1 and a dispatch inside it 2. A socket destroyed by that
// event's handler is queued, the drop to 1 frees nothing, and the tick's own drop to 0 frees it.
class BusyScope {
public:
    BusyScope() { ++g_busy; }
    ~BusyScope() {
        if (--g_busy == 0) FreeDead();
    }
};

// The closing flag outlives the call while a walk is running: Network_Tick still holds the pointer
// and tests the flag after socket->Tick() returns.
void Bury(vlSocket* socket) {
    if (!socket) return;
    socket->closing = true;
    socket->Close();
    socket->state = kSocketClosed;
    if (g_busy > 0) {
        g_deadSockets.push_back(socket);
    } else {
        delete socket;
    }
}

void Bury(vlServer* server) {
    if (!server) return;
    server->closing = true;
    if (g_busy > 0) {
        g_deadServers.push_back(server);
    } else {
        delete server;
    }
}

// Emptying the map keeps keys of an earlier event out of the next one, such as "buffer" from a
// data event showing up in a connect event. The serial tells our map from another that now has the
// same index.
CDS_Map* ResetEventMap() {
    CDS_Map* map = g_eventMap >= 0 ? DsMap_Find(g_eventMap) : nullptr;
    if (!map || map->serial != g_eventMapSerial) {
        g_eventMap = static_cast<int32_t>(DsMap_Create());
        map = DsMap_Find(g_eventMap);
        g_eventMapSerial = map->serial;
    } else {
        map->Clear();
    }
    return map;
}

// Works on a list of object indices and looks each object up again, skipping those no longer
// found. The next node is read before the handler runs, so the step forward does not depend on the
// node afterwards.
void RunNetworkEvent() {
    Async_SetCurrentMap(g_eventMap);
    // Every instance of every object that handles it: deactivated ones and ones made meanwhile too.
    const std::vector<int32_t> objects = Object_EventList(EVENT_OTHER, kNetworkEvent);
    for (int32_t objectIndex : objects) {
        CObject* object = Object_Data(objectIndex);
        if (!object) continue;
        InstanceNode* next = nullptr;
        for (InstanceNode* node = object->instances; node && node->instance; node = next) {
            next = node->next;
            CInstance* instance = node->instance;
            PerformEvent(instance, instance, instance->objectIndex, EVENT_OTHER, kNetworkEvent);
        }
    }
    Async_SetCurrentMap(-1);
}

// NetTable_SocketOf hides a closing socket, so the entry is asked directly to still report its
// address. With no socket at all the event carries "" and port 0.
void AddAddressAndPort(CDS_Map* map, int32_t id) {
    vlSocket* socket = NetTable_SocketOf(id);
    if (!socket) {
        const NetTableEntry* entry = NetTable_Entry(id);
        if (entry && entry->socket) socket = entry->socket;
    }
    map->AddKeyValue("ip", 0, socket ? socket->address.c_str() : "");
    map->AddKeyValue("port", socket ? socket->port : 0, nullptr);
}

}  // namespace

NetworkServices g_NetworkServices = kDefaultServices;

int64_t Net_Clock() { return g_NetworkServices.clock(); }

// Checks the range only; callers must test the used flag themselves.
NetTableEntry* NetTable_Entry(int32_t id) { return id >= 0 && id < kNetTableSize ? &g_table[id] : nullptr; }

// Hands out the lowest free id, so a released id can soon stand for something else. Returns -1
// when the table is full.
int32_t NetTable_Alloc() {
    for (int32_t i = 0; i < kNetTableSize; ++i) {
        if (!g_table[i].used) {
            g_table[i] = NetTableEntry{};
            g_table[i].used = true;
            return i;
        }
    }
    return -1;
}

// Frees nothing: sockets and servers must have been destroyed first, as Networking_Reset does
// through Network_Shutdown.
void NetTable_Clear() {
    for (NetTableEntry& entry : g_table) entry = NetTableEntry{};
}

// Returns the id the socket had, or -1 if no entry held it; it is buried either way. The entry is
// emptied before the burial, so the table no longer leads to the dying objects.
int32_t NetTable_ReleaseSocket(vlSocket* socket) {
    for (int32_t i = 0; i < kNetTableSize; ++i) {
        NetTableEntry& entry = g_table[i];
        if (!entry.used || entry.socket != socket) continue;
        vlServer* server = entry.server;
        entry = NetTableEntry{};
        Bury(socket);
        Bury(server);
        return i;
    }
    Bury(socket);
    return -1;
}

// An entry's own socket takes precedence over its server's main socket, and a closing one gives
// null without trying the server.
vlSocket* NetTable_SocketOf(int32_t id) {
    const NetTableEntry* entry = NetTable_Entry(id);
    if (!entry || !entry->used) return nullptr;
    if (entry->socket) return entry->socket->closing ? nullptr : entry->socket;
    if (entry->server && !entry->server->closing) return entry->server->mainSocket;
    return nullptr;
}

void Network_Destroy(int32_t id) {
    NetTableEntry* entry = NetTable_Entry(id);
    if (!entry || !entry->used) return;
    vlSocket* socket = entry->socket;
    vlServer* server = entry->server;
    // Cleared first so that the loops below, which test the used flag, pass over this entry.
    entry->used = false;
    entry->serverConnection = false;
    if (server) {
        // Its connections stay as sockets of their own.
        for (NetTableEntry& other : g_table) {
            if (other.used && other.serverConnection && other.socket && server->RemoveClient(other.socket)) {
                // From now on Network_Tick reads this socket itself, since it skips entries marked
                // as server connections.
                other.serverConnection = false;
                other.socket->server = nullptr;
            }
        }
        // Connections still in the server's slots also lose their back pointer before the server
        // is buried.
        for (vlSocket* connection : server->master.slots()) {
            if (connection && connection != server->mainSocket) connection->server = nullptr;
        }
        Bury(server);
    }
    if (socket) {
        // The socket may be a client of some server in the table, which must not keep a pointer to
        // it.
        for (NetTableEntry& other : g_table) {
            if (other.used && other.server) other.server->RemoveClient(socket);
        }
        Bury(socket);
    }
    *entry = NetTableEntry{};
}

void Network_PollServers() {
    BusyScope busy;
    for (NetTableEntry& entry : g_table) {
        if (entry.used && entry.server && !entry.server->closing) entry.server->Poll();
    }
}

void Network_Tick() {
    {
        // The scope also covers Rely_Tick, so sockets buried there are freed only after it
        // returns.
        BusyScope busy;
        for (int32_t i = 0; i < kNetTableSize; ++i) {
            NetTableEntry& entry = g_table[i];
            if (!entry.used) continue;
            if (entry.server) {
                entry.server->Poll();
                continue;
            }
            vlSocket* socket = entry.socket;
            if (!socket || socket->closing) continue;
            // What its sends kept goes on as the peer reads.
            socket->Flush();
            socket->Tick();
            // Tested after Tick, which may have changed these states. Server connections are left
            // to their server's Poll.
            if (socket->closing || entry.serverConnection || socket->connectPending || socket->handshakeRunning)
                continue;
            if (socket->kind == 1 || socket->kind == 4 || socket->kind == 5) {
                socket->ReadDatagrams();
            } else {
                socket->ReadPackets(nullptr);
            }
        }
        Rely_Tick();
    }
}

// Call outside any BusyScope: the final FreeDead does not look at g_busy.
void Network_Shutdown() {
    Http_Shutdown();
    for (int32_t i = 0; i < kNetTableSize; ++i) Network_Destroy(i);
    FreeDead();
}

void Network_DispatchConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                                  const std::string& address, bool connected) {
    BusyScope busy;
    CDS_Map* map = ResetEventMap();
    map->AddKeyValue("type", connected ? kNetEventConnect : kNetEventDisconnect, nullptr);
    map->AddKeyValue("id", serverId, nullptr);
    map->AddKeyValue("socket", socketId, nullptr);
    map->AddKeyValue("port", port, nullptr);
    map->AddKeyValue("other_port", otherPort, nullptr);
    map->AddKeyValue("ip", 0, address.c_str());
    RunNetworkEvent();
}

// The buffer is only named in the map by its index; it is neither made nor freed here.
void Network_DispatchEvent(int32_t socketId, int32_t buffer, int32_t size) {
    BusyScope busy;
    CDS_Map* map = ResetEventMap();
    map->AddKeyValue("type", kNetEventData, nullptr);
    map->AddKeyValue("id", socketId, nullptr);
    map->AddKeyValue("buffer", buffer, nullptr);
    map->AddKeyValue("size", size, nullptr);
    AddAddressAndPort(map, socketId);
    RunNetworkEvent();
}

void Network_DispatchConnectResult(int32_t socketId, bool succeeded) {
    BusyScope busy;
    CDS_Map* map = ResetEventMap();
    map->AddKeyValue("type", kNetEventConnectResult, nullptr);
    // "socket" and "id" carry the same value here, unlike connect events, where "id" is the
    // server.
    map->AddKeyValue("socket", socketId, nullptr);
    map->AddKeyValue("id", socketId, nullptr);
    map->AddKeyValue("succeeded", succeeded ? 1 : 0, nullptr);
    AddAddressAndPort(map, socketId);
    RunNetworkEvent();
}

void Network_InstallServices(bool debugDump) {
    g_NetworkOptions.debugDump = debugDump;
    Http_InstallServices();
}

// Shutdown comes before the table is cleared, because it finds what to free through the entries.
// Options and services are restored after it, and the last error is zeroed at the end so that
// nothing set during teardown remains.
void Networking_Reset() {
    Http_Reset();
    Network_Shutdown();
    NetTable_Clear();
    Rely_Reset();
    DebugLinkHooks_Reset();
    g_NetworkOptions = NetworkOptions{};
    g_NetworkServices = kDefaultServices;
    g_eventMap = -1;
    g_eventMapSerial = 0;
    Net_SetLastError(0);
}
