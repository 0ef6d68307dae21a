#pragma once
// Checksums and string hashes: CRC-32 (data-structure key hashes, the reliable-UDP checksum)
// and MurmurHash3 (string-keyed maps).

#include <cstddef>
#include <cstdint>

// The CRC table is built at compile time; kept so that start-up can call it as before.
void CRC32_InitTable();
// The CRC register after the bytes, from 0xFFFFFFFF, without the final inversion (the bitwise
// complement of the usual CRC-32). 0xFFFFFFFF for a length of 0 or less.
uint32_t CRC32_Calc(const void* bytes, int32_t length);
// The same over a NUL-terminated text; 0xFFFFFFFF for null.
uint32_t CRC32_CalcString(const char* text);

// MurmurHash3, x86 32-bit variant.
uint32_t MurmurHash3_32(const void* bytes, size_t length, uint32_t seed);
// MurmurHash3 of the text's bytes with seed 0.
uint32_t String_Hash(const char* text);
// 1 when the texts are equal byte for byte, else 0.
int String_Equal(const char* a, const char* b);
