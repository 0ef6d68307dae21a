#pragma once
// Encodings and digests over byte ranges, for the buffer operations: standard Base64 with '='
// padding, MD5 (RFC 1321) and SHA-1 (RFC 3174) as lower-case hexadecimal text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace BufferCodec {

std::string Base64Encode(const uint8_t* bytes, size_t length);
// Decodes up to the first '=' or the first character outside the alphabet; a last group of k
// characters (k = 2 or 3) gives k - 1 bytes, a single left-over character nothing.
std::string Base64Decode(const char* text);

// Streaming digests, so that a range that wraps around a buffer's end can be fed in pieces.
class Md5 {
public:
    Md5();
    void Update(const uint8_t* bytes, size_t length);
    std::string HexDigest();  // 32 digits

private:
    void Block(const uint8_t* block);
    uint32_t m_state[4];
    uint64_t m_length = 0;
    uint8_t m_pending[64];
};

class Sha1 {
public:
    Sha1();
    void Update(const uint8_t* bytes, size_t length);
    std::string HexDigest();  // 40 digits

private:
    void Block(const uint8_t* block);
    uint32_t m_state[5];
    uint64_t m_length = 0;
    uint8_t m_pending[64];
};

}  // namespace BufferCodec
