// Texture pages, page entries, texture groups and embedded images loaded from game data files that
// the data-file tool builds, through the runner's own chunk pass.

#include "Files/Graphics/TexturePages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/EmbeddedImage.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "tools/gamedata/GameData.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

// Resumes the search one character after each hit, so overlapping matches count as well: "aa" in
// "aaa" gives 2.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every test starts with an empty texture table, no pages and the graphics module's chunk
// receivers installed, and feeds its data in through Load.
class TexturePagesTest : public HeadlessDeviceTest {
protected:
    // The device must be up before the tables are reset. Clearing the table forgets entries
    // without freeing textures, which suits a start from nothing; TearDown does the freeing.
    void SetUp() override {
        HeadlessDeviceTest::SetUp();
        GR_Texture_ClearTable();
        TexturePages_Reset();
        GameFile_InstallChunks(Graphics_Module.chunks);
    }
    // Undoes SetUp in reverse: pages and textures go while the device still exists, and the base
    // class shuts the device down last. The atlas hook is a global, so a hook left set by one test
    // would go on answering in the next.
    void TearDown() override {
        g_TextureGroupSkeletonAtlas = nullptr;
        TexturePages_Reset();
        GR_Texture_Shutdown();
        GR_D3D_SetGameDataRange(nullptr, 0);
        GameFile_ResetReceivers();
        HeadlessDeviceTest::TearDown();
    }

    // Builds a file of a general header and the given chunks, then loads it.
    bool Load(const std::string& chunks) {
        // `chunks` is JSON text, one object or several joined by commas, spliced in after the
        // general header. A build error is recorded as a test failure of its own, so a false
        // result here speaks of the loading step.
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(GameData_Build("{\"chunks\": [{\"tag\": \"GEN8\"}, " + chunks + "]}", bytes, error)) << error;
        // `bytes` is gone when Load returns, but page textures go on reading from the file, so the
        // fixture holds a copy. A second Load replaces that copy, which is why tests that load
        // twice free their pages first.
        file_ = GameFileBlock::Copy(bytes.data(), bytes.size());
        return GameFile_ProcessChunks(file_, GameFile_ScanInfo(file_));
    }

    GameFileBlock file_;
};

// The two pages differ in size, 4 × 4 and 2 × 2, so a texture's width tells which page it came
// from.
const char* kTwoPages =
    R"({"tag": "TXTR", "pages": [{"image": {"width": 4, "height": 4}}, {"raw": {"width": 2, "height": 2}}]})";
// Entries 0 and 1 name real pages. Entries 2 and 3 name pages 5 and -1, one past each end of a
// two-page list.
const char* kEntries = R"({"tag": "TPAG", "entries": [{"page": 0, "w": 4, "h": 4}, {"page": 1, "w": 2, "h": 2},
                                                      {"page": 5}, {"page": -1}]})";

// An entry's page number can become a texture id once both chunks are known, so the link has to
// work from whichever of the two arrives second. Hence both orders are run.
TEST_F(TexturePagesTest, EntriesNameTheirPagesTexturesWhicheverChunkComesFirst) {
    for (bool entriesFirst : {true, false}) {
        SCOPED_TRACE(entriesFirst ? "TPAG first" : "TXTR first");
        // The first round's pages, textures and printed text are dropped, so the second round's
        // counts and ids are its own.
        TexturePages_Reset();
        GR_Texture_Shutdown();
        console.text.clear();
        ASSERT_TRUE(
            Load(entriesFirst ? std::string(kEntries) + ", " + kTwoPages : std::string(kTwoPages) + ", " + kEntries));
        ASSERT_EQ(TexturePages_PageCount(), 2);
        ASSERT_EQ(TexturePage_Count(), 4);
        EXPECT_EQ(TexturePage_Get(0)->texture, TexturePages_PageTexture(0));
        EXPECT_EQ(TexturePage_Get(1)->texture, TexturePages_PageTexture(1));
        // Width 2 is that of the second page; the first page's texture would give 4.
        EXPECT_EQ(GR_Texture_GetLoaded(TexturePages_PageTexture(1))->width, 2);
        // Pages outside the list are reported once each and left alone.
        EXPECT_EQ(Count(console.text, "what!!!!\n"), 2u);
        EXPECT_EQ(TexturePage_Get(2)->texture, 5);
        EXPECT_EQ(TexturePage_Get(3)->texture, -1);
    }
}

