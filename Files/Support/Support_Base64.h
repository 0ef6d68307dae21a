#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding) and the 16-bit unit form of text that the
// "unicode" digests hash.

#include <cstddef>
#include <cstdint>

// Encodes with padding and a closing NUL; output holds Base64_EncodedSize(length) bytes.
void Base64_Encode(const void* bytes, size_t length, char* output);
// 4 × ceil(length / 3) + 1: the encoded text and its NUL.
size_t Base64_EncodedSize(size_t length);

// Decodes up to the first '=' or the first character outside the alphabet. Writes at most
// capacity bytes, or capacity − 1 and a NUL with the terminate flag. Returns the bytes written
// (the NUL not counted).
size_t Base64_Decode(const char* text, size_t capacity, uint8_t* output, bool terminate);
// The number of bytes Base64_Decode produces for the text.
size_t Base64_DecodedSize(const char* text);

// The number of 16-bit units of a UTF-8 text: one per code point, two for code points at or
// above 0x10000.
size_t Text_UTF16UnitCount(const char* text);
// Stores each code point as one unit, or a code point at or above 0x10000 as two: its low 16
// bits, then its value shifted right by 16 (not a surrogate pair). Writes at most unitCount
// units, then a 0 unit, so output holds unitCount + 1 units. Returns the units written.
size_t Text_ToUTF16Units(const char* text, size_t unitCount, uint16_t* output);
