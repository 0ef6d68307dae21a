// test-runs: apart
// Small games played by the runner alone against peers of this test on loopback: packets cut
// wherever the reads fall, clients that reset before answering the greeting, sends to a reader that
// starts late, and an HTTP request behind slow servers. Each peer runs on a thread of its own while
// the game plays; every wait of either side is bounded and ends on a sign of progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Networking/NetFraming.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Support/Support_Digest.h"
#include "host/os/Os.h"
#include "tests/e2e/DataGame.h"
#include "tests/net/HttpTestServer.h"
#include "tests/net/NetPeers.h"

namespace {

// The peers' bound for the runner to start and for each step of the game (it ends sooner).
constexpr int kGameStepMs = 30000;

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string JsonLines(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (const std::string& line : lines) out += (out.size() > 1 ? ", " : "") + JsonText(line);
    return out + "]";
}

// One room with one instance of obj_net, whose create event, network event (other 68), HTTP
// event (other 62) and step event run the code given (assembler lines; an empty list: no such
// event).
std::string NetGame(const std::string& project, const std::vector<std::string>& create,
                    const std::vector<std::string>& network, const std::vector<std::string>& http = {},
                    const std::vector<std::string>& step = {}) {
    std::string code, events;
    int index = 0;
    auto add = [&](const std::string& name, int type, int subtype, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        code += std::string(code.empty() ? "" : ",\n") + "{\"name\": " + JsonText(name) +
                ", \"asm\": " + JsonLines(lines) + "}";
        events += std::string(events.empty() ? "" : ", ") + "{\"type\": " + std::to_string(type) +
                  ", \"subtype\": " + std::to_string(subtype) + ", \"code_index\": " + std::to_string(index++) + "}";
    };
    add("gml_Object_obj_net_Create_0", 0, 0, create);
    add("gml_Object_obj_net_Other_68", 7, 68, network);
    add("gml_Object_obj_net_Other_62", 7, 62, http);
    add("gml_Object_obj_net_Step_0", 3, 0, step);
    return "{\"chunks\": [\n"
           "{\"tag\": \"GEN8\", \"project_name\": " +
           JsonText(project) +
           ", \"window_width\": 64, \"window_height\": 64, \"room_order\": [0]},\n"
           "{\"tag\": \"OPTN\"},\n"
           "{\"tag\": \"OBJT\", \"objects\": [{\"name\": \"obj_net\", \"events\": [" +
           events +
           "]}]},\n"
           "{\"tag\": \"CODE\", \"entries\": [\n" +
           code +
           "]},\n"
           "{\"tag\": \"ROOM\", \"rooms\": [{\"name\": \"rm_main\", \"width\": 64, \"height\": 64, "
           "\"instances\": [{\"x\": 8, \"y\": 8, \"object\": 0}]}]}\n"
           "]}";
}

// Lines that read a key of async_load into a local.
std::vector<std::string> ReadKey(const std::string& key, const std::string& local) {
    return {"push.s \"" + key + "\"", "conv.s.v", "push.v self.async_load", "call.i ds_map_find_value 2",
            "pop.v.v local." + local};
}
// Lines that read the environment variable as a number into an instance variable.
std::vector<std::string> ReadNumber(const std::string& variable, const std::string& into) {
    return {"push.s \"" + variable + "\"", "conv.s.v", "call.i environment_get_variable 1", "call.i real 1",
            "pop.v.v self." + into};
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

e2e::RunOptions GameOptions(std::vector<std::string> environment) {
    e2e::RunOptions options;
    options.frameLimit = 10000000;  // the game ends itself; the time-out bounds the run
    options.timeoutSeconds = 90;
    options.extraEnvironment = std::move(environment);
    return options;
}

// A port nobody listens on now, for a server of the game.
int FreePort() {
    TestTcpListener probe;
    return probe.port;
}

// Connects to the game's server once it listens.
bool ConnectToGame(TestTcpClient& client, int port) {
    return WaitUntil(
        [&] {
            client.Close();
            return client.Connect(port);
        },
        nullptr, kGameStepMs);
}

// Accepts the game's connection.
NetHandle AcceptGame(TestTcpListener& listener) {
    NetHandle handle = kNetNoHandle;
    WaitUntil([&] { return (handle = listener.Accept(nullptr)) != kNetNoHandle; }, nullptr, kGameStepMs);
    return handle;
}

bool ReadUntil(TestTcpClient& peer, size_t count) {
    return WaitUntil(
        [&] {
            peer.Drain();
            return peer.received.size() >= count;
        },
        nullptr, kGameStepMs);
}

std::string Md5(const std::string& bytes) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes.data(), bytes.size());
    MD5_Final(&context);
    char hex[33];
    MD5_ToHex(&context, hex);
    return hex;
}

