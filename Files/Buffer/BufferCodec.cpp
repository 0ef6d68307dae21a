/*
 * Turns bytes into Base64 text and back, and computes MD5 and SHA-1 digests of byte streams. Both
 * digest classes work alike: Update collects bytes in a 64-byte pending block and mixes each full
 * one into the state through Block, while HexDigest pads the stream, feeds the padding through the
 * same Update and prints the state. Because the padding changes state and length, HexDigest ends
 * an object's use: call it once, and take a new object for the next digest.
 */
#include "Files/Buffer/BufferCodec.h"

#include <cstdio>
#include <cstring>

namespace BufferCodec {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Index(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers here
// use 1 to 30.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

std::string Base64Encode(const uint8_t* bytes, size_t length) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 63];
    }
    // A single last byte is padded with zero bits to two characters: 'A' (0x41) gives the indexes
    // 16 and 16, so "QQ==".
    if (length - i == 1) {
        uint32_t group = bytes[i] << 16;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64Decode(const char* text) {
    std::string out;
    if (!text) return out;
    int group[4];
    int count = 0;
    for (const char* p = text; *p; ++p) {
        int index = Base64Index(*p);
        // '=' has no index either, so padding ends the loop the same way as a foreign character, a
        // line break included.
        if (index < 0) break;
        group[count++] = index;
        if (count == 4) {
            out += static_cast<char>((group[0] << 2) | ((group[1] >> 4) & 3));
            out += static_cast<char>((group[1] << 4) | ((group[2] >> 2) & 15));
            out += static_cast<char>((group[2] << 6) | group[3]);
            count = 0;
        }
    }
    // Leftover characters carry whole bytes plus spare low bits, which are dropped: "QQ" gives (16
    // << 2) | (16 >> 4) = 65, 'A'.
    if (count >= 2) out += static_cast<char>((group[0] << 2) | ((group[1] >> 4) & 3));
    if (count >= 3) out += static_cast<char>((group[1] << 4) | ((group[2] >> 2) & 15));
    return out;
}

Md5::Md5() : m_state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u} {}

void Md5::Block(const uint8_t* block) {
    static const uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    // Four shift amounts for each of the four rounds, used in turn: step 17 reads S[1 * 4 + 1] =
    // 9.
    static const int S[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
    uint32_t w[16];
    // MD5 reads its words low byte first, whatever the byte order of the machine; Sha1::Block
    // reads them high byte first.
    for (int i = 0; i < 16; ++i)
        w[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) | (uint32_t(block[i * 4 + 3]) << 24);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // d is kept aside because the shifting of the four words overwrites it before it becomes
        // the new a.
        uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + K[i] + w[g], S[(i / 16) * 4 + i % 4]);
        a = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Md5::Update(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // m_length counts every byte fed so far, and its remainder by 64 is the fill position, so
        // pieces of any length give the same digest as one call.
        m_pending[m_length % 64] = bytes[i];
        ++m_length;
        if (m_length % 64 == 0) Block(m_pending);
    }
}

std::string Md5::HexDigest() {
    // Taken before the padding, as Update raises m_length for padding bytes too.
    const uint64_t bits = m_length * 8;
    const uint8_t one = 0x80, zero = 0;
    // One 0x80 byte, then zeros up to position 56, leave exactly 8 bytes for the length. After 3
    // message bytes that is 52 zeros; after 60 the zeros run through the end of this block and
    // into another.
    Update(&one, 1);
    while (m_length % 64 != 56) Update(&zero, 1);
    uint8_t tail[8];
    // The bit count goes in low byte first; this final Update completes the block, so m_state is
    // final before it is printed.
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(tail, 8);
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + i * 2, 3, "%02x", static_cast<unsigned>((m_state[i / 4] >> (8 * (i % 4))) & 0xFF));
    return text;
}

Sha1::Sha1() : m_state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void Sha1::Block(const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[i * 4]) << 24) | (block[i * 4 + 1] << 16) | (block[i * 4 + 2] << 8) | block[i * 4 + 3];
    // Stretches the 16 message words to 80, one for each step below.
    for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
}

void Sha1::Update(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        m_pending[m_length % 64] = bytes[i];
        ++m_length;
        if (m_length % 64 == 0) Block(m_pending);
    }
}

std::string Sha1::HexDigest() {
    const uint64_t bits = m_length * 8;
    const uint8_t one = 0x80, zero = 0;
    Update(&one, 1);
    while (m_length % 64 != 56) Update(&zero, 1);
    uint8_t tail[8];
    // Unlike MD5, the bit count goes in high byte first.
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(tail, 8);
    char text[41];
    // Each word prints as eight digits, high digit first; the size 9 leaves room for the
    // terminator, which the next word overwrites.
    for (int i = 0; i < 5; ++i) std::snprintf(text + i * 8, 9, "%08x", m_state[i]);
    return text;
}

}  // namespace BufferCodec
