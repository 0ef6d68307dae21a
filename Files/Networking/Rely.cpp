/*
 * Sends numbered packets over UDP and tracks both directions in two shared lists: packets awaiting
 * an acknowledgement, and a ring of received numbers per peer. Rely_Send seals a packet, sends it
 * and queues it. Rely_Receive checks a datagram, records its number, then hands back a payload or,
 * for an acknowledgement, removes the packets it names from the queue. Rely_Tick does the timed
 * work, so without regular calls nothing is resent and small batches stay unacknowledged. Data and
 * acknowledgement packets share one sequence counter and one queue.
 */
#include "Files/Networking/Rely.h"

#include <cstring>
#include <list>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Networking/NetFraming.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Support/Support_Checksum.h"
#include "Files/File/IBuffer.h"

namespace {

constexpr int kHeader = 12;
constexpr int kPlainHeader = 8;
// Clock values are in microseconds: 3 s here, 1 s below.
constexpr int64_t kResendAfter = 3000000;
constexpr int64_t kAckEvery = 1000000;

// The sealed bytes are kept whole, so a resend carries the same number and the receiver can
// recognise it as a duplicate.
struct RelyPending {
    uint32_t sequence;
    std::vector<uint8_t> packet;
    std::string host;
    int port;
    int32_t socket;
    int64_t sent;
    std::string address;  // the host's dotted address, which acknowledgements must come from
};

// A peer is an address, a port and a local socket together. Slots from start up to end hold
// numbers still to be acknowledged; older ones stay for the duplicate test.
struct RelyPeer {
    std::string address;
    int port;
    int32_t socket;
    uint32_t received[kRelyRing] = {};
    int start = 0;
    int end = 0;
    int64_t acknowledged;
};

uint32_t g_sequence = 1;
std::list<RelyPending> g_pending;
std::list<RelyPeer> g_peers;

// Adding the ring size keeps the difference positive after a wrap: start 250 and end 3 give (3 -
// 250 + 255) % 255 = 8. Equal indexes mean that none wait.
int Waiting(const RelyPeer& peer) { return (peer.end - peer.start + kRelyRing) % kRelyRing; }

// The checksum covers everything from byte 4 on, so type, sequence and payload must be in place
// before it is computed.
void Seal(std::vector<uint8_t>& packet, uint32_t type, uint32_t sequence) {
    Net_WriteLE32(packet.data() + 4, type);
    Net_WriteLE32(packet.data() + 8, sequence);
    Net_WriteLE32(packet.data(), CRC32_Calc(packet.data() + 4, int32_t(packet.size() - 4)));
}

int SendRaw(int32_t socket, const std::string& host, int port, const std::vector<uint8_t>& packet) {
    vlSocket* sender = NetTable_SocketOf(socket);
    if (!sender) return -1;
    return sender->SendUDP(host.c_str(), port, packet.data(), int(packet.size()), false);
}

RelyPeer* FindPeer(const std::string& address, int port, int32_t socket) {
    for (RelyPeer& peer : g_peers) {
        if (peer.address == address && peer.port == port && peer.socket == socket) return &peer;
    }
    return nullptr;
}

// The duplicate test; a new number goes into the ring.
bool NoteReceived(int32_t socket, const std::string& address, int port, uint32_t sequence) {
    RelyPeer* peer = FindPeer(address, port, socket);
    if (peer) {
        // Scans the whole ring, acknowledged slots included, so a late resend is caught until
        // newer numbers overwrite its slot.
        for (uint32_t seen : peer->received) {
            if (seen == sequence) {
                ReleaseConsole->Output("Already received packet %d from %s:%d\n", int(sequence), address.c_str(), port);
                return false;
            }
        }
    } else {
        // Counting from now gives a new peer's first batch a full second to gather.
        g_peers.push_back(RelyPeer{address, port, socket, {}, 0, 0, Net_Clock()});
        peer = &g_peers.back();
    }
    peer->received[peer->end] = sequence;
    peer->end = (peer->end + 1) % kRelyRing;
    return true;
}

// An acknowledgement counts only from where the packet went.
void Acknowledge(uint32_t sequence, int32_t socket, const std::string& address, int port) {
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->sequence != sequence || it->socket != socket || it->port != port) continue;
        if (it->address != address) continue;
        g_pending.erase(it);
        return;
    }
}

