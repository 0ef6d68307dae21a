// Sprites made while the game runs: files, downloads, copies and deletion.

#include <map>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/ImageTestFixtures.h"
#include "Files/Sprite/SpriteTesting.h"
#include "Files/Sprite/VectorData.h"
#include "Files/Sprite/VectorTesting.h"

using namespace sprite_test;

namespace {

// A PNG of width x height where column x has red = x and alpha 255.
image_test::Bytes ColumnPng(int width, int height) {
    // Red carries the column number, so a test can tell from one pixel which column of the source
    // it came from. It is a byte and wraps past column 255.
    image_test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) spec.rows.insert(spec.rows.end(), {uint8_t(x), 0, 0, 255});
    }
    return image_test::EncodePng(spec);
}

// Each test starts with an empty sprite table, which is why the tests can expect the first sprite
// at index 0. The sprites are freed before the sandbox is taken down.
class SpriteRuntimeTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
    }
    void TearDown() override {
        Sprite_Free();
        SpriteServices_Reset();
        SandboxTest::TearDown();
    }
    void Write(const std::string& name, const image_test::Bytes& bytes) {
        // The stream is a temporary, so the file is closed at the end of the statement and
        // complete before a test loads it.
        std::ofstream(game + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

TEST_F(SpriteRuntimeTest, FailedAddGivesItsSlotAndNameToTheNextSprite) {
    Write("ok.png", ColumnPng(4, 4));
    ASSERT_EQ(Sprite_CreateEmpty(), 0);
    // The missing file takes slot 1 and gives it back, so the count stays 1 and the next good file
    // lands in slot 1 under the same default name.
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), 1);
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    EXPECT_EQ(Sprite_AddAlpha("missing.png", 1, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("ok.png", 1, false, false, false, false, 0, 0), 1);
    EXPECT_STREQ(Sprite_GetName(1), "__newsprite1");
    EXPECT_EQ(Sprite_Find("__newsprite1"), 1);
    // The sprite carries its own name and index, which must agree with the table's.
    EXPECT_STREQ(Sprite_Data(1)->name, "__newsprite1");
    EXPECT_EQ(Sprite_Data(1)->index, 1);

    // A file that is not an image fails the same way.
    Write("notes.png", {'h', 'i'});
    image_test::ReleaseCapture quiet;
    // This file exists, so it gets past the lookup and is turned down by the loader, after the
    // slot was taken.
    EXPECT_EQ(Sprite_Add("notes.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), 2);
}

TEST_F(SpriteRuntimeTest, VectorFilesLoadAsVectorSpritesAndDamagedOnesFail) {
    VectorWords w;
    // Two frames of 8 x 4. The frame count of 2 below comes from this data, not from the 1 passed
    // to Sprite_Add.
    w.Header(6).I(1).RectShape(6, 1, 0xFFFFFFFFu, 0, 0, 8, 4).Timeline(2, 8, 4).Frame(1).Object(0, 1).Frame(0);
    Write("shape.vls", image_test::Bytes(w.Bytes(), w.Bytes() + w.Size()));
    const int index = Sprite_Add("shape.vls", 1, false, false, false, false, 3, 2);
    ASSERT_GE(index, 0);
    CSprite* sprite = Sprite_Data(index);
    EXPECT_EQ(sprite->kind, kSpriteVector);
    EXPECT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->xOrigin, 3);
    // A vector sprite's box ends at its full size, 8 and 4, where a bitmap sprite 33 pixels wide
    // ends at 32.
    EXPECT_EQ(sprite->bbox.right, 8);
    EXPECT_EQ(sprite->bbox.bottom, 4);

    // With its last three words gone the data ends early. The load must fail and the slot go back,
    // so the count stays at index + 1.
    w.words.resize(w.words.size() - 3);
    Write("cut.vls", image_test::Bytes(w.Bytes(), w.Bytes() + w.Size()));
    image_test::ReleaseCapture quiet;
    EXPECT_EQ(Sprite_Add("cut.vls", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), index + 1);
}

TEST_F(SpriteRuntimeTest, StripSplitsIntoEqualFramesAndDropsTheRest) {
    Write("strip.png", ColumnPng(100, 2));
    // 100 / 3 gives frames 33 wide, which use columns 0 to 98. The last column of frame 2 is
    // therefore 66 + 32 = 98.
    const int index = Sprite_Add("strip.png", 3, true, false, false, false, 4, 1);
    ASSERT_GE(index, 0);
    CSprite* sprite = Sprite_Data(index);
    EXPECT_EQ(sprite->frameCount, 3);
    EXPECT_EQ(sprite->width, 33);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->xOrigin, 4);
    EXPECT_EQ(sprite->yOrigin, 1);
    ASSERT_EQ(sprite->bitmaps.size(), 3u);
    // Frame 2 starts at column 66 of the strip; the image's column 99 is in no frame.
    EXPECT_EQ(sprite->bitmaps[2]->Pixel(0, 0) & 0xFF, 66u);
    EXPECT_EQ(sprite->bitmaps[2]->Pixel(32, 1) & 0xFF, 98u);
    // Textures and whole-texture entries were made for every frame.
    ASSERT_EQ(sprite->textures.size(), 3u);
    for (const int texture : sprite->textures) EXPECT_NE(GR_Texture_Get(texture), nullptr) << texture;
    EXPECT_TRUE(sprite->ownsFrameEntries);
    EXPECT_EQ(sprite->GetFrameEntry(1)->bw, 33);
    // The box is inclusive: a frame 33 wide ends at column 32.
    EXPECT_EQ(sprite->bbox.right, 32);
}

TEST_F(SpriteRuntimeTest, DecodingGoesByContentNotByName) {
    // PNG bytes under a .jpg name. Sprite_Add goes by the extension for .vls alone.
    Write("photo.jpg", ColumnPng(2, 2));
    EXPECT_GE(Sprite_Add("photo.jpg", 1, false, false, false, false, 0, 0), 0);
}

TEST_F(SpriteRuntimeTest, BackgroundRemovalTakesTheCornerColourAway) {
    // The bottom-left pixel's colour is the background.
    Write("bg.png", ColumnPng(3, 1));
    const int kept = Sprite_Add("bg.png", 1, false, false, false, false, 0, 0);
    const int removed = Sprite_Add("bg.png", 1, false, true, false, false, 0, 0);
    EXPECT_EQ(Sprite_Data(kept)->bitmaps[0]->Pixel(0, 0) >> 24, 255u);
    EXPECT_EQ(Sprite_Data(removed)->bitmaps[0]->Pixel(0, 0) >> 24, 0u);
    // Only the exact colour goes: pixel 1 differs from the background by one step of red and stays
    // opaque.
    EXPECT_EQ(Sprite_Data(removed)->bitmaps[0]->Pixel(1, 0) >> 24, 255u);
}

TEST_F(SpriteRuntimeTest, AddressesAreDownloadedOnlyWithALowerCaseScheme) {
    struct Request {
        std::string url;
        int kind = 0;
        void* context = nullptr;
    };
    // The lambda captures nothing, so what it records has to be static. It is cleared first
    // because a static keeps its value if the test runs again in the same process.
    static Request last;
    last = {};
    g_SpriteHost.httpGet = [](const char* url, int kind, SpriteDownloadCompletion, SpriteDownloadFree, void* context) {
        last = {url, kind, context};
        return true;
    };
    // The upper-case scheme is taken for a file name, which is not found. The slot goes back, so
    // the next sprite still gets index 0.
    EXPECT_EQ(Sprite_Add("HTTP://example.invalid/a.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_TRUE(last.url.empty());

    const int index = Sprite_Add("http://example.invalid/a.png", 2, true, true, false, true, 3, 4);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(last.url, "http://example.invalid/a.png");
    EXPECT_EQ(last.kind, kSpriteDownloadKind);
    EXPECT_EQ(Sprite_Data(index)->frameCount, 0);  // empty until the download completes
    auto* context = static_cast<SpriteDownloadContext*>(last.context);
    EXPECT_EQ(context->frameCount, 2);
    // Precise, transparent and preload were asked for and smooth was not, so bit 4 stays clear.
    EXPECT_EQ(context->flags, 1 | 2 | 8);

    // The download arrives: the sprite takes its frames.
    const image_test::Bytes png = ColumnPng(4, 2);
    int map = 0;
    EXPECT_EQ(Sprite_AddAsyncCompletion({last.url, 200, png.data(), int(png.size())}, context, &map),
              kImageLoadedEvent);
    EXPECT_EQ(Sprite_Data(index)->frameCount, 2);
    EXPECT_EQ(Sprite_Data(index)->width, 2);
    EXPECT_EQ(Sprite_Data(index)->xOrigin, 3);
    Sprite_AddAsyncFree(context);
}

// The image-loaded event's map: the address, the sprite, the HTTP status, and a status of -1 when
// no byte arrived.
TEST_F(SpriteRuntimeTest, ADownloadsResultMapNamesTheAddressSpriteAndStatus) {
    struct Case {
        int httpStatus;
        bool bytes;
        const char* expected;
    };
    const Case cases[] = {
        {200, true, "filename=http://example.invalid/a.png http_status=200 id=3 status=0"},
        {404, false, "filename=http://example.invalid/a.png http_status=404 id=3 status=-1"},
    };
    const image_test::Bytes png = ColumnPng(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.httpStatus);
        auto* context = new SpriteDownloadContext{};
        // The table is empty, so there is no sprite 3: the completion builds its map and stops
        // before decoding, yet the map still carries the id.
        context->spriteIndex = 3;
        int map = -1;
        // Without bytes the size is 0, which turns the status into -1. The status follows the
        // size, not the HTTP code.
        Sprite_AddAsyncCompletion({"http://example.invalid/a.png", c.httpStatus, c.bytes ? png.data() : nullptr,
                                   c.bytes ? int(png.size()) : 0},
                                  context, &map);
        Sprite_AddAsyncFree(context);
        const CDS_Map* result = DsMap_Find(map);
        ASSERT_NE(result, nullptr);
        // The ordered map sorts the keys, so the joined text does not depend on the order in which
        // ForEach visits the entries.
        std::map<std::string, std::string> entries;
        result->ForEach([&](const DsMapEntry& entry) {
            // Numbers pass through int, so 200 is written without decimals.
            entries[ScriptValue_GetCString(&entry.key)] =
                entry.value.IsString() ? ScriptValue_GetCString(&entry.value) : std::to_string(int(entry.value.real));
        });
        std::string text;
        for (const auto& [key, value] : entries) text += (text.empty() ? "" : " ") + key + "=" + value;
        EXPECT_EQ(text, c.expected);
        DsMap_Destroy(map);
    }
}

TEST_F(SpriteRuntimeTest, ReplaceFromAnAddressReturnsFalseAndCompletesLater) {
    static void* pending = nullptr;
    g_SpriteHost.httpGet = [](const char*, int, SpriteDownloadCompletion, SpriteDownloadFree, void* context) {
        // One context serves the three completions below, which is possible because a completion
        // does not free it. It is released once, at the end.
        pending = context;
        return true;
    };
    Write("a.png", ColumnPng(2, 2));
    const int index = Sprite_Add("a.png", 1, false, false, false, false, 0, 0);
    EXPECT_FALSE(Sprite_Replace(index, "https://example.invalid/b.png", 1, false, false, false, false, 0, 0));
    // The old image, 2 wide, stays in place until the download arrives.
    EXPECT_EQ(Sprite_Data(index)->width, 2);

    const image_test::Bytes png = ColumnPng(5, 3);
    int map = 0;
    Sprite_AddAsyncCompletion({"https://example.invalid/b.png", 200, png.data(), int(png.size())}, pending, &map);
    EXPECT_EQ(Sprite_Data(index)->width, 5);

    // Bytes that decode as nothing leave the sprite and say so.
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    image_test::ReleaseCapture console;
    Sprite_AddAsyncCompletion({"https://example.invalid/c.png", 200, junk, 5}, pending, &map);
    EXPECT_NE(console.text.find("Failed to decode data in Sprite_Add https://example.invalid/c.png\n"),
              std::string::npos);
    EXPECT_EQ(Sprite_Data(index)->width, 5);
    // A failed request decodes nothing.
    Sprite_AddAsyncCompletion({"https://example.invalid/b.png", 404, png.data(), int(png.size())}, pending, &map);
    Sprite_AddAsyncFree(pending);
}

TEST_F(SpriteRuntimeTest, DuplicatingAHalfSizePageSpriteGivesFullSizeEntries) {
    const HeadlessDevice device;  // the page is read back from the device
    ASSERT_TRUE(device.ok);
    // A texture page holding an 8 x 4 frame at half size (4 x 2) at (2, 1).
    CBitmap32 page(8, 8, 0x0000FF);
    const int texture = SpriteTexture_Create(&page);
    // Stored as 4 x 2 at (2, 1) and drawn as 8 x 4, a scale of 2. The texture number is filled in
    // afterwards, as it is known only once the page has been created.
    static TexturePageEntry entry{2, 1, 4, 2, 0, 0, 8, 4, 8, 4, 0};
    entry.texture = static_cast<int16_t>(texture);
    const int source = Sprite_CreateEmpty();
    CSprite* data = Sprite_Data(source);
    data->width = 8;
    data->height = 4;
    data->frameCount = 1;
    data->frameEntries = {&entry};

    const int copy = Sprite_Duplicate(source);
    ASSERT_GE(copy, 0);
    CSprite* duplicate = Sprite_Data(copy);
    ASSERT_EQ(duplicate->bitmaps.size(), 1u);
    EXPECT_EQ(duplicate->bitmaps[0]->GetWidth(), 4);  // read back at the page's size
    EXPECT_TRUE(duplicate->ownsFrameEntries);
    const TexturePageEntry* own = duplicate->GetFrameEntry(0);
    // The copy must have an entry of its own, or it would still depend on the source's page. Its
    // width in the texture is 4, and the drawn sizes are doubled back to 8 and 4.
    EXPECT_NE(own, &entry);
    EXPECT_EQ(own->w, 4);
    EXPECT_EQ(own->tw, 8);
    EXPECT_EQ(own->bw, 8);
    EXPECT_EQ(own->bh, 4);
    // There is no sprite 99, so the call returns before it takes a slot.
    EXPECT_EQ(Sprite_Duplicate(99), -1);
    data->frameEntries.clear();  // the page entry is not the sprite's to free
    GR_Texture_Free(texture);
}

TEST_F(SpriteRuntimeTest, DeletedSlotsStayEmptyAndAreNotReused) {
    const int a = Sprite_CreateEmpty();
    const int b = Sprite_CreateEmpty();
    EXPECT_TRUE(Sprite_Delete(a));
    EXPECT_FALSE(Sprite_Delete(a));
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
    // The count includes the emptied slot, while Sprite_CountExisting leaves it out. The next
    // sprite therefore gets index 2 and not the free 0.
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_CountExisting(), 1);
    EXPECT_EQ(Sprite_CreateEmpty(), 2);
    EXPECT_EQ(Sprite_Find("__newsprite1"), b);
}

TEST_F(SpriteRuntimeTest, MergeAppendsResizedFramesAndAssignCopies) {
    const int wide = Sprite_CreateEmpty();
    MakeFrames(*Sprite_Data(wide), 4, 2, {std::vector<uint32_t>(8, O)});
    const int small = Sprite_CreateEmpty();
    // Two 2 x 1 frames, the first opaque on the left and the second on the right, so that a
    // stretched frame shows which one it came from.
    MakeFrames(*Sprite_Data(small), 2, 1, {{O, _}, {_, O}});
    Sprite_Data(wide)->Merge(Sprite_Data(small));
    CSprite* merged = Sprite_Data(wide);
    // One frame of its own and two appended. Frame 2 is the small sprite's second, resized from 2
    // x 1 to 4 x 2, so its right half is opaque.
    EXPECT_EQ(merged->frameCount, 3);
    EXPECT_EQ(merged->bitmaps[2]->GetWidth(), 4);
    EXPECT_EQ(merged->bitmaps[2]->Pixel(3, 1) >> 24, 255u);  // stretched from the second column
    EXPECT_EQ(merged->masks.size(), 3u);

    const int empty = Sprite_CreateEmpty();
    // A destination without frames cannot be merged into, and the call reports this through
    // g_LastError.
    Sprite_Data(empty)->Merge(Sprite_Data(small));
    EXPECT_NE(g_LastError.find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);

    EXPECT_TRUE(Sprite_Assign(empty, small));
    EXPECT_EQ(Sprite_Data(empty)->frameCount, 2);
    // The bitmaps must be separate objects, so that changing or freeing one sprite's pixels leaves
    // the other's alone.
    EXPECT_NE(Sprite_Data(empty)->bitmaps[0], Sprite_Data(small)->bitmaps[0]);
    // Assigning copies the image but not the name: slot 2 keeps its own.
    EXPECT_STREQ(Sprite_Data(empty)->name, "__newsprite2");
    EXPECT_FALSE(Sprite_Assign(empty, 99));
}

}  // namespace
