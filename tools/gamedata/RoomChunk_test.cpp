// Rooms in the data-file tool: building from a description, dumping, and the runner's loader
// reading what the tool wrote.

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/File/GameFileHeader.h"
#include "tools/gamedata/GameData.h"

namespace {

// One full room and one empty slot. The ids are written out so that the tests can look for them:
// the "Instances" layer refers to the placed instance by its id 100001, and room_order names rooms
// by their position in the list, putting the empty slot 1 first.
const char* kRooms = R"({"chunks": [{"tag": "GEN8", "room_order": [1, 0], "last_instance_id": 100010},
  {"tag": "ROOM", "rooms": [
    {"name": "rm_title", "caption": "Title", "width": 320, "height": 240, "colour": "0x102030",
     "views_enabled": true, "views": [{"visible": true, "x": 8, "port_width": 320}],
     "backgrounds": [{"visible": true, "index": 2}],
     "instances": [{"x": 16, "y": 32, "object": 0, "id": 100001, "colour": "0x80FF0000"},
                   {"object": -1, "id": 100002}],
     "tiles": [{"x": 1, "y": 2, "background": 3, "width": 16, "height": 16, "depth": 1000, "id": 10000001}],
     "layers": [
       {"name": "Instances", "id": 1, "kind": "instances", "depth": 0, "instances": [100001]},
       {"name": "Decor", "id": 2, "kind": "assets", "depth": 50,
        "tiles": [{"background": 4, "x": 0, "y": 0, "width": 8, "height": 8}],
        "sprites": [{"name": "flower", "sprite": 5, "x": 3, "y": 4}]},
       {"name": "Sky", "id": 3, "kind": "background", "depth": 100, "background": {"sprite": 6, "htiled": true}},
       {"name": "Ground", "id": 4, "kind": "tilemap", "depth": 90, "tileset": 1, "width": 2, "height": 1,
        "cells": [5, 6]},
       {"name": "Empty", "id": 5, "depth": 10}]},
    null]}]})";

// A refused build is recorded as a failure but does not stop the test, so the caller goes on with
// whatever bytes are in the vector.
std::vector<uint8_t> BuildFile(const std::string& json) {
    std::vector<uint8_t> file;
    std::string problem;
    EXPECT_TRUE(GameData_Build(json, file, problem)) << problem;
    return file;
}

