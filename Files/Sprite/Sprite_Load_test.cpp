// The sprite chunk loader and the sprite table's lookups.

#include "Files/Sprite/SpriteTesting.h"
#include "Files/Image/ImageTestFixtures.h"
#include "Files/Sprite/VectorData.h"
#include "Files/Sprite/VectorTesting.h"
#include "Files/Support/Support_Math.h"
#include "Files/Run/GameFileChunks.h"

using namespace sprite_test;

namespace {

// Builds small data files from JSON, loads them and checks what arrives in the global sprite
// table. A LoadedFile holds the file's bytes and block, so it has to stay in scope while the
// sprites are examined: packed masks are used in place. The cases run from plain record fields
// through mask unpacking and lookups to skeleton and vector bodies. Damage has two outcomes here:
// sizes that run past the file fail the whole chunk, while refused skeleton or vector contents
// cost only the sprite concerned.
class SpriteLoadTest : public SpriteTest {};

TEST_F(SpriteLoadTest, ReadsRecordFieldsAndKeepsTheBoxAsLeftTopRightBottom) {
    LoadedFile file(R"([
        {"name": "sprWall", "width": 32, "height": 24, "origin": [4, 6], "bbox": [1, 2, 30, 20], "bbox_mode": 2,
         "collision": "rotated_rectangle", "transparent": false, "smooth": true, "preload": false,
         "frames": [{"page_entry": "TPAG#1"}]}])",
                    R"([{"x": 0, "y": 0, "w": 4, "h": 4}, {"x": 8, "y": 16, "w": 32, "h": 24, "page": 3}])");
    ASSERT_TRUE(file.loaded);
    CSprite* sprite = Sprite_Data(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->name, "sprWall");
    EXPECT_EQ(sprite->index, 0);
    EXPECT_EQ(sprite->width, 32);
    EXPECT_EQ(sprite->height, 24);
    EXPECT_EQ(sprite->xOrigin, 4);
    EXPECT_EQ(sprite->yOrigin, 6);
    EXPECT_EQ(sprite->bbox.left, 1);
    EXPECT_EQ(sprite->bbox.top, 2);
    EXPECT_EQ(sprite->bbox.right, 30);
    EXPECT_EQ(sprite->bbox.bottom, 20);
    EXPECT_EQ(sprite->bboxMode, kBBoxManual);
    // Both flags come from the one collision kind of the record, so a rotated rectangle is never
    // also precise.
    EXPECT_TRUE(sprite->rotatedRectangle);
    EXPECT_FALSE(sprite->precise);
    EXPECT_FALSE(sprite->transparent);
    EXPECT_TRUE(sprite->smooth);
    EXPECT_FALSE(sprite->preload);

    // The frame's entry is the texture-page table's.
    const TexturePageEntry* entry = sprite->GetFrameEntry(0);
    ASSERT_NE(entry, nullptr);
    // Compares addresses, not contents: the sprite must borrow the table's entry, since
    // FillFromRecord marks it as not owning any.
    EXPECT_EQ(entry, TexturePage_Get(1));
    EXPECT_EQ(entry->x, 8);
    EXPECT_EQ(entry->y, 16);
    EXPECT_EQ(entry->w, 32);
    EXPECT_EQ(entry->bh, 24);
}

// The type 1 and the frame count 4 differ on purpose: if the loader read the two words in the
// wrong order, both checks would fail.
TEST_F(SpriteLoadTest, ExtendedHeaderInTheNewerModelReadsSpeedTypeThenFrameCount) {
    LoadedFile file(R"([{"name": "sprRun", "width": 8, "height": 8, "speed": 12.5, "speed_type": 1,
                         "frame_count": 4}])");
    ASSERT_TRUE(file.loaded);
    CSprite* sprite = Sprite_Data(0);
    EXPECT_FLOAT_EQ(sprite->playbackSpeed, 12.5f);
    EXPECT_EQ(sprite->playbackSpeedType, 1);
    EXPECT_EQ(sprite->frameCount, 4);
    EXPECT_EQ(sprite->kind, kSpriteBitmap);
}

// With no playback fields in the record, FillFromRecord leaves both members alone, so the 30 is
// what a new CSprite starts with.
TEST_F(SpriteLoadTest, OlderModelHasNoPlaybackFieldsAndTheDefaultSpeed) {
    LoadedFile file(R"([{"name": "sprOld", "width": 8, "height": 8, "extended": false, "frame_count": 2}])", "", 1);
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(Sprite_Data(0)->frameCount, 2);
    EXPECT_FLOAT_EQ(Sprite_Data(0)->playbackSpeed, 30.0f);
}

