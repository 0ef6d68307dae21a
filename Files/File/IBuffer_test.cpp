/*
 * Pins down the behaviour of byte buffers, the free memory-copy function and the half-float
 * conversions, using buffers small enough to work out by hand. Several cases write values, seek
 * back to 0 and read the same types in the same order, because reads and writes share one position
 * and one alignment rule. Others look straight at the data, size and used size to check layout,
 * growth and wrapping. Exact return codes are checked too, so callers can tell a bad type from a
 * lack of room.
 */
#include "Files/File/IBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Files/File/HalfFloat.h"
#include "Files/File/testing/SandboxFixture.h"

namespace {

// A failed read is recorded but does not stop the calling test. AsInteger spares callers from
// knowing which value kind each type comes back as.
int64_t ReadInt(IBuffer& buffer, int type) {
    BufferValue value;
    EXPECT_EQ(buffer.Read(type, value), 0);
    return value.AsInteger();
}

}  // namespace

TEST(IBuffer, AlignmentRequestsBecomePowersOfTwo) {
    // The mask with 511 comes before the rounding, so 300 stays 300 and rounds up to 512, while
    // 1024 masks to 0 and gives 1.
    const int cases[][2] = {{0, 1}, {1, 1}, {3, 4}, {8, 8}, {300, 512}, {600, 128}, {512, 1}, {1024, 1}};
    for (const auto& c : cases) EXPECT_EQ(Buffer_NormaliseAlignment(c[0]), c[1]) << c[0];
}

TEST(IBuffer, WritesAndReadsAreAligned) {
    Buffer_Standard buffer(16, eBuffer_Fixed, 4);
    // Poke leaves the position at 0, so the next write still lands on byte 0 and this marker sits
    // in the gap behind it.
    buffer.Poke(1, eBuffer_U8, BufferValue::Int(0xAA));
    ASSERT_EQ(buffer.Write(eBuffer_U8, BufferValue::Int(7)), 0);
    // The u8 left the position at 1; alignment 4 moves it to 4 before the four bytes go in, hence
    // 8 afterwards.
    ASSERT_EQ(buffer.Write(eBuffer_U32, BufferValue::Long(0xDEADBEEF)), 0);
    EXPECT_EQ(buffer.m_Position, 8);
    EXPECT_EQ(buffer.m_pData[1], 0xAA);  // the gap is left as it was
    uint32_t stored;
    std::memcpy(&stored, buffer.m_pData + 4, 4);
    EXPECT_EQ(stored, 0xDEADBEEFu);

    buffer.Seek(eBuffer_SeekStart, 0);
    EXPECT_EQ(ReadInt(buffer, eBuffer_U8), 7);
    BufferValue value;
    ASSERT_EQ(buffer.Read(eBuffer_U32, value), 0);
    // 0xDEADBEEF is above the largest int32, so a u32 has to come back as a 64-bit integer to stay
    // positive.
    EXPECT_EQ(value.kind, BufferValue::Int64);
    EXPECT_EQ(value.integer, 0xDEADBEEF);
}

TEST(IBuffer, TypedValuesRoundTrip) {
    // With alignment 1 there are no gaps, so the reads below must follow the order of the writes
    // exactly; one wrong width would shift every later value.
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    buffer.Write(eBuffer_S8, BufferValue::Int(-5));
    buffer.Write(eBuffer_U16, BufferValue::Long(0x1FFFF));  // low 16 bits
    buffer.Write(eBuffer_S16, BufferValue::Int(-300));
    buffer.Write(eBuffer_S32, BufferValue::Number(-7.9));  // truncated toward zero
    buffer.Write(eBuffer_F32, BufferValue::Number(0.5));
    buffer.Write(eBuffer_F64, BufferValue::Number(1e300));
    // Reads back as 1, so a bool is not made by truncating, which would turn 0.7 into 0.
    buffer.Write(eBuffer_Bool, BufferValue::Number(0.7));
    // A double near this size can only step by 1024, so the 3 survives only if the value travels
    // in the integer field.
    buffer.Write(eBuffer_U64, BufferValue::Long(INT64_MIN + 3));
    buffer.Write(eBuffer_String, BufferValue::Text("hi"));
    EXPECT_EQ(buffer.Write(eBuffer_String, BufferValue::Number(1)), -1);
    // 14 is one past eBuffer_Text, the highest type there is.
    EXPECT_EQ(buffer.Write(14, BufferValue::Number(1)), -1);

    buffer.Seek(eBuffer_SeekStart, 0);
    EXPECT_EQ(ReadInt(buffer, eBuffer_S8), -5);
    EXPECT_EQ(ReadInt(buffer, eBuffer_U16), 0xFFFF);
    EXPECT_EQ(ReadInt(buffer, eBuffer_S16), -300);
    EXPECT_EQ(ReadInt(buffer, eBuffer_S32), -7);
    BufferValue value;
    buffer.Read(eBuffer_F32, value);
    EXPECT_EQ(value.real, 0.5);
    buffer.Read(eBuffer_F64, value);
    EXPECT_EQ(value.real, 1e300);
    EXPECT_EQ(ReadInt(buffer, eBuffer_Bool), 1);
    EXPECT_EQ(ReadInt(buffer, eBuffer_U64), INT64_MIN + 3);
    EXPECT_EQ(buffer.ReadString(), "hi");
}

