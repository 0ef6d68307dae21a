// The script-visible sprite built-ins.

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueTesting.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Runner/Functions.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/Image.h"
#include "Files/Image/ImageTestFixtures.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Sprite/SpriteTesting.h"

using namespace sprite_test;

namespace {

// Runs the built-ins by name through the function table, as a script would, against a sprite table
// emptied before each test. The tests therefore rely on fixed ids: the first sprite created has
// index 0, the next 1.
class SpriteFunctionsTest : public SandboxTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the sprites are released while
        // what it provides still exists.
        SandboxTest::SetUp();
        Function_AddTable(Sprite_QueryBuiltins);
        Function_AddTable(Sprite_CreationBuiltins);
        Function_RegisterGroup("Graphic..", false);
        Sprite_Free();
        SpriteServices_Reset();
        // Tests search this global text for part of a message, so a message left by an earlier
        // test would make them pass wrongly.
        g_LastError.clear();
    }
    void TearDown() override {
        Sprite_Free();
        SpriteServices_Reset();
        SandboxTest::TearDown();
    }

    // Calls a built-in with no self or other instance, so only functions that work without one can
    // be tested this way. An unknown name fails the test, and a null record is not called. The
    // caller owns the result and must free it when it holds a string or an array.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        const BuiltinFunction* record = Function_Record(index);
        ScriptValue result;
        if (record) record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }
    // Reads the real field without looking at the kind, so it suits only functions that answer
    // with a plain number.
    double Number(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).real; }
    std::string Text(const char* name, std::vector<ScriptValue> args) {
        ScriptValue value = Call(name, std::move(args));
        const char* text = ScriptValue_GetCString(&value);
        // The text is copied before the value is freed, because the pointer is obtained from that
        // value. A null pointer becomes an empty string.
        std::string out = text ? text : "";
        ScriptValue_Free(&value);
        return out;
    }

    // A two-frame run-time sprite of 4 x 2.
    int TwoFrames() {
        const int index = Sprite_CreateEmpty();
        // Frame 0 is filled in its two left columns and frame 1 in its two right ones. Together
        // they cover columns 0 to 3, which is why the tests expect a right edge of 3.
        MakeFrames(*Sprite_Data(index), 4, 2, {{O, O, _, _, O, O, _, _}, {_, _, O, O, _, _, O, O}});
        return index;
    }
};

TEST_F(SpriteFunctionsTest, GettersOfMissingSprites) {
    // The table is empty, so every id used in this test is missing, whether negative or past the
    // end. Number getters answer -1, the existence test 0 and the name getter a fixed text.
    EXPECT_EQ(Number("sprite_get_number", {N(-1)}), -1);
    EXPECT_EQ(Number("sprite_get_width", {N(3)}), -1);
    EXPECT_EQ(Number("sprite_exists", {N(0)}), 0);
    EXPECT_EQ(Text("sprite_get_name", {N(-1)}), "<undefined>");
    CapturedConsole& captured = console;
    EXPECT_EQ(Number("sprite_get_speed", {N(7)}), -1);
    EXPECT_NE(captured.text.find("Sprite id 7 not found\n"), std::string::npos);
    EXPECT_EQ(Number("sprite_delete", {N(7)}), -1);
}

TEST_F(SpriteFunctionsTest, GettersAndSettings) {
    const int s = TwoFrames();
    EXPECT_EQ(Number("sprite_exists", {N(s)}), 1);
    EXPECT_EQ(Number("sprite_get_number", {N(s)}), 2);
    EXPECT_EQ(Number("sprite_get_bbox_right", {N(s)}), 3);
    EXPECT_EQ(Text("sprite_get_name", {N(s)}), "__newsprite0");

    // The x offset comes before the y offset, so the getter below must answer 2 and not 1.
    Call("sprite_set_offset", {N(s), N(2), N(1)});
    EXPECT_EQ(Number("sprite_get_xoffset", {N(s)}), 2);
    Call("sprite_set_bbox", {N(s), N(1), N(0), N(1), N(0)});  // automatic mode: ignored
    EXPECT_EQ(Number("sprite_get_bbox_right", {N(s)}), 3);
    // A refused mode leaves the old one in place, so the getter still answers 0.
    Call("sprite_set_bbox_mode", {N(s), N(3)});  // not a mode
    EXPECT_EQ(Number("sprite_get_bbox_mode", {N(s)}), 0);
    // In mode 2 the box is set by hand, so the same sprite_set_bbox call that was ignored above
    // now moves the right edge from 3 to 1.
    Call("sprite_set_bbox_mode", {N(s), N(2)});
    Call("sprite_set_bbox", {N(s), N(1), N(0), N(1), N(0)});
    EXPECT_EQ(Number("sprite_get_bbox_right", {N(s)}), 1);
    Call("sprite_set_speed", {N(s), N(12.5), N(1)});
    EXPECT_EQ(Number("sprite_get_speed", {N(s)}), 12.5);
    EXPECT_EQ(Number("sprite_get_speed_type", {N(s)}), 1);
    Call("sprite_set_precise", {N(s), N(0)});
    EXPECT_EQ(Number("sprite_get_precise", {N(s)}), 0);
    // Turning precise collision off also drops the collision masks, not just the flag.
    EXPECT_FALSE(Sprite_Data(s)->masksHeld);
}

