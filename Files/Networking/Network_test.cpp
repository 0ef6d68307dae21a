// Sockets, servers and the network built-ins over loopback: framing of what arrives, the events
// and their map, refused clients and sockets, connects that fail, and bad input from peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Files/Base/ErrorReport.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/NetworkTesting.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/Networking_Module.h"

namespace {

class Network : public NetworkWorld {
protected:
    bool Reported(const std::string& text) const {
        return console.text.find(text) != std::string::npos || g_LastError.find(text) != std::string::npos;
    }
    // A raw TCP server on a port the kernel picks, and a client connected to it (its connect event seen).
    int32_t RawServerWithClient(TestTcpClient& client, int32_t maxClients = 4) {
        const int32_t server = int32_t(Call("network_create_server_raw", {0.0, 0.0, double(maxClients)}));
        EXPECT_GE(server, 0);
        EXPECT_TRUE(client.Connect(ServerPort(server)));
        EXPECT_TRUE(TickUntil([&] { return CountOf(kNetEventConnect) >= 1; }));
        return server;
    }
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

int64_t g_testClock = 0;
int64_t TestClock() { return g_testClock += 250000; }  // every reading moves a quarter second on
int64_t g_manualClock = 0;
int64_t ManualClock() { return g_manualClock; }

TEST_F(Network, PacketsAreCutFromTheStreamWhateverTheReadsBringTogether) {
    TestTcpClient client;
    RawServerWithClient(client);
    // Two packets in one send: two events in order.
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("first")) + Bytes(FramedPacket("second"))));
    ASSERT_TRUE(TickUntil([&] { return Payloads().size() >= 2; }));
    // One packet in two sends: one event once the rest is there.
    const std::string split = Bytes(FramedPacket("split-packet"));
    ASSERT_TRUE(client.Send(split.substr(0, 15)));
    for (int i = 0; i < 20; ++i) Network_Tick();
    EXPECT_EQ(Payloads().size(), 2u);
    ASSERT_TRUE(client.Send(split.substr(15)));
    ASSERT_TRUE(TickUntil([&] { return Payloads().size() >= 3; }));
    // Fewer than 12 bytes, and bytes without the header, arrive as they came.
    ASSERT_TRUE(client.Send("tiny"));
    ASSERT_TRUE(TickUntil([&] { return Payloads().size() >= 4; }));
    ASSERT_TRUE(client.Send("no header here, just text"));
    ASSERT_TRUE(TickUntil([&] { return Payloads().size() >= 5; }));
    EXPECT_EQ(Payloads(),
              (std::vector<std::string>{"first", "second", "split-packet", "tiny", "no header here, just text"}));
}

TEST_F(Network, ARawServerReportsItsClientWithBothPortsAndEveryEventSharesOneMap) {
    TestTcpClient client;
    listener->instanceFlags |= INSTANCE_DEACTIVATED;  // deactivated instances hear the network too
    const int32_t server = RawServerWithClient(client);
    const SeenNetEvent connect = events.at(0);
    EXPECT_EQ(connect.Number("type"), kNetEventConnect);
    EXPECT_EQ(connect.Number("id"), server);
    EXPECT_EQ(connect.Number("port"), ServerPort(server));
    EXPECT_EQ(connect.Number("other_port"), client.LocalPort());
    EXPECT_EQ(connect.Text("ip"), "127.0.0.1");
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("hello"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    client.Close();
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventDisconnect) == 1; }));
    for (const SeenNetEvent& e : events) EXPECT_EQ(e.map, events.front().map);
    // The map holds only the current event's keys.
    EXPECT_EQ(events.at(1).keys.count("other_port"), 0u);
    EXPECT_EQ(events.at(1).Number("socket"), -999);
    EXPECT_EQ(events.at(2).Number("socket"), connect.Number("socket"));
    EXPECT_EQ(Async_CurrentMap(), -1);
}

TEST_F(Network, ASecondClientBeyondTheLimitIsRefusedAndTheFirstKeepsWorking) {
    TestTcpClient first, second;
    RawServerWithClient(first, 1);
    ASSERT_TRUE(second.Connect(events.at(0).Number("port")));
    ASSERT_TRUE(TickUntil([&] { return second.PeerClosed(); }));
    EXPECT_EQ(second.received, std::string(kHandshakeRefusal, kHandshakeRefusalSize));
    EXPECT_TRUE(Reported("Client Refused: 127.0.0.1\n"));
    ASSERT_TRUE(first.Send(Bytes(FramedPacket("still here"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    EXPECT_EQ(Payloads().at(0), "still here");
    EXPECT_EQ(CountOf(kNetEventConnect), 1);
}

TEST_F(Network, TheTableAndTheClientLimitRefuseWithTheirTexts) {
    for (int i = 0; i < kNetTableSize; ++i) ASSERT_EQ(Call("network_create_socket", {0.0}), i);
    EXPECT_EQ(Call("network_create_socket", {0.0}), -1);
    EXPECT_TRUE(Reported("Cannot allocate any more sockets"));
    // A destroyed entry is the next one taken.
    Call("network_destroy", {7.0});
    EXPECT_EQ(Call("network_create_socket", {0.0}), 7);
    Networking_Reset();
    EXPECT_EQ(Call("network_create_server", {0.0, 0.0, 1015.0}), -1);
    EXPECT_TRUE(Reported("Maximum number of clients for server must be less than 1014 on this platform"));
    EXPECT_EQ(Call("network_create_server", {0.0, 0.0, 0.0}), -1);
    EXPECT_TRUE(Reported("Maximum number of clients for server cannot be less than 1"));
    EXPECT_EQ(Call("network_create_socket", {2.0}), -1);
    EXPECT_TRUE(Reported("Error: Bluetooth not yet implemented"));
    EXPECT_EQ(Call("network_set_config", {9.0, 0.0}), -1);
    EXPECT_TRUE(Reported("network_set_config : unknown parameter"));
}

TEST_F(Network, DestroyingAServerLeavesItsClientsConnected) {
    TestTcpClient client;
    const int32_t server = RawServerWithClient(client);
    const double socket = events.at(0).Number("socket");
    Call("network_destroy", {double(server)});
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("after"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    EXPECT_EQ(events.back().Number("id"), socket);
    EXPECT_EQ(events.back().payload, "after");
}

TEST_F(Network, AScriptThatDestroysTheSocketInItsOwnEventStopsItsDeliveriesSafely) {
    TestTcpClient client;
    const int32_t server = RawServerWithClient(client);
    onEvent = [&](const SeenNetEvent& e) {
        if (e.Number("type") == kNetEventData) Call("network_destroy", {e.Number("id")});
        if (e.Number("type") == kNetEventData && e.payload == "x") Call("network_destroy", {double(server)});
    };
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("one")) + Bytes(FramedPacket("two"))));
    ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
    EXPECT_EQ(Payloads(), std::vector<std::string>{"one"});
}

TEST_F(Network, ARunnerClientPassesTheHandshakeOfARunnerServerAndTalksBothWays) {
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 4.0}));
    const int32_t client = int32_t(Call("network_create_socket", {0.0}));
    EXPECT_EQ(Call("network_connect", {double(client), std::string("127.0.0.1"), double(ServerPort(server))}), 0);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnect) == 1; }));
    const int32_t buffer = BufferWith("ping-payload");
    EXPECT_EQ(Call("network_send_packet", {double(client), double(buffer), 12.0}), 24);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    const double connection = events.at(0).Number("socket");
    EXPECT_EQ(events.back().Number("id"), connection);
    // Sizes beyond the buffer are cut to it.
    EXPECT_EQ(Call("network_send_packet", {connection, double(buffer), 1000.0}), 24);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 2; }));
    EXPECT_EQ(events.back().Number("id"), client);
    EXPECT_EQ(events.back().payload, "ping-payload");
}

TEST_F(Network, AClientThatAnswersTheGreetingWronglyIsDroppedWithoutEvents) {
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 4.0}));
    TestTcpClient client;
    ASSERT_TRUE(client.Connect(ServerPort(server)));
    ASSERT_TRUE(client.ReadAtLeast(kHandshakeGreetingSize, [] { Network_Tick(); }));
    EXPECT_EQ(client.received, std::string(kHandshakeGreeting, kHandshakeGreetingSize));
    client.Send(std::string(16, 'x'));
    ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
    EXPECT_TRUE(Reported("ERROR: login failed\n"));
    EXPECT_TRUE(events.empty());
}

