// Reliable UDP between runner sockets and hand-made peers: duplicates, damage, resends on the
// test clock, acknowledgements (only from where a packet went), bursts and short datagrams.
#include <gtest/gtest.h>

#include <random>

#include "Files/Networking/NetworkTesting.h"
#include "Files/Networking/Rely.h"
#include "Files/Support/Support_Checksum.h"

namespace {

// Keeps the console short while thousands of lines would be printed.
struct ConsoleMute {
    explicit ConsoleMute(CapturedConsole& console) : console(console) {}
    ~ConsoleMute() { console.text.clear(); }
    CapturedConsole& console;
};

// Time stands still unless a test adds to this, so resends and timed acknowledgements happen only
// when a test asks for them.
int64_t g_clock = 0;
int64_t Clock() { return g_clock; }

class Reliable : public NetworkWorld {
protected:
    void SetUp() override {
        NetworkWorld::SetUp();
        g_clock = 1000000;
        // Set after the base SetUp, so that the base cannot replace it.
        g_NetworkServices.clock = Clock;
    }
    // A reliable UDP socket of the runner and its port.
    int32_t ReliableSocket(int* port) {
        const int32_t id = int32_t(Call("network_create_socket_ext", {1.0, 0.0}));
        Call("network_set_config", {2.0, double(id)});
        // The socket was created with port 0, which lets the system choose a free one, so the real
        // number is read back.
        NetAddress local;
        HostNet_LocalAddress(NetTable_Entry(id)->socket->handle, &local);
        *port = local.port;
        return id;
    }
    // Builds the wire format by hand instead of through Seal, so a change of layout or byte order
    // there shows up. Packet(1, 77, "payload") is 19 bytes long, with 77 in byte 8 and a checksum
    // over the last 15.
    static std::vector<uint8_t> Packet(uint32_t type, uint32_t sequence, const std::string& payload) {
        std::vector<uint8_t> out(12);
        const uint32_t words[2] = {type, sequence};
        for (int w = 0; w < 2; ++w)
            for (int b = 0; b < 4; ++b) out[size_t(4 + w * 4 + b)] = uint8_t(words[w] >> (8 * b));
        out.insert(out.end(), payload.begin(), payload.end());
        const uint32_t crc = CRC32_Calc(out.data() + 4, int32_t(out.size() - 4));
        for (int b = 0; b < 4; ++b) out[size_t(b)] = uint8_t(crc >> (8 * b));
        return out;
    }
    // Ticks with the clock moving on, until done (bounded).
    bool RunUntil(const std::function<bool()>& done, int64_t step = 100000) {
        // At the default step a resend falls due on the 31st round, as the wait must exceed
        // 3000000.
        return WaitUntil(done, [&] {
            g_clock += step;
            Network_Tick();
        });
    }
    // A fixed number of ticks, for checks that nothing happens and so have no condition to wait
    // for. The clock does not move.
    void Settle(int ticks = 30) {
        for (int i = 0; i < ticks; ++i) {
            NetPollEntry none;
            HostNet_Poll(&none, 0, 1);
            Network_Tick();
        }
    }
};

TEST_F(Reliable, ADuplicatedPacketReachesTheScriptOnceAndADamagedOneNever) {
    int port = 0;
    ReliableSocket(&port);
    TestUdpPeer peer;
    const std::vector<uint8_t> packet = Packet(1, 77, "payload");
    peer.SendTo(port, packet);
    peer.SendTo(port, packet);
    // The message proves that the second copy was handled, so the payload check further down
    // cannot pass merely by being early.
    ASSERT_TRUE(TickUntil(
        [&] { return console.text.find("Already received packet 77 from 127.0.0.1:") != std::string::npos; }));
    std::vector<uint8_t> damaged = Packet(1, 78, "payload");
    // Changed after the checksum was computed, so the two no longer agree.
    damaged.back() ^= 1;
    peer.SendTo(port, damaged);
    ASSERT_TRUE(TickUntil(
        [&] { return console.text.find("RELY: crc on incoming packet from 127.0.0.1:") != std::string::npos; }));
    EXPECT_EQ(Payloads(), std::vector<std::string>{"payload"});
    // Unknown types and datagrams shorter than their header are dropped; plain ones pass.
    peer.SendTo(port, Packet(7, 79, "x"));
    // Lengths 0 to 7 fail the first length test, while 8 to 11 get as far as the checksum.
    for (size_t size = 0; size < 12; ++size) peer.SendTo(port, std::vector<uint8_t>(size, 0xAB));
    std::vector<uint8_t> plain = Packet(0, 0, "");
    // A plain packet has no sequence, so the header is cut to 8 bytes and the checksum computed
    // again over the new contents.
    plain.resize(8);
    const std::string text = "plain";
    plain.insert(plain.end(), text.begin(), text.end());
    const uint32_t crc = CRC32_Calc(plain.data() + 4, int32_t(plain.size() - 4));
    for (int b = 0; b < 4; ++b) plain[size_t(b)] = uint8_t(crc >> (8 * b));
    peer.SendTo(port, plain);
    ASSERT_TRUE(TickUntil([&] { return Payloads().size() == 2; }));
    EXPECT_EQ(Payloads().back(), "plain");
    EXPECT_NE(console.text.find("(unknown type)"), std::string::npos);
}

TEST_F(Reliable, AnUnacknowledgedPacketIsResentEveryThreeSecondsUntilItsAcknowledgementComes) {
    int port = 0;
    const int32_t socket = ReliableSocket(&port);
    TestUdpPeer peer, stranger;
    const int32_t buffer = BufferWith("data");
    EXPECT_EQ(
        Call("network_send_udp", {double(socket), std::string("127.0.0.1"), double(peer.port), double(buffer), 4.0}),
        4);
    std::vector<uint8_t> got;
    ASSERT_TRUE(peer.Receive(got, nullptr));
    // Two bytes are enough while the number stays below 65536.
    const uint32_t sequence = uint32_t(got[8]) | uint32_t(got[9]) << 8;
    for (int resend = 0; resend < 2; ++resend) {
        // 2.9 s after the last send nothing is due; the further 0.2 s makes it 3.1 s. The resend
        // restarts the wait, so the second round behaves the same.
        g_clock += 2900000;
        Network_Tick();
        EXPECT_FALSE(peer.Receive(got, nullptr, nullptr, 50));
        g_clock += 200000;
        ASSERT_TRUE(peer.Receive(got, [] { Network_Tick(); }));
        EXPECT_EQ(std::string(got.begin() + 12, got.end()), "data");
    }
    // An acknowledgement from another port cancels nothing.
    std::string number(4, '\0');
    for (int b = 0; b < 4; ++b) number[size_t(b)] = char(sequence >> (8 * b));
    // Number, socket and address all match here, which leaves the port as the only reason to
    // refuse it.
    stranger.SendTo(port, Packet(2, 500, number));
    Settle();
    // The one pending packet is the data. With the clock still, no acknowledgement goes back to
    // the stranger, which would otherwise be counted as well.
    EXPECT_EQ(Rely_PendingCount(), 1);
    peer.SendTo(port, Packet(2, 501, number));
    ASSERT_TRUE(TickUntil([] { return Rely_PendingCount() == 0; }));
}

TEST_F(Reliable, ABurstOfThreeHundredPacketsArrivesOnceAndIsAllAcknowledged) {
    int portA = 0, portB = 0;
    const int32_t a = ReliableSocket(&portA);
    ReliableSocket(&portB);
    // More packets than the ring's 255 slots, so the receiver's ring has to wrap.
    for (int i = 0; i < 300; ++i) {
        const int32_t buffer = BufferWith("packet " + std::to_string(i));
        // The size is the 7 characters of "packet " plus the digits: 9 for number 42.
        ASSERT_GT(Call("network_send_udp", {double(a), std::string("127.0.0.1"), double(portB), double(buffer),
                                            0.0 + 7 + std::to_string(i).size()}),
                  0);
        // The buffer can go at once, because Rely_Send copied its bytes into the queued packet.
        g_NetworkServices.freeBuffer(buffer);
    }
    // The datagrams may be lost by the kernel's queues: resends fill the gaps.
    ASSERT_TRUE(RunUntil([&] { return Payloads().size() >= 300 && Rely_PendingCount(kRelyData) == 0; }));
    std::vector<std::string> got = Payloads();
    // Packets may arrive in any order, and unique finds only equal neighbours, so the sort must
    // come first.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
    EXPECT_EQ(got.size(), 300u);
}

TEST_F(Reliable, RandomDamageToReliablePacketsIsDroppedOrDeliveredWithinTheDatagram) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(99);
    const std::vector<uint8_t> valid[] = {Packet(1, 5, "some payload"), Packet(2, 6, std::string(8, '\x01')),
                                          Packet(0, 0, "plain")};
    ConsoleMute quiet(console);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = valid[round % 3];
        const int changes = int(random() % 3);
        for (int c = 0; c < changes; ++c) bytes[random() % bytes.size()] = uint8_t(random());
        // The new length runs from 0 to the full size, so some rounds stay whole and others end
        // inside the header.
        bytes.resize(random() % (bytes.size() + 1));
        const uint8_t* payload = nullptr;
        size_t size = 0;
        // A new port each round makes a new peer, otherwise sequence 5 or 6 would be refused as a
        // duplicate after its first arrival and later rounds would test nothing more.
        if (Rely_Receive(0, bytes.data(), bytes.size(), "127.0.0.1", 1000 + round, &payload, &size)) {
            ASSERT_GE(payload, bytes.data());
            ASSERT_LE(payload + size, bytes.data() + bytes.size());
        }
    }
}

}  // namespace
