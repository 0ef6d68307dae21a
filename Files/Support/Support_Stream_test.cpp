/*
 * Checks the stream through its public fields and methods: growth, read limits, ownership,
 * hexadecimal text, file loading and decompression. Small helpers build the inputs, and Hex shows
 * the bytes before the position without moving it. Blocks handed out by ReadString and ToHex are
 * freed by the test, as is a block the stream only borrows. The decompression tests capture
 * standard output around the call because ZDecompressStream prints its progress.
 */
#include "Files/Support/Support_Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {

// A null text becomes "(null)", so that no output can be told from an empty text.
std::string Hex(const CStream& stream) {
    char* text = nullptr;
    stream.ToHex(&text);
    std::string result = text ? text : "(null)";
    Mem_Free(text);
    return result;
}

TEST(CStream, WritesGrowByDoublingAndHexShowsOnlyWhatWasWritten) {
    CStream stream(0);
    // The first write needs 4 bytes from nothing, the second fits the doubled 8 exactly, and the
    // third needs 12 but gets the doubled 16.
    const int64_t sizes[] = {4, 8, 16};
    for (int i = 0; i < 3; ++i) {
        stream.WriteInteger(i + 1);
        EXPECT_EQ(stream.GetSize(), sizes[i]);
    }
    EXPECT_EQ(stream.GetPosition(), 12);
    EXPECT_EQ(Hex(stream), "010000000200000003000000");
    // Byte 12 lies in the grown part of the block that no write has reached.
    EXPECT_EQ(stream.data[12], 0);

    CStream empty(0);
    EXPECT_EQ(Hex(empty), "(null)");
}

TEST(CStream, ValuesAndTextsReadBackAsWritten) {
    CStream stream(0);
    stream.WriteInteger(-123456);
    stream.WriteInt64(int64_t{1} << 40);
    stream.WriteReal(2.5);
    stream.WriteString("héllo");
    stream.WriteString(nullptr);
    stream.WriteString("");
    EXPECT_EQ(stream.Write("xyz", 3), 3);

    stream.Seek(0, 0);
    EXPECT_EQ(stream.ReadInteger(), -123456);
    EXPECT_EQ(stream.ReadInt64(), int64_t{1} << 40);
    EXPECT_EQ(stream.ReadReal(), 2.5);
    char* text = nullptr;
    // The length counts bytes, not characters: the accented letter takes two in UTF-8.
    EXPECT_EQ(stream.ReadString(&text), 6);
    EXPECT_STREQ(text, "héllo");
    Mem_Free(text);
    EXPECT_EQ(stream.ReadString(&text), 0);  // a null text was stored as length 0
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(stream.ReadString(&text), 0);
    char bytes[8] = {};
    // The last text starts at 38 and the capacity has grown to 48, so 8 bytes can be read although
    // only 3 were written.
    EXPECT_EQ(stream.ReadBytes(bytes, 8), 8);  // the block holds zeros past what was written
    EXPECT_EQ(std::string(bytes, 3), "xyz");
}

TEST(CStream, WritesRejectBadLengths) {
    CStream stream(0);
    EXPECT_EQ(stream.Write("a", 0), 0);
    EXPECT_EQ(stream.Write(nullptr, 4), 0);
    // One more than the largest accepted length. It is refused before the source is touched, so
    // the one-character text is no problem.
    EXPECT_EQ(stream.Write("a", int64_t{1} << 31), 0);
    EXPECT_EQ(stream.GetSize(), 0);
}

// Reads never leave the data: past the end, before the start, or by a length word that claims
// more than there is.
TEST(CStream, ReadsPastTheEndYieldZeroAndStayInBounds) {
    auto* block = static_cast<uint8_t*>(Mem_Alloc(6));
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    std::memcpy(block, bytes, 6);
    CStream stream;
    stream.Attach(block, 6);
    // Set after Attach, which does not change the flag; without it the destructor would free the
    // block a second time.
    stream.borrowed = 1;

    stream.SetPosition(4);
    EXPECT_EQ(stream.ReadInteger(), 0x0605);  // the missing bytes read as 0
    EXPECT_EQ(stream.ReadInteger(), 0);       // at the end: 0, no advance
    EXPECT_EQ(stream.GetPosition(), 8);
    stream.SetPosition(6);
    EXPECT_EQ(stream.ReadInt64(), 0);
    EXPECT_EQ(stream.GetPosition(), 6);

    // From 6 this goes to -4, a position that only a relative seek gives.
    stream.Seek(-10, 1);  // before the start
    EXPECT_EQ(stream.ReadInteger(), 0);
    char out[4];
    EXPECT_EQ(stream.ReadBytes(out, 4), 0);

    // Size 6 less 4 is 2, which leaves the four bytes 03 to 06 to read.
    EXPECT_EQ(stream.Seek(-4, 2), 2);
    uint8_t tail[8] = {};
    EXPECT_EQ(stream.ReadBytes(tail, 8), 4);
    EXPECT_EQ(tail[3], 0x06);

    // A length word of 0x04030201 with two bytes after it.
    stream.SetPosition(0);
    char* text = nullptr;
    // The four length bytes are consumed first, so just 05 and 06 are left for the text.
    EXPECT_EQ(stream.ReadString(&text), 2);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0x05);
    EXPECT_EQ(text[1], 0x06);
    EXPECT_EQ(text[2], 0);
    Mem_Free(text);

    stream.Seek(1000, 0);  // the hex form stops at the data
    EXPECT_EQ(Hex(stream), "010203040506");

    // A borrowed block never grows.
    stream.SetPosition(4);
    // Two bytes are left and four are needed. The write is refused as a whole instead of filling
    // those two.
    EXPECT_EQ(stream.Write("abcd", 4), 0);
    // Free leaves a view alone, so the test still has to release the block itself.
    stream.Free();
    EXPECT_EQ(stream.data, block);
    Mem_Free(block);
}