// The answer to the greeting is gathered whole over reads, and what follows it in the same read
// is the stream's first data: nothing is lost and nothing unsent is delivered, however it is cut.
TEST_F(Network, TheGreetingsAnswerIsGatheredWholeAndWhatFollowsItIsData) {
    std::string answer;
    for (uint32_t word : kHandshakeAnswer) {
        uint8_t bytes[4];
        Net_WriteLE32(bytes, word);
        answer.append(reinterpret_cast<const char*>(bytes), 4);
    }
    const std::string first = Bytes(FramedPacket("first")), second = Bytes(FramedPacket("second"));
    const struct {
        const char* name;
        std::vector<std::string> sends;  // the server reads each before the next is sent
        std::vector<std::string> payloads;
    } cases[] = {
        {"cut before its twelfth byte", {answer.substr(0, 5), answer.substr(5)}, {}},
        {"a byte at a time", {answer.substr(0, 1), answer.substr(1, 1), answer.substr(2, 9), answer.substr(11)}, {}},
        {"a packet behind it in one read", {answer + first}, {"first"}},
        {"twelve bytes, then four with a packet", {answer.substr(0, 12), answer.substr(12) + first}, {"first"}},
        {"cut inside a packet behind it",
         {answer + first.substr(0, 14), first.substr(14) + second},
         {"first", "second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Networking_Reset();
        events.clear();
        console.text.clear();
        const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 4.0}));
        TestTcpClient client;
        ASSERT_TRUE(client.Connect(ServerPort(server)));
        ASSERT_TRUE(client.ReadAtLeast(kHandshakeGreetingSize, [] { Network_Tick(); }));
        for (const std::string& piece : c.sends) {
            ASSERT_TRUE(client.Send(piece));
            for (int i = 0; i < 20; ++i) Network_Tick();
        }
        ASSERT_TRUE(TickUntil([&] { return Payloads().size() >= c.payloads.size() && CountOf(kNetEventConnect); }));
        for (int i = 0; i < 20; ++i) Network_Tick();
        EXPECT_EQ(CountOf(kNetEventConnect), 1);
        EXPECT_EQ(Payloads(), c.payloads);
        EXPECT_FALSE(Reported("login failed")) << console.text;
        // The client is sent the confirmation and stays.
        ASSERT_TRUE(client.ReadAtLeast(kHandshakeGreetingSize + kHandshakeConfirmationSize, [] { Network_Tick(); }));
        EXPECT_FALSE(client.PeerClosed());
    }
}

// A client that sends part of the answer and then nothing is dropped at the handshake time-out,
// with the line of any silent client; one whose first bytes are already wrong is refused at once.
TEST_F(Network, AnAnswerThatStopsShortIsDroppedAtTheTimeOutAndAWrongOneAtOnce) {
    g_manualClock = 1000000;
    g_NetworkServices.clock = ManualClock;
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 4.0}));
    TestTcpClient partial, wrong;
    for (TestTcpClient* client : {&partial, &wrong}) {
        ASSERT_TRUE(client->Connect(ServerPort(server)));
        ASSERT_TRUE(client->ReadAtLeast(kHandshakeGreetingSize, [] { Network_Tick(); }));
    }
    uint8_t start[8];
    Net_WriteLE32(start, kHandshakeAnswer[0]);
    Net_WriteLE32(start + 4, kHandshakeAnswer[1]);
    ASSERT_TRUE(partial.Send(std::string(reinterpret_cast<const char*>(start), 5)));
    ASSERT_TRUE(wrong.Send("nope"));
    ASSERT_TRUE(TickUntil([&] { return wrong.PeerClosed(); }));
    EXPECT_TRUE(Reported("ERROR: login failed\n"));
    for (int i = 0; i < 20; ++i) Network_Tick();
    EXPECT_FALSE(partial.PeerClosed());
    g_manualClock += kServerHandshakeMicroseconds + 1;
    ASSERT_TRUE(TickUntil([&] { return partial.PeerClosed(); }));
    EXPECT_TRUE(Reported("Handshake timed out: 127.0.0.1")) << console.text;
    EXPECT_TRUE(events.empty());
}

