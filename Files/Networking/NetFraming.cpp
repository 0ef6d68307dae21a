#include "Files/Networking/NetFraming.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

void Net_WriteHeader(uint8_t* out, uint32_t payloadLength) {
    Net_WriteLE32(out, kPacketMagic);
    Net_WriteLE32(out + 4, kPacketHeaderSize);
    Net_WriteLE32(out + 8, payloadLength);
}

bool Net_IsFramed(const uint8_t* bytes, size_t count) {
    return count >= kPacketHeaderSize && Net_ReadLE32(bytes) == kPacketMagic &&
           Net_ReadLE32(bytes + 4) == kPacketHeaderSize;
}

bool Net_IsDebugPacket(const uint8_t* bytes, size_t count) {
    return count >= kPacketHeaderSize && Net_ReadLE32(bytes) == kDebugPacketMagic &&
           Net_ReadLE32(bytes + 4) == kDebugPacketWord;
}

namespace {

// A store larger than this is given back once its packet has been taken.
constexpr size_t kKeptStore = 64 * 1024;

// The whole length of the framed packet that these bytes begin (kept bytes, then the new ones),
// or 0 while its header is not all there or it is not framed.
uint64_t FramedTotal(const std::vector<uint8_t>& kept, const uint8_t* bytes, size_t count) {
    uint8_t header[kPacketHeaderSize];
    size_t have = std::min<size_t>(kept.size(), kPacketHeaderSize);
    std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(have), header);
    const size_t more = std::min<size_t>(count, kPacketHeaderSize - have);
    std::copy(bytes, bytes + more, header + have);
    have += more;
    if (!Net_IsFramed(header, have)) return 0;
    return uint64_t(kPacketHeaderSize) + Net_ReadLE32(header + 8);
}

// True when the bytes (fewer than a header) are how a runner or debugger header begins: the rest of
// it is still to come, wherever the sender's writes or the reads cut the stream.
bool BeginsAHeader(const uint8_t* bytes, size_t count) {
    uint8_t runner[8], debugger[8];
    Net_WriteLE32(runner, kPacketMagic);
    Net_WriteLE32(runner + 4, kPacketHeaderSize);
    Net_WriteLE32(debugger, kDebugPacketMagic);
    Net_WriteLE32(debugger + 4, kDebugPacketWord);
    const size_t compared = std::min<size_t>(count, sizeof runner);
    return std::equal(bytes, bytes + compared, runner) || std::equal(bytes, bytes + compared, debugger);
}

}  // namespace

size_t Net_GrownStore(size_t capacity, size_t needed, uint64_t whole) {
    const size_t doubled = std::max(needed, capacity * 2);
    if (whole < needed) return doubled;
    return doubled > whole / 2 ? static_cast<size_t>(whole) : doubled;
}

void PacketSplitter::Feed(const uint8_t* bytes, size_t count) {
    if (m_cursor > 0) {
        m_work.erase(m_work.begin(), m_work.begin() + static_cast<std::ptrdiff_t>(m_cursor));
        m_cursor = 0;
    }
    const size_t needed = m_work.size() + count;
    if (needed > m_work.capacity()) {
        // A large packet ends in a store of its own size (its length is checked when it is taken;
        // an over-long one is not gathered for here).
        const uint64_t packet = FramedTotal(m_work, bytes, count);
        m_work.reserve(
            Net_GrownStore(m_work.capacity(), needed, packet <= kNetMessageCap + kPacketHeaderSize ? packet : 0));
    }
    m_work.insert(m_work.end(), bytes, bytes + count);
}

bool PacketSplitter::Next(const uint8_t** packet, size_t* count) {
    if (m_status == Status::Refused) return false;
    const size_t left = m_work.size() - m_cursor;
    if (left == 0) {
        // Every packet taken: a store a large one grew is given back.
        if (m_work.capacity() > kKeptStore) Clear();
        return false;
    }
    const uint8_t* at = m_work.data() + m_cursor;
    if (left < kPacketHeaderSize && BeginsAHeader(at, left)) return false;  // kept for the next read
    uint64_t total = left;  // anything unframed is one packet as it came
    if (Net_IsFramed(at, left)) {
        total = uint64_t(kPacketHeaderSize) + Net_ReadLE32(at + 8);
        if (total > kNetMessageCap + kPacketHeaderSize) {
            m_status = Status::Refused;
            m_refusedLength = total;
            return false;
        }
    } else if (Net_IsDebugPacket(at, left)) {
        total = Net_ReadLE32(at + 8);
        if (total < kDebugPacketMinimum || total > kNetMessageCap) {
            m_status = Status::Refused;
            m_refusedLength = total;
            return false;
        }
    }
    if (total > left) return false;  // kept for the next read
    *packet = at;
    *count = static_cast<size_t>(total);
    m_cursor += static_cast<size_t>(total);
    return true;
}

void PacketSplitter::Clear() {
    std::vector<uint8_t>().swap(m_work);
    m_cursor = 0;
    m_status = Status::Fine;
    m_refusedLength = 0;
}

std::string Net_HexDump(const uint8_t* bytes, size_t count) {
    std::string out;
    char piece[16];
    for (size_t line = 0; line < count; line += 16) {
        std::snprintf(piece, sizeof piece, "%08x :: ", static_cast<unsigned>(line));
        out += piece;
        const size_t end = line + 16 < count ? line + 16 : count;
        for (size_t i = line; i < end; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", bytes[i]);
            out += piece;
        }
        out += '\t';
        for (size_t i = line; i < end; ++i) {
            out += ' ';
            out += std::isalnum(bytes[i]) ? char(bytes[i]) : '.';
        }
        out += '\n';
    }
    return out;
}