std::string Pattern(size_t size, int seed) {
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) out[i] = char((i * 7 + size_t(seed) * 13 + i / 251) & 0xFF);
    return out;
}

std::string Framed(const std::string& payload) {
    const std::vector<uint8_t> bytes = FramedPacket(payload);
    return std::string(bytes.begin(), bytes.end());
}

// ---- packets cut wherever the reads fall -----------------------------------------------------

// Every data event: its size and the digest of its bytes; then a one-byte acknowledgement to the
// sender, and the end of the game after the fourth.
std::vector<std::string> PrintAndAcknowledge() {
    return Join({ReadKey("type", "t"),
                 {"push.v local.t", "push.i 3", "set.i.v eq", "bf done"},
                 ReadKey("buffer", "b"),
                 ReadKey("size", "n"),
                 {"push.s \"got \"", "conv.s.v", "push.v local.n", "call.i string 1", "add.v.v", "push.s \" \"",
                  "conv.s.v", "add.v.v", "push.v local.n", "push.i 0", "conv.i.v", "push.v local.b",
                  "call.i buffer_md5 3", "add.v.v", "call.i show_debug_message 1", "popz.v"},
                 ReadKey("id", "from"),
                 {"push.i 1", "conv.i.v", "push.v self.ack", "push.v local.from", "call.i network_send_raw 3", "popz.v",
                  "push.v self.got", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v self.got", "push.v self.got",
                  "push.i 4", "set.i.v ge", "bf done", "call.i game_end 0", "popz.v", "done:"}});
}

std::vector<std::string> MakeAcknowledgement() {
    return {"push.i.e 0", "conv.i.v", "pop.v.v self.got",
            // ack = buffer_create(1, buffer_fixed, 1), holding "!"
            "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "push.i 1", "conv.i.v", "call.i buffer_create 3",
            "pop.v.v self.ack", "push.i 33", "conv.i.v", "push.i 1", "conv.i.v", "push.v self.ack",
            "call.i buffer_write 3", "popz.v"};
}

// The peer's part: two packets whose second header straddles byte 65,536 of one write, then the
// same two with the write cut inside that header and its rest sent once the first packet has
// been delivered (the game acknowledges every packet).
struct StraddleResult {
    bool ok = false;
    std::string failure;
    std::vector<std::string> expected;  // "got SIZE DIGEST" of each packet
};

void PlayStraddles(TestTcpClient& peer, StraddleResult& result) {
    const std::string first = Pattern(65518, 1), second = Pattern(100, 2);
    const std::string third = Pattern(65518, 3), fourth = Pattern(100, 4);
    for (const std::string* payload : {&first, &second, &third, &fourth}) {
        result.expected.push_back("got " + std::to_string(payload->size()) + " " + Md5(*payload));
    }
    const std::string once = Framed(first) + Framed(second);
    if (!peer.Send(once) || !ReadUntil(peer, 2)) {
        result.failure = "the first write was not acknowledged twice";
        return;
    }
    const std::string cut = Framed(third) + Framed(fourth);
    if (cut.substr(0, 65536).size() != 65536 || cut.size() - 65536 != 106) {
        result.failure = "the packets do not straddle 64 KiB";
        return;
    }
    if (!peer.Send(cut.substr(0, 65536)) || !ReadUntil(peer, 3)) {
        result.failure = "the third packet was not acknowledged";
        return;
    }
    if (!peer.Send(cut.substr(65536)) || !ReadUntil(peer, 4)) {
        result.failure = "the fourth packet was not acknowledged";
        return;
    }
    result.ok = true;
}

void CheckStraddles(const e2e::RunResult& run, const StraddleResult& peer) {
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_TRUE(peer.ok) << peer.failure << "\n" << run.output;
    std::vector<std::string> got;
    for (const std::string& line : e2e::PrintedAfter(run.output, "got ")) got.push_back("got " + line);
    EXPECT_EQ(got, peer.expected) << run.output;
}