// A large packet's store grows by doubling and goes straight to the packet's size once past half
// of it, so that no block a growth copies and frees is more than half the packet, however the
// reads fall (here a first read of 48 KiB, from which doubling alone passes 12 MiB).
TEST_F(Network, ALargePacketsStoreNeverCopiesMoreThanHalfThePacket) {
    TestTcpClient client;
    RawServerWithClient(client);
    vlSocket* connection = NetTable_SocketOf(int32_t(events.at(0).Number("socket")));
    ASSERT_NE(connection, nullptr);
    constexpr uint32_t kLength = 16u << 20;
    const std::string packet = Bytes(HeaderWithLength(kLength)) + std::string(kLength - 1, 'x');  // one byte short
    constexpr size_t kFirst = 48 * 1024;
    ASSERT_TRUE(client.Send(packet.substr(0, kFirst)));
    ASSERT_TRUE(TickUntil([&] { return connection->HeldBytes() == kFirst; }));
    std::vector<size_t> capacities;
    auto step = [&] {
        Network_Tick();
        capacities.push_back(connection->splitter.capacity());
    };
    ASSERT_TRUE(client.SendLarge(packet.substr(kFirst), step));
    ASSERT_TRUE(WaitUntil([&] { return connection->HeldBytes() == packet.size(); }, step));
    EXPECT_EQ(capacities.back(), kLength + kPacketHeaderSize);
    for (size_t capacity : capacities) {
        if (capacity != capacities.back()) EXPECT_LE(capacity, (kLength + kPacketHeaderSize) / 2);
    }
}

TEST_F(Network, ANonBlockingConnectToAClosedPortFailsOnceAndNeverSucceedsLater) {
    int closedPort = 0;
    {
        TestTcpListener gone;
        closedPort = gone.port;
    }
    Call("network_set_config", {1.0, 1.0});
    const int32_t socket = int32_t(Call("network_create_socket", {0.0}));
    EXPECT_EQ(Call("network_connect", {double(socket), std::string("127.0.0.1"), double(closedPort)}), 0);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnectResult) >= 1; }));
    for (int i = 0; i < 50; ++i) Network_Tick();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Number("succeeded"), 0);
    EXPECT_EQ(events[0].Number("socket"), socket);
    EXPECT_EQ(events[0].Number("port"), closedPort);
    // The blocking form says so by its result.
    Call("network_set_config", {1.0, 0.0});
    EXPECT_LT(Call("network_connect_raw", {double(socket), std::string("127.0.0.1"), double(closedPort)}), 0);
}

TEST_F(Network, ABlockingConnectToASilentServerGivesUpAfterFiveSeconds) {
    g_NetworkServices.clock = TestClock;
    TestTcpListener silent;
    const int32_t socket = int32_t(Call("network_create_socket", {0.0}));
    const int64_t start = g_testClock;
    EXPECT_EQ(Call("network_connect", {double(socket), std::string("127.0.0.1"), double(silent.port)}), -1);
    EXPECT_GE(g_testClock - start, 5000000);
    EXPECT_TRUE(Reported("Socket(" + std::to_string(socket) + "): synchronous handshake step 1 failed.\n"));
}

TEST_F(Network, ANonBlockingConnectWithTheHandshakeReportsOnceWhenDone) {
    Call("network_set_config", {1.0, 1.0});
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 4.0}));
    const int32_t socket = int32_t(Call("network_create_socket", {0.0}));
    EXPECT_EQ(Call("network_connect", {double(socket), std::string("localhost"), double(ServerPort(server))}), 0);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnectResult) == 1 && CountOf(kNetEventConnect) == 1; }));
    for (int i = 0; i < 20; ++i) Network_Tick();
    EXPECT_EQ(CountOf(kNetEventConnectResult), 1);
    for (const SeenNetEvent& e : events)
        if (e.Number("type") == kNetEventConnectResult) EXPECT_EQ(e.Number("succeeded"), 1);
}

// Each malformed stream: what the runner says, and whether the connection survives it.
struct BadStream {
    const char* name;
    std::vector<uint8_t> bytes;
    bool dropped;
    const char* line;
};

TEST_F(Network, MalformedStreamsAreRefusedAndTheRunnerGoesOn) {
    auto header = [](uint32_t magic, uint32_t word, uint32_t length) {
        std::vector<uint8_t> out(12);
        const uint32_t words[3] = {magic, word, length};
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < 4; ++b) out[size_t(w * 4 + b)] = uint8_t(words[w] >> (8 * b));
        return out;
    };
    std::vector<uint8_t> eleven = HeaderWithLength(11);
    eleven.insert(eleven.end(), 11, 'e');
    const BadStream cases[] = {
        {"length 0", HeaderWithLength(0), false, nullptr},
        {"length 11", eleven, false, nullptr},
        {"length that wraps", HeaderWithLength(0xFFFFFFF4u), true, "refused a packet of 4294967296 bytes"},
        {"length 2^31", HeaderWithLength(0x80000000u), true, "refused a packet of 2147483660 bytes"},
        {"debugger header", header(0xBE11C0DE, 44, 0), true, "refused a packet of 0 bytes"},
    };
    for (const BadStream& c : cases) {
        SCOPED_TRACE(c.name);
        Networking_Reset();
        events.clear();
        console.text.clear();
        TestTcpClient client;
        RawServerWithClient(client);
        ASSERT_TRUE(client.Send(c.bytes.data(), c.bytes.size()));
        if (c.dropped) {
            ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
            EXPECT_TRUE(Reported(c.line)) << console.text;
            EXPECT_EQ(CountOf(kNetEventData), 0);
            EXPECT_EQ(CountOf(kNetEventDisconnect), 1);
        } else {
            ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
            EXPECT_EQ(events.back().payload.size(), c.bytes.size() - 12);
            ASSERT_TRUE(client.Send(Bytes(FramedPacket("next"))));
            ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 2; }));
        }
    }
}

