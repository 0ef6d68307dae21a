/*
 * Tests the room table, the room order, starting and switching rooms, legacy tiles and saved state
 * on the RoomWorld fixture. Tests that need instances declare their objects, call Complete, add
 * rooms built from chunk records and then start one. The room in the table is a template; the
 * running room from Room_Current is a separate object, and the instances are looked up there or by
 * id. Event and creation code are lambdas placed in BodyOf under the code id that the events and
 * records name. Global state that a test changes for itself, such as the background slots or the
 * collision tree switch, is put back at its end.
 */
#include "Files/Room/Room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Object/CollisionSettings.h"
#include "Files/File/IBuffer.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Room/RoomTestWorld.h"
#include "Files/File/GameFileHeader.h"

namespace {

using Rooms = RoomWorld;

TEST_F(Rooms, ANewRoomHasTheDefaults) {
    CRoom room;
    EXPECT_EQ(room.width, 640);
    EXPECT_EQ(room.height, 480);
    EXPECT_EQ(room.speed, 30);
    EXPECT_EQ(room.colour, 0xC0C0C0u);
    EXPECT_TRUE(room.showColour);
    EXPECT_FALSE(room.viewsEnabled);
    // Every background slot starts hidden and with index -1, so a room without background records
    // names no image, yet tiling is already on both ways.
    for (const CRoomBackground& b : room.backgrounds) {
        EXPECT_FALSE(b.visible);
        EXPECT_EQ(b.index, -1);
        EXPECT_TRUE(b.htiled && b.vtiled);
    }
    for (const CRoomView& v : room.views) {
        EXPECT_EQ(v.viewWidth, 640);
        EXPECT_EQ(v.viewHeight, 480);
        EXPECT_EQ(v.portWidth, 640);
        EXPECT_EQ(v.portHeight, 480);
        EXPECT_EQ(v.borderX, 32);
        EXPECT_EQ(v.borderY, 32);
        EXPECT_EQ(v.speedX, -1);
        EXPECT_EQ(v.speedY, -1);
        EXPECT_EQ(v.followObject, -1);
    }
}

TEST_F(Rooms, LoadingAndStartingARoomAppliesThePlacements) {
    Declare(0, "obj_a");
    Complete();
    // The stretched background 4 is 256 × 128.
    while (Background_Count() < 5) Background_NewSlot();
    Background_Data(4)->width = 256;
    Background_Data(4)->height = 128;
    // The middle placement names object -1. It must be skipped without disturbing its neighbours,
    // so the started room has 2 instances from 3 placements.
    RoomChunkRecord record = Record("rm", {Placement(100001, 0), Placement(100002, -1), Placement(100003, 0)});
    record.width = 1024;
    record.height = 768;
    // The top byte becomes the alpha and the low 24 bits the blend: 0x80 is 128, giving 128/255,
    // and 0xFF0000 remains as the colour.
    record.instances[2].colour = 0x80FF0000;
    record.backgrounds.push_back({1, 0, 4, 0, 0, 1, 1, 0, 0, 1});
    record.gravityX = 9.8f;
    int32_t index = AddRoom(record);
    CRoom* room = Room_Data(index);
    // The scales come from the room size over the image size: 1024 / 256 = 4 and 768 / 128 = 6.
    // They are already worked out on the template, before the room starts.
    EXPECT_FLOAT_EQ(room->backgrounds[0].xscale, 4.0f);
    EXPECT_FLOAT_EQ(room->backgrounds[0].yscale, 6.0f);
    // The record's 9.8 loses its fraction on loading; it is not rounded to 10.
    EXPECT_EQ(room->gravityX, 9);

    Room_Start(index, false);
    CRoom* running = Room_Current();
    // Starting a room runs a copy, so changes made during play do not reach the template.
    ASSERT_NE(running, room);
    EXPECT_EQ(running->instances.active.count, 2);
    EXPECT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    CInstance* tinted = Instance_FindById(100003);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->imageBlend, 0xFF0000u);
    EXPECT_FLOAT_EQ(tinted->imageAlpha, 128.0f / 255.0f);
    // A tinted instance must lose the plain draw flag, while the untinted 100001 keeps it.
    EXPECT_EQ(tinted->instanceFlags & INSTANCE_PLAIN_DRAW, 0u);
    EXPECT_NE(Instance_FindById(100001)->instanceFlags & INSTANCE_PLAIN_DRAW, 0u);
    Background_Free();
}

