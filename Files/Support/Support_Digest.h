#pragma once
// Message digests: MD5 (RFC 1321) and SHA-1 (RFC 3174), fed in pieces.

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t bitCount[2];  // low word first
    uint32_t state[4];
    uint8_t block[64];
    uint8_t digest[16];  // written by MD5_Final
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, size_t length);
// Pads, appends the bit count and writes the digest into the context.
void MD5_Final(MD5Context* context);

struct SHA1Context {
    uint32_t intermediateHash[5];
    uint32_t lengthLow;  // message length in bits
    uint32_t lengthHigh;
    int blockIndex;
    uint8_t block[64];
    int computed;
    int corrupted;
};

void SHA1_Reset(SHA1Context* context);
// Input after SHA1_Result, or past 2^64 bits, corrupts the context.
void SHA1_Input(SHA1Context* context, const void* bytes, size_t length);
// Pads once; the digest is then intermediateHash. False when the context is corrupted.
bool SHA1_Result(SHA1Context* context);

// Lower-case hexadecimal forms of finished digests: 33 and 41 bytes with the NUL.
void MD5_ToHex(const MD5Context* context, char out[33]);
void SHA1_ToHex(const SHA1Context* context, char out[41]);
