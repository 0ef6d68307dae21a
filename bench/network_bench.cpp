// Network events per second: a runner server and client in one process over loopback. Framed
// 64-byte packets go out in batches and each becomes a network event with its map and buffer on a
// script instance, over TCP and over UDP. Beside that, a plain loop moves the same framed bytes
// through the same kind of sockets and only counts the packets; the ratio shows what the events
// cost. Target: at least 100,000 framed TCP messages a second delivered to scripts.
//
// Then a burst: 100 clients connect at once to a 100-client server, and the time until every one
// has its greeting; and a client's sends to a peer that reads late, with the most the socket kept
// of them beside its bound. Last, in a child process each so that one's memory does not hide in the other's,
// what the runner keeps resident: a server whose 40 clients each send 16 MiB - 1 of a 16 MiB packet
// (`bench_network server-memory`), and an HTTP answer of 300 MiB without a length, refused at the
// body cap (`bench_network http-memory`).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ScriptValue.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/NetFraming.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "host/testing/TestProcess.h"
#include "Files/Networking/Networking_Module.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kPayload = 64;
constexpr int kBatch = 500;

// The servers' lines (a client connected, dropped, gone) would drown the figures.
struct QuietConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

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

// A runner client sends 200 framed packets of 64 KiB and one of 8 MiB to a peer that reads nothing
// until every send was made: the most the socket kept of its sends, beside its bound, and whether
// every byte then arrived as the peer read.
void SlowReader() {
    constexpr int kBlocks = 200;
    constexpr int kBlock = 64 * 1024;
    constexpr int kBig = 8 * 1024 * 1024;
    const NetHandle listener = HostNet_Socket(false);
    HostNet_Bind(listener, NetAddress{kNetLoopback, 0});
    HostNet_Listen(listener, 1);
    NetAddress local;
    HostNet_LocalAddress(listener, &local);
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Call("network_connect_raw", {R(client), S("127.0.0.1"), R(local.port)});
    const NetHandle reader = HostNet_Accept(listener, nullptr);
    const vlSocket* socket = NetTable_Entry(client)->socket;
    const int32_t block = Buffer_Create(kBlock, 0, 1);
    const int32_t big = Buffer_Create(kBig, 0, 1);
    size_t peak = 0, accepted = 0, expected = 0;
    const double start = Seconds();
    for (int i = 0; i < kBlocks; ++i) {
        const double sent = Call("network_send_packet", {R(client), R(block), R(kBlock)});
        accepted += sent > 0 ? size_t(sent) : 0;
        expected += kBlock + kPacketHeaderSize;
        peak = std::max(peak, socket->QueuedBytes());
    }
    const double sent = Call("network_send_packet", {R(client), R(big), R(kBig)});
    accepted += sent > 0 ? size_t(sent) : 0;
    expected += kBig + kPacketHeaderSize;
    peak = std::max(peak, socket->QueuedBytes());
    size_t got = 0;
    std::vector<char> chunk(1 << 20);
    while (got < expected && Seconds() - start < 60) {
        Network_Tick();
        peak = std::max(peak, socket->QueuedBytes());
        const int n = HostNet_Receive(reader, chunk.data(), int(chunk.size()));
        if (n <= 0) break;
        got += size_t(n);
    }
    const double elapsed = Seconds() - start;
    std::printf(
        "send queue: %d packets of 64 KiB and one of 8 MiB to a reader that starts late: at most %.1f MiB kept "
        "(bound %.0f MiB a socket), %s of %zu bytes arrived in %.1f ms\n",
        kBlocks, peak / 1048576.0, kNetSendQueueCap / 1048576.0,
        got == expected && accepted == expected ? "all" : "NOT all", expected, elapsed * 1000);
    HostNet_Close(reader);
    HostNet_Close(listener);
    Networking_Reset();
}

// Resident memory in MiB: "VmRSS:" now, "VmHWM:" the peak since ResetPeak.
double ResidentMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    }
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

NetHandle StartClient(int port) {
    const NetHandle handle = HostNet_Socket(false);
    HostNet_SetNonBlocking(handle, true);
    HostNet_Connect(handle, NetAddress{kNetLoopback, port});
    return handle;
}

// 100 clients connect at once to a runner server that takes 100: frames until every one has its
// greeting (the server accepts one a frame), and the time they take flat out.
void BurstGreeting() {
    constexpr int kClients = 100;
    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(kClients)}));
    const int port = NetTable_Entry(server)->server->mainSocket->port;
    std::vector<NetHandle> clients;
    std::vector<int> got(kClients, 0);
    const double start = Seconds();
    for (int i = 0; i < kClients; ++i) clients.push_back(StartClient(port));
    int greeted = 0, frames = 0;
    while (greeted < kClients && Seconds() - start < 60) {
        Network_Tick();
        ++frames;
        char bytes[kHandshakeGreetingSize];
        for (int i = 0; i < kClients; ++i) {
            if (got[i] == kHandshakeGreetingSize) continue;
            const int n = HostNet_Receive(clients[size_t(i)], bytes, kHandshakeGreetingSize - got[i]);
            if (n > 0 && (got[i] += n) == kHandshakeGreetingSize) ++greeted;
        }
    }
    const double elapsed = Seconds() - start;
    for (NetHandle client : clients) HostNet_Close(client);
    Networking_Reset();
    std::printf(
        "burst: %d clients connecting at once, %d greeted: %.1f ms flat out, %d frames (%.2f s at 60 frames a "
        "second)\n",
        kClients, greeted, elapsed * 1000, frames, frames / 60.0);
}