// The TXTR chunk lists no pages: the images inside the TPAG entries are packed onto 32 × 32 pages,
// and those become the page list.
TEST_F(TexturePagesTest, PackedPlaceholderImagesArriveOnTheirPages) {
    ASSERT_TRUE(Load(R"({"tag": "TPAG", "page_size": 32, "entries": [
        {"image": {"width": 20, "height": 20, "colour": "0xFF0000FF"}},
        {"image": {"width": 24, "height": 12, "colour": "0xFFFF0000"}, "xoffset": 3, "bw": 30},
        {"image": {"width": 6, "height": 6, "shape": "frame", "colour": "0xFF00FF00"}}]},
      {"tag": "TXTR"})"));
    ASSERT_EQ(TexturePages_PageCount(), 2);  // the 24 × 12 image fits neither beside nor under the first
    // Compared as the 32-bit words read from the pixel bytes, in the same order as the entries
    // above.
    const uint32_t colours[] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u};
    for (int i = 0; i < 3; ++i) {
        const TexturePageEntry* e = TexturePage_Get(i);
        TextureD3D* page = GR_Texture_Get(e->texture);
        ASSERT_NE(page, nullptr) << i;
        // Reads back just the entry's rectangle. The block belongs to the caller, which frees it
        // at the end of the round.
        uint8_t* px = GR_D3D_ReadTexturePixels(page, e->x, e->y, e->w, e->h);
        ASSERT_NE(px, nullptr) << i;
        // The first and last pixels are opposite corners of the rectangle, so a wrong position or
        // size is likely to show in one of them. For the 20 × 20 image the last pixel is number
        // 399, at byte 1596. The frame shape has its colour in the corners too.
        uint32_t first, last;
        std::memcpy(&first, px, 4);
        std::memcpy(&last, px + (e->w * e->h - 1) * 4, 4);
        EXPECT_EQ(first, colours[i]) << i;
        EXPECT_EQ(last, colours[i]) << i;
        Mem_Free(px);
    }
    EXPECT_EQ(TexturePage_Get(1)->xoffset, 3);
    EXPECT_EQ(TexturePage_Get(1)->bw, 30);
    // No `tw` was given for this entry, so it follows the image's own width of 24, while `bw`
    // keeps the 30 that was asked for.
    EXPECT_EQ(TexturePage_Get(1)->tw, 24);
}

// A script may hold an entry as a pointer value or as the same number in a real. Both must decode
// to the entry, and a number that matches no live handle must be turned down rather than followed.
TEST_F(TexturePagesTest, ScriptsHoldEntriesAsHandlesThatAreCheckedOnUse) {
    ASSERT_TRUE(Load(std::string(kEntries) + ", " + kTwoPages));
    TexturePageEntry* entry = TexturePage_Get(1);
    ScriptValue held = TexturePage_MakeValue(entry);
    ASSERT_EQ(held.Kind(), VALUE_PTR);
    const int64_t handle = TexturePage_Handle(entry);
    EXPECT_GT(handle, 16384);

    // The handle is that of entry 1, so handle - 1 belongs to entry 0, and adding the count of 4
    // gives one past the last entry, 3. Adding 0.5 checks that a fraction isn't rounded to a valid
    // handle. Of the negative numbers here, -1 means no texture and -7 is invalid.
    struct Case {
        ScriptValue value;
        TextureArgKind kind;
    } cases[] = {
        {held, TextureArgKind::PageEntry},
        {ScriptValue::Real(static_cast<double>(handle)), TextureArgKind::PageEntry},  // kept in a real
        {ScriptValue::Real(-1), TextureArgKind::None},
        {ScriptValue::Real(TexturePages_PageTexture(0)), TextureArgKind::TextureId},
        {ScriptValue::Real(static_cast<double>(handle) + 0.5), TextureArgKind::Invalid},
        {ScriptValue::Real(static_cast<double>(handle - 1 + TexturePage_Count())), TextureArgKind::Invalid},
        {ScriptValue::Real(12345678), TextureArgKind::Invalid},
        {ScriptValue::Real(-7), TextureArgKind::Invalid},
        {ScriptValue::Real(1e300), TextureArgKind::Invalid},
        {ScriptValue::Undefined(), TextureArgKind::Invalid},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TextureArgument a = Texture_DecodeArgument(&cases[i].value, 0);
        EXPECT_EQ(a.kind, cases[i].kind) << "case " << i;
        // The entry is compared just for the kind that carries one.
        if (a.kind == TextureArgKind::PageEntry) EXPECT_EQ(a.entry, entry) << "case " << i;
    }

    // Emptied first, so the message found below must come from this fetch.
    g_LastError.clear();
    ScriptValue garbage = ScriptValue::Real(0x40000000 + 99);
    EXPECT_EQ(TexturePage_FetchArgument(&garbage, 0, "Illegal texture supplied."), nullptr);
    EXPECT_NE(g_LastError.find("Illegal texture supplied."), std::string::npos);
    EXPECT_EQ(TexturePage_FetchArgument(&held, 0, "Illegal texture supplied."), entry);

    // Loading another file makes earlier handles stale, even where the new file has that index. The
    // first file's pages go first, as at the runner's shutdown: their textures read from that file.
    TexturePages_Free();
    ASSERT_TRUE(Load(std::string(kEntries) + ", " + kTwoPages));
    EXPECT_EQ(Texture_DecodeArgument(&held, 0).kind, TextureArgKind::Invalid);
}

