#pragma once
// Debugger packets as a debugger sends them, for the tests and the fuzz harness: the header, then a
// payload built field by field in the wire's little-endian form.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DebugPayload {
    std::vector<uint8_t> bytes;
    DebugPayload& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    DebugPayload& U64(uint64_t value) { return U32(uint32_t(value)).U32(uint32_t(value >> 32)); }
    DebugPayload& F64(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return U64(bits);
    }
    // The wire's string: byte count with the zero byte, the text, the zero byte.
    DebugPayload& Str(const std::string& text) {
        U32(uint32_t(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    DebugPayload& Raw(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A code block with no patches: its name, the code and empty reference tables.
    DebugPayload& Block(const std::vector<uint32_t>& words) {
        Str("watch").U32(uint32_t(words.size() * 4));
        for (uint32_t word : words) U32(word);
        return U32(0).U32(0).U32(0).U32(0);
    }
};

inline std::vector<uint8_t> DebugPacket(int32_t command, const DebugPayload& payload = {}) {
    DebugPayload packet;
    packet.U32(0xBE11C0DE).U32(44).U32(uint32_t(16 + payload.bytes.size())).U32(uint32_t(command));
    packet.Raw(payload.bytes);
    return packet.bytes;
}

// Code that leaves a double: push the constant, turn it into a value, return it.
inline std::vector<uint32_t> DebugConstantCode(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return {0xC0000000u, uint32_t(bits), uint32_t(bits >> 32), 0x07500000u, 0x9C050000u};
}

// One valid packet of every command a debugger sends, as the mutation runs start from.
inline std::vector<std::vector<uint8_t>> DebugSamplePackets() {
    return {
        DebugPacket(1, DebugPayload().U32(7).U32(3)),
        DebugPacket(2),
        DebugPacket(3),
        DebugPacket(4),
        DebugPacket(5),
        DebugPacket(6, DebugPayload().U32(1)),
        DebugPacket(7, DebugPayload().U32(2).U32(100001).U32(uint32_t(-1))),
        DebugPacket(8, DebugPayload().U32(1).U64(1)),
        DebugPacket(9, DebugPayload().U32(1).U64(0x1000).U32(1)),
        DebugPacket(10, DebugPayload().U32(1).U32(9).Block(DebugConstantCode(2.5))),
        DebugPacket(11, DebugPayload().U32(0x7F)),
        DebugPacket(12, DebugPayload().U32(1).U64(1).U32(uint32_t(-1))),
        DebugPacket(13, DebugPayload().U32(2).U32(0).U32(0).U32(uint32_t(-1)).U32(5).U32(0).U32(0)),
        DebugPacket(14),
        DebugPacket(15),
        DebugPacket(16, DebugPayload().U32(1).U32(0).U32(5)),
        DebugPacket(17, DebugPayload().U32(0).U32(0).U32(1).U32(0).U32(1).Str("x")),
        DebugPacket(18, DebugPayload().U32(1).U32(0).U32(0)),
        DebugPacket(19, DebugPayload().U32(3).U32(15).U32(13).U32(1).U32(0).U32(0).U32(0).U32(11).U32(8)),
        DebugPacket(21),
    };
}
