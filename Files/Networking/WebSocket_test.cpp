// WebSocket: the accept value, the server's upgrade and its refusals, fragmented messages, pings,
// client masking, the client's check of the answer, and frames a peer must not send.
#include <gtest/gtest.h>

#include <random>

#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/NetworkTesting.h"
#include "Files/Networking/WebSocket.h"
#include "Files/Networking/Networking_Module.h"

namespace {

// The sample key of RFC 6455. Its accept value is published there, so the tests can compare with
// text that the code under test did not produce.
constexpr const char* kSampleKey = "dGhlIHNhbXBsZSBub25jZQ==";

// Masked by default, as a client's frames are. The fixed mask key gives the same bytes on each
// run.
std::string Frame(int opcode, const std::string& payload, bool final = true, bool masked = true) {
    std::vector<uint8_t> out;
    const uint8_t key[4] = {0x11, 0x22, 0x33, 0x44};
    WebSocket_BuildFrame(out, opcode, reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                         masked ? key : nullptr, false);
    // WebSocket_BuildFrame marks its frames final, so a fragment is made by clearing that bit:
    // 0x82 becomes 0x02. Masking doesn't cover this byte, so it can be changed afterwards.
    if (!final) out[0] &= 0x7F;
    return std::string(out.begin(), out.end());
}

// One frame read from the bytes a peer got: opcode, mask flag and key, unmasked payload.
struct ReadFrame {
    int opcode = -1;
    bool masked = false;
    std::string key, payload;
    size_t size = 0;  // bytes used; 0 when incomplete
};
// Understands the one-byte and two-byte lengths, enough for payloads up to 65535 bytes. Test
// `size` before trusting the payload: opcode and mask flag are filled in even for an incomplete
// frame.
ReadFrame ParseFrame(const std::string& bytes) {
    ReadFrame f;
    if (bytes.size() < 2) return f;
    // The cast matters where char is signed: without it 0x82 would be a negative number.
    f.opcode = uint8_t(bytes[0]) & 15;
    f.masked = (uint8_t(bytes[1]) & 0x80) != 0;
    size_t length = uint8_t(bytes[1]) & 0x7F, at = 2;
    if (length == 126) {
        length = size_t(uint8_t(bytes[2])) << 8 | uint8_t(bytes[3]);
        at = 4;
    }
    if (f.masked) {
        f.key = bytes.substr(at, 4);
        at += 4;
    }
    if (bytes.size() < at + length) return f;
    f.payload = bytes.substr(at, length);
    if (f.masked)
        for (size_t i = 0; i < length; ++i) f.payload[i] = char(f.payload[i] ^ f.key[i & 3]);
    f.size = at + length;
    return f;
}

class WebSockets : public NetworkWorld {
protected:
    bool Logged(const std::string& text) const { return console.text.find(text) != std::string::npos; }
    // A raw WebSocket server and a test client that upgraded on it.
    int32_t UpgradedClient(TestTcpClient& client) {
        const int32_t server = int32_t(Call("network_create_server_raw", {6.0, 0.0, 4.0}));
        // EXPECT and not ASSERT, because the ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(client.Connect(ServerPort(server)));
        client.Send(WebSocket_UpgradeRequest(kSampleKey));
        // Waits for exactly one connect event, so a test that calls this again has to clear the
        // events first.
        EXPECT_TRUE(TickUntil([&] { return CountOf(kNetEventConnect) == 1; }));
        client.ReadAtLeast(1, nullptr);
        // Drops the upgrade answer, so that what is received afterwards can be parsed as frames
        // from its first byte.
        client.received.clear();
        return server;
    }
};

TEST_F(WebSockets, TheSampleKeyIsAnsweredAsTheStandardSays) {
    // The derivation is checked alone first, then through a real server, so a failure shows which
    // of the two is wrong.
    EXPECT_EQ(WebSocket_AcceptValue(kSampleKey), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    TestTcpClient client;
    const int32_t server = int32_t(Call("network_create_server_raw", {6.0, 0.0, 4.0}));
    ASSERT_TRUE(client.Connect(ServerPort(server)));
    client.Send(WebSocket_UpgradeRequest(kSampleKey));
    // The wait ticks the network, which gives the server the chance to read the request and answer
    // it.
    ASSERT_TRUE(client.ReadAtLeast(20, [] { Network_Tick(); }));
    EXPECT_NE(client.received.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"), std::string::npos);
}

// The parser is tried directly on all the requests; then two bad openings go through a server to
// check the log line and the closed connection.
TEST_F(WebSockets, BadUpgradeRequestsAreLoggedAndDropped) {
    struct Case {
        const char* request;
        const char* reason;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: abc\r\n\r\n", "'Connection' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: tcp\r\nConnection: Upgrade\r\nSec-WebSocket-Key: a\r\n\r\n",
         "'Upgrade' is not 'websocket'"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
        // A line that ends right after its colon, as the very last bytes.
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key:",
         "'Sec-WebSocket-Key' was not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const WebSocketUpgrade parsed =
            WebSocket_ParseUpgrade(reinterpret_cast<const uint8_t*>(c.request), std::strlen(c.request));
        EXPECT_FALSE(parsed.ok);
        // Two cases share this reason, but just the last one contains "Key:". For it the empty key
        // is what matters; the first case goes on to the comparison of the error text.
        if (std::strcmp(c.reason, "'Sec-WebSocket-Key' was not sent") == 0 && std::strstr(c.request, "Key:")) {
            // The empty key is read as empty, not past the request.
            EXPECT_TRUE(parsed.key.empty());
            continue;
        }
        EXPECT_EQ(parsed.error, c.reason);
    }
    TestTcpClient client;
    const int32_t server = int32_t(Call("network_create_server_raw", {6.0, 0.0, 4.0}));
    ASSERT_TRUE(client.Connect(ServerPort(server)));
    // This request ends with its blank line, so the server has all it needs to judge it.
    client.Send(std::string(cases[0].request));
    ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
    EXPECT_TRUE(Logged("): WS handshake failed ('Sec-WebSocket-Key' was not sent).\n")) << console.text;
    // Bytes that are plainly no HTTP request are judged without waiting for a line's end.
    TestTcpClient stranger;
    ASSERT_TRUE(stranger.Connect(ServerPort(server)));
    // Four bytes without a line end: had the server waited for a blank line, this connection would
    // stay open and the wait below would fail.
    stranger.Send(std::string("HELO"));
    ASSERT_TRUE(TickUntil([&] { return stranger.PeerClosed(); }));
    EXPECT_TRUE(Logged("): WS handshake failed (first packet isn't a HTTP request).\nRequest data: H E L O\n"))
        << console.text;
    // Neither the refused request nor the stranger may be reported to the program as a connection.
    EXPECT_EQ(CountOf(kNetEventConnect), 0);
}

// The upgrade request is judged once its blank line has come, however the reads cut it; a frame
// sent right behind it is the connection's first message.
TEST_F(WebSockets, ARequestSplitAcrossThreeWritesIsUpgraded) {
    const int32_t server = int32_t(Call("network_create_server_raw", {6.0, 0.0, 4.0}));
    TestTcpClient client;
    ASSERT_TRUE(client.Connect(ServerPort(server)));
    // The connection must be in the table before it can be looked up by its number below.
    ASSERT_TRUE(TickUntil([&] { return Logged(") Connected: 127.0.0.1"); }));
    const int32_t connection = server + 1;  // the table entry after the server's
    ASSERT_NE(NetTable_SocketOf(connection), nullptr);
    const std::vector<uint8_t> packet = FramedPacket("right behind");
    const std::string request = WebSocket_UpgradeRequest(kSampleKey);
    // The second part ends in CR LF and the third starts with CR LF, so the blank line straddles
    // two reads and is found just by looking back at kept bytes. The frame shares the last write
    // with the end of the request.
    const std::string parts[] = {
        request.substr(0, 20), request.substr(20, request.size() - 22),
        request.substr(request.size() - 2) + Frame(kWsOpBinary, std::string(packet.begin(), packet.end()))};
    for (const std::string& part : parts) {
        ASSERT_TRUE(client.Send(part));
        // The server has read this part before the next is sent.
        ASSERT_TRUE(TickUntil([&] {
            const vlSocket* socket = NetTable_SocketOf(connection);
            return !socket || HostNet_Available(socket->handle) == 0;
        }));
    }
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; })) << console.text;
    EXPECT_EQ(CountOf(kNetEventConnect), 1);
    // The payload proves that the bytes behind the blank line reached the decoder whole and were
    // not lost with the request.
    EXPECT_EQ(Payloads(), std::vector<std::string>{"right behind"});
    ASSERT_TRUE(client.ReadAtLeast(20, nullptr));
    EXPECT_NE(client.received.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"), std::string::npos);
}

// Wherever two reads cut a request, it ends at its blank line (CR LF or bare LF), and what
// followed it in the read that ended it is the rest.
TEST(WebSocketRequestReader, FindsTheEndOfTheHeadersWhereverTheReadsCut) {
    for (const std::string request : {WebSocket_UpgradeRequest(kSampleKey), std::string("GET / HTTP/1.1\nA: b\n\n")}) {
        // Three bytes that begin no header: a final binary frame of one byte, "z". That letter is
        // no hex digit, so it ends the escape before it.
        const std::string bytes = request + "\x82\x01z";
        // Both ends are included: at 0 the first read is empty, and at the full size one read
        // brings everything.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            WebSocketRequestReader reader;
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            WebSocketRequestReader::Result result = reader.Feed(data, cut);
            // A cut at or behind the blank line completes in the first read, and the second is
            // then not fed.
            if (result == WebSocketRequestReader::Result::Incomplete)
                result = reader.Feed(data + cut, bytes.size() - cut);
            ASSERT_EQ(result, WebSocketRequestReader::Result::Complete);
            EXPECT_EQ(reader.request(), request);
            // The rest is what followed the request in the read that ended it.
            const size_t readEnd = cut >= request.size() ? cut : bytes.size();
            EXPECT_EQ(reader.rest(), bytes.substr(request.size(), readEnd - request.size()));
        }
    }
}