// These chunk bodies are spelled out as plain words instead of pages, entries, groups or images.
// The file still builds; loading it must return false and print the tag of the damaged chunk.
TEST_F(TexturePagesTest, DamagedPageChunksFailTheLoad) {
    struct Case {
        const char* chunk;
        const char* damaged;
    } cases[] = {
        {R"({"tag": "TPAG", "words": [1, 4000000]})", "Damaged Chunk TPAG"},
        {R"({"tag": "TPAG", "words": [1000]})", "Damaged Chunk TPAG"},
        {R"({"tag": "TXTR", "words": [1, 0]})", "Damaged Chunk TXTR"},
        {R"({"tag": "TGIN", "words": [1, 1, 4000000]})", "Damaged Chunk TGIN"},
        {R"({"tag": "EMBI", "words": [1, 5]})", "Damaged Chunk EMBI"},
    };
    for (const Case& c : cases) {
        // Two cases expect the same TPAG message, so text left from the first would let the second
        // pass.
        console.text.clear();
        EXPECT_FALSE(Load(c.chunk)) << c.chunk;
        EXPECT_NE(console.text.find(c.damaged), std::string::npos) << console.text;
    }
}

// Three pages; the group lists them with a page number past the list and one skeletal sprite whose
// atlas brings two textures of its own.
TEST_F(TexturePagesTest, GroupsRemapExactlyTheirPagesAndKeepAtlasTextures) {
    // Set before Load, so the hook is in place whenever the group is resolved. Sprite 7 yields two
    // ids; sprite 8 gets false and adds nothing.
    g_TextureGroupSkeletonAtlas = [](int sprite, std::vector<int32_t>* ids) {
        if (sprite != 7) return false;
        *ids = {1001, 1002};
        return true;
    };
    ASSERT_TRUE(Load(R"({"tag": "TGIN", "groups": [
        {"name": "default", "textures": [2, 0, 9], "sprites": [4, 5], "skeletal": [7, 8], "fonts": [1], "tilesets": [3]},
        {"name": "empty"}]},
      {"tag": "TXTR", "pages": [{"raw": {"width": 1, "height": 1}}, {"raw": {"width": 1, "height": 1}},
                                {"raw": {"width": 1, "height": 1}}]})"));
    const TextureGroup* g = TextureGroup_Find("default");
    ASSERT_NE(g, nullptr);
    // Pages 2 and 0 turn into their texture ids in listed order, and 9 stays as it is because
    // there are three pages. The atlas ids follow unchanged: they are texture ids already and must
    // not be taken for page numbers.
    EXPECT_EQ(g->textures,
              std::vector<int32_t>({TexturePages_PageTexture(2), TexturePages_PageTexture(0), 9, 1001, 1002}));
    EXPECT_EQ(g->sprites, std::vector<int32_t>({4, 5}));
    EXPECT_EQ(g->tilesets, std::vector<int32_t>({3}));
    EXPECT_EQ(TextureGroup_Find("Default"), nullptr);  // case counts
    EXPECT_EQ(TextureGroup_Find(nullptr), nullptr);
    EXPECT_TRUE(TextureGroup_Find("empty")->textures.empty());
    // Lookup by texture covers the atlas ids as well. Page 1 is in no group, so its texture finds
    // none.
    EXPECT_EQ(TextureGroup_FindByTexture(1002), g);
    EXPECT_EQ(TextureGroup_FindByTexture(TexturePages_PageTexture(1)), nullptr);
}

// A chunk with a different version isn't damage: the load succeeds, and the chunk's contents are
// passed over.
TEST_F(TexturePagesTest, ChunksOfAnotherVersionLeaveTheirTablesEmpty) {
    ASSERT_TRUE(Load(R"({"tag": "TGIN", "version": 2, "groups": [{"name": "default"}]},
                        {"tag": "EMBI", "version": 2, "images": []})"));
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(TextureGroup_Find("default"), nullptr);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
}

// The longer name contains the shorter one and stands first, so an exact search must pass over it
// while a partial search stops there. The entry numbers are crossed, image 0 to entry 1 and image
// 1 to entry 0, so using the image's own index would give the wrong x.
TEST_F(TexturePagesTest, EmbeddedImagesAreFoundByNameOrPartOfIt) {
    ASSERT_TRUE(Load(R"({"tag": "EMBI", "images": [{"name": "my_pt_shape_disk_big", "entry": 1},
                                                   {"name": "pt_shape_disk", "entry": 0}]},
                        {"tag": "TPAG", "entries": [{"x": 1}, {"x": 2}]})"));
    const EmbeddedImage* exact = EmbeddedImage_Find("pt_shape_disk", false);
    const EmbeddedImage* part = EmbeddedImage_Find("pt_shape_disk", true);
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(exact->name, "pt_shape_disk");
    EXPECT_STREQ(part->name, "my_pt_shape_disk_big");  // the first in file order wins
    EXPECT_EQ(EmbeddedImage_Entry(exact)->x, 1);       // resolved although TPAG came later
    EXPECT_EQ(EmbeddedImage_Entry(part)->x, 2);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_star", true), nullptr);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
}

}  // namespace