TEST(NetworkGame, AServersClientsPacketsArriveWholeWhereverTheReadsEnd) {
    const int port = FreePort();
    const std::string game = NetGame("StraddleServer",
                                     Join({MakeAcknowledgement(),
                                           ReadNumber("E2E_PORT", "port"),
                                           {"push.i 4", "conv.i.v", "push.v self.port", "push.i 0", "conv.i.v",
                                            "call.i network_create_server_raw 3", "pop.v.v self.server"}}),
                                     PrintAndAcknowledge());
    StraddleResult result;
    std::thread peer([&] {
        TestTcpClient client;
        if (!ConnectToGame(client, port)) {
            result.failure = "the game's server never listened";
            return;
        }
        PlayStraddles(client, result);
    });
    const e2e::RunResult run =
        e2e::PlayDescribedGame(game, "StraddleServer", GameOptions({"E2E_PORT=" + std::to_string(port)}));
    peer.join();
    CheckStraddles(run, result);
}

TEST(NetworkGame, AClientSocketsPacketsArriveWholeWhereverTheReadsEnd) {
    TestTcpListener listener;
    const std::string game = NetGame(
        "StraddleClient",
        Join({MakeAcknowledgement(),
              ReadNumber("E2E_PORT", "port"),
              {"push.i 0", "conv.i.v", "call.i network_create_socket 1", "pop.v.v self.socket", "push.v self.port",
               "push.s \"127.0.0.1\"", "conv.s.v", "push.v self.socket", "call.i network_connect_raw 3", "popz.v"}}),
        PrintAndAcknowledge());
    StraddleResult result;
    std::thread peer([&] {
        TestTcpClient accepted;
        accepted.handle = AcceptGame(listener);
        if (accepted.handle == kNetNoHandle) {
            result.failure = "the game never connected";
            return;
        }
        PlayStraddles(accepted, result);
    });
    const e2e::RunResult run =
        e2e::PlayDescribedGame(game, "StraddleClient", GameOptions({"E2E_PORT=" + std::to_string(listener.port)}));
    peer.join();
    CheckStraddles(run, result);
}

// ---- clients that reset before answering the greeting ------------------------------------------

// The runner this test started: a child of this process.
int RunnerPid() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        const size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        const std::string comm = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        if (parent == HostOs_ProcessId() && comm == "runner") return std::stoi(name);
    }
    return 0;
}

int OpenDescriptors(int pid) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return error ? -1 : count;
}

// The client's side of the runner handshake: the greeting, the answer, the confirmation.
bool Handshake(TestTcpClient& client) {
    if (!ReadUntil(client, kHandshakeGreetingSize) ||
        client.received.compare(0, kHandshakeGreetingSize, std::string(kHandshakeGreeting, kHandshakeGreetingSize)) !=
            0)
        return false;
    uint8_t answer[kHandshakeAnswerSize];
    for (int i = 0; i < 4; ++i) Net_WriteLE32(answer + i * 4, kHandshakeAnswer[i]);
    return client.Send(answer, sizeof answer) && ReadUntil(client, kHandshakeGreetingSize + kHandshakeConfirmationSize);
}

TEST(NetworkGame, ClientsThatResetBeforeTheGreetingsAnswerLeaveNoSocketOrPlaceBehind) {
    const int port = FreePort();
    // A server for two clients that prints its connect and disconnect events and ends after two of
    // the latter.
    const std::string game =
        NetGame("ResetClients",
                Join({ReadNumber("E2E_PORT", "port"),
                      {"push.i.e 0", "conv.i.v", "pop.v.v self.gone", "push.i 2", "conv.i.v", "push.v self.port",
                       "push.i 0", "conv.i.v", "call.i network_create_server 3", "pop.v.v self.server"}}),
                Join({ReadKey("type", "t"),
                      {"push.v local.t",
                       "push.i 1",
                       "set.i.v eq",
                       "bf other",
                       "push.s \"event connect\"",
                       "conv.s.v",
                       "call.i show_debug_message 1",
                       "popz.v",
                       "other:",
                       "push.v local.t",
                       "push.i 2",
                       "set.i.v eq",
                       "bf done",
                       "push.s \"event disconnect\"",
                       "conv.s.v",
                       "call.i show_debug_message 1",
                       "popz.v",
                       "push.v self.gone",
                       "push.i.e 1",
                       "conv.i.v",
                       "add.v.v",
                       "pop.v.v self.gone",
                       "push.v self.gone",
                       "push.i 2",
                       "set.i.v ge",
                       "bf done",
                       "call.i game_end 0",
                       "popz.v",
                       "done:"}}));
    struct {
        std::string failure;
        int before = -1, after = -1;
        bool secondConnected = false;
    } seen;
    std::thread peer([&] {
        TestTcpClient first;
        if (!ConnectToGame(first, port) || !Handshake(first)) {
            seen.failure = "the first client was not connected";
            return;
        }
        const int pid = RunnerPid();
        seen.before = OpenDescriptors(pid);
        // Resets: SO_LINGER with time 0, then the close.
        for (int i = 0; i < 100; ++i) {
            TestTcpClient reset;
            if (!reset.Connect(port)) continue;
            HostNet_SetLinger(reset.handle, true, 0);
            reset.Close();
        }
        // The server takes one client a frame, in order: this one is greeted after every reset was
        // accepted, and only when their places are free again (the server takes two).
        TestTcpClient second;
        seen.secondConnected = second.Connect(port) && Handshake(second);
        WaitUntil([&] { return OpenDescriptors(pid) == seen.before + 1; }, nullptr, kGameStepMs);
        seen.after = OpenDescriptors(pid);
    });
    const e2e::RunResult run =
        e2e::PlayDescribedGame(game, "ResetClients", GameOptions({"E2E_PORT=" + std::to_string(port)}));
    peer.join();
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(seen.failure, "") << run.output;
    EXPECT_TRUE(seen.secondConnected) << run.output;
    EXPECT_GT(seen.before, 0);
    // The second client's connection is the only one added.
    EXPECT_EQ(seen.after, seen.before + 1) << run.output;
    // Only the two clients that answered were ever reported, coming and going.
    EXPECT_EQ(e2e::PrintedAfter(run.output, "event connect").size(), 2u) << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "event disconnect").size(), 2u) << run.output;
}