TEST_F(Network, DatagramsLoseTheirHeaderWhenFramedAndDeliverOnlyWhatTheyCarry) {
    const int32_t socket = int32_t(Call("network_create_socket_ext", {1.0, 0.0}));
    ASSERT_GE(socket, 0);
    NetAddress local;
    ASSERT_TRUE(HostNet_LocalAddress(NetTable_Entry(socket)->socket->handle, &local));
    TestUdpPeer peer;
    peer.SendTo(local.port, FramedPacket("framed"));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    const std::vector<uint8_t> raw = {'r', 'a', 'w'};
    peer.SendTo(local.port, raw);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 2; }));
    std::vector<uint8_t> boasting = HeaderWithLength(1000);
    boasting.push_back('!');
    peer.SendTo(local.port, boasting);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 3; }));
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"framed", "raw", "!"}));
    EXPECT_EQ(events.back().Number("port"), peer.port);
    EXPECT_EQ(events.back().Text("ip"), "127.0.0.1");
    // Sends: framed gives size + 12 and the peer sees the header; raw gives size.
    const int32_t buffer = BufferWith("abcd");
    EXPECT_EQ(
        Call("network_send_udp", {double(socket), std::string("127.0.0.1"), double(peer.port), double(buffer), 4.0}),
        16);
    std::vector<uint8_t> got;
    ASSERT_TRUE(peer.Receive(got, nullptr));
    EXPECT_EQ(got, FramedPacket("abcd"));
    EXPECT_EQ(Call("network_send_udp_raw",
                   {double(socket), std::string("127.0.0.1"), double(peer.port), double(buffer), 9.0}),
              4);
    ASSERT_TRUE(peer.Receive(got, nullptr));
    EXPECT_EQ(Bytes(got), "abcd");
    EXPECT_EQ(Call("network_send_udp", {double(socket), std::string("no.such.host.invalid"), 1.0, double(buffer), 4.0}),
              -1);
}

TEST_F(Network, TheNetworkDebugSwitchDumpsEveryDeliveredPacket) {
    g_NetworkOptions.debugDump = true;
    TestTcpClient client;
    RawServerWithClient(client);
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("AB-cd"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    EXPECT_TRUE(Reported(
        "RCV : 00000000 ::  de c0 ad de 0c 00 00 00 05 00 00 00 41 42 2d 63\t . . . . . . . . . . . . A B . c\n"))
        << console.text;
}

TEST_F(Network, AMapTheScriptMadeInPlaceOfTheDestroyedNetworkMapIsLeftAlone) {
    TestTcpClient client;
    RawServerWithClient(client);
    int32_t scriptMap = -1;
    onEvent = [&](const SeenNetEvent& e) {
        if (scriptMap >= 0) return;
        // The script destroys async_load and makes a map of its own, which takes the same slot.
        DsMap_Destroy(e.map);
        scriptMap = static_cast<int32_t>(DsMap_Create());
        DsMap_Find(scriptMap)->AddKeyValue("mine", 1, nullptr);
    };
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("first"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    ASSERT_TRUE(client.Send(Bytes(FramedPacket("second"))));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 2; }));
    EXPECT_EQ(events.back().payload, "second");
    ASSERT_NE(DsMap_Find(scriptMap), nullptr);
    EXPECT_EQ(DsMap_Find(scriptMap)->Size(), 1);
    EXPECT_NE(events.back().map, scriptMap);
}

