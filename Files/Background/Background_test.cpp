// Backgrounds: images over the device's texture limit, the table's names and slots, duplicating a
// background of the data file, and the built-ins' failure results and texts.

#include "Files/Background/Background.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Background/Function_Background.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Sprite/SpriteTesting.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"

namespace {

// Exercises backgrounds through the table functions, the records and the script built-ins. This
// helper makes images of one colour, and the fixture starts each test with an empty table and a
// captured console, so expected indices and messages are exact. The tests cover oversized images,
// naming and deleting slots, duplicating a background that draws from a page, and the results of
// built-ins for missing backgrounds. Built-ins are called by name through the function table, as a
// script would reach them.
std::unique_ptr<TBitmap> Image(int width, int height, uint32_t pixel) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, pixel);
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), width, height));
    return std::unique_ptr<TBitmap>(loader ? loader->CreateBitmap(0) : nullptr);
}

// Redirects the global console to its own for the length of a test and restores the former one
// afterwards.
class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override {
        Function_AddTable(Background_Builtins);
        saved_ = ReleaseConsole;
        ReleaseConsole = &console;
        g_Headless = true;
        SpriteServices_Reset();
        // Indices in the tests count from 0, so backgrounds left by an earlier test have to go
        // first.
        Background_Free();
        g_LastError.clear();
    }
    void TearDown() override {
        Background_Free();
        SpriteServices_Reset();
        ReleaseConsole = saved_;
        g_LastError.clear();
    }

    // Looks the built-in up and calls it without instances. An unknown name is recorded as a
    // failure, and a missing record gives back the default result.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        // Set before the call so that messages naming the running built-in, such as
        // "background_flush: ...", come out as expected.
        Builtin_SetCurrentName(name);
        if (const BuiltinFunction* record = Function_Record(index)) {
            record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        }
        return result;
    }
    double Number(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).real; }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }

    CapturedConsole console;
    tagIConsole* saved_ = nullptr;
};