TEST(RoomChunk, DumpShowsRoomsWithTheirPartsAndLayers) {
    std::vector<uint8_t> file = BuildFile(kRooms);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    ASSERT_TRUE(GameData_Dump(block, text)) << text;
    // Parts of lines are enough here. They also pin down defaults for fields the description
    // leaves out, such as speed 30, creation_code -1 and, for a layer without a kind, the word
    // "empty".
    for (const char* line :
         {"rooms 2",
          "0 \"rm_title\" caption \"Title\" 320x240 speed 30 colour 0x102030 creation_code -1 format 2 views",
          "  instance 100001 object 0 at 16 32 creation_code -1 pre_create_code -1 colour 0x80FF0000",
          "  tile 10000001 background 3 at 1 2 depth 1000", "  layer 2 \"Decor\" assets depth 50",
          "    sprite \"flower\" 5 at 3 4", "    tilemap tileset 1 2x1", "  layer 5 \"Empty\" empty depth 10",
          "1 (none)"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// The header's last instance id is the last id the rooms numbered, so that the first instance a
// script creates takes a new one; a description that gives the id keeps it.
TEST(RoomChunk, TheHeaderCarriesTheLastInstanceIdTheRoomsNumbered) {
    const std::string room3 = R"({"tag": "ROOM", "rooms": [{"name": "rm_a", "instances": [
        {"object": 0}, {"object": 0}, {"object": 0}]}]})";
    const std::string numbered = R"({"tag": "ROOM", "rooms": [{"name": "rm_a", "instances": [
        {"object": 0, "id": 100007}, {"object": 0, "id": 100002}]}, {"name": "rm_b", "instances": [{"object": 0}]}]})";
    // The first two cases differ only in chunk order, so the header must get the right id even
    // when it is written before the rooms. Without given ids the three instances take 100001 to
    // 100003. In "ids given" the instance of rm_b takes 100008, one past the highest id 100007 and
    // not one past the last given, 100002. With no rooms the id stays at 100000, just below the
    // first one handed out.
    const struct {
        const char* what;
        std::string chunks;
        const char* line;
    } cases[] = {
        {"header first", R"({"tag": "GEN8"}, )" + room3, "last_instance_id 100003\n"},
        {"rooms first", room3 + R"(, {"tag": "GEN8"})", "last_instance_id 100003\n"},
        {"ids given", R"({"tag": "GEN8"}, )" + numbered, "last_instance_id 100008\n"},
        {"header gives it", R"({"tag": "GEN8", "last_instance_id": 100050}, )" + room3, "last_instance_id 100050\n"},
        {"no rooms", R"({"tag": "GEN8"})", "last_instance_id 100000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = BuildFile(R"({"chunks": [)" + c.chunks + "]}");
        GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
        std::string text;
        ASSERT_TRUE(GameData_Dump(block, text)) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

// Passes the tool's output through the runner's own loading functions, then checks the room state
// they leave behind: first the order and id counter from the header, then the fields of the one
// real room.
TEST(RoomChunk, TheRunnerLoadsWhatTheToolWrote) {
    std::vector<uint8_t> file = BuildFile(kRooms);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    // Room_Load needs this information besides its reader, so it is gathered before the walk over
    // the chunks.
    GameFileInfo info = GameFile_ScanInfo(block);
    Room_Init();
    std::string problem;
    bool loaded = GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            ChunkReader reader(chunk);
            if (chunk.tag == ChunkTag("GEN8")) {
                GameHeader header;
                // A header or room chunk that does not parse makes the callback return false,
                // while chunks with other tags are passed over with true.
                if (!GameHeader_Parse(reader, header)) return false;
                Room_LoadOrder(header);
            }
            if (chunk.tag == ChunkTag("ROOM")) return Room_Load(reader, info);
            return true;
        },
        &problem);
    ASSERT_TRUE(loaded) << problem;
    // The order is [1, 0], so slot 1 comes first and slot 0 follows, even though slot 1 was null
    // and Room_Exists denies it further down.
    EXPECT_EQ(Room_First(), 1);
    EXPECT_EQ(Room_Next(1), 0);
    // This is the header's last_instance_id, not the highest id placed in the room, which is
    // 100002.
    EXPECT_EQ(g_InstanceIdCounter, 100010);
    ASSERT_EQ(Room_Count(), 2);
    EXPECT_FALSE(Room_Exists(1));
    CRoom* room = Room_Data(0);
    // Fatal, because the checks after it read through the pointer.
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(Room_GetName(0), "rm_title");
    EXPECT_EQ(room->caption, "Title");
    EXPECT_EQ(room->width, 320);
    EXPECT_EQ(room->colour, 0x102030u);
    EXPECT_TRUE(room->viewsEnabled);
    EXPECT_EQ(room->views[0].viewX, 8);
    EXPECT_EQ(room->views[0].portWidth, 320);
    EXPECT_EQ(room->backgrounds[0].index, 2);
    // The instance with object -1 is kept as well, so both placements count.
    EXPECT_EQ(room->placements->instances.size(), 2u);
    EXPECT_EQ(room->layers.list.count, 5);
    EXPECT_STREQ(room->layers.list.first->name, "Instances");  // depth order
    // The static_cast checks nothing by itself, so the kind is asserted before a tilemap field is
    // read. Layer 4 is "Ground": its cells [5, 6] put 6 at index 1, and its element carries the
    // layer's name.
    auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 4)->elements.first);
    ASSERT_EQ(tilemap->kind, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(tilemap->cells[1], 6u);
    EXPECT_STREQ(tilemap->name, "Ground");
    // The loaders fill state that lives outside this test, so it is released here before another
    // test runs.
    Room_Free();
    LayerPools_Destroy();
    Code_FreeAll();
}