// A raw server and 40 clients, each sending 16 MiB - 1 bytes of a packet that announces 16 MiB:
// what the server holds against its cap, and how the process's resident memory grew.
int ServerMemory() {
    constexpr int kClients = 40;
    constexpr uint32_t kLength = 16u * 1024u * 1024u;
    std::string bytes(kLength - 1, 'x');
    Net_WriteHeader(reinterpret_cast<uint8_t*>(bytes.data()), kLength);
    const int32_t server = int32_t(Call("network_create_server_raw", {R(0), R(0), R(kClients)}));
    const vlServer* owner = NetTable_Entry(server)->server;
    const int port = owner->mainSocket->port;
    const double before = ResidentMiB("VmRSS:");
    ResetPeak();
    std::vector<NetHandle> clients;
    std::vector<size_t> sent(kClients, 0);
    for (int i = 0; i < kClients; ++i) clients.push_back(StartClient(port));
    const double start = Seconds();
    for (bool sending = true; sending && Seconds() - start < 120;) {
        Network_Tick();
        sending = false;
        for (int i = 0; i < kClients; ++i) {
            if (sent[size_t(i)] >= bytes.size()) continue;
            const int n = HostNet_Send(clients[size_t(i)], bytes.data() + sent[size_t(i)],
                                       int(std::min<size_t>(bytes.size() - sent[size_t(i)], 256 * 1024)));
            if (n > 0) sent[size_t(i)] += size_t(n);
            // A client the server dropped is done.
            if (n < 0 && HostNet_LastError() != kNetErrorWouldBlock) sent[size_t(i)] = bytes.size();
            sending = sending || sent[size_t(i)] < bytes.size();
        }
    }
    for (int i = 0; i < 200; ++i) Network_Tick();
    std::printf(
        "server memory: %d clients each sending 16 MiB - 1 of a 16 MiB packet: %d kept holding %.1f MiB (cap "
        "%.0f MiB); resident memory grew by %.1f MiB (peak %.1f MiB above the start; bound %.1f MiB)\n",
        kClients, owner->clientCount, owner->heldBytes() / 1048576.0, kServerHeldBytesCap / 1048576.0,
        ResidentMiB("VmRSS:") - before, ResidentMiB("VmHWM:") - before, vlServer::MemoryBound(kClients) / 1048576.0);
    for (NetHandle client : clients) HostNet_Close(client);
    Networking_Reset();
    return 0;
}

// An HTTP answer of 300 MiB without a length, from a thread of this process over loopback: the
// request fails at the 256 MiB body cap; the peak resident memory while it runs.
int HttpMemory() {
    constexpr size_t kAnswer = 300u * 1024u * 1024u;
    const NetHandle listener = HostNet_Socket(false);
    HostNet_Bind(listener, NetAddress{kNetLoopback, 0});
    HostNet_Listen(listener, 4);
    NetAddress local;
    HostNet_LocalAddress(listener, &local);
    std::thread server([listener] {
        const NetHandle connection = HostNet_Accept(listener, nullptr);
        std::string request;
        char chunk[65536];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = HostNet_Receive(connection, chunk, sizeof chunk);
            if (n <= 0) break;
            request.append(chunk, size_t(n));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        HostNet_Send(connection, head.data(), int(head.size()));
        std::memset(chunk, 'b', sizeof chunk);
        for (size_t sent = 0; sent < kAnswer;) {
            const int n = HostNet_Send(connection, chunk, int(std::min(sizeof chunk, kAnswer - sent)));
            if (n <= 0) break;  // the runner gave up
            sent += size_t(n);
        }
        HostNet_Close(connection);
    });
    Http_InstallServices();
    const double before = ResidentMiB("VmRSS:");
    ResetPeak();
    HttpStart start;
    start.url = "http://127.0.0.1:" + std::to_string(local.port) + "/large";
    Http_Start(std::move(start));
    const double begun = Seconds();
    while ((Async_PendingCount() > 0 || Http_RunningWorkers() > 0) && Seconds() - begun < 120) {
        Async_ProcessRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf(
        "HTTP memory: a 300 MiB answer without a length, refused at the %lld MiB body cap: resident memory "
        "peaked at %.1f MiB (%.1f MiB above the start), %.1f MiB above it after the request's event\n",
        (long long)(kHttpBodyCap >> 20), ResidentMiB("VmHWM:"), ResidentMiB("VmHWM:") - before,
        ResidentMiB("VmRSS:") - before);
    server.join();
    HostNet_Close(listener);
    Http_Shutdown();
    return 0;
}

// Runs one of the memory measurements as a child of this program, its output on ours.
void InChild(const char* mode) {
    std::fflush(stdout);
    HostChildRun run;
    run.arguments = {std::filesystem::read_symlink("/proc/self/exe").string(), mode};
    run.environment = HostTest_Environment();
    run.timeoutSeconds = 300;
    const HostChildResult result = HostTest_RunChild(run);
    if (!result.exited || result.exitCode != 0) std::printf("%s: the measurement did not finish\n", mode);
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_network [server-memory | http-memory]")) return 0;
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

    QuietConsole quiet;
    ReleaseConsole = &quiet;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "server-memory") return ServerMemory();
    if (mode == "http-memory") return HttpMemory();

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
    BurstGreeting();
    SlowReader();
    InChild("server-memory");
    InChild("http-memory");
    return 0;
}