// Both sprites have three frames. One stored mask against three frames means a shared mask; three
// against three means one mask for each frame.
TEST_F(SpriteLoadTest, MaskCountDecidesSeparateMasks) {
    LoadedFile file(R"([
        {"name": "shared", "width": 8, "height": 4, "frame_count": 3, "collision": "precise", "masks": "shared"},
        {"name": "separate", "width": 8, "height": 4, "frame_count": 3, "collision": "precise"}])");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(Sprite_Data(0)->packedMaskCount, 1);
    EXPECT_FALSE(Sprite_Data(0)->separateMasks);
    EXPECT_EQ(Sprite_Data(1)->packedMaskCount, 3);
    EXPECT_TRUE(Sprite_Data(1)->separateMasks);
}

TEST(SpriteRadius, IsTheLargestCornerDistanceRoundedUp) {
    struct Case {
        int width, height, xOrigin, yOrigin, radius;
    };
    // The farthest corner counts: 10 x 10 from the corner gives sqrt(200) = 14.14, so 15, and from
    // the centre sqrt(50) = 7.07, so 8. With the origin on the right edge of 16 x 4 it is sqrt(256
    // + 16) = 16.49, so 17.
    for (const Case& c : {Case{10, 10, 0, 0, 15}, Case{10, 10, 5, 5, 8}, Case{16, 4, 16, 0, 17}, Case{1, 1, 0, 0, 2}}) {
        EXPECT_EQ(Sprite_ComputeRadius(c.width, c.height, c.xOrigin, c.yOrigin), c.radius)
            << c.width << "x" << c.height << " origin " << c.xOrigin << "," << c.yOrigin;
    }
}

// Sizes and origins near the integer range saturate instead of overflowing the conversion.
TEST(SpriteRadius, SaturatesForHugeSizesAndOrigins) {
    EXPECT_EQ(Sprite_ComputeRadius(INT32_MAX - 15, INT32_MAX - 15, INT32_MAX - 15, INT32_MAX - 15),
              kMathCoordinateLimit);
    // The distance to the right edge is 16 + 2147483648, more than a 32-bit int holds, so a plain
    // int subtraction would overflow before any rounding.
    EXPECT_EQ(Sprite_ComputeRadius(16, 16, INT32_MIN, INT32_MIN), kMathCoordinateLimit);
}

// A sprite larger than a texture can hold is refused at load, before its masks are sized.
TEST_F(SpriteLoadTest, SizesBeyondATextureAreRefused) {
    // The other side is 1 in both records, so width and height have to be checked one by one and
    // not through their product. 16385 is one more than the largest size accepted below.
    for (const char* json :
         {R"([{"name": "wide", "width": 16385, "height": 1}])", R"([{"name": "tall", "width": 1, "height": 65535}])"}) {
        LoadedFile file(json);
        EXPECT_FALSE(file.loaded) << json;
    }
    LoadedFile largest(R"([{"name": "largest", "width": 16384, "height": 2}])");
    EXPECT_TRUE(largest.loaded);
}

// The record gives no origin and the result is 15, as for the 10 x 10 case with origin 0,0 above.
// It shows that the bitmap branch of the loader computes the radius itself.
TEST_F(SpriteLoadTest, LoaderComputesTheRadius) {
    LoadedFile file(R"([{"name": "s", "width": 10, "height": 10}])");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(Sprite_Data(0)->radius, 15);
}

TEST_F(SpriteLoadTest, PackedMasksUnpackBitSevenFirstOnTheFirstPreciseTest) {
    // A 10 x 3 sprite whose shape covers columns 1 and 9 of every row: both bytes of each row matter.
    LoadedFile file(R"([{"name": "s", "width": 10, "height": 3, "collision": "precise",
                         "frames": [{"shape": {"box": [9, 0, 9, 2]}}], "bbox": [0, 0, 9, 2]}])");
    ASSERT_TRUE(file.loaded);
    CSprite* sprite = Sprite_Data(0);
    // Loading only notes where the packed bits lie; the first test unpacks them, which is why
    // masksHeld changes between these lines.
    EXPECT_FALSE(sprite->masksHeld);
    const SpriteRect box{0, 0, 9, 2};
    // A row of 10 pixels takes two bytes. Column 9 is bit 6 of the second byte, so a reader that
    // starts at the low bit, or takes one byte per row, misses it.
    EXPECT_TRUE(sprite->CollisionPoint(0, box, 0, 0, 1, 1, 0, 9, 1));
    EXPECT_TRUE(sprite->masksHeld);
    // Column 8 is bit 7 of the same byte and must stay clear, which catches a shift that is off by
    // one; column 0 checks the first byte.
    EXPECT_FALSE(sprite->CollisionPoint(0, box, 0, 0, 1, 1, 0, 8, 1));
    EXPECT_FALSE(sprite->CollisionPoint(0, box, 0, 0, 1, 1, 0, 0, 1));
}