// ---- a flood of connections gone before their greeting ------------------------------------------

// 2,000 connections opened and closed at once ahead of a real client: the server sets them aside
// unseen instead of taking one a frame, so the client is greeted within frames, not after 2,000.
// The game makes its server with the call given (for 16 clients: a connection whose peer went
// just after it was taken keeps its place until its read shows it gone), prints the frame of each
// connect event and ends after two clients came; `join` is a client's side of what comes before
// its connect event.
void PlayFlood(const std::string& project, const std::vector<std::string>& makeServer,
               const std::function<bool(TestTcpClient&)>& join) {
    const int port = FreePort();
    const std::string game =
        NetGame(project,
                Join({ReadNumber("E2E_PORT", "port"),
                      {"push.i.e 0", "conv.i.v", "pop.v.v self.frame", "push.i.e 0", "conv.i.v", "pop.v.v self.came"},
                      makeServer}),
                Join({ReadKey("type", "t"),
                      {"push.v local.t",
                       "push.i 1",
                       "set.i.v eq",
                       "bf done",
                       "push.s \"connect at frame \"",
                       "conv.s.v",
                       "push.v self.frame",
                       "call.i string 1",
                       "add.v.v",
                       "call.i show_debug_message 1",
                       "popz.v",
                       "push.v self.came",
                       "push.i.e 1",
                       "conv.i.v",
                       "add.v.v",
                       "pop.v.v self.came",
                       "push.v self.came",
                       "push.i 2",
                       "set.i.v ge",
                       "bf done",
                       "call.i game_end 0",
                       "popz.v",
                       "done:"}}),
                {}, {"push.v self.frame", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v self.frame"});
    struct {
        std::string failure;
        int flooded = 0;
        bool secondConnected = false;
    } seen;
    std::thread peer([&] {
        TestTcpClient first;
        if (!ConnectToGame(first, port) || !join(first)) {
            seen.failure = "the first client was not connected";
            return;
        }
        for (int i = 0; i < 2000; ++i) {
            TestTcpClient gone;
            if (gone.Connect(port)) ++seen.flooded;
            gone.Close();
        }
        TestTcpClient second;
        seen.secondConnected = second.Connect(port) && join(second);
    });
    const e2e::RunResult run = e2e::PlayDescribedGame(game, project, GameOptions({"E2E_PORT=" + std::to_string(port)}));
    peer.join();
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(seen.failure, "") << run.output;
    EXPECT_EQ(seen.flooded, 2000);
    EXPECT_TRUE(seen.secondConnected) << run.output;
    const std::vector<std::string> frames = e2e::PrintedAfter(run.output, "connect at frame ");
    ASSERT_EQ(frames.size(), 2u) << run.output;
    // Taking one connection a frame, the server reaches the second client, queued behind all 2,000,
    // at least 2,001 frames after the first, however fast the flood came; setting them aside, as
    // soon as the flood has been made (a slow machine's 2,000 connects took 320 frames).
    EXPECT_LT(std::stoi(frames[1]) - std::stoi(frames[0]), 2000) << run.output;
}

TEST(NetworkGame, AFloodOfConnectionsGoneBeforeTheirGreetingDoesNotHoldARealClient) {
    PlayFlood("FloodedServer",
              {"push.i 16", "conv.i.v", "push.v self.port", "push.i 0", "conv.i.v", "call.i network_create_server 3",
               "pop.v.v self.server"},
              Handshake);
}

// The same before a raw WebSocket server, whose game hears of a client once it upgraded.
TEST(NetworkGame, AFloodOfConnectionsGoneBeforeTheirUpgradeDoesNotHoldARealClient) {
    PlayFlood("FloodedWebSocketServer",
              {"push.i 16", "conv.i.v", "push.v self.port", "push.i 6", "conv.i.v",
               "call.i network_create_server_raw 3", "pop.v.v self.server"},
              [](TestTcpClient& client) {
                  const std::string request =
                      "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                      "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
                  return client.Send(request) &&
                         WaitUntil(
                             [&] {
                                 client.Drain();
                                 return client.received.find("\r\n\r\n") != std::string::npos;
                             },
                             nullptr, kGameStepMs) &&
                         client.received.rfind("HTTP/1.1 101", 0) == 0;
              });
}

// ---- sends to a reader that starts late --------------------------------------------------------

constexpr int kBlocks = 200;
constexpr uint32_t kBlockSize = 64 * 1024;
constexpr uint32_t kBigSize = 8 * 1024 * 1024;

// The bytes the game sends: 200 packets of 64 KiB whose words count up from 0, the first word
// being the packet's number; then one packet of 8 MiB made of 128 such blocks numbered from 1000.
std::string Block(uint32_t number) {
    std::string out(kBlockSize, '\0');
    for (uint32_t i = 0; i < kBlockSize / 4; ++i) Net_WriteLE32(reinterpret_cast<uint8_t*>(&out[i * 4]), i);
    Net_WriteLE32(reinterpret_cast<uint8_t*>(&out[0]), number);
    return out;
}

std::string ExpectedStream() {
    std::string out;
    for (uint32_t k = 0; k < kBlocks; ++k) out += Framed(Block(k));
    std::string big;
    for (uint32_t k = 0; k < kBigSize / kBlockSize; ++k) big += Block(1000 + k);
    return out + Framed(big);
}

TEST(NetworkGame, EverySentByteReachesAReaderThatStartsLateAndAnOversizedSendFailsWhole) {
    TestTcpListener listener;
    TestUdpPeer signal;
    // The game connects, makes its sends at once (the reader reads nothing yet), tries one send past
    // the bound, prints what the sends answered, tells the reader by a datagram, and ends when the
    // reader says it has everything.
    std::vector<std::string> create = Join({
        ReadNumber("E2E_PORT", "port"),
        ReadNumber("E2E_SIGNAL", "signal"),
        {"push.i 0", "conv.i.v", "call.i network_create_socket 1", "pop.v.v self.socket", "push.v self.port",
         "push.s \"127.0.0.1\"", "conv.s.v", "push.v self.socket", "call.i network_connect_raw 3", "popz.v",
         // b = buffer_create(65536, buffer_fixed, 1) counting up in words
         "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "push.i 65536", "conv.i.v", "call.i buffer_create 3",
         "pop.v.v self.b", "push.i.e 0", "conv.i.v", "pop.v.v local.i", "fill:", "push.v local.i", "push.i 16384",
         "set.i.v lt", "bf filled", "push.v local.i", "push.i 5", "conv.i.v", "push.v self.b", "call.i buffer_write 3",
         "popz.v", "push.v local.i", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v local.i", "b fill", "filled:",
         // 200 packets, each numbered in its first word; failures counts the answers other than 65548
         "push.i.e 0", "conv.i.v", "pop.v.v self.failures", "push.i.e 0", "conv.i.v", "pop.v.v local.k",
         "send:", "push.v local.k", "push.i 200", "set.i.v lt", "bf sent", "push.v local.k", "push.i 5", "conv.i.v",
         "push.i 0", "conv.i.v", "push.v self.b", "call.i buffer_poke 4", "popz.v", "push.i 65536", "conv.i.v",
         "push.v self.b", "push.v self.socket", "call.i network_send_packet 3", "pop.v.v local.r", "push.v local.r",
         "push.i 65548", "set.i.v eq", "bt counted", "push.v self.failures", "push.i.e 1", "conv.i.v", "add.v.v",
         "pop.v.v self.failures", "counted:", "push.v local.k", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v local.k",
         "b send", "sent:",
         // big = 128 blocks numbered from 1000, sent as one packet
         "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "push.i 8388608", "conv.i.v", "call.i buffer_create 3",
         "pop.v.v self.big", "push.i.e 0", "conv.i.v", "pop.v.v local.k", "copy:", "push.v local.k", "push.i 128",
         "set.i.v lt", "bf copied", "push.v local.k", "push.i 1000", "conv.i.v", "add.v.v", "push.i 5", "conv.i.v",
         "push.i 0", "conv.i.v", "push.v self.b", "call.i buffer_poke 4", "popz.v", "push.v local.k", "push.i 65536",
         "conv.i.v", "mul.v.v", "push.v self.big", "push.i 65536", "conv.i.v", "push.i 0", "conv.i.v", "push.v self.b",
         "call.i buffer_copy 5", "popz.v", "push.v local.k", "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v local.k",
         "b copy", "copied:", "push.i 8388608", "conv.i.v", "push.v self.big", "push.v self.socket",
         "call.i network_send_packet 3", "pop.v.v self.bigsent",
         // 40 MiB in one send: past the bound, it fails whole
         "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "push.i 41943040", "conv.i.v", "call.i buffer_create 3",
         "pop.v.v self.huge", "push.i 41943040", "conv.i.v", "push.v self.huge", "push.v self.socket",
         "call.i network_send_packet 3", "pop.v.v self.hugesent", "push.s \"sends failures=\"", "conv.s.v",
         "push.v self.failures", "call.i string 1", "add.v.v", "push.s \" big=\"", "conv.s.v", "add.v.v",
         "push.v self.bigsent", "call.i string 1", "add.v.v", "push.s \" huge=\"", "conv.s.v", "add.v.v",
         "push.v self.hugesent", "call.i string 1", "add.v.v", "call.i show_debug_message 1", "popz.v",
         // the datagram that lets the reader start
         "push.i 1", "conv.i.v", "call.i network_create_socket 1", "pop.v.v self.udp", "push.i 4", "conv.i.v",
         "push.v self.b", "push.v self.signal", "push.s \"127.0.0.1\"", "conv.s.v", "push.v self.udp",
         "call.i network_send_udp_raw 5", "popz.v"},
    });
    std::vector<std::string> network =
        Join({ReadKey("type", "t"),
              {"push.v local.t", "push.i 3", "set.i.v eq", "bf done", "push.s \"reader done\"", "conv.s.v",
               "call.i show_debug_message 1", "popz.v", "call.i game_end 0", "popz.v", "done:"}});
    const std::string game = NetGame("LateReader", create, network);
    const std::string expected = ExpectedStream();
    struct {
        std::string failure;
        std::string received;
        bool signalled = false;
        bool closedAfter = false;
    } seen;
    std::thread reader([&] {
        TestTcpClient accepted;
        accepted.handle = AcceptGame(listener);
        if (accepted.handle == kNetNoHandle) {
            seen.failure = "the game never connected";
            return;
        }
        // Nothing is read until the game has made every send.
        std::vector<uint8_t> datagram;
        seen.signalled = signal.Receive(datagram, nullptr, nullptr, kGameStepMs);
        ReadUntil(accepted, expected.size());
        seen.received = accepted.received;
        accepted.Send(Framed("done"));
        // Nothing more comes before the game ends and its socket closes.
        seen.closedAfter = WaitUntil([&] { return accepted.PeerClosed(); }, nullptr, kGameStepMs);
        seen.received = accepted.received;
    });
    const e2e::RunResult run = e2e::PlayDescribedGame(
        game, "LateReader",
        GameOptions({"E2E_PORT=" + std::to_string(listener.port), "E2E_SIGNAL=" + std::to_string(signal.port)}));
    reader.join();
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(seen.failure, "") << run.output;
    EXPECT_TRUE(seen.signalled) << run.output;
    EXPECT_TRUE(seen.closedAfter) << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "sends "),
              std::vector<std::string>{"failures=0 big=" + std::to_string(kBigSize + kPacketHeaderSize) + " huge=-1"})
        << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "reader done").size(), 1u) << run.output;
    // Every byte, in order, and nothing of the failed send.
    ASSERT_EQ(seen.received.size(), expected.size());
    size_t first = 0;
    while (first < expected.size() && seen.received[first] == expected[first]) ++first;
    EXPECT_EQ(first, expected.size()) << "the stream differs from byte " << first;
}