TEST(IBuffer, ReadingPastTheEndGivesMinusThree) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    buffer.Seek(eBuffer_SeekStart, 4);
    BufferValue value;
    EXPECT_EQ(buffer.Read(eBuffer_U8, value), -1);
    EXPECT_EQ(value.real, -3);
    buffer.Seek(eBuffer_SeekStart, 2);
    // Two bytes are left and a u32 needs four. The return is -1 here and for a bad type alike;
    // only the value, -3 or 0, tells them apart.
    EXPECT_EQ(buffer.Read(eBuffer_U32, value), -1);
    EXPECT_EQ(value.real, -3);
    EXPECT_EQ(buffer.Write(eBuffer_U32, BufferValue::Int(1)), -2);
    EXPECT_EQ(buffer.Read(99, value), -1);
    EXPECT_EQ(value.real, 0);
}

TEST(IBuffer, GrowBuffersDoubleToFit) {
    Buffer_Standard f64(4, eBuffer_Grow, 1);
    ASSERT_EQ(f64.Write(eBuffer_F64, BufferValue::Number(2.5)), 0);
    EXPECT_EQ(f64.m_Size, 8);
    Buffer_Standard u8(4, eBuffer_Grow, 1);
    u8.Seek(eBuffer_SeekStart, 4);
    // Five bytes are needed, and doubling 4 gives 8 rather than 5.
    ASSERT_EQ(u8.Write(eBuffer_U8, BufferValue::Int(1)), 0);
    EXPECT_EQ(u8.m_Size, 8);
    Buffer_Standard empty(0, eBuffer_Grow, 1);
    ASSERT_EQ(empty.Write(eBuffer_U32, BufferValue::Int(1)), 0);
    // Doubling 0 would stay at 0, so an empty buffer goes straight to the four bytes needed.
    EXPECT_EQ(empty.m_Size, 4);
}

TEST(IBuffer, WrapBufferAlignsToTotalBytesWritten) {
    // 10 is not a multiple of 4, so after the first wrap an aligned count of total bytes no longer
    // matches an aligned offset in the block.
    Buffer_Standard buffer(10, eBuffer_Wrap, 4);
    for (int value = 1; value <= 3; ++value) ASSERT_EQ(buffer.Write(eBuffer_U32, BufferValue::Int(value)), 0);
    // The third value ran over the end: bytes 8, 9, 0, 1. Twelve bytes have gone through, so the
    // fourth value goes right after it at offset 2, not at the next physical multiple of 4.
    EXPECT_EQ(buffer.m_Position, 2);
    ASSERT_EQ(buffer.Write(eBuffer_U32, BufferValue::Int(4)), 0);
    EXPECT_EQ(buffer.m_Position, 6);
    BufferValue value;
    ASSERT_TRUE(buffer.Peek(2, eBuffer_U32, value));
    EXPECT_EQ(value.integer, 4);
    ASSERT_TRUE(buffer.Peek(8, eBuffer_U32, value));  // peeks wrap too
    // The mask keeps the bytes at 8 and 9, the low half of a little-endian 3.
    EXPECT_EQ(value.integer & 0xFFFF, 3);

    // With size 0 there is no position to wrap to, so writing, reading and seeking each need an
    // answer that does not divide by the size.
    Buffer_Standard empty(0, eBuffer_Wrap, 1);
    EXPECT_EQ(empty.Write(eBuffer_U8, BufferValue::Int(1)), -2);
    EXPECT_EQ(empty.Read(eBuffer_U8, value), -1);
    EXPECT_EQ(empty.Seek(eBuffer_SeekRelative, 5), 0);
}

