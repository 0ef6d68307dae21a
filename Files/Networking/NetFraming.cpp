#include "Files/Networking/NetFraming.h"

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

void PacketSplitter::Feed(const uint8_t* bytes, size_t count) {
    if (m_cursor > 0) {
        m_work.erase(m_work.begin(), m_work.begin() + static_cast<std::ptrdiff_t>(m_cursor));
        m_cursor = 0;
    }
    m_work.insert(m_work.end(), bytes, bytes + count);
}

bool PacketSplitter::Next(const uint8_t** packet, size_t* count) {
    if (m_status == Status::Refused) return false;
    const size_t left = m_work.size() - m_cursor;
    if (left == 0) return false;
    const uint8_t* at = m_work.data() + m_cursor;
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
    m_work.clear();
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
