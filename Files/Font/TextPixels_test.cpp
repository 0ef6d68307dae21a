// Text drawn on the GPU (headless), compared with golden images: a line in a sprite font and a line
// in a font made from a TrueType file. Set RUNNER_UPDATE_GOLDEN=1 to write the images anew.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/File/LoadSave.h"
#include "Files/Font/FontTesting.h"
#include "Files/Font/Font_FreeType.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

namespace {

// Text is drawn through the device into a small off-screen render target, read back into memory
// and judged by its pixels. The fixture prepares the device, a pixel-space projection, blending
// and a black background before a test body runs, and takes them down afterwards. The bodies
// choose a font and draw; Pixels flushes the queued vertices and reads the target, and
// ExpectGolden builds on it to compare the picture with a stored one. The underscore test has no
// stored picture and examines rows and columns of the pixels itself.
constexpr int kWidth = 96, kHeight = 24;
constexpr const char* kFaceFolder = "/usr/share/fonts/truetype/dejavu";

class TextPixels : public ::testing::Test {
protected:
    void SetUp() override {
        savedRelease_ = ReleaseConsole;
        ReleaseConsole = &console_;
        StateManager_Reset();
        GR_Texture_ClearTable();
        GR_InstallBackEndServices();  // as start-up does
        // Skipping here leaves target_ null, and TearDown still runs after a skipped SetUp, so it
        // uses that pointer to tell whether there is anything to take down.
        if (!GR_D3D_InitDisplay(nullptr, kWidth, kHeight, 0) || !g_D3DDisplay.hasDevice) {
            GTEST_SKIP() << "no headless GPU device: " << console_.text;
        }
        target_ = GR_D3D_CreateTexture(kWidth, kHeight, 0, TextureCreate_RenderTarget, 6);
        ASSERT_TRUE(GR_D3D_PushRenderTarget());
        GR_D3D_SetRenderTarget(0, target_);
        GR_D3D_SetViewport(0, 0, kWidth, kHeight);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Maps pixels to clip space with the origin at the top left: x 0..96 becomes -1..1 and y
        // 0..24 becomes 1..-1, so the point (48, 12) lands on (0, 0). The translation sits in the
        // last row, as for row vectors.
        const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        GR_D3D_SetMatrices(identity, identity, projection);
        StateManager_SetRenderState(RS_ZTestEnable, 0);
        StateManager_SetRenderState(RS_BlendEnable, 1);
        StateManager_SetRenderState(RS_SrcBlend, 5);   // source alpha
        StateManager_SetRenderState(RS_DestBlend, 6);  // inverse source alpha
        for (int s : {SS_MagFilter, SS_MinFilter, SS_MipFilter}) StateManager_SetSamplerState(0, s, 0);
        // The black background matters to the tests: white text on it makes the red channel alone
        // a measure of coverage.
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
        Font_Init();
        Text_Shutdown();  // a default font made before this device holds none of its textures
        Draw_SetColour(0xFFFFFF);
        Draw_SetAlpha(1.0);
    }

    void TearDown() override {
        // Queued vertices are flushed while the fonts and the target still exist, and the target
        // is popped before its texture is freed. The device goes last.
        if (target_) {
            VertexBuilder_Flush();
            Text_Shutdown();
            Font_Shutdown();
            GR_D3D_PopRenderTarget();
            GR_D3D_ResetRenderTargets();
            GR_D3D_FreeTexture(target_);
            GR_Texture_Shutdown();
            GR_D3D_Shutdown();
        }
        Draw_ResetColour();
        ReleaseConsole = savedRelease_;
    }

    // The target as opaque RGBA (colour only: alpha is set to 255).
    std::vector<uint8_t> Pixels() {
        VertexBuilder_Flush();
        uint8_t* block = GR_D3D_ReadTexturePixels(target_, 0, 0, kWidth, kHeight);
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        EXPECT_NE(block, nullptr);
        // EXPECT_NE does not stop the function, so a failed read must not reach memcpy; the result
        // is then a black image of the right size.
        if (block) std::memcpy(rgba.data(), block, rgba.size());
        Mem_Free(block);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return rgba;
    }

    void ExpectGolden(const std::string& name) {
        const std::vector<uint8_t> rgba = Pixels();
        ExpectMatchesGolden(rgba, kWidth, kHeight, Fixture_Path("fonts/" + name + ".png"));
        // Counts pixels by red alone, one byte in four. More than 20 must be lit, so a blank
        // picture fails even if the stored image is blank as well.
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 0;
        EXPECT_GT(lit, 20) << "nothing was drawn";
    }

