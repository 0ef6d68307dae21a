/*
 * Computes MD5 and SHA-1 over input that arrives in pieces. Bytes gather in a 64-byte block inside
 * the context; each full block is mixed into the running state and the rest waits for the next
 * call. Finishing appends a 0x80 byte, zeros and the message length in bits, so the last block
 * comes out full. A context must be initialised, fed, finished and then printed, in that order,
 * and it holds all the state, so separate contexts don't affect each other.
 */
#include "Files/Support/Support_Digest.h"

#include <cstdio>
#include <cstring>

namespace {

// r must be 1 to 31, as a shift by 32 is undefined for a 32-bit value; the callers here use 1 to
// 30.
constexpr uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// ---- MD5 ----

constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kMd5Shifts[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Built byte by byte, lowest first, so the result doesn't depend on the host's byte order:
        // 78 56 34 12 gives 0x12345678. The top byte is cast because shifting it as a signed int
        // could reach the sign bit.
        m[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The mask takes the index modulo 16, so each round reads the sixteen words once in
            // its own order: i = 16 gives 81 & 15 = 1, and i = 17 gives 86 & 15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // Computed before the registers move, because it needs the old a. Below, b is copied to c
        // before the sum is added to it; changing that order would change the digest.
        uint32_t rotated = Rotl(a + f + kMd5Sines[i] + m[g], kMd5Shifts[i]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    // The block's result is added to the state it started from, which chains the blocks together.
    // Unsigned wrap-around is part of the algorithm.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// ---- SHA-1 ----

void Sha1ProcessBlock(SHA1Context* context) {
    constexpr uint32_t k[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // SHA-1 reads its words highest byte first, the opposite of MD5 above: 12 34 56 78 gives
        // 0x12345678.
        w[t] = (static_cast<uint32_t>(context->block[t * 4]) << 24) | (context->block[t * 4 + 1] << 16) |
               (context->block[t * 4 + 2] << 8) | context->block[t * 4 + 3];
    }
    // Each new word draws on earlier ones, as near as three places back, so the words must be
    // filled in ascending order.
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = context->intermediateHash[0], b = context->intermediateHash[1], c = context->intermediateHash[2],
             d = context->intermediateHash[3], e = context->intermediateHash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20)
            f = (b & c) | (~b & d);
        else if (t < 40)
            f = b ^ c ^ d;
        else if (t < 60)
            f = (b & c) | (b & d) | (c & d);
        else
            f = b ^ c ^ d;
        // t / 20 picks the constant for the round: steps 0 to 19 use the first and 60 to 79 the
        // fourth. The sum needs the old a and e, so it comes before the shift of the registers.
        uint32_t temp = Rotl(a, 5) + f + e + w[t] + k[t / 20];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    context->intermediateHash[0] += a;
    context->intermediateHash[1] += b;
    context->intermediateHash[2] += c;
    context->intermediateHash[3] += d;
    context->intermediateHash[4] += e;
    // Marks the block as empty again; both SHA1_Input and the padding rely on this to go on at its
    // start.
    context->blockIndex = 0;
}

void Sha1PadMessage(SHA1Context* context) {
    // There is room for this byte, because SHA1_Input processes a block as soon as it is full and
    // so leaves an index of 63 at most.
    context->block[context->blockIndex++] = 0x80;
    // The last 8 bytes are kept for the length. A 55-byte message reaches index 56 with the marker
    // and fits in one block; a 56-byte message reaches 57, so this block is filled with zeros and
    // a second one carries the length.
    if (context->blockIndex > 56) {
        while (context->blockIndex < 64) context->block[context->blockIndex++] = 0;
        Sha1ProcessBlock(context);
    }
    while (context->blockIndex < 56) context->block[context->blockIndex++] = 0;
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    Sha1ProcessBlock(context);
}

}  // namespace

void MD5_Init(MD5Context* context) {
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
}

void MD5_Update(MD5Context* context, const void* bytes, size_t length) {
    const auto* input = static_cast<const uint8_t*>(bytes);
    // Bytes already waiting in the block, read before the count is advanced: after 70 bytes the
    // count is 560 bits, and 70 & 63 = 6.
    size_t used = (context->bitCount[0] >> 3) & 63;
    // Added in 64 bits so that a carry out of the low word reaches the high one.
    uint64_t bits =
        (static_cast<uint64_t>(context->bitCount[1]) << 32 | context->bitCount[0]) + (uint64_t{length} << 3);
    context->bitCount[0] = static_cast<uint32_t>(bits);
    context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

    while (length > 0) {
        // Takes what fits: with 60 bytes waiting and 10 new ones, 4 complete the block and the
        // next pass stores the other 6.
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->block + used, input, take);
        used += take;
        input += take;
        length -= take;
        if (used == 64) {
            Md5Transform(context->state, context->block);
            used = 0;
        }
    }
}

void MD5_Final(MD5Context* context) {
    uint8_t lengthBytes[8];
    // Saved before padding, because MD5_Update counts the padding as message bits too.
    for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(context->bitCount[i / 4] >> (8 * (i % 4)));
    size_t used = (context->bitCount[0] >> 3) & 63;
    // Brings the block to 56 bytes, so the 8 length bytes complete it and trigger the last
    // transform. With 55 bytes waiting the padding is 1, with 56 it is 64, which is also the size
    // of kPadding.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[64] = {0x80};
    MD5_Update(context, kPadding, padding);
    MD5_Update(context, lengthBytes, 8);
    for (int i = 0; i < 16; ++i) context->digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
}

void SHA1_Reset(SHA1Context* context) {
    std::memset(context, 0, sizeof *context);
    context->intermediateHash[0] = 0x67452301;
    context->intermediateHash[1] = 0xEFCDAB89;
    context->intermediateHash[2] = 0x98BADCFE;
    context->intermediateHash[3] = 0x10325476;
    context->intermediateHash[4] = 0xC3D2E1F0;
}

void SHA1_Input(SHA1Context* context, const void* bytes, size_t length) {
    // Checked first, so an empty input is harmless even with a null pointer or after the result
    // was taken.
    if (length == 0) return;
    if (context->computed || !bytes) {
        context->corrupted = 1;
        return;
    }
    if (context->corrupted) return;
    const auto* input = static_cast<const uint8_t*>(bytes);
    while (length-- > 0 && !context->corrupted) {
        context->block[context->blockIndex++] = *input++;
        context->lengthLow += 8;
        // The low word returns to 0 after 2^32 bits and carries into the high word; if that wraps
        // as well, the length can no longer be stored.
        if (context->lengthLow == 0 && ++context->lengthHigh == 0) context->corrupted = 1;
        if (context->blockIndex == 64) Sha1ProcessBlock(context);
    }
}

bool SHA1_Result(SHA1Context* context) {
    if (context->corrupted) return false;
    if (!context->computed) {
        Sha1PadMessage(context);
        // Wipes the leftover message bytes and the length; the digest stays in intermediateHash,
        // and a repeated call returns true without padding again.
        std::memset(context->block, 0, sizeof context->block);
        context->lengthLow = context->lengthHigh = 0;
        context->computed = 1;
    }
    return true;
}

void MD5_ToHex(const MD5Context* context, char out[33]) {
    // Each pass writes two digits and a NUL that the next pass overwrites; the last NUL lands in
    // out[32].
    for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", context->digest[i]);
}

void SHA1_ToHex(const SHA1Context* context, char out[41]) {
    // Printing the words as numbers gives their highest byte first, the order SHA-1 uses. The last
    // NUL lands in out[40].
    for (int i = 0; i < 5; ++i) std::snprintf(out + 8 * i, 9, "%08x", context->intermediateHash[i]);
}