TEST(CStream, FromHexReadsLeadingDigitPairs) {
    const std::pair<const char*, std::string> cases[] = {
        {"0aFf10", std::string("\x0a\xff\x10", 3)},
        {"A1Z2", std::string("\xa1", 1)},
        {"123", std::string("\x12", 1)},
        {"zz", std::string()},
    };
    for (const auto& [text, bytes] : cases) {
        CStream stream(0);
        // Gives the stream an older 4-byte block and a position of 4, so the checks show that both
        // are replaced.
        stream.WriteInteger(0x7777);
        stream.FromHex(text);
        EXPECT_EQ(stream.GetSize(), static_cast<int32_t>(bytes.size())) << text;
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.data), bytes.size()), bytes) << text;
    }
    CStream untouched(0);
    untouched.WriteInteger(5);
    // An empty text changes nothing, unlike "zz" above, which has no valid pair and empties the
    // stream.
    untouched.FromHex("");
    EXPECT_EQ(untouched.GetSize(), 4);

    CStream roundTrip(0);
    roundTrip.FromHex("DEADBEEF00");
    // FromHex leaves the position at 0, where ToHex would give null, so the position is moved to
    // the end first.
    roundTrip.Seek(0, 2);
    EXPECT_EQ(Hex(roundTrip), "DEADBEEF00");
}

TEST(CStream, CopyFromSharesOrCopies) {
    CStream source(0);
    source.Write("0123456789", 10);
    source.SetPosition(2);

    CStream view;
    EXPECT_EQ(view.CopyFrom(&source, 3, true), 3);
    EXPECT_EQ(view.borrowed, 1);
    EXPECT_EQ(view.data, source.data + 2);
    EXPECT_EQ(source.GetPosition(), 5);
    // The second call replaces the first view. The source stands at 5 of 10, so 5 of the 100 bytes
    // asked for are given.
    EXPECT_EQ(view.CopyFrom(&source, 100, true), source.GetSize() - 5);  // a view never reaches past the source

    CStream copy;
    source.SetPosition(8);
    // From position 8 of 10 only two of the five bytes exist, and they are copied into a block of
    // the stream's own.
    EXPECT_EQ(copy.CopyFrom(&source, 5, false), 2);
    EXPECT_EQ(copy.borrowed, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.data), 2), "89");

    CStream whole;
    // Length 0 starts at the source's first byte although the source already stands at its end.
    EXPECT_EQ(whole.CopyFrom(&source, 0, false), source.GetSize());
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    EXPECT_EQ(std::memcmp(whole.data, source.data, 10), 0);
}

std::vector<uint8_t> Compress(const std::string& text) {
    // compressBound gives the worst case; compress then sets the real length, to which the vector
    // is cut.
    uLongf length = compressBound(text.size());
    std::vector<uint8_t> out(length);
    compress(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(length);
    return out;
}

// A stream holding [padding][L][zlib bytes][trailer], read from after the padding.
void WriteBlock(CStream& stream, const std::vector<uint8_t>& zlibBytes, int32_t lengthWord) {
    stream.WriteInteger(0x11111111);
    stream.WriteInteger(lengthWord);
    stream.Write(zlibBytes.data(), static_cast<int64_t>(zlibBytes.size()));
    stream.WriteInteger(0x22222222);
    // The length word sits at 4, behind the padding, and the compressed bytes start at 8.
    stream.SetPosition(4);
}

TEST(ZDecompressStream, InflatesABlockAndReadsExactlyItsBytes) {
    std::string text;
    // This makes 58890 bytes, so the 16384-byte output buffer is needed four times.
    for (int i = 0; i < 5000; ++i) text += "stream " + std::to_string(i) + "\n";  // more than one chunk
    std::vector<uint8_t> zlibBytes = Compress(text);
    CStream source(0);
    WriteBlock(source, zlibBytes, static_cast<int32_t>(zlibBytes.size()));

    testing::internal::CaptureStdout();
    CStream* result = ZDecompressStream(&source);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result->data), text.size()), text);
    EXPECT_EQ(source.GetPosition(), 8 + static_cast<int32_t>(zlibBytes.size()));
    // The trailer follows directly, which shows that no byte behind the block was consumed.
    EXPECT_EQ(source.ReadInteger(), 0x22222222);
    EXPECT_EQ(printed, "ZDecompressStream " + std::to_string(zlibBytes.size()) + "\nDone ZDecompressStream\n");
    CStream_Delete(result);
}