TEST_F(SpriteLoadTest, EmptySlotsAndLookupsOfMissingSprites) {
    // The null record still takes slot 1, so "c" keeps index 2 and resource indices stored
    // elsewhere would stay right.
    LoadedFile file(R"([{"name": "a", "width": 2, "height": 2}, null, {"name": "c", "width": 2, "height": 2}])");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_CountExisting(), 2);
    EXPECT_EQ(Sprite_Data(1), nullptr);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    // -1 and 3 are the nearest indices outside a table of three slots.
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_EQ(Sprite_Data(-1), nullptr);
    EXPECT_EQ(Sprite_Find("c"), 2);
    EXPECT_EQ(Sprite_Find("b"), -1);
    EXPECT_STREQ(Sprite_Data(2)->name, "c");
}

TEST_F(SpriteLoadTest, SkeletonSpriteTheRuntimeRefusesIsReportedAndKept) {
    // The capture must exist before the file is loaded, because the report is printed during the
    // load.
    image_test::ReleaseCapture console;
    // Body: version 2, description length 0, atlas length 0, page count 0.
    LoadedFile file(R"([{"name": "sprHero", "kind": 2, "body_words": [2, 0, 0, 0]}])");
    ASSERT_TRUE(file.loaded);
    ASSERT_TRUE(Sprite_Exists(0));
    EXPECT_EQ(Sprite_Data(0)->kind, kSpriteSkeleton);
    // The frame count is set for the kind, whatever the runtime says of the data.
    EXPECT_EQ(Sprite_Data(0)->frameCount, kSkeletonFrameCount);
    const std::string bar(77, '!');
    // The search stops at the dash because the words after it are the runtime's own reason.
    EXPECT_NE(console.text.find(bar + "\n" + bar + "\nSpine Error Detected: sprHero - "), std::string::npos)
        << console.text;
}

TEST_F(SpriteLoadTest, SkeletonPageThatRunsPastTheFileFailsTheChunk) {
    image_test::ReleaseCapture console;
    // Version 2, empty texts, one page of 4 x 4 that claims 999999 bytes.
    LoadedFile file(R"([{"name": "s", "kind": 2, "body_words": [2, 0, 0, 1, 4, 4, 999999]}])");
    // A refused skeleton keeps its slot, but a page length that cannot fit in the file fails the
    // chunk, so not even the sprite's slot appears.
    EXPECT_FALSE(file.loaded);
    EXPECT_EQ(Sprite_Count(), 0);
}

// The body of a vector record as JSON words: the body version (with no frame entries from 8 on),
// then the vector data.
std::string VectorBody(int version) {
    VectorWords w;
    // The 1 after the header is the item count, the word that the damaged-data test below
    // overwrites.
    w.Header(version).I(1).RectShape(version, 1, 0xFF0000FFu, 0, 0, 12, 6);
    // Three frames of 12 x 6, each showing item 0 at depth 1.
    w.Timeline(3, 12, 6);
    for (int f = 0; f < 3; ++f) w.Frame(1).Object(0, 1);
    std::string json = "[" + std::to_string(version) + (version >= 8 ? ", 0" : "");
    for (uint32_t word : w.words) json += ", " + std::to_string(word);
    return json + "]";
}

TEST_F(SpriteLoadTest, VectorRecordsOfVersionsFourAndEightLoadTheirTimeline) {
    for (int version : {4, 8}) {
        LoadedFile file(R"([{"name": "sprShape", "kind": 1, "width": 99, "height": 99, "origin": [2, 1],
                             "bbox": [0, 0, 98, 98], "body_words": )" +
                        VectorBody(version) + "}]");
        ASSERT_TRUE(file.loaded) << version;
        CSprite* sprite = Sprite_Data(0);
        ASSERT_NE(sprite->vectorData, nullptr) << version;
        EXPECT_EQ(sprite->vectorData->version, version);
        EXPECT_EQ(sprite->kind, kSpriteVector);
        EXPECT_EQ(sprite->frameCount, 3);
        // The timeline's 12 x 6 replaces the 99 x 99 of the record, which is deliberately
        // different so that the source of the size shows.
        EXPECT_EQ(sprite->width, 12);
        EXPECT_EQ(sprite->height, 6);
        // Not precise: the record's box and origin stay.
        EXPECT_EQ(sprite->bbox.right, 98);
        EXPECT_EQ(sprite->xOrigin, 2);
        EXPECT_TRUE(sprite->ShapeContainsPoint(1, 0, 0, 0, 1, 1, 11, 5));
    }
}