// A request whose headers run on past the bound without their blank line is dropped with a line,
// the key it carried early on notwithstanding.
TEST_F(WebSockets, ARequestThatNeverEndsItsHeadersIsDropped) {
    const int32_t server = int32_t(Call("network_create_server_raw", {6.0, 0.0, 4.0}));
    TestTcpClient client;
    ASSERT_TRUE(client.Connect(ServerPort(server)));
    std::string request = WebSocket_UpgradeRequest(kSampleKey);
    request.resize(request.size() - 2);  // no blank line yet
    while (request.size() < 1024 * 1024) request += "X-Padding: " + std::string(100, 'p') + "\r\n";
    // A megabyte may not fit the socket buffers, so the server is ticked to read while the client
    // is still sending.
    client.SendLarge(request, [] { Network_Tick(); });
    ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
    // 16384 is kWebSocketRequestCap. Changing the cap changes this text.
    EXPECT_TRUE(Logged("): WS handshake failed (the request's headers run past 16384 bytes).\n")) << console.text;
    // No answer with status 101 may have gone out, although the key and the other headers were all
    // valid.
    EXPECT_EQ(client.received.find("101"), std::string::npos);
    EXPECT_TRUE(events.empty());
}

TEST_F(WebSockets, AMessageInThreeFramesArrivesOnceAndAPingGetsItsPong) {
    TestTcpClient client;
    UpgradedClient(client);
    // 30 bytes are the 12 of the packet header and the 18 of the text. The temporary vector lives
    // to the end of this statement, long enough for the copy.
    const std::string packet(reinterpret_cast<const char*>(FramedPacket("three-part-message").data()), 30);
    // The first cut, at 10, falls inside the packet header, so no single frame holds a usable
    // packet. Two fragments share a write and the last comes in another.
    client.Send(Frame(kWsOpBinary, packet.substr(0, 10), false) +
                Frame(kWsOpContinuation, packet.substr(10, 10), false));
    client.Send(Frame(kWsOpContinuation, packet.substr(20), true));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    EXPECT_EQ(Payloads(), std::vector<std::string>{"three-part-message"});
    client.Send(Frame(kWsOpPing, "are you there"));
    // The pong is 15 bytes: 2 of frame header and 13 of text, with no mask key.
    ASSERT_TRUE(client.ReadAtLeast(15, [] { Network_Tick(); }));
    const ReadFrame pong = ParseFrame(client.received);
    EXPECT_EQ(pong.opcode, kWsOpPong);
    EXPECT_FALSE(pong.masked);  // a server never masks
    EXPECT_EQ(pong.payload, "are you there");
    // Still the one message from before: a ping must not reach the program as data.
    EXPECT_EQ(CountOf(kNetEventData), 1);
}