// Silent connections that never answer the greeting fill a server's places only until the
// handshake time-out: then they are dropped and a real client is served again.
TEST_F(Network, SilentClientsAreDroppedAfterTheHandshakeTimeOut) {
    g_manualClock = 1000000;
    g_NetworkServices.clock = ManualClock;
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 3.0}));
    ASSERT_GE(server, 0);
    const int port = ServerPort(server);
    TestTcpClient silent[3];
    for (TestTcpClient& client : silent) {
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.ReadAtLeast(kHandshakeGreetingSize, [] { Network_Tick(); }));
    }
    TestTcpClient turnedAway;
    ASSERT_TRUE(turnedAway.Connect(port));
    ASSERT_TRUE(TickUntil([&] { return turnedAway.PeerClosed(); }));
    EXPECT_EQ(turnedAway.received, std::string(kHandshakeRefusal, kHandshakeRefusalSize));

    // Within the time-out nothing is dropped; past it every silent client goes.
    g_manualClock += kServerHandshakeMicroseconds;
    for (int i = 0; i < 20; ++i) Network_Tick();
    for (TestTcpClient& client : silent) EXPECT_FALSE(client.PeerClosed());
    g_manualClock += 1;
    for (TestTcpClient& client : silent) ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
    EXPECT_TRUE(Reported("Handshake timed out: 127.0.0.1")) << console.text;
    EXPECT_EQ(CountOf(kNetEventConnect), 0);
    EXPECT_EQ(CountOf(kNetEventDisconnect), 0);

    // A real client that answers the greeting is served.
    const int32_t socket = int32_t(Call("network_create_socket", {0.0}));
    Call("network_set_config", {1.0, 1.0});
    ASSERT_EQ(Call("network_connect", {double(socket), std::string("127.0.0.1"), double(port)}), 0);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnect) == 1 && CountOf(kNetEventConnectResult) == 1; }));
    for (const SeenNetEvent& e : events)
        if (e.Number("type") == kNetEventConnectResult) EXPECT_EQ(e.Number("succeeded"), 1);
}

// A client that goes before its connect event was delivered gets no disconnect event either,
// whichever way it goes; one whose connect was reported gets exactly one.
TEST_F(Network, OnlyAClientReportedConnectedIsReportedDisconnected) {
    const std::vector<uint8_t> huge = HeaderWithLength(0x80000000u);
    struct Case {
        const char* name;
        const char* builtin;
        double kind;
        std::string sent;  // then the client closes
        int events;        // connect and disconnect events seen
    };
    const Case cases[] = {
        {"a WebSocket client that closes before its upgrade", "network_create_server", 6, "", 0},
        {"a raw WebSocket client that closes before its upgrade", "network_create_server_raw", 6, "", 0},
        {"a greeted client that announces a packet too large", "network_create_server", 0, Bytes(huge), 0},
        {"a raw client that announces a packet too large", "network_create_server_raw", 0, Bytes(huge), 2},
        {"a raw client that closes", "network_create_server_raw", 0, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Networking_Reset();
        events.clear();
        console.text.clear();
        const int32_t server = int32_t(Call(c.builtin, {c.kind, 0.0, 4.0}));
        ASSERT_GE(server, 0);
        TestTcpClient client;
        ASSERT_TRUE(client.Connect(ServerPort(server)));
        ASSERT_TRUE(TickUntil([&] { return Reported(") Connected: 127.0.0.1"); }));
        if (!c.sent.empty()) ASSERT_TRUE(client.Send(c.sent));
        client.Close();
        // (A greeted client's first bytes are its answer: a packet header there fails the login.)
        ASSERT_TRUE(TickUntil([&] { return Reported(") Disconnected: ") || Reported("ERROR: login failed"); }))
            << console.text;
        for (int i = 0; i < 20; ++i) Network_Tick();
        EXPECT_EQ(int(events.size()), c.events);
        EXPECT_EQ(CountOf(kNetEventConnect), c.events / 2);
        EXPECT_EQ(CountOf(kNetEventDisconnect), c.events / 2);
    }
}

// A debugger's connection that answers the greeting wrongly is dropped in the middle of its own
// read, with more bytes behind the answer: it is freed only once that read is over.
TEST_F(Network, ADebugConnectionDroppedDuringItsReadIsFreedAfterIt) {
    vlServer server(false);
    ASSERT_EQ(server.Start(0, 0, 4, true), 0);
    TestTcpClient client;
    ASSERT_TRUE(client.Connect(server.mainSocket->port));
    ASSERT_TRUE(client.ReadAtLeast(kHandshakeGreetingSize, [&] { server.Poll(); }));
    ASSERT_TRUE(client.Send(std::string(16, 'x') + Bytes(FramedPacket("behind the answer"))));
    ASSERT_TRUE(WaitUntil([&] { return client.PeerClosed(); }, [&] { server.Poll(); }));
    EXPECT_TRUE(Reported("ERROR: login failed\n"));
    EXPECT_EQ(server.clientCount, 0);
}

// A burst of clients connecting at once: every one the system answered is accepted in turn and
// greeted, and the one past the server's limit hears the refusal. The clock stands still, so no
// greeted client times out while the others are served.
TEST_F(Network, ABurstOfClientsIsServedWholeAndTheOnePastTheLimitRefused) {
    g_manualClock = 1000000;
    g_NetworkServices.clock = ManualClock;
    constexpr int kLimit = 100;
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, double(kLimit)}));
    ASSERT_GE(server, 0);
    std::vector<TestTcpClient> clients(kLimit + 1);
    for (TestTcpClient& client : clients) ASSERT_TRUE(client.StartConnect(ServerPort(server)));
    const std::string greeting(kHandshakeGreeting, kHandshakeGreetingSize);
    const std::string refusal(kHandshakeRefusal, kHandshakeRefusalSize);
    auto answered = [&](const TestTcpClient& client) {
        return client.received == greeting || client.received == refusal;
    };
    const bool allAnswered = WaitUntil(
        [&] {
            for (TestTcpClient& client : clients) client.Drain();
            return std::all_of(clients.begin(), clients.end(), answered);
        },
        [] { Network_Tick(); }, 30000);
    const auto count = [&](const std::string& text) {
        return std::count_if(clients.begin(), clients.end(),
                             [&](const TestTcpClient& c) { return c.received == text; });
    };
    EXPECT_TRUE(allAnswered) << count(greeting) << " greeted, " << count(refusal) << " refused";
    EXPECT_EQ(count(greeting), kLimit);
    EXPECT_EQ(count(refusal), 1);
    EXPECT_TRUE(Reported("Client Refused: 127.0.0.1\n"));
}