// ---- an HTTP request behind slow servers -------------------------------------------------------

TEST(NetworkGame, ARequestBehindSixteenSlowServersIsNotHeldByThem) {
    TestHttpServer server;
    server.Answer("/slow", {TestHttpServer::Response(200, {}, "late"), 0, true});
    server.Answer("/quick", {TestHttpServer::Response(200, {}, "quick")});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    // Sixteen requests to servers that never answer, then one that answers at once; each final
    // event prints which it was and its status, and the game ends after all seventeen.
    std::vector<std::string> create = {"push.s \"E2E_SLOW\"",
                                       "conv.s.v",
                                       "call.i environment_get_variable 1",
                                       "pop.v.v self.slow",
                                       "push.s \"E2E_QUICK\"",
                                       "conv.s.v",
                                       "call.i environment_get_variable 1",
                                       "pop.v.v self.quickurl",
                                       "push.i.e 0",
                                       "conv.i.v",
                                       "pop.v.v self.finished",
                                       "push.i.e 0",
                                       "conv.i.v",
                                       "pop.v.v local.k",
                                       "ask:",
                                       "push.v local.k",
                                       "push.i 16",
                                       "set.i.v lt",
                                       "bf asked",
                                       "push.v self.slow",
                                       "call.i http_get 1",
                                       "popz.v",
                                       "push.v local.k",
                                       "push.i.e 1",
                                       "conv.i.v",
                                       "add.v.v",
                                       "pop.v.v local.k",
                                       "b ask",
                                       "asked:",
                                       "push.v self.quickurl",
                                       "call.i http_get 1",
                                       "pop.v.v self.quick"};
    std::vector<std::string> http = Join({ReadKey("status", "st"),
                                          {"push.v local.st", "push.i 1", "set.i.v eq", "bt done"},
                                          ReadKey("id", "rid"),
                                          {"push.v local.rid",
                                           "push.v self.quick",
                                           "set.v.v eq",
                                           "bf slowname",
                                           "push.s \"http quick \"",
                                           "conv.s.v",
                                           "pop.v.v local.name",
                                           "b named",
                                           "slowname:",
                                           "push.s \"http slow \"",
                                           "conv.s.v",
                                           "pop.v.v local.name",
                                           "named:",
                                           "push.v local.name",
                                           "push.v local.st",
                                           "call.i string 1",
                                           "add.v.v",
                                           "call.i show_debug_message 1",
                                           "popz.v",
                                           "push.v self.finished",
                                           "push.i.e 1",
                                           "conv.i.v",
                                           "add.v.v",
                                           "pop.v.v self.finished",
                                           "push.v self.finished",
                                           "push.i 17",
                                           "set.i.v ge",
                                           "bf done",
                                           "call.i game_end 0",
                                           "popz.v",
                                           "done:"}});
    const std::string game = NetGame("SlowServers", create, {}, http);
    e2e::RunOptions options = GameOptions({"E2E_SLOW=" + base + "/slow", "E2E_QUICK=" + base + "/quick"});
    options.extraArguments = {"-httptimeout", "2"};
    const e2e::RunResult run = e2e::PlayDescribedGame(game, "SlowServers", options);
    server.Release();
    EXPECT_EQ(run.failure, "") << run.output;
    std::vector<std::string> finals;
    for (const std::string& line : e2e::PrintedAfter(run.output, "http ")) finals.push_back(line);
    // The quick request completes first, served; the slow ones each end at their own limit.
    std::vector<std::string> expected = {"quick 0"};
    expected.insert(expected.end(), 16, "slow -1");
    EXPECT_EQ(finals, expected) << run.output;
    EXPECT_EQ(server.Requests().size(), 17u);
}

