// Tilemaps drawn on a headless device: how a tile word's bits turn its tile, which words draw
// nothing, the layer's offset on simple and trimmed tilesets, and tilesets without tile data.

#include <gtest/gtest.h>

#include "Files/Room/RoomDrawTesting.h"
#include "Files/Room/Tilemap.h"

namespace {

class TilemapDrawing : public RoomDrawWorld {
protected:
    void SetUp() override {
        RoomDrawWorld::SetUp();
        // Two 8 × 8 cells side by side; cell 1 is red on its left half and blue on its right.
        std::vector<uint32_t> pixels(16 * 8, 0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) pixels[y * 16 + 8 + x] = x < 4 ? kRedPixel : kBluePixel;
        }
        texture_ = MakeTexture(16, 8, pixels);
        ASSERT_GE(texture_, 0);
        untrimmed_ = {0, 0, 16, 8, 0, 0, 16, 8, 16, 8, static_cast<int16_t>(texture_)};
        // The same pixels, with a bounding box one pixel wider than the stored image (trimmed).
        trimmed_ = {0, 0, 16, 8, 0, 0, 16, 8, 17, 8, static_cast<int16_t>(texture_)};
        tileset_ = Background_NewSlot();
        CBackground* background = Background_Data(tileset_);
        background->entry = &untrimmed_;
        background->width = 16;
        background->height = 8;
        background->tileWidth = background->tileHeight = 8;
        background->tileColumns = 2;
        background->framesPerTile = 1;
        background->tileCount = 3;
        background->tileIds = {0, 1, 0};  // tile 2 names page cell 0, which draws nothing
        map_.tileset = tileset_;
        GR_SetView(0, 0, kScreenWidth, kScreenHeight, 0);
    }
    void TearDown() override {
        Background_Data(tileset_)->entry = nullptr;  // not the background's to free
        delete[] map_.cells;
        map_.cells = nullptr;
        RoomDrawWorld::TearDown();
    }

    void Cells(int width, int height, std::vector<uint32_t> words) {
        delete[] map_.cells;
        map_.width = width;
        map_.height = height;
        map_.cells = new uint32_t[words.size()];
        std::copy(words.begin(), words.end(), map_.cells);
    }
    std::vector<uint32_t> Draw() {
        Draw_Clear(kBlackPixel);
        Layer_DrawTilemapElement(area_, &layer_, &map_, 0, 0, 0);
        return Screen();
    }

    int texture_ = -1;
    int tileset_ = -1;
    TexturePageEntry untrimmed_{}, trimmed_{};
    CLayer layer_;
    CLayerTilemapElement map_;
    DrawArea area_{0, 0, kScreenWidth, kScreenHeight};
};

TEST_F(TilemapDrawing, TheWordsFlagBitsTurnTheTile) {
    struct Case {
        const char* what;
        uint32_t word;
        uint32_t topLeft, topRight;  // pixels (1, 1) and (6, 1) of the tile
    };
    const Case cases[] = {
        {"plain", 1, kRedPixel, kBluePixel},
        {"mirror", 1 | kTileMirror, kBluePixel, kRedPixel},
        {"flip", 1 | kTileFlip, kRedPixel, kBluePixel},
        {"rotate", 1 | kTileRotate, kRedPixel, kRedPixel},  // a quarter turn clockwise: red on top
        {"mirror and rotate", 1 | kTileMirror | kTileRotate, kBluePixel, kBluePixel},
    };
    struct TrimCase {
        const char* what;
        TexturePageEntry* entry;
    };
    for (const TrimCase& trim : {TrimCase{"simple", &untrimmed_}, TrimCase{"trimmed", &trimmed_}}) {
        Background_Data(tileset_)->entry = trim.entry;
        for (const Case& c : cases) {
            Cells(1, 1, {c.word});
            const std::vector<uint32_t> screen = Draw();
            EXPECT_EQ(At(screen, 1, 1), c.topLeft) << trim.what << " " << c.what;
            EXPECT_EQ(At(screen, 6, 1), c.topRight) << trim.what << " " << c.what;
        }
    }
}