TEST_F(WebSockets, AClientMasksEveryFrameWithAFreshKeyAndChecksTheServersAnswer) {
    // The test plays the server by hand, so it sees the client's raw bytes and can choose the
    // answer.
    TestTcpListener fake;
    const int32_t socket = int32_t(Call("network_create_socket", {6.0}));
    Call("network_set_config", {1.0, 1.0});
    EXPECT_EQ(Call("network_connect_raw", {double(socket), std::string("127.0.0.1"), double(fake.port)}), 0);
    TestTcpClient side;
    side.handle = fake.Accept([] { Network_Tick(); });
    ASSERT_NE(side.handle, kNetNoHandle);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The request may come in pieces, so they are collected until the blank line is there.
            side.Drain();
            return side.received.find("\r\n\r\n") != std::string::npos;
        },
        [] { Network_Tick(); }));
    // 19 is the length of "Sec-WebSocket-Key: ". The client makes a new key for each connection,
    // so the answer has to be worked out from what it sent.
    const size_t at = side.received.find("Sec-WebSocket-Key: ") + 19;
    const std::string key = side.received.substr(at, side.received.find("\r\n", at) - at);
    side.received.clear();
    side.Send(WebSocket_UpgradeAnswer(WebSocket_AcceptValue(key)));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnectResult) == 1; }));
    EXPECT_EQ(events.back().Number("succeeded"), 1);
    const int32_t buffer = BufferWith("masked!");
    Call("network_send_packet", {double(socket), double(buffer), 7.0});
    Call("network_send_packet", {double(socket), double(buffer), 7.0});
    // Two frames of 25 bytes: 2 of header, 4 of mask key and 19 of payload, which is the 12-byte
    // packet header and the 7 letters of "masked!".
    ASSERT_TRUE(side.ReadAtLeast(2 * (2 + 4 + 19), nullptr));
    const ReadFrame first = ParseFrame(side.received);
    // The second frame starts where the first ended, so a wrong `size` would show here as well.
    const ReadFrame second = ParseFrame(side.received.substr(first.size));
    EXPECT_TRUE(first.masked && second.masked);
    // The same buffer is sent twice, so a key that was kept between sends would make these equal.
    EXPECT_NE(first.key, second.key);
    EXPECT_EQ(first.payload.substr(12), "masked!");

    // A wrong accept value fails the handshake.
    Networking_Reset();
    // The waits count events from the start of the list, so the result of the first connection has
    // to go.
    events.clear();
    Call("network_set_config", {1.0, 1.0});
    const int32_t other = int32_t(Call("network_create_socket", {6.0}));
    Call("network_connect_raw", {double(other), std::string("127.0.0.1"), double(fake.port)});
    TestTcpClient second_side;
    second_side.handle = fake.Accept([] { Network_Tick(); });
    ASSERT_TRUE(WaitUntil(
        [&] {
            second_side.Drain();
            return second_side.received.find("\r\n\r\n") != std::string::npos;
        },
        [] { Network_Tick(); }));
    // The answer is well formed and differs from the accepted one just in this value, which does
    // not come from the client's key. The failure can thus be put down to that check.
    second_side.Send(WebSocket_UpgradeAnswer("bm90IHRoZSByaWdodCBhbnN3ZXI="));
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnectResult) == 1; }));
    // A failed handshake is still reported, with `succeeded` at 0, and does not leave the program
    // waiting.
    EXPECT_EQ(events.back().Number("succeeded"), 0);
}