TEST(IBuffer, SeekBases) {
    Buffer_Standard fixed(10, eBuffer_Fixed, 1);
    // From the end, the offset counts backwards: 10 - 3 is 7, and 10 - 30 is held at 0.
    EXPECT_EQ(fixed.Seek(eBuffer_SeekEnd, 3), 7);
    EXPECT_EQ(fixed.Seek(eBuffer_SeekEnd, 30), 0);
    EXPECT_EQ(fixed.Seek(eBuffer_SeekStart, 0), 0);
    EXPECT_EQ(fixed.Seek(eBuffer_SeekRelative, -1), 0);
    EXPECT_EQ(fixed.Seek(eBuffer_SeekStart, 25), 25);  // past the end is allowed
    // 7 is no seek base, so the position stays where the last seek put it.
    EXPECT_EQ(fixed.Seek(7, 3), 25);
    Buffer_Standard wrap(10, eBuffer_Wrap, 1);
    EXPECT_EQ(wrap.Seek(eBuffer_SeekRelative, -1), 9);
    // From 9, a step of 23 gives 32, which wraps to 2 in ten bytes.
    EXPECT_EQ(wrap.Seek(eBuffer_SeekRelative, 23), 2);
}

TEST(IBuffer, TextHasNoTerminatorAndStringsReadToIt) {
    Buffer_Standard buffer(16, eBuffer_Fixed, 1);
    buffer.Write(eBuffer_Text, BufferValue::Text("ab"));
    buffer.Write(eBuffer_Text, BufferValue::Text("cd"));
    EXPECT_EQ(buffer.m_Position, 4);
    buffer.Seek(eBuffer_SeekStart, 0);
    // The block starts zero-filled, so byte 4 serves as the terminator. Reading passes over it,
    // which leaves the position at 5.
    EXPECT_EQ(buffer.ReadString(), "abcd");
    EXPECT_EQ(buffer.m_Position, 5);

    Buffer_Standard full(3, eBuffer_Fixed, 1);
    full.Write(eBuffer_Text, BufferValue::Text("xyz"));
    full.Seek(eBuffer_SeekStart, 0);
    EXPECT_EQ(full.ReadString(), "xyz");  // stops at the end of the data
    full.Seek(eBuffer_SeekStart, 0);
    // A string write needs room for its terminator: four bytes for "xyz", in a buffer of three
    // that cannot grow.
    EXPECT_EQ(full.Write(eBuffer_String, BufferValue::Text("xyz")), -2);
}

TEST(IBuffer, FillWritesAlignedElementsAndZeroesGaps) {
    Buffer_Standard buffer(10, eBuffer_Fixed, 4);
    // Filling with 0xFF first shows which bytes the fill zeroed and which it never touched.
    std::memset(buffer.m_pData, 0xFF, 10);
    buffer.Fill(0, -1, eBuffer_U32, BufferValue::Long(0x01020304), -1, true);
    // Elements start at 0 and 4. One at 8 would need bytes up to 11, so it is left out and the
    // last two bytes are zeroed as a gap.
    const uint8_t expected[10] = {4, 3, 2, 1, 4, 3, 2, 1, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.m_pData, expected, 10), 0);
    EXPECT_EQ(buffer.m_UsedSize, 10);

    // From an unaligned offset the first element starts at the next multiple of the alignment.
    std::memset(buffer.m_pData, 0xFF, 10);
    buffer.Fill(1, 8, eBuffer_U16, BufferValue::Int(0x0505), -1, true);
    // The range covers bytes 1 to 8. One element fits at 4; the next would start at 8 and run past
    // the range, so byte 8 is zeroed and byte 9 keeps its 0xFF.
    const uint8_t shifted[10] = {0xFF, 0, 0, 0, 5, 5, 0, 0, 0, 0xFF};
    EXPECT_EQ(std::memcmp(buffer.m_pData, shifted, 10), 0);

    Buffer_Standard wrap(6, eBuffer_Wrap, 1);
    wrap.Fill(4, 4, eBuffer_U8, BufferValue::Int(9), -1, true);
    const uint8_t wrapped[6] = {9, 9, 0, 0, 9, 9};
    EXPECT_EQ(std::memcmp(wrap.m_pData, wrapped, 6), 0);
}

TEST(HalfFloat, ConversionsRoundHalfUp) {
    // Halves near 2049 are 2 apart, so it lies midway between 2048 and 2050 and goes up to 0x6801;
    // rounding ties to even would give 0x6800. Likewise 65520 goes up to infinity, and 2^-25, half
    // the smallest subnormal, goes up to it.
    const std::pair<float, uint16_t> cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {2049.0f, 0x6801},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {1e10f, 0x7C00},
        {std::nanf(""), 0x7E00},
    };
    for (const auto& [value, half] : cases) EXPECT_EQ(Half_FromFloat(value), half) << value;
    EXPECT_EQ(Half_ToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Half_ToFloat(0x6801), 2050.0f);
    EXPECT_TRUE(std::isinf(Half_ToFloat(0xFC00)));
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E00)));
    // Covers each finite half with a clear sign bit, subnormals included; converting to float and
    // back must lose nothing.
    for (uint32_t h = 0; h < 0x7C00; ++h) ASSERT_EQ(Half_FromFloat(Half_ToFloat(h)), h) << h;
}

TEST(IBuffer, DigestsAndBase64) {
    Buffer_Standard buffer(3, eBuffer_Fixed, 1);
    std::memcpy(buffer.m_pData, "abc", 3);
    // Writing through m_pData does not move the used size, and digests and encoding cover only the
    // used bytes, so it is set by hand.
    buffer.m_UsedSize = 3;
    std::string out;
    ASSERT_TRUE(buffer.MD5(out, 0, -1));
    EXPECT_EQ(out, "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(buffer.SHA1(out, 0, -1));
    EXPECT_EQ(out, "a9993e364706816aba3e25717850c26c9cd0d89d");
    buffer.Base64Encode(out, 0, -1);
    EXPECT_EQ(out, "YWJj");
    buffer.Base64Encode(out, 0, 2);
    EXPECT_EQ(out, "YWI=");

    Buffer_Standard decoded(0, eBuffer_Grow, 1);
    ASSERT_TRUE(decoded.Base64Decode("aGVsbG8=", 0, -1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded.m_pData), decoded.m_Size), "hello");
    // Padding alone carries no bytes to decode, and that counts as failure.
    EXPECT_FALSE(decoded.Base64Decode("=", 0, -1));

    Buffer_Standard empty(0, eBuffer_Fixed, 1);
    // Text put in beforehand shows that a failed digest leaves the output alone.
    out = "unchanged";
    EXPECT_FALSE(empty.MD5(out, 0, -1));
    EXPECT_EQ(out, "unchanged");
}

TEST(IBuffer, CompressRoundTripAndBrokenData) {
    CapturedConsole console;
    tagIConsole* previous = ReleaseConsole;
    ReleaseConsole = &console;

    const std::string text(5000, 'q');
    Buffer_Standard source(0, eBuffer_Grow, 1);
    source.WriteData(text.data(), 1, static_cast<int>(text.size()));
    std::string packed;
    ASSERT_TRUE(source.Compress(0, -1, packed));
    EXPECT_LT(packed.size(), text.size());

    Buffer_Standard carrier(0, eBuffer_Grow, 1);
    carrier.WriteData(packed.data(), 1, static_cast<int>(packed.size()));
    std::string unpacked;
    ASSERT_TRUE(carrier.Decompress(unpacked));
    EXPECT_EQ(unpacked, text);

    Buffer_Standard truncated(0, eBuffer_Grow, 1);
    // Half a stream never reaches its end marker, so it must fail even though its start is valid.
    truncated.WriteData(packed.data(), 1, static_cast<int>(packed.size() / 2));
    EXPECT_FALSE(truncated.Decompress(unpacked));
    Buffer_Standard garbage(0, eBuffer_Grow, 1);
    garbage.WriteData("not zlib", 1, 8);
    EXPECT_FALSE(garbage.Decompress(unpacked));
    EXPECT_NE(console.text.find("inflate failed with error:"), std::string::npos);
    ReleaseConsole = previous;
}

