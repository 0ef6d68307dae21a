// Network events per second: a runner server and client in one process over loopback. Framed
// 64-byte packets go out in batches and each becomes a network event with its map and buffer on a
// script instance, over TCP and over UDP. Beside that, a plain loop moves the same framed bytes
// through the same kind of sockets and only counts the packets; the ratio shows what the events
// cost. Target: at least 100,000 framed TCP messages a second delivered to scripts.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Networking/NetFraming.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"

namespace {

constexpr int kPayload = 64;
constexpr int kBatch = 500;

int64_t g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Call(const char* name, std::vector<ScriptValue> args) {
    ScriptValue result;
    for (const BuiltinRow& row : Network_Builtins)
        if (std::string(row.name) == name) row.function(result, nullptr, nullptr, int(args.size()), args.data());
    const double value = result.real;
    ScriptValue_Free(&result);
    for (ScriptValue& v : args) ScriptValue_Free(&v);
    return value;
}
ScriptValue R(double v) { return ScriptValue::Real(v); }
ScriptValue S(const char* text) {
    ScriptValue v;
    ScriptValue_SetString(&v, text);
    return v;
}

std::string Batch() {
    std::string bytes;
    std::string payload(kPayload, 'p');
    for (int i = 0; i < kBatch; ++i) {
        uint8_t header[12];
        Net_WriteHeader(header, kPayload);
        bytes.append(reinterpret_cast<char*>(header), 12);
        bytes += payload;
    }
    return bytes;
}

// Messages a second delivered to the script over the runner's TCP path.
double RunnerTcp(int messages) {
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(4)}));
    const int port = NetTable_Entry(server)->server->mainSocket->port;
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Call("network_connect_raw", {R(client), S("127.0.0.1"), R(port)});
    for (int i = 0; i < 100 && g_events == 0; ++i) Network_Tick();  // the accept
    const std::string batch = Batch();
    const int32_t buffer = Buffer_Create(int(batch.size()), 0, 1);
    Buffer_Get(buffer)->CopyFromMemory(batch.data(), int(batch.size()), 0, int(batch.size()), 0);
    g_events = 0;
    const double start = Seconds();
    for (int sent = 0; sent < messages; sent += kBatch) {
        Call("network_send_raw", {R(client), R(buffer), R(double(batch.size()))});
        while (g_events < sent + kBatch) Network_Tick();
    }
    const double elapsed = Seconds() - start;
    Networking_Reset();
    return messages / elapsed;
}

double RunnerUdp(int messages) {
    const int32_t receiver = int32_t(Call("network_create_socket_ext", {R(1), R(0)}));
    NetAddress local;
    HostNet_LocalAddress(NetTable_Entry(receiver)->socket->handle, &local);
    const int32_t sender = int32_t(Call("network_create_socket", {R(1)}));
    const int32_t buffer = Buffer_Create(kPayload, 0, 1);
    g_events = 0;
    int64_t sent = 0;
    const double start = Seconds();
    while (g_events < messages) {
        for (int i = 0; i < 200; ++i, ++sent) {
            Call("network_send_udp", {R(sender), S("127.0.0.1"), R(local.port), R(buffer), R(kPayload)});
        }
        // Datagrams the kernel dropped are not waited for.
        for (int i = 0; i < 4; ++i) Network_Tick();
    }
    const double elapsed = Seconds() - start;
    Networking_Reset();
    return g_events / elapsed;
}

// The same framed bytes through a plain pair of sockets, counting packets without events.
double PlainTcp(int messages) {
    const NetHandle listener = HostNet_Socket(false);
    HostNet_Bind(listener, NetAddress{kNetLoopback, 0});
    HostNet_Listen(listener, 1);
    NetAddress local;
    HostNet_LocalAddress(listener, &local);
    const NetHandle client = HostNet_Socket(false);
    HostNet_Connect(client, local);
    const NetHandle server = HostNet_Accept(listener, nullptr);
    const std::string batch = Batch();
    std::vector<uint8_t> receive(1 << 20);
    int64_t counted = 0;
    const double start = Seconds();
    PacketSplitter splitter;
    for (int sent = 0; sent < messages; sent += kBatch) {
        HostNet_Send(client, batch.data(), int(batch.size()));
        while (counted < sent + kBatch) {
            const int got = HostNet_Receive(server, receive.data(), int(receive.size()));
            if (got <= 0) break;
            splitter.Feed(receive.data(), size_t(got));
            const uint8_t* packet = nullptr;
            size_t size = 0;
            while (splitter.Next(&packet, &size)) ++counted;
        }
    }
    const double elapsed = Seconds() - start;
    HostNet_Close(client);
    HostNet_Close(server);
    HostNet_Close(listener);
    return messages / elapsed;
}

}  // namespace

int main() {
    static CompiledFunction functions[] = {CompiledFunction_Code("zsl_Bench_Network", CountEvent)};
    static CompiledGameLink link{};
    link.functionCount = 1;
    link.functions = functions;
    g_GameLink = &link;
    EventDispatch_Init();
    Object_Init();
    RoomInstanceLists room;
    g_CurrentRoomInstances = &room;
    CObject* object = new CObject(0, "listener", -1);
    Object_Insert(object);
    object->AddEvent(EVENT_OTHER, kNetworkEvent, 0);
    Object_LinkParents();
    Object_RebuildEventLists();
    auto* instance = new CInstance(0, 0, INSTANCE_ID_BASE + 1, 0, true);
    Instance_AddToIdMap(instance);
    InstanceList_AddByDepth(&room.active, instance);

    const int messages = 400000;
    const double tcp = RunnerTcp(messages);
    const double plain = PlainTcp(messages);
    const double udp = RunnerUdp(100000);
    std::printf("%-44s %14s\n", "path", "messages/s");
    std::printf("%-44s %14.0f\n", "runner TCP: framed 64-byte packets to scripts", tcp);
    std::printf("%-44s %14.0f\n", "runner UDP: framed datagrams to scripts", udp);
    std::printf("%-44s %14.0f\n", "plain loop: same bytes, packets counted", plain);
    std::printf("runner TCP / plain loop: %.2f\n", tcp / plain);
    std::printf("target: 100000 TCP messages/s to scripts: %s\n", tcp >= 100000 ? "met" : "NOT met");
    return 0;
}