TEST(RoomChunk, DamagedRecordsAreRefused) {
    std::vector<uint8_t> file = BuildFile(kRooms);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    // Without this flag the test would pass with nothing checked if the walk met no ROOM chunk.
    bool sawRoom = false;
    std::string problem;
    GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            if (chunk.tag != ChunkTag("ROOM")) return true;
            sawRoom = true;
            // Point the first room's instance list past the end of the file.
            std::vector<uint8_t> broken(file);
            uint32_t roomAt = 0;
            // The word 4 bytes into the chunk's data is the file offset of the first room's
            // record, and the word 48 bytes into that record is the offset of its instance list.
            // Both are copied with memcpy, which needs no alignment.
            std::memcpy(&roomAt, broken.data() + chunk.offset + 4, 4);
            // 100 bytes past the end, so the list cannot lie inside the block whatever the file's
            // size.
            uint32_t bad = static_cast<uint32_t>(broken.size()) + 100;
            std::memcpy(broken.data() + roomAt + 48, &bad, 4);
            GameFileBlock damaged = GameFileBlock::Copy(broken.data(), broken.size());
            // The copy keeps the chunk's tag and position and only swaps the file it points to, so
            // the reader sees the damaged bytes at the same place.
            GameChunk copy = chunk;
            copy.file = &damaged;
            ChunkReader reader(copy);
            std::vector<RoomChunkRecord> records;
            EXPECT_FALSE(RoomChunk_Parse(reader, 17, records));
            EXPECT_TRUE(reader.Failed());
            // The refusal is the expected result, so the walk itself carries on as normal.
            return true;
        },
        &problem);
    EXPECT_TRUE(sawRoom);
}

// Parses the ROOM chunk of a built file; false with the reader's problem when it is refused.
bool ParseRooms(const std::string& json, std::string* problem) {
    std::vector<uint8_t> file = BuildFile(json);
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    // Stays false when the file has no ROOM chunk; *problem is then left as the caller set it.
    bool parsed = false;
    std::string walkProblem;
    // The outcome leaves the callback through parsed and *problem. The callback returns true even
    // for refused rooms, so walkProblem is kept apart from the reader's problem.
    GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            if (chunk.tag != ChunkTag("ROOM")) return true;
            ChunkReader reader(chunk);
            std::vector<RoomChunkRecord> records;
            parsed = RoomChunk_Parse(reader, 17, records);
            *problem = reader.Problem();
            return true;
        },
        &walkProblem);
    return parsed;
}

// Room coordinates are 32-bit floats, whole to 2^24: a room, view or port past that is damage.
TEST(RoomChunk, SizesPastWhatCoordinatesHoldAreRefused) {
    struct Case {
        const char* room;
        const char* problem;  // null: accepted
    };
    // 16777216 is 2^24 and still accepted; 16777217 is the first whole number a 32-bit float
    // cannot hold. The accepted view starts at -16777216 and is 16777216 wide, so it ends at 0.
    // The port_x case gives no sizes, and its message shows the default 640 x 480 for both view
    // and port.
    const Case cases[] = {
        {R"("width": 16777216, "height": 16777216)", nullptr},
        {R"("width": 64, "height": 16777217)", "room size 64 x 16777217 is past what the runner can hold"},
        {R"("width": -1, "height": 64)", "room size -1 x 64"},
        {R"("views": [{"x": -16777216, "width": 16777216, "port_width": 16777216}])", nullptr},
        {R"("views": [{"port_x": 2147483000}])", "room view 0,0 640 x 480, port 2147483000,0 640 x 480 is past"},
        {R"("views": [{"height": -16777217}])", "room view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const std::string json =
            std::string(R"({"chunks": [{"tag": "ROOM", "rooms": [{"name": "r", )") + c.room + "}]}]}";
        std::string problem;
        // ParseRooms expects the build to succeed, so the tool writes even the bad sizes and the
        // refusal has to come from RoomChunk_Parse.
        const bool parsed = ParseRooms(json, &problem);
        if (!c.problem) {
            EXPECT_TRUE(parsed) << problem;
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
