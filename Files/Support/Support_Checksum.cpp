/*
 * Computes CRC-32 registers and MurmurHash3 values over byte blocks and texts. The CRC entry
 * points share one update loop, which folds in eight bytes per step using tables built at compile
 * time and finishes the rest bytewise. The string hash passes its text to the MurmurHash3 function
 * with a measured length. Nothing here changes shared state, so calls can come in any order.
 */
#include "Files/Support/Support_Checksum.h"

#include <array>
#include <cstring>

namespace {

// Table 0, entry i: eight rounds of shifting right, XOR-ing the reflected polynomial when a 1 falls
// out. Table t continues entry i through t more zero bytes, so that eight bytes can be folded in
// with eight independent lookups instead of eight dependent ones.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeCrcTables() {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Example: entry 128 shifts down to 1 in seven rounds, and the eighth drops that bit and
        // leaves 0xEDB88320.
        for (int round = 0; round < 8; ++round) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        tables[0][i] = c;
    }
    // Tables must be filled in rising order, because each is derived from the finished one before
    // it.
    for (size_t t = 1; t < 8; ++t) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = tables[t - 1][i];
            tables[t][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kCrcTables = MakeCrcTables();

uint32_t CrcUpdate(uint32_t crc, const uint8_t* bytes, size_t length) {
    const auto& t = kCrcTables;
    for (; length >= 8; bytes += 8, length -= 8) {
        uint32_t low, high;
        // Copying avoids an unaligned read, since the bytes may start at any address.
        std::memcpy(&low, bytes, 4);  // little-endian host
        std::memcpy(&high, bytes + 4, 4);
        low ^= crc;
        // The register overlaps just the first four bytes. The first byte uses table 7 because
        // seven more bytes follow it in the step, and the eighth uses table 0.
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ t[0][(crc ^ bytes[i]) & 0xFF];
    return crc;
}

// r must lie between 1 and 31: at 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
constexpr uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

}  // namespace

void CRC32_InitTable() {}

uint32_t CRC32_Calc(const void* bytes, int32_t length) {
    if (length <= 0 || !bytes) return 0xFFFFFFFFu;
    return CrcUpdate(0xFFFFFFFFu, static_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
}

uint32_t CRC32_CalcString(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    return CrcUpdate(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

uint32_t MurmurHash3_32(const void* bytes, size_t length, uint32_t seed) {
    constexpr uint32_t c1 = 0xCC9E2D51u;
    constexpr uint32_t c2 = 0x1B873593u;
    const auto* data = static_cast<const uint8_t*>(bytes);
    const size_t blocks = length / 4;
    uint32_t h = seed;

    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);  // little-endian host
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }

    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // The cases fall through to gather one to three remaining bytes in little-endian order.
    // "hello" has one block, "hell", and reaches case 1 with 'o'.
    switch (length & 3) {
        case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }

    // Mixing in the length separates inputs whose tail is zero: a single zero byte leaves k at 0
    // and h unchanged, just like empty input.
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Null hashes like the empty text, because with length 0 no byte is read.
uint32_t String_Hash(const char* text) { return MurmurHash3_32(text, text ? std::strlen(text) : 0, 0); }

// Both pointers must be valid texts, as strcmp does not accept null.
int String_Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }
