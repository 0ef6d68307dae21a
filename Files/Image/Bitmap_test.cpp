/*
 * Checks TBitmap and BitmapLoader through their public calls, with BMP files built in memory
 * instead of read from disk. MakeBmp lays out a file from a palette and ready-made rows,
 * LoadFromMemory parses it, and Row copies one scan line out so that whole rows can be compared.
 * Images built by setters are covered too, as is the dropping of a block when the geometry
 * changes. The refusal cases start from a good file and mostly damage one thing each.
 */
#include "Files/Image/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// A BMP file: 14-byte file header, 40-byte info header, palette, then rows as given (already padded
// and in file order).
Bytes MakeBmp(int width, int height, int bitCount, const Bytes& palette, const Bytes& rows, uint32_t compression = 0) {
    Bytes file(54 + palette.size());
    file[0] = 'B';
    file[1] = 'M';
    // File offsets here are two higher than the same fields in a TBitmap block, which starts after
    // the letters BM.
    Put32(file, 2, uint32_t(file.size() + rows.size()));
    // Taken before the rows are appended, so it is the offset of the first row: 54 without a
    // palette, 62 with two entries.
    Put32(file, 10, uint32_t(file.size()));
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    Put32(file, 22, uint32_t(height));
    Put16(file, 26, 1);
    Put16(file, 28, uint16_t(bitCount));
    Put32(file, 30, compression);
    Put32(file, 46, uint32_t(palette.size() / 4));
    if (!palette.empty()) std::memcpy(file.data() + 54, palette.data(), palette.size());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

// Copies the row, so the result stays valid after the image drops its block. A row without an
// address gives an empty vector.
Bytes Row(TBitmap& image, int y) {
    uint8_t* row = nullptr;
    int length = 0;
    image.GetScanLine(y, &row, &length);
    if (!row) return {};
    return Bytes(row, row + length);
}

// Widths are picked so that partial bytes must round up: 9 pixels at 1 bit need 2 bytes, and 5
// pixels at 4 bits need 3. Rows are packed, so row 2 starts exactly two row lengths after the
// first.
TEST(TBitmap, RowLengthFollowsFormatAndScanLineMakesAZeroedBlock) {
    struct Case {
        int format, width, rowLength;
    } cases[] = {{kPixelFormat1Bit, 16, 2}, {kPixelFormat1Bit, 9, 2},   {kPixelFormat4Bit, 5, 3},
                 {kPixelFormat8Bit, 5, 5},  {kPixelFormat16Bit, 5, 10}, {kPixelFormat24Bit, 5, 15},
                 {kPixelFormat32Bit, 5, 20}};
    for (const Case& c : cases) {
        TBitmap image;
        image.SetPixelFormat(c.format);
        image.SetWidth(c.width);
        image.SetHeight(3);
        uint8_t* row = nullptr;
        int length = 0;
        uint8_t* first = image.GetScanLine(2, &row, &length);
        EXPECT_EQ(length, c.rowLength) << "format " << c.format << " width " << c.width;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(row, first + 2 * c.rowLength);
        EXPECT_EQ(image.BlockSize(), uint32_t(52 + 3 * c.rowLength));
        uint32_t offset;
        // Byte 8 of the block is byte 10 of a BMP file, the pixel offset. Here it counts from the
        // start of the block, hence 52 and not 54.
        std::memcpy(&offset, image.Block() + 8, 4);
        EXPECT_EQ(offset, 52u);
        EXPECT_EQ(Row(image, 2), Bytes(c.rowLength, 0));
        image.GetScanLine(3, &row, nullptr);
        EXPECT_EQ(row, nullptr) << "a row past the image has no address";
    }
}

TEST(TBitmap, GeometryChangeDropsTheBlockAndAssignCopiesIt) {
    TBitmap image;
    image.SetWidth(2);
    image.SetHeight(2);
    uint8_t* row = nullptr;
    image.GetScanLine(1, &row, nullptr);
    // Marks the second row, so that the copy below can be told from a freshly zeroed block.
    row[0] = 7;

    TBitmap copy;
    copy.Assign(&image);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(Row(copy, 1)[0], 7);
    // Each image must own its block; a shared one would be lost to the copy when the original
    // changes its width.
    EXPECT_NE(copy.Block(), image.Block());

    // The old block is too small for the new geometry, so it must not be reused.
    image.SetWidth(100);
    EXPECT_EQ(image.Block(), nullptr);
    // The next scan line request makes a new block: 100 pixels of 4 bytes, all zero, so the 7
    // written earlier is gone.
    EXPECT_EQ(Row(image, 1), Bytes(400, 0));
}

TEST(TBitmap, Reads24BitBmpFromTheTopWithoutRowPadding) {
    // 3 x 2, bottom-up; rows of 9 bytes padded to 12 in the file.
    Bytes rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0,   // bottom row
                  4, 4, 4, 5, 5, 5, 6, 6, 6, 0, 0, 0};  // top row
    TBitmap image;
    Bytes file = MakeBmp(3, 2, 24, {}, rows);
    image.LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(image.GetPixelFormat(), kPixelFormat24Bit);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Row(image, 0), (Bytes{4, 4, 4, 5, 5, 5, 6, 6, 6}));
    EXPECT_EQ(Row(image, 1), (Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3}));

    // A negative height stores the rows top-down already.
    Bytes topDown = MakeBmp(3, -2, 24, {}, rows);
    // Loads into the same object on purpose, so the second file must fully replace the first.
    image.LoadFromMemory(topDown.data(), topDown.size());
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Row(image, 0), (Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

TEST(TBitmap, Expands8BitPaletteBmpTo32Bit) {
    Bytes palette = {0x10, 0x20, 0x30, 0, 0xA0, 0xB0, 0xC0, 0};  // blue, green, red, reserved
    Bytes rows = {1, 0, 5, 0};  // one row of 3 indices, padded to 4; index 5 is past the palette
    Bytes file = MakeBmp(3, 1, 8, palette, rows);
    TBitmap image;
    image.LoadFromMemory(file.data(), file.size());
    ASSERT_EQ(image.GetPixelFormat(), kPixelFormat32Bit);
    Bytes row = Row(image, 0);
    ASSERT_EQ(row.size(), 12u);
    uint32_t words[3];
    std::memcpy(words, row.data(), 12);
    // Index 1 selects the bytes A0 B0 C0, blue first, which become 0xC0B0A0 under an opaque alpha.
    EXPECT_EQ(words[0], 0xFFC0B0A0u);
    EXPECT_EQ(words[1], 0xFF302010u);
    EXPECT_EQ(words[2], 0xFF000000u);
}

// Each case must end without a block. The good file has 70 bytes, so its body of 68 is exactly the
// 52 header bytes plus two rows of 8; one byte less and the last row no longer fits.
TEST(TBitmap, RefusesBrokenBmpWithoutReadingPastIt) {
    Bytes good = MakeBmp(2, 2, 32, {}, Bytes(16, 0xAB));
    // Works on a copy, so good stays intact for the next case and for the final check.
    auto withField = [&](size_t at, uint32_t value) {
        Bytes b = good;
        Put32(b, at, value);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"not BM", Bytes{'P', 'N', 1, 2}},
        {"header cut short", Bytes(good.begin(), good.begin() + 40)},
        {"rows cut short", Bytes(good.begin(), good.end() - 1)},
        {"pixel offset past the end", withField(10, 5000)},
        {"pixel offset inside the header", withField(10, 20)},
        {"huge width", withField(18, 0x7FFFFFFF)},
        {"zero width", withField(18, 0)},
        {"zero height", withField(22, 0)},
        {"run-length compressed", MakeBmp(2, 2, 8, Bytes(8, 0), Bytes(8, 0), 1)},
        {"unknown bit count", MakeBmp(2, 2, 7, {}, Bytes(16, 0))},
        {"info header too small", withField(14, 12)},
    };
    for (const Case& c : cases) {
        TBitmap image;
        image.LoadFromMemory(c.file.data(), c.file.size());
        EXPECT_EQ(image.Block(), nullptr) << c.what;
    }
    // The undamaged file must load; otherwise the refusals above would prove nothing about the
    // damage.
    TBitmap image;
    image.LoadFromMemory(good.data(), good.size());
    EXPECT_NE(image.Block(), nullptr);
}

TEST(BitmapLoader, WrapsPixelsAndHandsOutOneFrame) {
    uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, 3, 2));
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsAnimated());
    EXPECT_EQ(loader->GetFrameCount(), 1);
    // Frames count from 0, so 1 is already past the single frame.
    EXPECT_EQ(loader->CreateBitmap(1), nullptr);

    std::unique_ptr<TBitmap> frame(loader->CreateBitmap(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat32Bit);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetHeight(), 2);
    Bytes row = Row(*frame, 1);
    uint32_t words[3];
    std::memcpy(words, row.data(), 12);
    // Row 1 of a 3-wide image starts at pixels[3], which holds 4, and ends at pixels[5], which
    // holds 6.
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(words[2], 6u);

    EXPECT_EQ(BitmapLoader_Create(pixels, 0, 2), nullptr);
}

}  // namespace