TEST_F(SpriteFunctionsTest, SetPreciseRefusesVectorSpritesWithoutMasks) {
    const int s = Sprite_CreateEmpty();
    // The kind is set by hand on an empty sprite, which gives a vector sprite without loading
    // vector data.
    Sprite_Data(s)->kind = kSpriteVector;
    Sprite_Data(s)->precise = false;
    Call("sprite_set_precise", {N(s), N(1)});
    EXPECT_NE(g_LastError.find("sprite_set_precise: can't set precise collision on vector sprite"), std::string::npos);
    EXPECT_FALSE(Sprite_Data(s)->precise);
    // Turning precise off is not an error for this kind; the flag simply stays clear.
    Call("sprite_set_precise", {N(s), N(0)});
    EXPECT_FALSE(Sprite_Data(s)->precise);
}

TEST_F(SpriteFunctionsTest, CollisionMaskTakesTheToleranceFromTheLowByte) {
    const int s = Sprite_CreateEmpty();
    // The two pixels have alpha 128 and 127, one on each side of the tolerance of 127 used below.
    MakeFrames(*Sprite_Data(s), 2, 1, {{0x80FFFFFFu, 0x7FFFFFFFu}});
    // The flag starts clear, so finding it set afterwards proves that the kMaskPrecise argument
    // did it.
    Sprite_Data(s)->precise = false;
    // 0x17F: the low byte 0x7F is the tolerance, so only alpha 0x80 is above it.
    Call("sprite_collision_mask", {N(s), N(1), N(0), N(0), N(0), N(0), N(0), N(kMaskPrecise), N(0x17F)});
    EXPECT_TRUE(Sprite_Data(s)->precise);
    // 128 is above 127 and gives 1; 127 equals the tolerance and gives 0.
    EXPECT_EQ(MaskOf(*Sprite_Data(s), 0), (std::vector<uint8_t>{1, 0}));
}