TEST(ZDecompressStream, BrokenBlocksGiveNull) {
    std::vector<uint8_t> zlibBytes = Compress("some text to squeeze, some text to squeeze");
    std::vector<uint8_t> corrupt = zlibBytes;
    // The damage lies behind the two-byte zlib header, so the header still passes and the error
    // comes from what follows.
    corrupt[4] ^= 0x5A;
    // Six bytes remove the four-byte checksum and the last two bytes of compressed data, so the
    // stream end is never reached.
    std::vector<uint8_t> truncated(zlibBytes.begin(), zlibBytes.end() - 6);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t lengthWord;
    };
    // The length 1 << 30 is cut to the data left, which adds the trailer to the truncated bytes.
    // Length 0 takes the source from its start, where the padding byte 0x11 is no zlib header.
    const Case cases[] = {
        {"corrupt data", corrupt, static_cast<int32_t>(corrupt.size())},
        {"truncated stream", truncated, static_cast<int32_t>(truncated.size())},
        {"length word past the end of a truncated stream", truncated, 1 << 30},
        {"length word 0", zlibBytes, 0},
    };
    for (const Case& c : cases) {
        CStream source(0);
        WriteBlock(source, c.bytes, c.lengthWord);
        testing::internal::CaptureStdout();
        CStream* result = ZDecompressStream(&source);
        // Ends the capture, which must happen before the next round starts another; the text
        // itself is not needed.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, nullptr) << c.what;
        CStream_Delete(result);
    }
}

TEST(CStream, UnscrambleAppliesAFixedPermutationOfTheSeed) {
    auto makeAllBytes = [] {
        auto* stream = new CStream(256);
        for (int i = 0; i < 256; ++i) stream->data[i] = static_cast<uint8_t>(i);
        return stream;
    };
    CStream* a = makeAllBytes();
    CStream* b = makeAllBytes();
    CStream* other = makeAllBytes();
    // Length 0 means up to the end, so all 256 byte values are mapped and the result is the full
    // table for the seed.
    a->Unscramble(1234, 0, 0);
    b->Unscramble(1234, 0, 0);
    other->Unscramble(99, 0, 0);
    EXPECT_EQ(std::memcmp(a->data, b->data, 256), 0);
    EXPECT_NE(std::memcmp(a->data, other->data, 256), 0);
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) seen[a->data[i]] = true;
    for (bool each : seen) EXPECT_TRUE(each);  // a permutation: every byte value once

    CStream* ranged = makeAllBytes();
    // Covers positions 10 to 14. Position and value are equal at the start, so the changed bytes
    // must match the full table, and 9 and 15 must stay.
    ranged->Unscramble(1234, 10, 5);
    EXPECT_EQ(ranged->data[9], 9);
    EXPECT_EQ(ranged->data[10], a->data[10]);
    EXPECT_EQ(ranged->data[14], a->data[14]);
    EXPECT_EQ(ranged->data[15], 15);
    ranged->Unscramble(1234, 500, 5);  // outside the data: nothing
    for (CStream* stream : {a, b, other, ranged}) CStream_Delete(stream);
    CStream_Delete(nullptr);
}

// Stands in for the file layer. The block comes from the memory manager because the stream takes
// it over and frees it with Mem_Free.
uint8_t* FakeFile(const char* name, int64_t* outSize) {
    if (std::strcmp(name, "data.bin") != 0) return nullptr;
    auto* block = static_cast<uint8_t*>(Mem_Alloc(6));
    std::memcpy(block, "HEADER", 6);
    *outSize = 6;
    return block;
}

TEST(CStream, LoadFileReadsThroughTheInstalledReaderFromTheOffset) {
    CStream_SetFileReader(FakeFile);
    CStream stream(0);
    // Leaves an owned block behind, which LoadFile has to release before it takes the new one.
    stream.WriteInteger(1);
    stream.LoadFile("data.bin", 2);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.data), 4), "ADER");

    stream.LoadFile("missing.bin", 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.data, nullptr);
    stream.LoadFile("data.bin", 50);  // an offset past the end leaves the stream empty
    EXPECT_EQ(stream.GetSize(), 0);
    // The reader is shared by the whole process, so it is removed for the tests that follow.
    CStream_SetFileReader(nullptr);
}

}  // namespace
