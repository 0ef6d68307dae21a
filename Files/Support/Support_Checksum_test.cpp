/*
 * Checks the checksums, digests, Base64 functions and 16-bit text conversion against known values
 * and against each other. Small helpers wrap each digest's call sequence and each Base64
 * direction, so that cases can be written as pairs of strings. Where a faster or split path
 * exists, its result is compared with a simple one: the CRC with a bit-by-bit loop, and digests
 * fed in pieces with digests of the whole text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_Checksum.h"
#include "Files/Support/Support_Digest.h"

namespace {

TEST(Checksum, CrcIsTheComplementOfTheStandardCrc32) {
    // The standard check value for these nine digits is 0xCBF43926, and its complement is
    // 0x340BC6D9.
    EXPECT_EQ(CRC32_Calc("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(CRC32_CalcString("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_CalcString(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_CalcString(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Calc("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Calc("abc", -3), 0xFFFFFFFFu);
    // "The quick brown fox..." has the standard CRC-32 0x414FA339.
    EXPECT_EQ(CRC32_CalcString("The quick brown fox jumps over the lazy dog"), ~0x414FA339u);
}

// Eight bytes at a time must give what one byte at a time gives, for every length and for texts
// that do not start on an aligned address.
TEST(Checksum, CrcOfEveryLengthAndOffsetMatchesTheBytewiseRule) {
    // Works without tables, so an error in the table construction cannot hide in both results.
    auto bytewise = [](const uint8_t* bytes, int32_t length) {
        uint32_t crc = 0xFFFFFFFFu;
        for (int32_t i = 0; i < length; ++i) {
            crc ^= bytes[i];
            for (int round = 0; round < 8; ++round) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc;
    };
    std::vector<uint8_t> bytes(64);
    // 37 is odd, so the 64 bytes all differ and a swapped byte position changes the input.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (int32_t offset = 0; offset < 8; ++offset) {
        // Lengths up to 40 cover zero to five eight-byte steps with every possible remainder. The
        // furthest byte used is at index 7 + 39 = 46, within the 64.
        for (int32_t length = 1; length <= 40; ++length) {
            EXPECT_EQ(CRC32_Calc(bytes.data() + offset, length), bytewise(bytes.data() + offset, length))
                << "offset " << offset << ", length " << length;
        }
    }
}

// The lengths 0, 3, 5 and 43 exercise no input, a tail alone, one block with a one-byte tail, and
// ten blocks with a three-byte tail. Empty text with seed 1 shows that the seed reaches the
// result.
TEST(Checksum, MurmurHashMatchesThePublishedVectors) {
    struct Case {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"hello", 0, 0x248BFA47},
        {"abc", 0x9747B28C, 0xC84A62DD},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const Case& c : cases) EXPECT_EQ(MurmurHash3_32(c.text, std::strlen(c.text), c.seed), c.hash) << c.text;
    EXPECT_EQ(String_Hash(""), 0u);
    EXPECT_EQ(String_Hash("hello"), 0x248BFA47u);
    EXPECT_EQ(String_Equal("abc", "abc"), 1);
    EXPECT_EQ(String_Equal("abc", "abd"), 0);
}

// The digest can be read only after MD5_Final. The buffer holds 32 hex digits and a NUL.
std::string Md5Hex(const std::string& text) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, text.data(), text.size());
    MD5_Final(&context);
    char hex[33];
    MD5_ToHex(&context, hex);
    return hex;
}

std::string Sha1Hex(const std::string& text) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, text.data(), text.size());
    // The result call finishes the digest and reports failure, so it must come before the
    // conversion to hex. 20 digest bytes need 40 digits and a NUL.
    EXPECT_TRUE(SHA1_Result(&context));
    char hex[41];
    SHA1_ToHex(&context, hex);
    return hex;
}

// The 80-digit MD5 text spans more than one 64-byte block. The 56-letter SHA-1 text leaves no room
// for the padding and length in its first block, which forces a second.
TEST(Digest, MatchesTheRfcTestSuitesInLowerCase) {
    const std::pair<std::string, std::string> md5[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : md5) EXPECT_EQ(Md5Hex(text), digest) << text;

    const std::pair<std::string, std::string> sha1[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [text, digest] : sha1) EXPECT_EQ(Sha1Hex(text), digest) << text.substr(0, 20);
}

// Feeding the bytes in uneven pieces gives the digest of the whole.
TEST(Digest, PiecewiseInputEqualsOneInput) {
    std::string text;
    // The first byte is zero and more follow, so the digests must go by length and not stop at a
    // NUL.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7);
    MD5Context md5;
    MD5_Init(&md5);
    SHA1Context sha1;
    SHA1_Reset(&sha1);
    // The pieces run 1, 4, 13, 40, 24, 73 and so on, between 1 and 97, so they cross block borders
    // at varied points. The position advances by the old piece before the next size is computed.
    for (size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 % 97 + 1) {
        // Clips the last piece to the bytes that remain.
        size_t length = std::min(piece, text.size() - at);
        MD5_Update(&md5, text.data() + at, length);
        SHA1_Input(&sha1, text.data() + at, length);
    }
    MD5_Final(&md5);
    ASSERT_TRUE(SHA1_Result(&sha1));
    char md5Hex[33], sha1Hex[41];
    MD5_ToHex(&md5, md5Hex);
    SHA1_ToHex(&sha1, sha1Hex);
    EXPECT_EQ(md5Hex, Md5Hex(text));
    EXPECT_EQ(sha1Hex, Sha1Hex(text));

    SHA1_Input(&sha1, "x", 1);  // input after the result corrupts the context
    EXPECT_FALSE(SHA1_Result(&sha1));
}

std::string Encode(const std::string& bytes) {
    std::vector<char> out(Base64_EncodedSize(bytes.size()));
    Base64_Encode(bytes.data(), bytes.size(), out.data());
    // Building the string from a plain pointer relies on the closing NUL that the encoder writes.
    return out.data();
}

std::string Decode(const std::string& text) {
    // Larger than any decoded result plus its NUL, so the capacity never cuts the output here.
    std::vector<uint8_t> out(3 * text.size() / 4 + 4);
    size_t written = Base64_Decode(text.c_str(), out.size(), out.data(), true);
    // The explicit length keeps decoded zero bytes, which a NUL-terminated conversion would lose.
    return std::string(reinterpret_cast<char*>(out.data()), written);
}

// The table covers each remainder of the length divided by three, and "//4=" reaches the last
// alphabet index, 63.
TEST(Base64, EncodesWithPaddingAndDecodesUpToTheFirstStop) {
    const std::pair<std::string, std::string> encodings[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"\xff\xfe", "//4="},
    };
    for (const auto& [bytes, text] : encodings) {
        EXPECT_EQ(Encode(bytes), text);
        EXPECT_EQ(Decode(text), bytes);
    }
    EXPECT_EQ(Decode("YQ=YWJj"), "a");                                // stops at '='
    EXPECT_EQ(Decode("YWJj YWJj"), "abc");                            // and at a space
    EXPECT_EQ(Decode("AAECAw"), std::string("\x00\x01\x02\x03", 4));  // unpadded
    EXPECT_EQ(Decode("YWJjZ"), "abc");                                // a lone last character gives nothing

    std::string all;
    // 256 bytes make 85 full groups and one left over, so the round trip covers every byte value
    // and the padding too.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Decode(Encode(all)), all);
}

TEST(Base64, DecodingStaysWithinTheCapacity) {
    // The 0xEE filler shows whether a byte beyond the capacity was written.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Base64_Decode("YWJj", 2, out, true), 1u);  // one byte and the NUL
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(Base64_Decode("YWJj", 2, out, false), 2u);  // all of the capacity
    EXPECT_EQ(out[2], 0xEE);
    // With no capacity, not even the NUL may be stored.
    EXPECT_EQ(Base64_Decode("YWJj", 0, out, true), 0u);
}

TEST(Base64, DecodedSizeMatchesWhatDecodingProduces) {
    // In these texts decoding stops only within the last group, the one group that
    // Base64_DecodedSize examines.
    for (const char* text : {"", "YQ", "YQ==", "YWI", "YWI=", "YWJj", "AAECAw", "AAECAw==", "YWJjZ", "YWJjZA=="}) {
        EXPECT_EQ(Base64_DecodedSize(text), Decode(text).size()) << text;
    }
}

TEST(Text, CodePointsAboveSixteenBitsSplitIntoLowWordThenHighBits) {
    const char* text = "a\xc3\xa9\xf0\x9f\x98\x80";  // a, U+00E9, U+1F600
    ASSERT_EQ(Text_UTF16UnitCount(text), 4u);
    uint16_t units[5];
    EXPECT_EQ(Text_ToUTF16Units(text, 4, units), 4u);
    // 0x1F600 splits into 0xF600 and 0x0001, whereas a surrogate pair would be 0xD83D and 0xDE00.
    // The last entry is the closing zero unit.
    const uint16_t expected[] = {0x61, 0xE9, 0xF600, 0x0001, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(units[i], expected[i]) << i;

    // Room for two units and the closing zero: 'a' and U+00E9 fill it, and the conversion stops
    // before U+1F600.
    uint16_t shortOutput[3];
    EXPECT_EQ(Text_ToUTF16Units(text, 2, shortOutput), 2u);  // the two-unit code point does not fit
    EXPECT_EQ(shortOutput[2], 0);
}

}  // namespace