TEST_F(Rooms, RoomOrderSteppingAndItsEnds) {
    // One more room moves the place of the count by 4 bytes, from 124 to 128.
    EXPECT_EQ(GameHeader_RoomOrderPlace(13).countAt, 124u);
    EXPECT_EQ(GameHeader_RoomOrderPlace(14).countAt, 128u);

    EXPECT_EQ(Room_First(), -1);  // a game without rooms
    EXPECT_EQ(Room_Last(), -1);
    GameHeader header;
    // Loading the order also takes over both id counters from the header, so ids handed out later
    // follow on from those in the game data.
    header.lastInstanceId = 100500;
    header.lastTileId = 10000040;
    header.roomOrder = {3, 1, 2};
    Room_LoadOrder(header);
    EXPECT_EQ(g_InstanceIdCounter, 100500);
    EXPECT_EQ(g_TileIdCounter, 10000040);
    // With the order 3, 1, 2, room 1 has 2 after it and 3 before it. Both ends give -1 on their
    // open side, and room 7, which is not in the order, gives -1 both ways.
    struct Case {
        int32_t room, next, previous;
    } cases[] = {{1, 2, 3}, {2, -1, 1}, {3, 1, -1}, {7, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);
    Room_SetOrder({5});
    EXPECT_EQ(Room_Next(5), -1);
    EXPECT_EQ(Room_Previous(5), -1);
}

TEST_F(Rooms, TableLookupsAddAndDuplicate) {
    int32_t first = AddRoom(Record("rm_Start"));
    EXPECT_EQ(Room_Find("rm_start"), -1);  // case matters
    EXPECT_EQ(Room_Find("rm_Start"), first);
    // An index outside the table still yields a printable name, not a null pointer.
    EXPECT_STREQ(Room_GetName(-1), "<undefined>");
    int32_t added = Room_Add();
    EXPECT_EQ(added, 1);
    // The generated name ends in the new room's own index. A duplicate is named the same way and
    // does not take over the name rm_Start.
    EXPECT_STREQ(Room_GetName(added), "__newroom1");
    EXPECT_EQ(Room_Add(), 2);
    EXPECT_EQ(Room_Duplicate(first), 3);
    EXPECT_STREQ(Room_GetName(3), "__newroom3");
    EXPECT_EQ(Room_Duplicate(99), -1);
    // Adding a room to the table does not put it in the room order, so it has no next room.
    EXPECT_EQ(Room_Next(added), -1);
}

TEST_F(Rooms, AssigningATemplateBuildsNoInstances) {
    Declare(0, "obj");
    Complete();
    int32_t a = AddRoom(Record("a", {Placement(100001, 0)}));
    int32_t b = AddRoom(Record("b"));
    ASSERT_TRUE(Room_Assign(b, a));
    // Assigning copies the placements only. The instance of 100001 first exists once room b is
    // started below, which shows that the placement did come across.
    EXPECT_EQ(Room_Data(b)->instances.active.count, 0);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    Room_Start(b, false);
    EXPECT_EQ(Room_Current()->instances.active.count, 1);
    EXPECT_FALSE(Room_Assign(b, 42));
}

// Creation order at room start: for each placement pre-create event, pre-create code, create
// event, creation code; then game start, room creation code and room start.
TEST_F(Rooms, StartingARoomRunsCreationInOrder) {
    CObject* object = Declare(0, "obj");
    // The last argument is the code id, which selects the BodyOf entry that runs for the event.
    object->AddEvent(EVENT_PRECREATE, 0, 0);
    object->AddEvent(EVENT_CREATE, 0, 1);
    object->AddEvent(EVENT_OTHER, 2, 2);
    object->AddEvent(EVENT_OTHER, 4, 3);
    Complete();
    std::vector<std::string> log;
    // The returned body outlives this call, so it copies the parameter what; log belongs to the
    // test and can be held by reference. Each entry ends in the id modulo 100, so 100001 logs as
    // 1, and a missing self logs as a dash.
    auto note = [&](const char* what) {
        return [&log, what](CInstance* self, CInstance*) {
            log.push_back(std::string(what) + (self ? std::to_string(self->id % 100) : std::string("-")));
        };
    };
    BodyOf(0) = note("precreate");
    BodyOf(1) = note("create");
    BodyOf(2) = note("gamestart");
    BodyOf(3) = note("roomstart");
    BodyOf(4) = note("code");
    BodyOf(5) = [&](CInstance*, CInstance*) { log.push_back("room code " + std::to_string(g_CurrentEvent.type)); };
    RoomChunkRecord record = Record("rm", {Placement(100001, 0), Placement(100002, 0)});
    // Only the first placement has creation code, so code1 appears once, between create1 and
    // precreate2: each instance is finished before the next one is begun.
    record.instances[0].creationCode = 4;
    record.creationCodeId = 5;
    // Room_StartFirst goes by the room order, so the new room has to be put in it first.
    Room_SetOrder({AddRoom(record)});
    Room_StartFirst();
    std::vector<std::string> expected = {"precreate1", "create1",    "code1",        "precreate2", "create2",
                                         "gamestart1", "gamestart2", "room code -2", "roomstart1", "roomstart2"};
    EXPECT_EQ(log, expected);
    // While the room creation code ran the event type was -2; after the start no event may be left
    // as the current one.
    EXPECT_EQ(g_CurrentEvent.type, EVENT_TYPE_NONE);
    EXPECT_NE(Instance_FindById(100001)->instanceFlags & INSTANCE_CREATED, 0u);
}

TEST_F(Rooms, PersistentInstancesTravelAndPersistentRoomsKeepTheirs) {
    CObject* keeper = Declare(0, "obj_keeper");
    keeper->flags |= OBJECT_PERSISTENT;
    keeper->AddEvent(EVENT_CREATE, 0, 0);
    Declare(1, "obj_plain")->AddEvent(EVENT_CREATE, 0, 0);
    Complete();
    int creates = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++creates; };
    RoomChunkRecord first = Record("first", {Placement(100001, 0), Placement(100002, 1)},
                                   {InstanceLayer(1, "Instances", 0, {100001, 100002})});
    first.persistent = true;
    // The second room places the keeper too, under the same id: it takes the carried state.
    RoomChunkRecord second = Record("second", {Placement(100001, 0), Placement(100003, 1)},
                                    {InstanceLayer(2, "Other", 10, {100001, 100003})});
    int32_t a = AddRoom(first), b = AddRoom(second);
    Room_Start(a, true);
    EXPECT_EQ(creates, 2);
    // A value that no placement sets, so finding 77 after the switch proves that the same state
    // travelled and was not built anew.
    Instance_FindById(100001)->x = 77;

    Room_Switch(b);
    // The count goes from 2 to 3 for 100003 alone. The keeper's placement in the second room finds
    // the carried instance under its id and runs no create event.
    EXPECT_EQ(creates, 3);  // only the second room's plain instance
    CInstance* kept = Instance_FindById(100001);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->x, 77);
    EXPECT_EQ(Room_Current()->instances.active.count, 2);
    CLayer* carriedTo = Layer_FindById(Room_Current(), kept->layerId);
    ASSERT_NE(carriedTo, nullptr);
    EXPECT_STREQ(carriedTo->name, "Instances");     // a layer of the carried name is made
    EXPECT_EQ(Instance_FindById(100002), nullptr);  // kept away with its persistent room

    // On the way back the keeper is carried again and 100002 reappears from the persistent first
    // room, which makes 2 active instances. The second room is not persistent, so 100003 is gone.
    Room_Switch(a);
    EXPECT_EQ(creates, 3);  // the persistent room's instances are not created again
    EXPECT_NE(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    EXPECT_EQ(Room_Current()->instances.active.count, 2);
}