TEST_F(SpriteFunctionsTest, AddAndReplaceForms) {
    image_test::PngSpec spec;
    spec.width = 6;
    spec.height = 2;
    // Four bytes for each of the 6 x 2 pixels, all 255, make an opaque white image.
    spec.rows.assign(6 * 2 * 4, 255);
    const image_test::Bytes png = image_test::EncodePng(spec);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before sprite_add reads it.
    std::ofstream(game + "/six.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    ScriptValue name = TestString("six.png");
    // The six-argument form. The image is cut into the given number of frames, so 6 pixels over 2
    // frames give a width of 3.
    const double added = Number("sprite_add", {name, N(2), N(0), N(0), N(1), N(1)});
    ASSERT_EQ(added, 0);
    EXPECT_EQ(Number("sprite_get_width", {N(0)}), 3);
    EXPECT_EQ(Number("sprite_get_precise", {N(0)}), 0);  // the short form is never precise
    // The eight-argument form takes a precise flag right after the frame count, and here it is 1.
    // The new sprite gets the next id, 1.
    EXPECT_EQ(Number("sprite_add", {name, N(3), N(1), N(0), N(0), N(0), N(0), N(0)}), 1);
    EXPECT_EQ(Number("sprite_get_precise", {N(1)}), 1);
    EXPECT_EQ(Number("sprite_add", {name, N(1)}), -1);  // no such form

    // Replacing keeps id 1 but swaps its frames: one frame now spans the full width of 6.
    EXPECT_EQ(Number("sprite_replace", {N(1), name, N(1), N(0), N(0), N(0), N(0)}), 1);
    EXPECT_EQ(Number("sprite_get_width", {N(1)}), 6);
    EXPECT_EQ(Number("sprite_replace", {N(9), name, N(1), N(0), N(0), N(0), N(0)}), -1);
    // sprite_replace_alpha loads, but always answers -1.
    EXPECT_EQ(Number("sprite_replace_alpha", {N(1), name, N(2), N(0), N(0), N(0), N(0)}), -1);
    // The width went from 6 to 3, so the two frames were loaded in spite of the answer of -1.
    EXPECT_EQ(Number("sprite_get_width", {N(1)}), 3);
    ScriptValue_Free(&name);
}

// Each case gives one pair of sprites and the message it must raise, which fixes both which kinds
// are refused and which side is named.
TEST_F(SpriteFunctionsTest, AssignAndMergeCheckTheirSpritesInOrder) {
    const int bitmap = TwoFrames();
    const int vector = Sprite_CreateEmpty();
    Sprite_Data(vector)->kind = kSpriteVector;
    const int skeleton = Sprite_CreateEmpty();
    Sprite_Data(skeleton)->kind = kSpriteSkeleton;
    struct Case {
        const char* function;
        int destination, source;
        const char* message;
    };
    const Case cases[] = {
        {"sprite_assign", bitmap, 99, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", vector, skeleton,
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", skeleton, vector,
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", skeleton, bitmap,
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", 99, bitmap, "Cannot merge to or from non-existing sprite"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the message found belongs to this call and not to the one
        // before.
        g_LastError.clear();
        Call(c.function, {N(c.destination), N(c.source)});
        EXPECT_NE(g_LastError.find(c.message), std::string::npos) << c.function << ": " << g_LastError;
    }
    // The copy has its own index and frames. Merging the two frames of the original into it gives
    // 2 + 2 = 4.
    const int copy = static_cast<int>(Number("sprite_duplicate", {N(bitmap)}));
    EXPECT_EQ(Number("sprite_get_number", {N(copy)}), 2);
    g_LastError.clear();
    Call("sprite_merge", {N(copy), N(bitmap)});
    EXPECT_EQ(g_LastError, "");
    EXPECT_EQ(Number("sprite_get_number", {N(copy)}), 4);
}

TEST_F(SpriteFunctionsTest, SaveStripWritesFramesSideBySide) {
    const int s = TwoFrames();
    ScriptValue file = TestString("strip.png");
    Call("sprite_save_strip", {N(s), file});
    std::string bytes;
    ASSERT_TRUE(LoadSave_LoadSaveFile("strip.png", bytes));
    int width = 0, height = 0;
    // Decodes the saved file again, so the test checks the pixels actually written and not the
    // sprite's own bitmaps.
    uint8_t* pixels = Image_DecodePNG(bytes.data(), int(bytes.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 2);
    // Pixels are stored row by row with four bytes each, alpha last. For (6, 1) in a width of 8
    // that is (8 + 6) * 4 + 3 = 59.
    auto alpha = [&](int x, int y) { return pixels[(y * width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 255);
    EXPECT_EQ(alpha(2, 0), 0);
    // Column 6 of the strip is column 2 of frame 1, which is filled there; column 2 of the strip
    // is the empty part of frame 0.
    EXPECT_EQ(alpha(6, 1), 255);
    // The decoder keeps the pixel buffer and releases it here, so the alpha helper must not be
    // used after this line.
    Image_ReleasePNG();

    ScriptValue one = TestString("one.png");
    Call("sprite_save", {N(s), N(1), one});
    EXPECT_TRUE(LoadSave_SaveFileExists("one.png"));
    // Frame 5 does not wrap round in a sprite of two frames. The file already exists from the call
    // above, so only the console message can show the failure.
    Call("sprite_save", {N(s), N(5), one});
    EXPECT_NE(console.text.find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
    ScriptValue_Free(&file);
    ScriptValue_Free(&one);
}

TEST_F(SpriteFunctionsTest, SaveStripOfAPageSpriteWritesNothing) {
    // This sprite's frame is only an entry on a texture page, so it has no bitmap of its own to
    // save.
    LoadedFile data(R"([{"name": "s", "width": 4, "height": 4, "frames": [{"page_entry": "TPAG#0"}]}])",
                    R"([{"x": 0, "y": 0, "w": 4, "h": 4}])");
    ASSERT_TRUE(data.loaded);
    ScriptValue file = TestString("page.png");
    Call("sprite_save_strip", {N(0), file});
    EXPECT_NE(console.text.find("sprite_save_strip() failed - Missing bitmap data\n"), std::string::npos);
    EXPECT_FALSE(LoadSave_SaveFileExists("page.png"));
    ScriptValue_Free(&file);
}

TEST_F(SpriteFunctionsTest, PrefetchAndFlushMoveFrameTextures) {
    // Textures need a device, and this one must live until the end of the test.
    const HeadlessDevice device;
    ASSERT_TRUE(device.ok);
    const int s = TwoFrames();
    const int texture = Sprite_Data(s)->textures[1];
    EXPECT_TRUE(TextureResident(texture));  // preloaded
    EXPECT_EQ(Number("sprite_flush", {N(s)}), 0);
    EXPECT_FALSE(TextureResident(texture));
    EXPECT_EQ(Number("sprite_prefetch", {N(s)}), 0);
    EXPECT_TRUE(TextureResident(texture));

    const int vector = Sprite_CreateEmpty();
    Sprite_Data(vector)->kind = kSpriteVector;
    // The two failures differ: an unsupported kind answers -1, while a missing id is reported on
    // the console and answers 0.
    EXPECT_EQ(Number("sprite_flush", {N(vector)}), -1);
    EXPECT_EQ(Number("sprite_flush", {N(42)}), 0);
    EXPECT_NE(console.text.find("sprite_flush: Sprite id 42 not found\n"), std::string::npos);

    // A missing id inside the array is reported but does not make the call fail. The texture was
    // resident after the prefetch above, so its absence shows that the valid sprite was flushed.
    ScriptValue list = TestArray({double(s), 42});
    EXPECT_EQ(Number("sprite_flush_multi", {list}), 0);
    EXPECT_FALSE(TextureResident(texture));
    EXPECT_NE(console.text.find("sprite_flush_multi: Sprite id 42 not found\n"), std::string::npos);
    // The vector sprite comes first, so the valid one after it is never reached and its texture
    // stays flushed.
    ScriptValue stop = TestArray({double(vector), double(s)});
    EXPECT_EQ(Number("sprite_prefetch_multi", {stop}), -1);
    EXPECT_FALSE(TextureResident(texture));  // the call stopped at the vector sprite
    EXPECT_EQ(Number("sprite_prefetch_multi", {N(3)}), -1);
    EXPECT_NE(console.text.find("sprite_prefetch_multi: parameter should be array of sprite indices\n"),
              std::string::npos);
    ScriptValue_Free(&list);
    ScriptValue_Free(&stop);
}

TEST_F(SpriteFunctionsTest, TexturesAndUvsOfFrames) {
    LoadedFile data(R"([{"name": "s", "width": 8, "height": 4, "frames": [{"page_entry": "TPAG#0"}]}])",
                    R"([{"x": 16, "y": 8, "w": 6, "h": 4, "xoffset": 1, "bw": 8, "bh": 4}])");
    ASSERT_TRUE(data.loaded);
    // Texture coordinates are divided by this page size, 64 across and 32 down.
    CBitmap32 page(64, 32, 0);
    GR_Texture_Shutdown();  // an empty table: the page's texture takes id 0, which its entries name
    ASSERT_EQ(SpriteTexture_Create(&page), 0);
    ScriptValue uvs = Call("sprite_get_uvs", {N(0), N(0)});
    ASSERT_TRUE(uvs.IsArray());
    // In order: left 0.25, top 0.25, right (16 + 6) / 64, bottom (8 + 4) / 32, the trimmed offsets
    // 1 and 0, then the share of the full frame the entry covers, 6 / 8 across and 4 / 4 down.
    const std::vector<double> expected = {16 / 64.0, 8 / 32.0, 22 / 64.0, 12 / 32.0, 1, 0, 6 / 8.0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(uvs.arr->rows[0].items[i].real, expected[i]) << i;
    ScriptValue_Free(&uvs);

    // A page sprite answers with a handle to its page entry, while a sprite made at run time
    // answers with the texture id of the frame itself.
    ScriptValue handle = Call("sprite_get_texture", {N(0), N(0)});
    EXPECT_EQ(handle.Kind(), VALUE_PTR);
    EXPECT_EQ(TexturePage_FromHandle(handle.v64), Sprite_Data(0)->GetFrameEntry(0));
    const int own = TwoFrames();
    ScriptValue texture = Call("sprite_get_texture", {N(own), N(1)});
    EXPECT_EQ(texture.v64, Sprite_Data(own)->textures[1]);
    Call("sprite_get_texture", {N(5), N(0)});
    EXPECT_NE(g_LastError.find("Trying to get texture from non-existing sprite."), std::string::npos);
}

}  // namespace