    FontConsole console_;
    tagIConsole* savedRelease_ = nullptr;
    TextureD3D* target_ = nullptr;
};

// Ten 5 × 7 frames of blocky digits on one texture: each digit's segments lit in white.
int MakeDigitTexture() {
    static const char* const kDigits[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                            "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // Ten digits at a pitch of 6 take 60 of the 64 columns, and their 7 rows fit in 8.
    const int width = 64, height = 8;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int d = 0; d < 10; ++d) {
        // Digit d starts at column d * 6, so 7 starts at column 42. Its sixth column stays
        // transparent and separates it from the next digit.
        auto lit = [&](int x, int y) { pixels[static_cast<size_t>(y) * width + d * 6 + x] = 0xFFFFFFFFu; };
        for (const char* s = kDigits[d]; *s; ++s) {
            for (int i = 0; i < 5; ++i) {
                // Segments a, g and d are the bars in rows 0, 3 and 6; b and c are the right
                // column above and below the middle, f and e the left one. The halves share row 3,
                // so digit 1, "bc", lights column 4 from row 0 to row 6.
                switch (*s) {
                    case 'a': lit(i, 0); break;
                    case 'g': lit(i, 3); break;
                    case 'd': lit(i, 6); break;
                    case 'b':
                        if (i < 4) lit(4, i);
                        break;
                    case 'c':
                        if (i < 4) lit(4, 3 + i);
                        break;
                    case 'f':
                        if (i < 4) lit(0, i);
                        break;
                    case 'e':
                        if (i < 4) lit(0, 3 + i);
                        break;
                }
            }
        }
    }
    return GR_Texture_CreateFromData(width, height, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
}

TEST_F(TextPixels, SpriteFontLine) {
    PageSprites sprites;
    int texture = MakeDigitTexture();
    ASSERT_GE(texture, 0);
    sprites.Add(3, 10, 6, 7, {}, {}, texture);
    Draw_SetColour(0xFFFFFF);
    Draw_SetAlpha(1.0);
    Text_SetFont(Font_AddSprite(3, '0', false, 1));
    Text_Draw(4, 4, "0123 456789", -1, -1);
    // Angle 0 takes the unrotated branch of DrawTransformed, here with the width doubled and the
    // height kept.
    Text_DrawTransformed(4, 14, "2024", -1, -1, 2, 1, 0);
    ExpectGolden("sprite_font_line");
}

TEST_F(TextPixels, FreeTypeFontLine) {
    if (!std::filesystem::exists(std::string(kFaceFolder) + "/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu fonts";
    const std::string savedGame = LoadSave_GetGameDirectory();
    LoadSave_SetGameDirectory(kFaceFolder);
    Font_SetDynamicTextureSize(1024);
    int font = Font_Add("DejaVuSans.ttf", 10, false, false, 32, 127);
    // The directory is put back before the assertion below, which would otherwise leave the
    // function with the font folder still in force.
    LoadSave_SetGameDirectory(savedGame.c_str());
    ASSERT_GT(Font_Get(font)->GlyphCount(), 0) << console_.text;
    Text_SetFont(font);
    Text_Draw(2, 2, "Fonts: Ag 12!", -1, -1);
    ExpectGolden("freetype_font_line");
}

TEST_F(TextPixels, DefaultFontLine) {
    Text_SetFont(-1);
    Text_Draw(2, 3, "Abc {42}", -1, -1);
    ExpectGolden("default_font_line");
}

// The underscore lies below the face's descender: its ink must still reach the page. In the lowest
// row that has ink, each underscore is a bar across its advance, and 'a' and 'b' have none.
TEST_F(TextPixels, DefaultFontKeepsUnderscores) {
    Text_SetFont(-1);
    const char* text = "a_b__";
    const int left = 2, top = 3;
    Text_Draw(left, top, text, -1, -1);
    const std::vector<uint8_t> rgba = Pixels();
    // The threshold ignores faint edge pixels, so only solid ink counts.
    auto lit = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * kWidth + x) * 4] > 128; };
    int lowest = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (lit(x, y)) lowest = y;
        }
    }
    ASSERT_GE(lowest, 0) << "nothing was drawn";
    const int shift = Text_FontInUse()->GetShift('_');
    // The check below expects shift - 2 lit columns, which would prove nothing if that were 0.
    ASSERT_GT(shift, 2);
    for (int i = 0; text[i]; ++i) {
        int count = 0;
        // Treats the advance of '_' as the pitch of all characters, so this needs a default font
        // of fixed width. The first and last column of a cell are left out: with a shift of 8,
        // character 1 covers columns 11 to 16, which is 6 columns.
        for (int x = left + i * shift + 1; x < left + (i + 1) * shift - 1; ++x) count += lit(x, lowest);
        if (text[i] == '_') {
            EXPECT_EQ(count, shift - 2) << "underscore " << i << " in row " << lowest;
        } else {
            EXPECT_EQ(count, 0) << "'" << text[i] << "' reaches row " << lowest;
        }
    }
}

}  // namespace
