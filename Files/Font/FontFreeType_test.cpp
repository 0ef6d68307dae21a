// Fonts made from TrueType files through FreeType, and their glyph cache.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "Files/File/testing/SandboxFixture.h"
#include "Files/Font/FontTesting.h"
#include "Files/Font/Font_FreeType.h"
#include "Files/Font/GlyphCache.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds a real TrueType face to the sandbox and sets the font module's global settings to known
// values. TearDown sets them again, because tests change the antialiasing and the cache texture
// size.
class FreeTypeFontTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Skipping leaves SetUp here and the test body doesn't run, but TearDown still does, so
        // its calls must also work when the font module wasn't initialised by this method.
        if (!std::filesystem::exists(kFace)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        // Copied into the game folder so that the tests can name it as plain "face.ttf".
        std::filesystem::copy_file(kFace, game + "/face.ttf");
        Font_Init();
        Font_SetAntialiasing(true);
        Font_SetDynamicTextureSize(1024);
        Text_Reset();
    }
    void TearDown() override {
        // Tests leave a font selected through Text_SetFont, so the text state is reset before the
        // fonts are shut down. The sandbox goes last, as it deletes the folder the face was loaded
        // from.
        Text_Reset();
        Font_Shutdown();
        Font_SetAntialiasing(true);
        Font_SetDynamicTextureSize(1024);
        SandboxTest::TearDown();
    }
};

TEST_F(FreeTypeFontTest, FontFileBecomesGlyphRecordsAtTheAskedSize) {
    // Sizes in 26.6 fixed point count 64ths: 12 * 64 = 768.
    EXPECT_EQ(Font_CharSize26_6(12), 768);
    // The range -5 to 1000 is out of bounds at both ends; the font is expected to hold 0 to 255.
    int index = Font_Add("face.ttf", 12, true, false, -5, 1000);
    CFontZD* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    EXPECT_STREQ(font->name, "face.ttf");
    EXPECT_TRUE(font->bold);
    EXPECT_EQ(font->first, 0);
    EXPECT_EQ(font->last, 255);
    EXPECT_EQ(font->antialias, 3);
    ASSERT_NE(font->face, nullptr);
    // A point is 1/72 inch, so 12 * 96 / 72 = 16 pixels per em.
    EXPECT_EQ(font->face->size->metrics.y_ppem, 16);  // 12 points at 96 dpi
    // The whole map below 0x10000, plus the leading space entry, in code order, none cached yet.
    EXPECT_GT(font->GlyphCount(), 1000);
    EXPECT_EQ(font->GlyphAt(0)->code, 32);
    EXPECT_EQ(font->GlyphAt(1)->code, 32);
    // Code 32 stands at both index 0 and index 1, so the order is ascending but not strictly.
    for (int i = 1; i < font->GlyphCount(); ++i) ASSERT_LE(font->GlyphAt(i - 1)->code, font->GlyphAt(i)->code);
    EXPECT_FALSE(font->GlyphAt(1)->Cached());
    EXPECT_EQ(font->lineHeight, FontCeil26_6(font->face->size->metrics.height));
    EXPECT_GE(font->texture, 0);
    EXPECT_EQ(font->texture, font->cache->TextureId());
    // A found glyph is rendered into the cache on lookup.
    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Cached());
    EXPECT_GT(a->shift, 0);
}

TEST_F(FreeTypeFontTest, MissingFileGivesAFontWithoutGlyphs) {
    // The call still hands out an index that exists; measuring and drawing with that font must
    // work and give nothing.
    int index = Font_Add("nope.ttf", 12, false, false, 32, 127);
    EXPECT_NE(console.text.find("FreeType :: unable to find font file nope.ttf\n"), std::string::npos) << console.text;
    ASSERT_TRUE(Font_Exists(index));
    EXPECT_EQ(Font_Get(index)->GlyphCount(), 0);
    Text_SetFont(index);
    EXPECT_EQ(Text_Width("abc", -1), 0);
    QuadRecorder recorder;
    Text_Draw(0, 0, "abc", -1, -1);
    EXPECT_TRUE(recorder.quads.empty());
    // Something that is not a font file.
    WriteFile(game + "/junk.ttf", "not a font");
    // Emptied so that the search below can only match what the second file prints.
    console.text.clear();
    Font_Get(Font_Add("junk.ttf", 12, false, false, 32, 127));
    EXPECT_NE(console.text.find(":: Unable to open font file junk.ttf\n"), std::string::npos) << console.text;
}