// A large packet is kept in a store no larger than itself, read through an area no larger than the
// read cap, and what it took is given back once it has been delivered.
TEST_F(Network, AConnectionGivesBackWhatALargePacketTook) {
    TestTcpClient client;
    RawServerWithClient(client);
    const vlSocket* connection = NetTable_SocketOf(int32_t(events.at(0).Number("socket")));
    ASSERT_NE(connection, nullptr);
    constexpr uint32_t kLength = 15u * 1024u * 1024u;
    const std::string packet = Bytes(FramedPacket(std::string(kLength, 'L')));
    size_t largest = 0;
    auto step = [&] {
        Network_Tick();
        largest = std::max(largest, connection->HeldCapacity());
    };
    ASSERT_TRUE(client.SendLarge(packet, step));
    ASSERT_TRUE(WaitUntil([&] { return CountOf(kNetEventData) == 1; }, step));
    EXPECT_EQ(events.back().payload.size(), kLength);
    EXPECT_LE(largest, packet.size() + kNetReadCap);
    EXPECT_LE(connection->HeldCapacity(), size_t(64 * 1024));
}

// Clients that each announce a large packet and send most of it: what the server keeps for them
// all together stays under its cap; the client that would pass it is dropped with a disconnect
// event, and the others' packets still arrive whole.
TEST_F(Network, UnfinishedPacketsOfAllClientsTogetherAreCapped) {
    const int32_t server = int32_t(Call("network_create_server_raw", {0.0, 0.0, 8.0}));
    ASSERT_GE(server, 0);
    const vlServer* owner = NetTable_Entry(server)->server;
    ASSERT_NE(owner, nullptr);
    constexpr uint32_t kLength = 15u * 1024u * 1024u;
    constexpr size_t kClients = 5;  // 5 x 14 MiB kept would pass the 64 MiB cap
    const std::vector<uint8_t> header = HeaderWithLength(kLength);
    const std::string most = std::string(header.begin(), header.end()) + std::string(kLength - 1024 * 1024, 'x');
    TestTcpClient clients[kClients];
    size_t largestHeld = 0;
    auto step = [&] {
        Network_Tick();
        largestHeld = std::max(largestHeld, owner->heldBytes());
    };
    for (TestTcpClient& client : clients) {
        ASSERT_TRUE(client.Connect(ServerPort(server)));
        ASSERT_TRUE(client.SendLarge(most, step));
    }
    ASSERT_TRUE(WaitUntil([&] { return CountOf(kNetEventDisconnect) >= 1; }, step));
    for (int i = 0; i < 50; ++i) step();
    EXPECT_LE(largestHeld, kServerHeldBytesCap);
    EXPECT_TRUE(Reported("holds more unfinished packet bytes than the server takes")) << console.text;
    // Which client passes the cap depends on the order the server reads their bytes in, which the
    // system's buffers decide: one of them is dropped, the others are kept.
    TestTcpClient* kept = nullptr;
    size_t dropped = 0;
    for (TestTcpClient& client : clients) {
        if (client.PeerClosed()) {
            ++dropped;
        } else if (!kept) {
            kept = &client;
        }
    }
    EXPECT_EQ(dropped, 1u);
    ASSERT_NE(kept, nullptr);

    // A kept client finishes its packet and it arrives whole.
    ASSERT_TRUE(kept->SendLarge(std::string(1024 * 1024, 'y'), step));
    ASSERT_TRUE(WaitUntil([&] { return CountOf(kNetEventData) == 1; }, step));
    EXPECT_EQ(events.back().payload.size(), kLength);
    EXPECT_FALSE(kept->PeerClosed());
}

