/*
 * Checks the 32-bit bitmap and the padded texture copy against pixel words written out by hand.
 * FromWords and Words carry literal vectors into a bitmap and back, so that most tests compare
 * whole images. The conversion tests fill a TBitmap through its scan lines first and then build a
 * CBitmap32 from it. The last test replaces the global upload hook, records what it receives in
 * g_upload and clears the hook again at its end.
 */
#include "Files/Image/Bitmap32.h"

#include "Files/Image/Bitmap.h"
#include "Files/Image/BitmapTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A bitmap holding exactly the given words.
CBitmap32 FromWords(int width, int height, const std::vector<uint32_t>& words) {
    // The fill only provides memory of the right size. The list must not hold more than width *
    // height words, and both sides must be at least 1, or the copy would not match the layout.
    CBitmap32 bitmap(width, height, 0u);
    std::memcpy(bitmap.GetPixels(), words.data(), words.size() * 4);
    return bitmap;
}

// The words come row by row from the top, so index y * width + x is pixel (x, y).
std::vector<uint32_t> Words(const CBitmap32& bitmap) {
    return std::vector<uint32_t>(bitmap.GetPixels(), bitmap.GetPixels() + bitmap.GetWidth() * bitmap.GetHeight());
}

TEST(CBitmap32, FillsWithTheOpaqueWordOfAScriptColour) {
    CBitmap32 red(2, 2, 0x0000FFu);
    ASSERT_TRUE(red.IsValid());
    // 2 x 2 pixels of 4 bytes.
    EXPECT_EQ(red.GetSize(), 16);
    EXPECT_EQ(Words(red), std::vector<uint32_t>(4, 0xFFFF0000u));

    // Sides of 0 are raised to 1, which gives a valid bitmap with a single pixel.
    CBitmap32 empty(0, 0, 0x123456u);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetWidth(), 1);
    EXPECT_EQ(empty.GetHeight(), 1);
    EXPECT_EQ(empty.Pixel(0, 0), 0xFF563412u);
}

TEST(CBitmap32, InterpolatesColoursRoundingHalvesToEven) {
    EXPECT_EQ(Bitmap32_InterpolateColour(0x000000, 0x010101, 0.5), 0x000000u);  // 0.5 -> 0
    EXPECT_EQ(Bitmap32_InterpolateColour(0x000000, 0x030303, 0.5), 0x020202u);  // 1.5 -> 2
    // The outer bytes run in opposite directions: 255 * 0.75 = 191.25 rounds to 0xBF and 255 *
    // 0.25 = 63.75 rounds to 0x40.
    EXPECT_EQ(Bitmap32_InterpolateColour(0xFF0000, 0x0000FF, 0.25), 0xBF0040u);
}

TEST(CBitmap32, GradientsPutColourAAtTheirStartAndBTowardsTheEnd) {
    // From black to white each colour byte is simply 255 * t rounded: 1/4 gives 0x40, 1/2 gives
    // 127.5 and so 0x80, 0.75 gives 0xBF and 0.8 gives 0xCC.
    const uint32_t a = 0x000000, b = 0xFFFFFF;
    const uint32_t wordA = 0xFF000000u;
    // Each case looks at one pixel of one gradient, and its text names the case when a check
    // fails.
    struct Case {
        const char* what;
        int width, height, kind;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {"horizontal of width 1 is A", 1, 4, kGradientHorizontal, 0, 3, wordA},
        {"horizontal at x/W = 1/2", 4, 1, kGradientHorizontal, 2, 0, 0xFF808080u},
        {"vertical at y/H = 1/4", 1, 4, kGradientVertical, 0, 1, 0xFF404040u},
        {"rectangle one pixel high is A", 5, 1, kGradientRectangle, 2, 0, wordA},
        {"rectangle middle of 5x5", 5, 5, kGradientRectangle, 2, 2, 0xFFCCCCCCu},
        {"ellipse corner keeps A", 8, 8, kGradientEllipse, 0, 0, wordA},
        {"ellipse centre takes the last ring", 8, 8, kGradientEllipse, 4, 4, 0xFFBFBFBFu},
        {"double horizontal sides are A", 4, 1, kGradientDoubleHorizontal, 3, 0, wordA},
        {"double vertical middle", 1, 4, kGradientDoubleVertical, 0, 1, 0xFF808080u},
        {"unknown kind is black", 2, 2, 9, 1, 1, 0xFF000000u},
    };
    for (const Case& c : cases) {
        CBitmap32 gradient(c.width, c.height, a, b, c.kind);
        ASSERT_TRUE(gradient.IsValid()) << c.what;
        EXPECT_EQ(gradient.Pixel(c.x, c.y), c.expected) << c.what;
    }
    // Colours come out in the same byte order as a plain fill.
    CBitmap32 redToRed(2, 1, 0x0000FF, 0x0000FF, kGradientHorizontal);
    // With the same colour at both ends the position does not matter, so this shows only that red
    // moves from the low byte to the third.
    EXPECT_EQ(redToRed.Pixel(1, 0), 0xFFFF0000u);
}