// Draws queued quads onto a canvas of alpha values the way the GPU would at a flush: each quad
// copies the texels its rectangle covers (axis-aligned, scale 1).
struct Canvas {
    std::map<std::pair<int, int>, int> alpha;
    // Number of quads already copied. A later call resumes here, so a quad is read from the
    // texture once, at the time its glyph was still in place.
    size_t drawn = 0;
    void DrawPending(const QuadRecorder& recorder) {
        for (; drawn < recorder.quads.size(); ++drawn) {
            const auto& q = recorder.quads[drawn];
            const TextureD3D* t = q.texture;
            ASSERT_NE(t, nullptr);
            // Texture coordinates run from 0 to 1: 0.25 on a width of 64 is texel 16. Rounding
            // guards against a product that lands just below the whole number.
            int u0 = static_cast<int>(std::lround(q.v[0].u * t->width));
            int v0 = static_cast<int>(std::lround(q.v[0].v * t->height));
            int w = static_cast<int>(q.Right() - q.Left()), h = static_cast<int>(q.Bottom() - q.Top());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int tx = u0 + x, ty = v0 + y;
                    if (tx < 0 || ty < 0 || tx >= t->width || ty >= t->height) continue;
                    int a = t->pixels[(static_cast<size_t>(ty) * t->width + tx) * 4 + 3];
                    auto key = std::make_pair(static_cast<int>(q.Left()) + x, static_cast<int>(q.Top()) + y);
                    // The maximum keeps a clear texel of one quad from erasing the ink of a
                    // neighbour it overlaps. Clear texels are stored as 0, so comparing two
                    // canvases also compares the areas covered.
                    alpha[key] = std::max(alpha[key], a);
                }
            }
        }
    }
};
// The flush callback captures nothing and finds its canvas through this pointer, which is set only
// while DrawThroughCache records.
Canvas* g_canvas = nullptr;

// Draws the text with a newly added font and returns the pixels, along with the number of flushes
// and of cache slots. The texture size is set before Font_Add because the new font's cache takes
// it from there.
Canvas DrawThroughCache(int textureSize, const char* text, int* flushes, int* slots) {
    Font_SetDynamicTextureSize(textureSize);
    int index = Font_Add("face.ttf", 12, false, false, 32, 127);
    *slots = Font_Get(index)->cache->SlotCount();
    Text_SetFont(index);
    Canvas canvas;
    g_canvas = &canvas;
    {
        QuadRecorder recorder;
        // At a flush the slots about to be reused still hold their old glyphs. Copying the pending
        // quads any later would pick up the pixels of the new ones.
        recorder.onFlush = [](QuadRecorder& r) { g_canvas->DrawPending(r); };
        Text_Draw(0, 0, text, -1, -1);
        // Copies what was queued after the last flush, or everything if there was none.
        canvas.DrawPending(recorder);
        *flushes = recorder.flushes;
    }
    g_canvas = nullptr;
    return canvas;
}

TEST_F(FreeTypeFontTest, MoreGlyphsThanSlotsInOneFrameStillDrawCorrectly) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    int flushes = 0, slots = 0;
    // The text has 28 different characters, counting the space. More than 30 slots hold them all
    // without a flush, while fewer than 10 force reuse within the frame; both runs must give the
    // same pixels.
    Canvas reference = DrawThroughCache(1024, text, &flushes, &slots);
    EXPECT_EQ(flushes, 0);
    ASSERT_GT(slots, 30);
    Canvas small = DrawThroughCache(64, text, &flushes, &slots);
    EXPECT_LT(slots, 10);
    EXPECT_GT(flushes, 0);  // slots used in this frame were reused
    EXPECT_FALSE(reference.alpha.empty());
    EXPECT_EQ(small.alpha, reference.alpha);

    // In a later frame reused slots need no flush; evicted glyphs are rendered again.
    CFontZD* font = Text_FontInUse();
    // Ends the frame in which the small cache's slots were used, so reusing them no longer affects
    // queued quads.
    Font_AdvanceFrame();
    QuadRecorder recorder;
    Text_Draw(0, 0, "Tq", -1, -1);
    EXPECT_EQ(recorder.flushes, 0);
    EXPECT_TRUE(font->FindGlyph('T')->Cached());
}

TEST_F(FreeTypeFontTest, WithoutAntialiasingGlyphPixelsAreOpaqueOrClear) {
    for (bool aa : {true, false}) {
        Font_SetAntialiasing(aa);
        CFontZD* font = Font_Get(Font_Add("face.ttf", 12, false, false, 32, 127));
        EXPECT_EQ(font->antialias, aa ? 3 : 0);
        // Looking a glyph up is enough to render it into the cache texture; nothing has to be
        // drawn.
        for (char c : std::string("@Ws")) font->FindGlyph(static_cast<uint8_t>(c));
        const TextureD3D* t = GR_Texture_Get(font->texture);
        ASSERT_NE(t, nullptr);
        int partial = 0, opaque = 0;
        for (int i = 0; i < t->width * t->height; ++i) {
            uint8_t a = t->pixels[i * 4 + 3];
            // Each comparison adds 0 or 1, so this counts pixels with an alpha from 1 to 254.
            partial += a != 0 && a != 255;
            opaque += a == 255;
        }
        EXPECT_GT(opaque, 0);
        if (aa) {
            // Finding partial pixels here shows that the scan can see soft edges, which gives the
            // zero expected in the other case its meaning.
            EXPECT_GT(partial, 0);
        } else {
            EXPECT_EQ(partial, 0);
        }
    }
}

}  // namespace
