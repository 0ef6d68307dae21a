#pragma once
// The runner's packet framing on streams: {0xDEADC0DE, 12, payload length} little-endian, then the
// payload. A stream read is cut into packets here; a packet that has not fully arrived is kept for
// the next read. Debugger packets {0xBE11C0DE, 44, total length, ...} are recognised too, so that
// a debugger connection can route them. Every length comes from the peer: it is checked before a
// byte is kept for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kPacketMagic = 0xDEADC0DE;
constexpr uint32_t kPacketHeaderSize = 12;
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DE;
constexpr uint32_t kDebugPacketWord = 44;
constexpr uint32_t kDebugPacketMinimum = 16;  // header and command word
// The largest packet or WebSocket message the runner takes from a peer.
constexpr uint64_t kNetMessageCap = 16u * 1024u * 1024u;

inline uint32_t Net_ReadLE32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
inline void Net_WriteLE32(uint8_t* bytes, uint32_t value) {
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}
// The 12-byte runner header for a payload of that length.
void Net_WriteHeader(uint8_t* out, uint32_t payloadLength);
// True when the bytes begin with a runner header.
bool Net_IsFramed(const uint8_t* bytes, size_t count);
bool Net_IsDebugPacket(const uint8_t* bytes, size_t count);

// The capacity a store gathering a message of `whole` bytes (0 when unknown) grows to when it must
// hold `needed`: doubling, never past the message, and straight to the message once past half of
// it, so that the old block a growth copies and frees is never more than half the message.
size_t Net_GrownStore(size_t capacity, size_t needed, uint64_t whole);

// Cuts a byte stream into packets. Feed a chunk, then take packets with Next until it returns false.
// Bytes that do not begin a header are one packet as they came; fewer bytes than a header that
// begin like one are kept until the header is whole.
class PacketSplitter {
public:
    enum class Status { Fine, Refused };

    // Joins the chunk to the bytes kept from before.
    void Feed(const uint8_t* bytes, size_t count);
    // The next whole packet (header included), or false when none is complete. Refused when a
    // header announces a length the runner does not take; the stream is then unusable.
    bool Next(const uint8_t** packet, size_t* count);
    Status status() const { return m_status; }
    // The length the refused header announced (total packet bytes, in 64 bits).
    uint64_t refusedLength() const { return m_refusedLength; }
    // Drops what is kept (the next chunk starts afresh).
    void Clear();
    size_t pendingBytes() const { return m_work.size() - m_cursor; }
    size_t capacity() const { return m_work.capacity(); }

private:
    std::vector<uint8_t> m_work;
    size_t m_cursor = 0;
    Status m_status = Status::Fine;
    uint64_t m_refusedLength = 0;
};

// The packet dump of -networkdebug: per 16 bytes "%08x :: ", " %02x" per byte, a tab, " %c" per
// byte (letters and digits as they are, others '.'), then a new line.
std::string Net_HexDump(const uint8_t* bytes, size_t count);