TEST(CBitmap32, ConvertsImagesByFormat) {
    TBitmap image24;
    image24.SetPixelFormat(kPixelFormat24Bit);
    image24.SetWidth(2);
    image24.SetHeight(1);
    uint8_t* row = nullptr;
    // The first request for a row creates the block, so format and size have to be set before it.
    image24.GetScanLine(0, &row, nullptr);
    const uint8_t bytes24[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(row, bytes24, 6);

    // The format is not set because a new TBitmap is already 32-bit.
    TBitmap image32;
    image32.SetWidth(1);
    image32.SetHeight(1);
    image32.GetScanLine(0, &row, nullptr);
    const uint8_t bytes32[] = {10, 20, 30, 0x40};
    std::memcpy(row, bytes32, 4);

    std::unique_ptr<CBitmap32> opaque24(CBitmap32::FromImageOpaque(&image24, false, false));
    // Three bytes make one pixel, lowest byte first: 1, 2, 3 become 0x030201 under a full alpha.
    EXPECT_EQ(Words(*opaque24), (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
    std::unique_ptr<CBitmap32> opaque32(CBitmap32::FromImage(&image32, false, false, false));
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, and the source alpha 0x40 is replaced by 0xFF.
    EXPECT_EQ(opaque32->Pixel(0, 0), 0xFF1E140Au);
    std::unique_ptr<CBitmap32> kept(CBitmap32::FromImage(&image32, false, false, true));
    EXPECT_EQ(kept->Pixel(0, 0), 0x401E140Au);

    // Keeping alpha needs a 32-bit source; other formats give an invalid bitmap.
    CBitmap32 from24(&image24, false, false);
    EXPECT_FALSE(from24.IsValid());
    // No row of this image is ever requested, so it has no block and Assign takes over just its
    // size. The copy then has no row to give and the conversion ends invalid.
    TBitmap image8;
    image8.SetPixelFormat(kPixelFormat8Bit);
    image8.SetWidth(2);
    image8.SetHeight(2);
    std::unique_ptr<CBitmap32> any(CBitmap32::FromAnyImage(&image8, false, false));
    EXPECT_FALSE(any->IsValid());
    EXPECT_EQ(any->GetWidth(), 0);

    // And back: a TBitmap holding the same words.
    std::unique_ptr<TBitmap> back(opaque24->CreateTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixelFormat(), kPixelFormat32Bit);
    back->GetScanLine(0, &row, nullptr);
    uint32_t word;
    // The second pixel starts 4 bytes into the row.
    std::memcpy(&word, row + 4, 4);
    EXPECT_EQ(word, 0xFF060504u);
    EXPECT_EQ(CBitmap32().CreateTBitmap(), nullptr);
}

TEST(CBitmap32, RemovesTheBottomLeftColourAndBleedsNeighbourColours) {
    const uint32_t key = 0xFF00FF00u, red = 0xFFFF0000u;
    // With every pixel cleared there is no visible neighbour to borrow from, so the key colour
    // remains.
    CBitmap32 same = FromWords(2, 2, {key, key, key, key});
    same.RemoveBackground();
    EXPECT_EQ(Words(same), std::vector<uint32_t>(4, key & 0x00FFFFFFu)) << "colours stay, alpha goes";

    // The key sits bottom-left. Each transparent pixel takes the colour of its first visible
    // neighbour in the order left, right, up, down.
    const uint32_t up = 0xFF0000AAu, left = 0xFF0000BBu, right = 0xFF0000CCu, down = 0xFF0000DDu;
    // The centre has four visible neighbours and takes the left one. The top corners have no pixel
    // above, so they get their colour from the top middle, and the bottom corners likewise from
    // the bottom middle.
    CBitmap32 image = FromWords(3, 3, {key, up, key, left, key, right, key, down, key});
    image.RemoveBackground();
    const uint32_t clear = 0x00FFFFFFu;
    EXPECT_EQ(Words(image), (std::vector<uint32_t>{up & clear, up, up & clear,  //
                                                   left, left & clear, right,   //
                                                   down & clear, down, down & clear}));

    // Asked through a conversion, smoothing runs after removal.
    TBitmap source;
    source.SetWidth(3);
    source.SetHeight(1);
    uint8_t* row = nullptr;
    source.GetScanLine(0, &row, nullptr);
    // In a single row the first pixel is also the bottom-left one, so it supplies the key.
    const uint32_t words[] = {key, red, red};
    std::memcpy(row, words, 12);
    std::unique_ptr<CBitmap32> smoothed(CBitmap32::FromImage(&source, true, true, true));
    // The removed pixel borrows red from its right neighbour and stays transparent.
    EXPECT_EQ(smoothed->Pixel(0, 0), 0x00FF0000u);
    // The pixel beside it loses one step, 0xFF - 0x20 = 0xDF, while the next one is two columns
    // away and stays opaque.
    EXPECT_EQ(smoothed->Pixel(1, 0) >> 24, 0xDFu);
    EXPECT_EQ(smoothed->Pixel(2, 0) >> 24, 0xFFu);
}

TEST(CBitmap32, SmoothingLowersOnlyAlphaBesideTransparentPixels) {
    // 4 x 3: a transparent pixel at (0,0) and one at (2,1); (3,2) has alpha 0x10.
    std::vector<uint32_t> words(12, 0xFF123456u);
    // At width 4, index 6 is 1 * 4 + 2, pixel (2,1), and index 11 is 2 * 4 + 3, pixel (3,2).
    words[0] = 0x00123456u;
    words[6] = 0x00123456u;
    words[11] = 0x10123456u;
    CBitmap32 image = FromWords(4, 3, words);
    image.SmoothEdges();
    auto alpha = [&](int x, int y) { return image.Pixel(x, y) >> 24; };
    EXPECT_EQ(alpha(1, 1), 0xBFu) << "beside both transparent pixels: loses 0x20 twice";
    // (2,1) touches this pixel diagonally, so two steps are lost here as well: 0xFF - 0x40 = 0xBF.
    EXPECT_EQ(alpha(1, 0), 0xBFu);
    // Only (2,1) is next to this corner, so it loses a single step.
    EXPECT_EQ(alpha(3, 0), 0xDFu);
    EXPECT_EQ(alpha(0, 2), 0xFFu) << "not beside a transparent pixel";
    EXPECT_EQ(alpha(3, 2), 0x10u) << "below 0x20: left alone, never raised";
    EXPECT_EQ(image.Pixel(1, 1) & 0xFFFFFFu, 0x123456u);
}

TEST(CBitmap32, TakesAlphaFromAnotherBitmapsBrightnessOverTheOverlap) {
    // The first pixel is half transparent and must stay so under white, whose brightness of 255 is
    // higher than its alpha.
    CBitmap32 image = FromWords(2, 1, {0x80FFFFFFu, 0xFFFFFFFFu});
    CBitmap32 white(2, 1, 0xFFFFFFu);
    image.SetAlphaFrom(&white);
    EXPECT_EQ(Words(image), (std::vector<uint32_t>{0x80FFFFFFu, 0xFFFFFFFFu}));

    // The source covers just the first pixel, so the second must keep its alpha.
    CBitmap32 black(1, 1, 0x000000u);
    image.SetAlphaFrom(&black);
    EXPECT_EQ(Words(image), (std::vector<uint32_t>{0x00FFFFFFu, 0xFFFFFFFFu}));

    CBitmap32 grey = FromWords(1, 1, {0xFF0A141Eu});  // (10 + 20 + 30) / 3 = 20
    CBitmap32 target(1, 1, 0u);
    target.SetAlphaFrom(&grey);
    EXPECT_EQ(target.Pixel(0, 0) >> 24, 20u);
    // A missing source leaves the alpha from the step before.
    target.SetAlphaFrom(nullptr);
    EXPECT_EQ(target.Pixel(0, 0) >> 24, 20u);
}

TEST(CBitmap32, ResizesToTheNearestPixel) {
    CBitmap32 image = FromWords(2, 1, {0xAu, 0xBu});
    // Column x reads source column x * 2 / 4, so each pixel appears twice.
    image.Resize(4, 1);
    EXPECT_EQ(image.GetSize(), 16);
    EXPECT_EQ(Words(image), (std::vector<uint32_t>{0xAu, 0xAu, 0xBu, 0xBu}));

    CBitmap32 big = FromWords(3, 2, {1, 2, 3, 4, 5, 6});
    // The columns read are 0 and 1 * 3 / 2 = 1, both from row 0, which leaves the words 1 and 2.
    big.Resize(2, 1);
    EXPECT_EQ(Words(big), (std::vector<uint32_t>{1, 2}));
    big.Resize(0, 5);
    EXPECT_EQ(big.GetWidth(), 2) << "a size of 0 is ignored";

    CBitmap32 invalid;
    // An invalid bitmap has no pixels to scale and does not become valid by resizing.
    invalid.Resize(4, 4);
    EXPECT_FALSE(invalid.IsValid());
}

TEST(CBitmap32, CopiesSubRectanglesOnlyWhenWhollyInside) {
    CBitmap32 source = FromWords(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The copy starts at word 1 * 3 + 1 = 4, which holds the value 5.
    CBitmap32 part(source, 1, 1, 2, 2);
    ASSERT_TRUE(part.IsValid());
    EXPECT_EQ(Words(part), (std::vector<uint32_t>{5, 6, 8, 9}));

    // Each rectangle breaks one rule. The negative width needs its own test, since 2 + -2 = 0
    // would pass the check against the right edge.
    struct Case {
        const char* what;
        int left, top, width, height;
    } refused[] = {
        {"past the right edge", 2, 0, 2, 1},
        {"past the bottom edge", 0, 2, 1, 2},
        {"negative left", -1, 0, 2, 1},
        {"negative top", 0, -1, 1, 2},
        {"empty", 0, 0, 0, 1},
        {"negative width", 2, 0, -2, 1},
    };
    for (const Case& c : refused) {
        CBitmap32 bad(source, c.left, c.top, c.width, c.height);
        EXPECT_FALSE(bad.IsValid()) << c.what;
        EXPECT_EQ(bad.GetSize(), 0) << c.what;
    }
    CBitmap32 fromInvalid(CBitmap32(), 0, 0, 1, 1);
    EXPECT_FALSE(fromInvalid.IsValid());

    CBitmap32 copy(source);
    EXPECT_EQ(Words(copy), Words(source));
    // The copy has memory of its own, so each bitmap can free its pixels independently.
    EXPECT_NE(copy.GetPixels(), source.GetPixels());
}

TEST(CBitmap32, OpaqueBoundsCoverTheVisiblePixels) {
    std::vector<uint32_t> words(100, 0x00FFFFFFu);
    CBitmap32 image = FromWords(10, 10, words);
    BitmapBounds none = image.GetOpaqueBounds();
    // Nothing is visible, so the inside-out start values come back: left and top 9, right and
    // bottom 0.
    EXPECT_EQ((std::vector<int>{none.left, none.top, none.right, none.bottom}), (std::vector<int>{9, 9, 0, 0}));

    // Pixel (7,3) with alpha 1, the smallest value that counts as visible.
    image.GetPixels()[3 * 10 + 7] = 0x01000000u;
    image.GetPixels()[6 * 10 + 2] = 0xFF000000u;
    BitmapBounds some = image.GetOpaqueBounds();
    // The two pixels (7,3) and (2,6) share the work: one gives top and right, the other left and
    // bottom.
    EXPECT_EQ((std::vector<int>{some.left, some.top, some.right, some.bottom}), (std::vector<int>{2, 3, 7, 6}));

    // An invalid bitmap returns plain zeros and not the inside-out values.
    BitmapBounds invalid = CBitmap32().GetOpaqueBounds();
    EXPECT_EQ((std::vector<int>{invalid.left, invalid.top, invalid.right, invalid.bottom}),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST(TextureCopy, PadsTheFirstSpareColumnAndRowWithTheImageEdge) {
    const uint32_t image[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The filler value differs from every image word, so a texel left unwritten would show up.
    std::vector<uint32_t> store(16, 0xEE);
    TexturePixelStore texture{0, 4, 4, nullptr, store.data()};
    EXPECT_TRUE(Texture_CopyPixelsPadded(texture, 3, 3, image));
    // The spare column repeats 3, 6 and 9, and the spare row repeats the last row including its
    // padded end.
    EXPECT_EQ(store, (std::vector<uint32_t>{1, 2, 3, 3,  //
                                            4, 5, 6, 6,  //
                                            7, 8, 9, 9,  //
                                            7, 8, 9, 9}));

    // An image wider than the texture is cut at its edge.
    std::vector<uint32_t> narrow(4, 0);
    TexturePixelStore small{0, 2, 2, nullptr, narrow.data()};
    Texture_CopyPixelsPadded(small, 3, 3, image);
    // Only the first two words of the first two rows fit, and no padding is written.
    EXPECT_EQ(narrow, (std::vector<uint32_t>{1, 2, 4, 5}));
}

struct UploadRecord {
    int calls = 0;
    int rowPitch = 0;
    int slicePitch = 0;
};
// Global because the hook below captures nothing and needs a place to leave its results.
UploadRecord g_upload;

TEST(TextureCopy, SendsTheWholeStoreToTheDeviceAndSkipsCpuCopiesForFormat11) {
    g_TextureDeviceUpload = [](void*, const uint32_t*, int rowPitch, int slicePitch) {
        ++g_upload.calls;
        g_upload.rowPitch = rowPitch;
        g_upload.slicePitch = slicePitch;
    };
    const uint32_t image[1] = {7};
    std::vector<uint32_t> store(8, 0);
    int device = 0;
    // The store is 4 x 2 while the image is 1 x 1, which shows where the pitches come from: 4 * 4
    // = 16 bytes a row and 16 * 2 = 32 in all.
    TexturePixelStore texture{kTextureFormatNoCpuPixels, 4, 2, &device, store.data()};
    Texture_CopyPixelsPadded(texture, 1, 1, image);
    // The image word 7 must not appear in the store, although the upload still takes place.
    EXPECT_EQ(store, std::vector<uint32_t>(8, 0));
    EXPECT_EQ(g_upload.calls, 1);
    EXPECT_EQ(g_upload.rowPitch, 16);
    EXPECT_EQ(g_upload.slicePitch, 32);

    Texture_CopyPixelsPadded(texture, 0, 1, image);
    EXPECT_EQ(g_upload.calls, 1) << "an empty image does nothing";
    // The hook is global too, so it is cleared to keep later copies from reaching this test's
    // record.
    g_TextureDeviceUpload = nullptr;
}

}  // namespace