TEST_F(TilemapDrawing, EmptyWordsEmptyCellsAndIndicesPastTheTableDrawNothing) {
    // Word 0, tile 2 (page cell 0), and indices past the tile count.
    for (uint32_t word : {0u, 2u, 5u, 0x7FFFFu}) {
        Cells(1, 1, {word});
        const std::vector<uint32_t> screen = Draw();
        EXPECT_EQ(At(screen, 1, 1), kBlackPixel) << word;
        EXPECT_EQ(At(screen, 6, 6), kBlackPixel) << word;
    }
}

TEST_F(TilemapDrawing, TheLayerOffsetMovesTilesOnSimpleAndTrimmedTilesets) {
    layer_.x = 100;
    layer_.y = 10;
    map_.x = 8;
    Cells(2, 1, {0, 1});
    for (TexturePageEntry* entry : {&untrimmed_, &trimmed_}) {
        Background_Data(tileset_)->entry = entry;
        const std::vector<uint32_t> screen = Draw();
        EXPECT_EQ(At(screen, 117, 11), kRedPixel) << (entry == &trimmed_ ? "trimmed" : "simple");
        EXPECT_EQ(At(screen, 122, 17), kBluePixel);
        EXPECT_EQ(At(screen, 115, 11), kBlackPixel);
        EXPECT_EQ(At(screen, 17, 1), kBlackPixel);
    }
}

TEST_F(TilemapDrawing, OnlyVisibleCellsOfASimpleTilesetReachTheBatch) {
    std::vector<uint32_t> words(100 * 100, 1);
    Cells(100, 100, words);
    VertexBuilder_Flush();
    g_VertexBuilder.count = 0;
    area_ = {0, 0, 32, 16};
    Layer_DrawTilemapElement(area_, &layer_, &map_, 0, 0, 0);
    // Columns 0..4 and rows 0..2 (one past each edge), two triangles each.
    EXPECT_EQ(g_VertexBuilder.count, 5 * 3 * 6);
}

TEST_F(TilemapDrawing, TilesetsWithoutTileDataDrawNothing) {
    // A background made at run time has tile sizes, columns and frames of 0.
    const int made = Background_NewSlot();
    Background_Data(made)->CreateColour(16, 16, 0xFFFFFF, true);
    map_.tileset = made;
    Cells(2, 2, {1, 1, 1, 1});
    const std::vector<uint32_t> screen = Draw();
    EXPECT_EQ(At(screen, 4, 4), kBlackPixel);
    Tilemap_DrawTile(&area_, Background_Data(made), 1, 3, 0, 0, 0);
    EXPECT_EQ(At(Screen(), 4, 4), kBlackPixel);
    int32_t x = -1, y = -1;
    EXPECT_FALSE(Tilemap_CellAtPixel(map_, *Background_Data(made), 0, 0, 3, 3, &x, &y));
}

TEST_F(TilemapDrawing, DrawTileTakesTheFrameModuloTheFramesPerTile) {
    CBackground* background = Background_Data(tileset_);
    background->framesPerTile = 2;
    background->tileCount = 2;
    background->tileIds = {0, 0, 0, 1};  // tile 1: frame 0 nothing, frame 1 cell 1
    for (int frame : {1, 3, -1}) {
        Draw_Clear(kBlackPixel);
        Tilemap_DrawTile(&area_, background, 1, frame, 40, 40, 0);
        EXPECT_EQ(At(Screen(), 41, 41), kRedPixel) << frame;
    }
    Draw_Clear(kBlackPixel);
    Tilemap_DrawTile(&area_, background, 1, 2, 40, 40, 0);
    EXPECT_EQ(At(Screen(), 41, 41), kBlackPixel);
}

}  // namespace