// The data-file tool writes vector records in each layout; version 8 names its frame entries.
TEST_F(SpriteLoadTest, VectorRecordsWrittenByTheToolLoadInEachLayout) {
    for (int version : {4, 6, 8}) {
        const std::string entries = version == 8 ? R"("entries": ["TPAG#0"], )" : "";
        LoadedFile file(R"([{"name": "sprFlag", "kind": 1, "width": 20, "height": 10, "vector": {"version": )" +
                            std::to_string(version) + ", " + entries + R"("shapes": [
                            {"id": 3, "colour": "0xFF0000FF", "points": [0, 0, 10, 0, 10, 10, 0, 10]}],
                            "frames": [{"objects": [{"item": 0, "depth": 1}]},
                                       {"objects": [{"item": 0, "depth": 1, "x": 10}]}]}}])",
                        R"([{"x": 0, "y": 0, "w": 4, "h": 4}])");
        ASSERT_TRUE(file.loaded) << version;
        CSprite* sprite = Sprite_Data(0);
        ASSERT_NE(sprite->vectorData, nullptr) << version;
        EXPECT_EQ(sprite->vectorData->version, version);
        EXPECT_EQ(sprite->frameCount, 2);
        EXPECT_EQ(sprite->width, 20);
        // The second frame moves its object by x 10, which is stored as 200: twenty units for one
        // pixel.
        EXPECT_EQ(sprite->vectorData->timeline.frames[1].objects[0].matrix[12], 200.0f);
        EXPECT_TRUE(sprite->ShapeContainsPoint(3, 0, 0, 0, 1, 1, 5, 5));
        // Only the version 8 record names an entry, so only that pass may find one.
        EXPECT_EQ(sprite->GetFrameEntry(0) != nullptr, version == 8);
    }
}

TEST_F(SpriteLoadTest, DamagedVectorDataLeavesTheSpriteWithoutFrames) {
    image_test::ReleaseCapture console;
    std::string body = VectorBody(4);
    // An item count far beyond the data.
    body.replace(body.find("[4, 0, 1,"), 9, "[4, 0, 99999,");
    LoadedFile file(R"([{"name": "broken", "kind": 1, "body_words": )" + body + R"(}, {"name": "next"}])");
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(Sprite_Data(0)->vectorData, nullptr);
    EXPECT_EQ(Sprite_Data(0)->frameCount, 0);
    // The second record shows that loading goes on after the damaged one.
    EXPECT_TRUE(Sprite_Exists(1));
    EXPECT_NE(console.text.find("Vector sprite broken: damaged vector data"), std::string::npos) << console.text;
}

TEST_F(SpriteLoadTest, MasksThatRunPastTheFileFailTheChunk) {
    LoadedFile file(R"([{"name": "s", "width": 64, "height": 64, "frame_count": 1, "collision": "precise"}])");
    ASSERT_TRUE(file.loaded);
    // Claim 1000 masks in place of 1: the check must catch it before anything is read.
    std::vector<uint8_t> bytes = file.bytes;
    CSprite* sprite = Sprite_Data(0);
    // The mask count is the 32-bit word just before the packed bits, so stepping back four bytes
    // from them gives its offset in the file.
    const size_t countAt = sprite->packedMasks - file.block.Data() - 4;
    // Little-endian E8 03 is 1000; the two upper bytes are already zero because the count was 1.
    // One 64 x 64 mask takes 8 * 64 = 512 bytes, so the claim is 512000 bytes.
    bytes[countAt] = 0xE8;
    bytes[countAt + 1] = 0x03;
    GameFileBlock broken = GameFileBlock::Copy(bytes.data(), bytes.size());
    image_test::ReleaseCapture console;
    EXPECT_FALSE(GameFile_LoadChunks(broken));
    EXPECT_NE(console.text.find("packed collision masks"), std::string::npos) << console.text;
}

}  // namespace