TEST_F(Backgrounds, AnImageOverTheTextureLimitIsMadeAtTheLimitInRed) {
    // The limit is the device's; without a device it is the texture code's own default.
    const int largest = GR_D3D_GetMaxTextureSize();
    // A limit of 0 or less would make the image sizes below meaningless, so the test stops here.
    ASSERT_GT(largest, 0);
    const int index = Background_NewSlot();
    CBackground* background = Background_Data(index);
    // Only the width is over the limit, which shows that the height of 100 is left alone. With a
    // limit of 4096 the image would be 5000 wide.
    background->CreateFromImage(Image(largest + 904, 100, 0xFF00FF00u).get(), false, false, false, true);
    EXPECT_EQ(background->width, largest);
    EXPECT_EQ(background->height, 100);
    ASSERT_NE(background->Bitmap(), nullptr);
    EXPECT_EQ(background->Bitmap()->GetWidth(), largest);
    // The last pixel of the last row shows that the fill reaches the far corner; the source image
    // was green.
    EXPECT_EQ(background->Bitmap()->Pixel(largest - 1, 99), 0xFF0000FFu);
    EXPECT_NE(console.text.find("Error creating background: image width or height exceeds maximum texture size of " +
                                std::to_string(largest) + "\n"),
              std::string::npos);
    // Within the limit nothing is replaced.
    console.text.clear();
    // Reuses the same background, so this also shows that creating an image replaces the former
    // one.
    background->CreateFromImage(Image(64, 32, 0xFF00FF00u).get(), false, false, false, true);
    EXPECT_EQ(background->Bitmap()->Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(console.text, "");
}

TEST_F(Backgrounds, TheTableNamesNewSlotsAndSkipsEmptyOnes) {
    const int a = Background_NewSlot(), b = Background_NewSlot();
    EXPECT_EQ(b, a + 1);
    EXPECT_STREQ(Background_GetName(b), ("__newbackground" + std::to_string(b)).c_str());
    // The table was empty at the start, so the two slots are 0 and 1 and their names are known.
    EXPECT_EQ(Background_Find("__newbackground1"), 1);
    EXPECT_TRUE(Background_Delete(a));
    // The slot is still in range after the first deletion but holds no record, so the second one
    // reports false.
    EXPECT_FALSE(Background_Delete(a));
    EXPECT_STREQ(Background_GetName(a), "<undefined>");
    EXPECT_EQ(Background_Find("__newbackground0"), -1);
    EXPECT_EQ(Background_Data(-1), nullptr);
    EXPECT_EQ(Background_Data(99), nullptr);
}

TEST_F(Backgrounds, DuplicatingAPageBackgroundGivesItsOwnBitmapTextureAndEntry) {
    const sprite_test::HeadlessDevice device;  // the page is read back from the device
    ASSERT_TRUE(device.ok);
    // A page of 8 × 4 pixels holding the background's 4 × 2 image at (2, 1).
    auto page = std::make_unique<CBitmap32>(8, 4, 0);
    // 8 × 4 pixels are 32 words, all in one colour, so the copied part can be recognised wherever
    // it is read from.
    for (int i = 0; i < 32; ++i) page->GetPixels()[i] = 0xFF0000FFu;
    const int texture = SpriteTexture_Create(page.get());
    // The stored size equals the drawn size, 4 / 4 = 1, so the extracted bitmap keeps 4 × 2
    // pixels.
    TexturePageEntry entry = {2, 1, 4, 2, 0, 0, 4, 2, 4, 2, static_cast<int16_t>(texture)};
    const int source = Background_NewSlot();
    CBackground* original = Background_Data(source);
    // Set directly with ownsEntry still false, which makes the entry count as a shared one of the
    // page table.
    original->entry = &entry;
    original->width = 4;
    original->height = 2;

    // Assign first shares the entry with the copy, then ExtractBitmap reads the rectangle back
    // from the device.
    const int copy = Background_Duplicate(source);
    ASSERT_GE(copy, 0);
    const CBackground* duplicate = Background_Data(copy);
    ASSERT_NE(duplicate->Bitmap(), nullptr);
    EXPECT_EQ(duplicate->Bitmap()->GetWidth(), 4);
    // (3, 1) is the last pixel of the 4 × 2 image, so a short row or a missing second row would
    // show.
    EXPECT_EQ(duplicate->Bitmap()->Pixel(3, 1), 0xFF0000FFu);
    EXPECT_GE(duplicate->TextureId(), 0);
    EXPECT_TRUE(duplicate->ownsEntry);
    // The source must go on using the page entry; only the copy gets one of its own.
    EXPECT_EQ(original->Entry(), &entry);
    original->entry = nullptr;  // the page entry is not the background's to free
    // The test made this texture itself, outside any background, so it has to free it too.
    GR_Texture_Free(texture);
}

// The table is empty for the failing calls, so every id in the list is missing.
TEST_F(Backgrounds, BuiltinsGiveTheirFailureResultsAndTexts) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* console;
    };
    const Case cases[] = {
        {"background_flush", {N(5)}, 0, "background_flush: Background id 5 not found\n"},
        {"background_prefetch", {N(-2)}, 0, "background_prefetch: Background id -2 not found\n"},
        {"background_prefetch_multi",
         {N(3)},
         -1,
         "background_prefetch_multi: parameter should be array of sprite indices\n"},
        {"background_get_transparent", {N(4)}, -1, ""},
        {"background_get_width", {N(4)}, -1, ""},
        {"background_exists", {N(4)}, 0, ""},
        {"background_add_background", {N(0)}, -1, "unsupported function"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, because the console text is compared as a whole and earlier
        // messages would add up.
        console.text.clear();
        EXPECT_EQ(Number(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(console.text, c.console) << c.name;
    }
    EXPECT_EQ(Number("background_delete", {N(4)}), 0);
    // This failure is reported as an error text and not on the console.
    EXPECT_NE(g_LastError.find("Trying to delete non-existing background."), std::string::npos);

    // Made from a colour or gradient: the next index, one above the last.
    const double first = Number("background_create_colour", {N(8), N(8), N(0xFF)});
    const double gradient = Number("background_create_gradient", {N(8), N(8), N(0), N(0xFFFFFF), N(1)});
    // Compared with the first index instead of a fixed number, as only the step of one matters
    // here.
    EXPECT_EQ(gradient, first + 1);
    EXPECT_EQ(Number("background_get_width", {N(gradient)}), 8);
    EXPECT_EQ(Number("background_get_preload", {N(gradient)}), 1);
    // A local file that exists nowhere makes no slot.
    ScriptValue missing;
    ScriptValue_SetString(&missing, "no-such-file.png");
    EXPECT_EQ(Number("background_add", {missing, N(0), N(0)}), -1);
    ScriptValue_Free(&missing);
    // The count is still one above the gradient's index, which proves that the failed call added
    // no slot.
    EXPECT_EQ(Background_Count(), static_cast<int>(gradient) + 1);
}

}  // namespace