// However the reads cut two packets (the second one's header included), both come out whole, and
// a short piece that does not begin like a header is a raw packet as it came.
TEST(PacketSplitterCuts, PacketsComeOutWholeWhereverTheStreamIsCut) {
    const std::vector<uint8_t> first = FramedPacket(std::string(40, 'a'));
    const std::vector<uint8_t> second = FramedPacket(std::string(7, 'b'));
    std::vector<uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        PacketSplitter splitter;
        std::vector<size_t> sizes;
        const uint8_t* packet = nullptr;
        size_t size = 0;
        splitter.Feed(stream.data(), cut);
        while (splitter.Next(&packet, &size)) sizes.push_back(size);
        splitter.Feed(stream.data() + cut, stream.size() - cut);
        while (splitter.Next(&packet, &size)) sizes.push_back(size);
        EXPECT_EQ(sizes, (std::vector<size_t>{first.size(), second.size()}));
    }
    PacketSplitter splitter;
    const uint8_t* packet = nullptr;
    size_t size = 0;
    splitter.Feed(reinterpret_cast<const uint8_t*>("tiny"), 4);
    ASSERT_TRUE(splitter.Next(&packet, &size));
    EXPECT_EQ(size, 4u);
}

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Clients that reset before answering the greeting (most of them before they were even accepted,
// so that the greeting's send fails) are closed and forgotten without events: no descriptor and no
// place of the server stays taken, and a real client is greeted after them.
TEST_F(Network, ClientsThatResetBeforeAnsweringLeaveNoDescriptorOrPlace) {
    const int32_t server = int32_t(Call("network_create_server", {0.0, 0.0, 2.0}));
    ASSERT_GE(server, 0);
    const vlServer* owner = NetTable_Entry(server)->server;
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 100; ++i) {
        TestTcpClient reset;
        ASSERT_TRUE(reset.Connect(ServerPort(server)));
        HostNet_SetLinger(reset.handle, true, 0);
        reset.Close();
    }
    TestTcpClient real;
    ASSERT_TRUE(real.Connect(ServerPort(server)));
    ASSERT_TRUE(real.ReadAtLeast(kHandshakeGreetingSize, [] { Network_Tick(); }));
    EXPECT_EQ(real.received, std::string(kHandshakeGreeting, kHandshakeGreetingSize));
    ASSERT_TRUE(TickUntil([&] { return OpenDescriptors() == before + 2; }));  // the real client's two ends
    EXPECT_EQ(owner->clientCount, 1);
    EXPECT_EQ(CountOf(kNetEventConnect), 0);
    EXPECT_EQ(CountOf(kNetEventDisconnect), 0);
}

TEST_F(Network, ResolvingAndPrintingErrors) {
    ScriptValue text = CallBuiltin("network_resolve", {std::string("localhost")});
    EXPECT_STREQ(ScriptValue_GetCString(&text), "127.0.0.1");
    ScriptValue_Free(&text);
    text = CallBuiltin("network_resolve", {std::string("no.such.host.invalid")});
    EXPECT_STREQ(ScriptValue_GetCString(&text), "");
    ScriptValue_Free(&text);
    EXPECT_STREQ(Net_ErrorText(kNetErrorRefused), "Error (WSAECONNREFUSED): Connection refused.\n");
    EXPECT_EQ(Net_ErrorText(12345), nullptr);
}

}  // namespace