// The carried instance joins the new room's collision tree afresh, whatever its copy's flags say.
TEST_F(Rooms, ACarriedInstanceEntersTheNewRoomsCollisionTreeAsNew) {
    Declare(0, "obj_keeper")->flags |= OBJECT_PERSISTENT;
    Complete();
    int32_t a = AddRoom(Record("first", {Placement(100001, 0)}, {InstanceLayer(1, "Instances", 0, {100001})}));
    int32_t b = AddRoom(Record("second"));
    Room_Start(a, true);
    // Set by hand to imitate an instance that was entered in the first room's tree. Were the flag
    // to survive the switch, the instance would count as entered in a tree it is not in.
    Instance_FindById(100001)->instanceFlags |= INSTANCE_IN_COLLISION_TREE;
    Room_Switch(b);
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->instanceFlags & INSTANCE_IN_COLLISION_TREE, 0u);
}

// Removing more than 250 marked instances at once builds the collision tree again: every instance
// left is entered anew.
TEST_F(Rooms, RemovingMoreThan250MarkedInstancesRebuildsTheCollisionTree) {
    Declare(0, "obj");
    Complete();
    g_CollisionTreeEnabled = true;
    Room_Start(AddRoom(Record("rm")), false);
    CInstance* keeper = Room_Current()->CreateInstance(0, 0, 0);
    // Both sides of the limit: 250 removals leave the tree as it is, 251 rebuild it.
    for (int marked : {250, 251}) {
        for (int i = 0; i < marked; ++i) Instance_Destroy(Room_Current()->CreateInstance(0, 0, 0));
        // The flag serves as a marker here: a rebuild clears it on the surviving instance, and
        // plain removal leaves it set.
        keeper->instanceFlags |= INSTANCE_IN_COLLISION_TREE;
        Room_Current()->RemoveMarkedInstances();
        EXPECT_EQ((keeper->instanceFlags & INSTANCE_IN_COLLISION_TREE) == 0, marked > 250) << marked;
        // After the round with 250 the flag is still set, so it is cleared to start the next round
        // from the same state.
        keeper->instanceFlags &= ~INSTANCE_IN_COLLISION_TREE;
        EXPECT_EQ(Room_Current()->instances.active.count, 1);
    }
    // The switch and the tree are global, and later tests would otherwise run with them.
    g_CollisionTreeEnabled = false;
    CollisionTree_Reset();
}