void SendAck(RelyPeer& peer) {
    const int count = Waiting(peer);
    if (count <= 0) return;
    std::vector<uint8_t> packet(size_t(kHeader + count * 4));
    for (int i = 0; i < count; ++i) {
        Net_WriteLE32(packet.data() + kHeader + i * 4, peer.received[(peer.start + i) % kRelyRing]);
    }
    const uint32_t sequence = g_sequence++;
    Seal(packet, kRelyAck, sequence);
    SendRaw(peer.socket, peer.address, peer.port, packet);
    // Kept for resending like data, because a duplicate does not put its number back in the ring:
    // if this packet were lost for good, the sender would not hear of these numbers again.
    g_pending.push_back(
        RelyPending{sequence, std::move(packet), peer.address, peer.port, peer.socket, Net_Clock(), peer.address});
    peer.start = peer.end;
    peer.acknowledged = Net_Clock();
}

}  // namespace

int Rely_Send(int32_t socket, const char* host, int port, int32_t buffer, int size) {
    IBuffer* source = g_NetworkServices.findBuffer(buffer);
    if (!source || size < 0) return -1;
    const uint32_t sequence = g_sequence++;
    std::vector<uint8_t> packet(size_t(kHeader + size));
    if (size > 0) std::memcpy(packet.data() + kHeader, source->m_pData, size_t(size));
    Seal(packet, kRelyData, sequence);
    const int sent = SendRaw(socket, host, port, packet);
    // Queued even when the first send failed, which leaves Rely_Tick to try again.
    g_pending.push_back(
        RelyPending{sequence, std::move(packet), host, port, socket, Net_Clock(), Net_ResolveToText(host)});
    if (sent < 0) return sent;
    // The caller counts payload only: 16 bytes sent are reported as 4.
    return sent <= kHeader ? -4 : sent - kHeader;
}

bool Rely_Receive(int32_t socket, const uint8_t* datagram, size_t length, const std::string& address, int port,
                  const uint8_t** payload, size_t* size) {
    // Too short to be checked or numbered: dropped.
    if (length < size_t(kPlainHeader)) return false;
    if (CRC32_Calc(datagram + 4, int32_t(length - 4)) != Net_ReadLE32(datagram)) {
        ReleaseConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address.c_str(),
                               port);
        return false;
    }
    const uint32_t type = datagram[4];
    if (type == kRelyPlain) {
        *payload = datagram + kPlainHeader;
        *size = length - kPlainHeader;
        return true;
    }
    if (type != kRelyData && type != kRelyAck) {
        ReleaseConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address.c_str(),
                               port);
        return false;
    }
    if (length < size_t(kHeader)) return false;
    const uint32_t sequence = Net_ReadLE32(datagram + 8);
    // This adds an unknown peer, so it must run before the lookup below. Acknowledgements are
    // numbered and recorded too.
    if (!NoteReceived(socket, address, port, sequence)) return false;
    // Half a ring waiting: acknowledge now, before the ring wraps.
    RelyPeer* peer = FindPeer(address, port, socket);
    const bool early = peer && Waiting(*peer) >= kRelyRing / 2;
    if (type == kRelyAck) {
        // Leftover bytes that do not fill a number are ignored: with length 22 the loop reads at
        // 12 and 16, then stops.
        for (size_t at = kHeader; at + 4 <= length; at += 4)
            Acknowledge(Net_ReadLE32(datagram + at), socket, address, port);
    }
    // The pointer is still valid here, since Acknowledge erases from g_pending and leaves g_peers
    // alone.
    if (early) SendAck(*peer);
    if (type == kRelyAck) return false;
    *payload = datagram + kHeader;
    *size = length - kHeader;
    return true;
}

void Rely_Tick() {
    const int64_t now = Net_Clock();
    for (RelyPeer& peer : g_peers) {
        if (now - peer.acknowledged > kAckEvery && Waiting(peer) > 0) SendAck(peer);
    }
    // Due packets go to the tail again; the walk stops at the first that is not due.
    size_t count = g_pending.size();
    // The count taken beforehand limits the pass to one look at each packet, although resent ones
    // rejoin the list.
    while (count-- > 0 && !g_pending.empty()) {
        RelyPending& first = g_pending.front();
        if (now - first.sent <= kResendAfter) break;
        RelyPending packet = std::move(first);
        g_pending.pop_front();
        // A failed resend, for instance when the socket is no longer in the table, drops the
        // packet from the queue.
        if (SendRaw(packet.socket, packet.host, packet.port, packet.packet) < 0) continue;
        packet.sent = now;
        g_pending.push_back(std::move(packet));
    }
}

int Rely_PendingCount(int type) {
    int count = 0;
    for (const RelyPending& pending : g_pending) count += type < 0 || pending.packet[4] == uint8_t(type);
    return count;
}

void Rely_Reset() {
    g_sequence = 1;
    g_pending.clear();
    g_peers.clear();
}