// Both ends are the module's own here, so masked frames one way and unmasked frames the other are
// tested against each other.
TEST_F(WebSockets, ARunnerClientAndServerPassTheHandshakeInsideFrames) {
    const int32_t server = int32_t(Call("network_create_server", {6.0, 0.0, 4.0}));
    const int32_t socket = int32_t(Call("network_create_socket", {6.0}));
    EXPECT_EQ(Call("network_connect", {double(socket), std::string("127.0.0.1"), double(ServerPort(server))}), 0);
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventConnect) == 1; }));
    const int32_t buffer = BufferWith("over websocket");
    Call("network_send_packet", {double(socket), double(buffer), 14.0});
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 1; }));
    EXPECT_EQ(Payloads().back(), "over websocket");
    // The answer goes out through the socket number that the first event reported. Sending 4 bytes
    // of the same buffer gives "over", which can't be mistaken for the first message.
    Call("network_send_packet", {events.at(0).Number("socket"), double(buffer), 4.0});
    ASSERT_TRUE(TickUntil([&] { return CountOf(kNetEventData) == 2; }));
    EXPECT_EQ(Payloads().back(), "over");
}

TEST_F(WebSockets, FramesAPeerMustNotSendCloseTheConnectionOrAreSkipped) {
    // A final, unmasked binary frame whose length byte, 127, announces an eight-byte length.
    std::string huge = "\x82\x7F";
    const uint64_t length = uint64_t(1) << 40;
    // High byte first, 2^40 is 00 00 01 00 00 00 00 00. No payload follows: the header alone must
    // be enough for the refusal.
    for (int shift = 56; shift >= 0; shift -= 8) huge += char(length >> shift);
    std::string endless;
    // Seventeen fragments of 1 MiB and none of them final, so the refusal can't wait for the end
    // of the message.
    for (int i = 0; i < 17; ++i)
        endless += Frame(i == 0 ? kWsOpBinary : kWsOpContinuation, std::string(1 << 20, 'f'), false);
    struct Case {
        const char* name;
        std::string bytes;
        bool dropped;
    };
    // The first two make the decoder refuse the stream. Opcode 3 is dropped with the connection
    // left open, and the cut header, with one of its two length bytes, just waits for more.
    const Case cases[] = {
        {"a 2^40 length", huge, true},
        {"a fragment stream past the cap", endless, true},
        {"opcode 3", Frame(3, "abc"), false},
        {"a truncated header", std::string("\x82\xFE\x01", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty module and event list, since UpgradedClient expects the
        // first connect event.
        Networking_Reset();
        events.clear();
        TestTcpClient client;
        UpgradedClient(client);
        client.SendLarge(c.bytes, [] { Network_Tick(); });
        if (c.dropped) {
            ASSERT_TRUE(TickUntil([&] { return client.PeerClosed(); }));
            EXPECT_EQ(CountOf(kNetEventDisconnect), 1);
        } else {
            // Staying open produces no event to wait for, so the server gets a fixed number of
            // ticks in which it could have closed.
            for (int i = 0; i < 20; ++i) Network_Tick();
            EXPECT_FALSE(client.PeerClosed());
        }
        // Whether the connection is closed or kept, nothing of these bytes may reach the program
        // as a message.
        EXPECT_EQ(CountOf(kNetEventData), 0);
    }
}

TEST_F(WebSockets, RandomDamageToValidTrafficNeverOutgrowsTheCaps) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(1234);
    std::string valid;
    for (int i = 0; i < 6; ++i) {
        const std::vector<uint8_t> packet = FramedPacket("message " + std::to_string(i));
        // Frames with an odd number are left unfinished, so the decoder also has to give up a
        // started message when a new one begins.
        valid += Frame(kWsOpBinary, std::string(packet.begin(), packet.end()), i % 2 == 0);
    }
    valid += Frame(kWsOpPing, "p");
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        const int changes = 1 + int(random() % 4);
        // Any byte can be hit, including opcodes, lengths and mask keys, so a damaged length can
        // shift where all later frames seem to start.
        for (int c = 0; c < changes; ++c) bytes[random() % bytes.size()] = char(random());
        WebSocketDecoder decoder;
        PacketSplitter splitter;
        WebSocketDecoder::Handlers handlers;
        // Messages go on to the packet splitter, so damaged packet sizes are tried as well. An
        // ASSERT that fails here leaves just this lambda, not the test.
        handlers.message = [&](const uint8_t* message, size_t size) {
            splitter.Feed(message, size);
            const uint8_t* packet = nullptr;
            size_t count = 0;
            while (splitter.Next(&packet, &count)) ASSERT_LE(count, kNetMessageCap + 12);
        };
        // The cut lies before the last byte, so the second read is never empty, while the first
        // may be.
        const size_t cut = random() % bytes.size();
        // The results are ignored: refusing damaged bytes is allowed, and the second read is fed
        // even then, to see that a cleared decoder still keeps its bounds.
        decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), cut, handlers);
        decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + cut, bytes.size() - cut, handlers);
        // An unfinished frame is at most a 14-byte header and a payload within the cap; for the
        // splitter it is a 12-byte packet header and its payload.
        ASSERT_LE(decoder.pendingBytes(), kNetMessageCap + 14);
        ASSERT_LE(splitter.pendingBytes(), kNetMessageCap + 12);
    }
}

}  // namespace