TEST_F(Rooms, LegacyTilesFindDeleteAndSort) {
    CRoom room;
    CRoomTile tile;
    tile.width = tile.height = 10;
    tile.depth = 5;
    room.AddTile(tile);  // 0..10
    tile.x = 4;
    room.AddTile(tile);  // 4..14
    tile.depth = 9;
    room.AddTile(tile);
    // At depth 5 the tiles have their centres at x = 5 and x = 9, both 2 away from x = 7.
    EXPECT_EQ(room.FindTileAt(5, 7, 5), 0);  // equally near both centres: the first wins
    // x = 12 lies beyond the first tile's right edge at 10. The third tile covers it as well, but
    // at depth 9.
    EXPECT_EQ(room.FindTileAt(5, 12, 5), 1);
    EXPECT_EQ(room.FindTile(room.tiles[1].id), 1);
    room.SortTiles();
    // Sorting puts the greatest depth first.
    EXPECT_EQ(room.tiles[0].depth, 9);
    room.DeleteTilesAtDepth(5);
    ASSERT_EQ(room.tiles.size(), 1u);
    room.DeleteTile(0);
    // Deleting the last tile must give back the vector's storage too, not just empty it.
    EXPECT_EQ(room.tiles.capacity(), 0u);
}

// A saved room comes back with its settings, tiles, layers and instances.
TEST_F(Rooms, SavedRoomRoundTrips) {
    Declare(0, "obj");
    Complete();
    Room_Start(AddRoom(Record("rm", {Placement(100001, 0, 5, 6)}, {InstanceLayer(3, "Instances", 100, {100001})})),
               false);
    CRoom* room = Room_Current();
    room->caption = "Saved";
    room->views[2].viewX = 10.75f;
    CRoomTile tile;
    // The ids are overwritten after adding and leave a gap between 41 and 57, so the test notices
    // if reading numbers the tiles afresh.
    for (int32_t id : {40, 41, 57}) {
        room->AddTile(tile);
        room->tiles.back().id = id;
    }
    CLayer* decor = Layer_Create(room, 50, "Decor");
    auto* sprite = static_cast<CLayerSpriteElement*>(LayerElement_Take(LAYER_ELEMENT_SPRITE));
    sprite->spriteIndex = 3;
    sprite->imageIndex = 2;
    sprite->xscale = 2;
    Layer_AddElement(room, decor, sprite, true);
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerElement_Take(LAYER_ELEMENT_TILEMAP));
    tilemap->width = 2;
    tilemap->height = 1;
    // The element owns its cells, and Tilemap_Resize frees them with delete[], so they have to
    // come from new[].
    tilemap->cells = new uint32_t[2]{7, 9};
    Layer_AddElement(room, decor, tilemap, true);

    IBuffer buffer;
    room->WriteState(&buffer);
    // AddTile has moved the counter on by now; reading the tiles back must not move it again.
    int32_t tileCounter = g_TileIdCounter;
    // Writing leaves the position at the end of the data, so it is set back for reading.
    buffer.m_Position = 0;
    Room_Free();  // the saved game is read into fresh rooms

    CRoom loaded;
    Room_SetCurrent(&loaded, 0);
    ASSERT_TRUE(loaded.ReadState(&buffer, true));
    EXPECT_EQ(loaded.caption, "Saved");
    // View positions are saved as whole numbers, so 10.75 comes back as 10.
    EXPECT_EQ(loaded.views[2].viewX, 10.0f);
    ASSERT_EQ(loaded.tiles.size(), 3u);
    EXPECT_EQ(loaded.tiles[2].id, 57);
    EXPECT_EQ(g_TileIdCounter, tileCounter);
    // Unlike Room_Find, the layer lookup ignores case: the layer was created as Decor.
    CLayer* layer = Layer_FindByName(&loaded, "decor");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->elements.count, 2);
    // Elements come back grouped by kind (tilemaps, then sprites), each linked in front.
    auto* back = static_cast<CLayerSpriteElement*>(layer->elements.first);
    ASSERT_EQ(back->kind, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(back->xscale, 2.0f);
    EXPECT_EQ(back->imageIndex, 0.0f);  // the image index is not saved
    auto* cells = static_cast<CLayerTilemapElement*>(layer->elements.last);
    ASSERT_EQ(cells->kind, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(cells->cells[1], 9u);
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->x, 5.0f);
    EXPECT_NE(instance->instanceFlags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(Layer_FindById(&loaded, instance->layerId)->depth, 100);
    // The loaded room is a local variable, so it must stop being the current room before it goes
    // out of scope.
    Room_SetCurrent(nullptr, -1);
}

TEST_F(Rooms, AShortSavedRoomIsRefused) {
    CRoom room;
    room.caption = "x";
    IBuffer buffer;
    room.WriteState(&buffer);
    // Cuts the last 8 bytes off the written data, so reading runs out before the room is complete
    // and has to report failure.
    buffer.m_UsedSize -= 8;
    buffer.m_Position = 0;
    CRoom loaded;
    EXPECT_FALSE(loaded.ReadState(&buffer, false));
}

}  // namespace