// ---- requests of every method ----------------------------------------------------------------

// http_request sends the method it is given with only the headers the game gave (and the body's
// length): a GET or DELETE with a body keeps its method and gets no form content type, nor does a
// POST of http_request; http_post_string keeps its form type. A HEAD request ends once its
// headers came, though the server announces a body and holds it back.
TEST(NetworkGame, EveryRequestGoesOutWithItsOwnMethodAndAHeadEndsAtItsHeaders) {
    TestHttpServer server;
    for (const char* path : {"/get", "/delete", "/post", "/form", "/put"}) {
        server.Answer(path, {TestHttpServer::Response(200, {}, "fine")});
    }
    const std::string head = "HTTP/1.1 200 Answer\r\nContent-Length: 5\r\n\r\n";
    TestHttpAnswer held{head + "never"};
    held.stallAt = head.size();
    server.Answer("/head", held);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    auto request = [](const std::string& path, const std::string& method, const std::string& body) {
        return std::vector<std::string>{"push.s \"" + body + "\"",   "conv.s.v", "push.v self.m",
                                        "push.s \"" + method + "\"", "conv.s.v", "push.v self.base",
                                        "push.s \"" + path + "\"",   "conv.s.v", "add.v.v",
                                        "call.i http_request 4",     "popz.v"};
    };
    const std::vector<std::string> create =
        Join({{"push.s \"E2E_BASE\"", "conv.s.v", "call.i environment_get_variable 1", "pop.v.v self.base",
               "call.i ds_map_create 0", "pop.v.v self.m", "push.i.e 0", "conv.i.v", "pop.v.v self.finished"},
              request("/get", "GET", "abc"),
              request("/delete", "DELETE", "x"),
              request("/put", "PUT", ""),
              request("/post", "POST", "p=1"),
              request("/head", "HEAD", ""),
              {"push.s \"a=1\"", "conv.s.v", "push.v self.base", "push.s \"/form\"", "conv.s.v", "add.v.v",
               "call.i http_post_string 2", "popz.v"}});
    const std::vector<std::string> http = Join({ReadKey("status", "st"),
                                                {"push.v local.st", "push.i 1", "set.i.v eq", "bt done"},
                                                ReadKey("url", "u"),
                                                ReadKey("http_status", "hs"),
                                                {"push.s \"http \"",
                                                 "conv.s.v",
                                                 "push.v local.u",
                                                 "add.v.v",
                                                 "push.s \" \"",
                                                 "conv.s.v",
                                                 "add.v.v",
                                                 "push.v local.st",
                                                 "call.i string 1",
                                                 "add.v.v",
                                                 "push.s \" \"",
                                                 "conv.s.v",
                                                 "add.v.v",
                                                 "push.v local.hs",
                                                 "call.i string 1",
                                                 "add.v.v",
                                                 "call.i show_debug_message 1",
                                                 "popz.v",
                                                 "push.v self.finished",
                                                 "push.i.e 1",
                                                 "conv.i.v",
                                                 "add.v.v",
                                                 "pop.v.v self.finished",
                                                 "push.v self.finished",
                                                 "push.i 6",
                                                 "set.i.v ge",
                                                 "bf done",
                                                 "call.i game_end 0",
                                                 "popz.v",
                                                 "done:"}});
    e2e::RunOptions options = GameOptions({"E2E_BASE=" + base});
    // Far past what a HEAD takes once its headers came; a HEAD that waited for the body would end
    // here as failed, with its error printed.
    options.extraArguments = {"-httptimeout", "40"};
    const e2e::RunResult run = e2e::PlayDescribedGame(NetGame("Methods", create, {}, http), "Methods", options);
    server.Release();
    EXPECT_EQ(run.failure, "") << run.output;
    std::vector<std::string> finals = e2e::PrintedAfter(run.output, "http ");
    std::sort(finals.begin(), finals.end());
    // A HEAD brings no body, so its status is -1 (as for any answer without one) with the server's 200.
    const std::vector<std::string> expected = {base + "/delete 0 200", base + "/form 0 200", base + "/get 0 200",
                                               base + "/head -1 200",  base + "/post 0 200", base + "/put 0 200"};
    EXPECT_EQ(finals, expected) << run.output;
    EXPECT_EQ(run.output.find("HttpError"), std::string::npos) << run.output;
    struct Seen {
        std::string method, body;
        bool formType = false, anyType = false;
    };
    std::map<std::string, Seen> requests;
    for (const TestHttpRequestSeen& seen : server.Requests()) {
        std::string headers = seen.headers;
        std::transform(headers.begin(), headers.end(), headers.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        requests[seen.path] = {seen.method, seen.body,
                               headers.find("content-type: application/x-www-form-urlencoded") != std::string::npos,
                               headers.find("content-type:") != std::string::npos};
    }
    const struct {
        const char* path;
        const char* method;
        const char* body;
        bool formType;
    } rows[] = {
        {"/get", "GET", "abc", false},   {"/delete", "DELETE", "x", false}, {"/put", "PUT", "", false},
        {"/post", "POST", "p=1", false}, {"/head", "HEAD", "", false},      {"/form", "POST", "a=1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ASSERT_EQ(requests.count(row.path), 1u);
        const Seen& seen = requests[row.path];
        EXPECT_EQ(seen.method, row.method);
        EXPECT_EQ(seen.body, row.body);
        EXPECT_EQ(seen.formType, row.formType);
        EXPECT_EQ(seen.anyType, row.formType);
    }
}

}  // namespace
