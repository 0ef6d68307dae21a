/*
 * Builds small data files from JSON text and checks the tileset records in them from two sides:
 * the text that the dump prints, and the objects that the loading code makes of the same bytes.
 * The first test takes one file through both paths, so writer, dump and loader must agree. The
 * second overwrites a field in the finished bytes and expects the dump to refuse them. The loader
 * keeps its tables in global state, which the first test resets before and after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Run/GameFileChunks.h"
#include "tools/gamedata/GameData.h"
#include "Files/Background/Background_Module.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

// The ids hold frames * count = 2 * 3 = 6 cells, with the frames of one tile side by side. The
// null entry is a hole that keeps ts_ground at index 2.
constexpr const char* kTilesets = R"(
    {"tag": "GEN8", "model_version": 2},
    {"tag": "TPAG", "entries": [{"x": 0, "y": 0, "w": 32, "h": 16}]},
    {"tag": "BGND", "backgrounds": [
        {"name": "bg_sky", "transparent": true, "page_entry": "TPAG#0"},
        null,
        {"name": "ts_ground", "page_entry": "TPAG#0", "preload": false,
         "tileset": {"tile_width": 8, "tile_height": 8, "border_x": 1, "columns": 4, "count": 3, "frames": 2,
                     "frame_time": 250000, "ids": [0, 0, 1, 2, 3, 4]}}]})";

std::vector<uint8_t> Build(const std::string& chunks) {
    std::vector<uint8_t> file;
    std::string error;
    // ASSERT_TRUE can't be used in a function that returns a value, so a failed build is reported
    // here and the caller still gets whatever bytes there are.
    EXPECT_TRUE(GameData_Build(R"({"chunks": [)" + chunks + "]}", file, error)) << error;
    return file;
}

TEST(BackgroundChunk, WrittenTilesetsLoadAndDumpAsWritten) {
    const std::vector<uint8_t> file = Build(kTilesets);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    EXPECT_TRUE(GameData_Dump(block, text)) << text;
    for (const char* line :
         {"  backgrounds 3\n", "  1 (none)\n",
          "  tileset 8x8 border 1,0 columns 4 frames 2 count 3 frame time 250000\n", "  ids [0 0 1 2 3 4]\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    }

    TexturePages_Reset();
    GameFile_InstallChunks(Graphics_Module.chunks);
    GameFile_InstallChunks(Background_Module.chunks);
    Background_Init();
    ASSERT_TRUE(GameFile_LoadChunks(block));
    ASSERT_EQ(Background_Count(), 3);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(2), "ts_ground");
    EXPECT_EQ(Background_Find("bg_sky"), 0);
    const CBackground* sky = Background_Data(0);
    EXPECT_TRUE(sky->transparent);
    // The description gives bg_sky no size; 32 is the width of its page entry.
    EXPECT_EQ(sky->width, 32);
    EXPECT_EQ(sky->tileWidth, 0);
    const CBackground* ground = Background_Data(2);
    EXPECT_FALSE(ground->preload);
    EXPECT_EQ(ground->tileColumns, 4);
    EXPECT_EQ(ground->frameTime, 250000);
    // Tile 1, frame 1 is cell 1 * 2 + 1 = 3 of the ids, which holds 2. Tile 2, frame 0 is cell 4,
    // which holds 3.
    EXPECT_EQ(ground->TileCell(1, 1), 2);
    EXPECT_EQ(ground->TileCell(2, 0), 3);
    EXPECT_EQ(ground->TileCell(3, 0), 0);  // past the tile count
    EXPECT_EQ(ground->Entry(), TexturePage_Get(0));
    Background_Free();
    TexturePages_Reset();
}

TEST(BackgroundChunk, ATileTableOutsideTheFileIsRefused) {
    // A tile count far beyond the bytes that follow the record.
    std::vector<uint8_t> file = Build(R"({"tag": "GEN8", "model_version": 2},
        {"tag": "BGND", "backgrounds": [{"name": "ts", "tileset": {"tile_width": 8, "tile_height": 8,
                                                                  "columns": 1, "count": 1}}]})");
    // The record's tile count sits 48 bytes after its start, which the chunk's first offset names.
    size_t chunk = 0;
    // Finds the chunk by its tag in the raw bytes; adding 8 steps over the tag and the size word
    // to the chunk's data.
    for (size_t i = 0; i + 4 < file.size(); ++i) {
        if (std::string(reinterpret_cast<const char*>(&file[i]), 4) == "BGND") chunk = i + 8;
    }
    ASSERT_GT(chunk, 0u);
    uint32_t record = 0;
    // The first record's offset is the second word of the data and counts from the start of the
    // file, so it indexes the file directly.
    std::memcpy(&record, &file[chunk + 4], 4);
    const uint32_t huge = 0x100000;
    std::memcpy(&file[record + 48], &huge, 4);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    EXPECT_FALSE(GameData_Dump(block, text));
    EXPECT_NE(text.find("tile id table"), std::string::npos) << text;
}

}  // namespace
