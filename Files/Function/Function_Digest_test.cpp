/*
 * Checks the digest and Base64 built-ins through their script names. Known digests of "" and "abc"
 * pin the results, and MD5Of supplies expected values for inputs whose exact bytes the tests lay
 * out themselves. The file test puts a map of names to contents behind the stream layer, so its
 * files need not exist on disk; that reader stays installed until it is taken out again.
 */
#include <cstring>
#include <map>

#include "Files/Function/FunctionTesting.h"
#include "Files/Support/Support_Digest.h"
#include "Files/Support/Support_Stream.h"

namespace {

// Uses the same MD5 routines as the built-in, so comparing with it checks which bytes were hashed,
// not the algorithm; the fixed digests do that.
std::string MD5Of(const void* bytes, size_t length) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes, length);
    MD5_Final(&context);
    char hex[33];
    MD5_ToHex(&context, hex);
    return hex;
}

TEST(DigestBuiltins, PublishedTestDigests) {
    struct Case {
        const char* name;
        const char* text;
        const char* digest;
    } cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case& c : cases) EXPECT_EQ(CallText(c.name, {S(c.text)}), c.digest) << c.name << " " << c.text;
    // A number argument is hashed as its text.
    EXPECT_EQ(CallText("md5_string_utf8", {R(12)}), MD5Of("12", 2));
}

TEST(DigestBuiltins, UnicodeDigestsHashSixteenBitUnitsLowByteFirst) {
    const uint8_t abc[] = {'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(CallText("md5_string_unicode", {S("abc")}), MD5Of(abc, sizeof abc));
    // U+1F600 is stored as its low 16 bits, then the bits above: units 0xF600, 0x0001.
    const uint8_t smile[] = {0x00, 0xF6, 0x01, 0x00};
    EXPECT_EQ(CallText("md5_string_unicode", {S("\xF0\x9F\x98\x80")}), MD5Of(smile, sizeof smile));
    // Equal to the digest of no bytes, so the closing 0 unit is not hashed.
    EXPECT_EQ(CallText("sha1_string_unicode", {S("")}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}

uint8_t* ReadFakeFile(const char* name, int64_t* size) {
    auto found = Files().find(name);
    // An unknown name returns null and leaves size unwritten.
    if (found == Files().end()) return nullptr;
    *size = static_cast<int64_t>(found->second.size());
    // The extra byte keeps the request above zero for an empty file. The block passes to the
    // caller; nothing here frees it.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(found->second.size() + 1));
    std::memcpy(block, found->second.data(), found->second.size());
    return block;
}

TEST(DigestBuiltins, FileDigestsReadThroughTheFileLayer) {
    Files()["save.dat"] = "abc";
    CStream_SetFileReader(ReadFakeFile);
    EXPECT_EQ(CallText("md5_file", {S("save.dat")}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallText("sha1_file", {S("save.dat")}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CallText("md5_file", {S("missing.dat")}), "");
    EXPECT_EQ(CallText("sha1_file", {S("missing.dat")}), "");
    // Left in place, the fake would answer file reads of tests that run later in this program.
    CStream_SetFileReader(nullptr);
}

TEST(DigestBuiltins, Base64) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"base64_encode", "abc", "YWJj"},
        {"base64_encode", "ab", "YWI="},
        {"base64_encode", "", ""},
        {"base64_decode", "YQ==YWJj", "a"},     // stops at the first '='
        {"base64_decode", "YWJj ZGVm", "abc"},  // and at the first character outside the alphabet
        {"base64_decode", "YWJjZA", "abcd"},    // unpadded
        {"base64_decode", "AGJj", ""},          // a text ends at its first zero byte
        {"base64_decode", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CallText(c.name, {S(c.in)}), c.out) << c.name << " " << c.in;
}

}  // namespace