TEST(IBuffer, CopyMemoryClampsGrowsAndWraps) {
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    // Six bytes are asked for at offset 2, but only two fit; the result is the offset after the
    // last one written.
    EXPECT_EQ(Buffer_CopyMemory(&fixed, source, 6, 0, -1, 2, false, false, false), 4);  // cut at the end
    EXPECT_EQ(fixed.m_pData[2], 1);
    EXPECT_EQ(fixed.m_pData[3], 2);
    EXPECT_EQ(Buffer_CopyMemory(&fixed, source, 6, 0, -1, 4, false, false, false), -1);

    Buffer_Standard grow(2, eBuffer_Grow, 1);
    Buffer_CopyMemory(&grow, source, 6, 1, 4, 3, true, false, false);
    // Four bytes at offset 3 end at 7. The size becomes exactly that, not a doubled 8.
    EXPECT_EQ(grow.m_Size, 7);
    EXPECT_EQ(grow.m_pData[6], 5);

    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    // The bytes land at 3, 0 and 1, so the next offset is 2. Byte 3 was written, so the used size
    // is the whole buffer.
    EXPECT_EQ(Buffer_CopyMemory(&wrap, source, 6, 0, 3, 3, false, true, false), 2);
    const uint8_t wrapped[4] = {2, 3, 0, 1};
    EXPECT_EQ(std::memcmp(wrap.m_pData, wrapped, 4), 0);
    EXPECT_EQ(wrap.m_UsedSize, 4);
}

TEST(IBuffer, FastBuffersTakeBytesOnly) {
    Buffer_Fast buffer(2, eBuffer_Fast, 1);
    EXPECT_EQ(buffer.Write(eBuffer_U16, BufferValue::Int(1)), -4);
    // Only the low byte is kept: 0x1FF is stored as 0xFF and reads back as 255.
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferValue::Int(0x1FF)), 0);
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferValue::Int(2)), 0);
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferValue::Int(3)), -2);
    buffer.Seek(eBuffer_SeekStart, 0);
    BufferValue value;
    ASSERT_EQ(buffer.Read(eBuffer_U8, value), 0);
    EXPECT_EQ(value.real, 255);
}

TEST(IBuffer, WrappedMemoryIsNeverResized) {
    uint8_t memory[4] = {};
    Buffer_Standard buffer(memory, 4, eBuffer_Grow, 1, false);
    EXPECT_FALSE(buffer.Resize(8));
    // Eight bytes do not fit in four, and growing is refused for memory the buffer does not own,
    // so a grow buffer reports no room here.
    EXPECT_EQ(buffer.Write(eBuffer_F64, BufferValue::Number(1)), -2);
    EXPECT_EQ(buffer.m_pData, memory);
}

TEST_F(SandboxTest, BufferSaveAndLoadUseTheSaveArea) {
    Buffer_Standard fresh(8, eBuffer_Fixed, 1);
    // Saving a buffer with nothing written succeeds and makes an empty file; the eight allocated
    // bytes are not saved.
    ASSERT_TRUE(fresh.Save("empty.bin", 0, -1));
    EXPECT_EQ(ReadFile(SaveDir() + "empty.bin"), "");

    Buffer_Standard written(8, eBuffer_Fixed, 1);
    written.WriteData("abcdef", 1, 6);
    ASSERT_TRUE(written.Save("part.bin", 1, 3));
    EXPECT_EQ(ReadFile(SaveDir() + "part.bin"), "bcd");

    WriteFile(game + "/bundle.bin", "0123456789");
    Buffer_Standard loaded(0, eBuffer_Grow, 1);
    ASSERT_TRUE(loaded.Load("bundle.bin", 2, 3, 1));
    // Three bytes from source offset 2 go to offset 1, so byte 0 stays zero and the size is 4. The
    // literal is split because "\0234" would be read as the octal escape \023 followed by 4, and
    // the length is given because the text starts with a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded.m_pData), loaded.m_Size), std::string("\0"
                                                                                               "234",
                                                                                               4));
    EXPECT_FALSE(loaded.Load("missing.bin", 0, -1, 0));
    EXPECT_FALSE(loaded.Load("http://example.invalid/x", 0, -1, 0));
}
