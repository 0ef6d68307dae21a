/*
 * Calls the room, transition, sleep and tile built-ins by their script names and checks both the
 * returned values and the state they leave behind. The fixture builds a small world on top of
 * BuiltinWorld: one object, one background and two ordered rooms. Room edits are checked through
 * Room_Data, which gives the stored template, while tile calls need a room started with Room_Start
 * because they work on the running one. Error cases clear g_LastError first and then search it for
 * the message. The last case goes round the name lookup and walks the registered function groups
 * itself.
 */
#include "Files/Room/Function_Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/IO/InputTestSupport.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomBuiltinTestWorld.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Runner/Functions.h"
#include "Files/Base/RunHooks.h"
#include "Platform/Timing.h"
#include "host/testing/TestSeams.h"

namespace {

// Shared world of the cases below. The two rooms take indices 0 and 1, which is why a later
// room_add is expected to give 2; indices such as 9, 42, 50 and 99 stand for rooms or tiles that
// do not exist.
class RoomBuiltins : public BuiltinWorld {
protected:
    // The base set-up runs first because the declarations and rooms are added to the world it
    // prepares. Object 0 is what the room_instance_add calls place.
    void SetUp() override {
        BuiltinWorld::SetUp();
        Declare(0, "obj");
        Complete();
        // Background 0 exists (32 × 32); no other does.
        const int background = Background_NewSlot();
        Background_Data(background)->width = Background_Data(background)->height = 32;
        first = AddRoom(Record("rm_first"));
        second = AddRoom(Record("rm_second"));
        Room_SetOrder({first, second});
    }
    // Undoes what outlives a single case: the backgrounds, and the pending room that room_goto
    // leaves in the global run state. The base class is torn down last, in the reverse order of
    // SetUp.
    void TearDown() override {
        Background_Free();
        g_RunState.pendingRoom = -1;
        BuiltinWorld::TearDown();
    }
    // A started room with legacy tiles at the given depths (ids in array order), 16 × 16 each at x = 16 × i.
    std::vector<int32_t> StartWithTiles(std::vector<float> depths) {
        // Tiles can only be added to a running room, so the room starts before the loop.
        Room_Start(first, false);
        std::vector<int32_t> ids;
        // The arguments are background 0, region 0, 0, 16, 16, then x, y and depth. Depths {1000,
        // 20, 1000} give tiles at x = 0, 16 and 32, and the returned ids line up with the depths
        // passed in.
        for (size_t i = 0; i < depths.size(); ++i) {
            ids.push_back(static_cast<int32_t>(
                Real("tile_add", {N(0), N(0), N(0), N(16), N(16), N(16.0 * i), N(0), N(depths[i])})));
        }
        return ids;
    }

    // Room indices filled in by SetUp; -1 means not yet created.
    int32_t first = -1, second = -1;
};

// Neighbours come from the order given to Room_SetOrder. Both ends of that order and an unknown
// room give -1, so a script can't tell these cases apart by the result.
TEST_F(RoomBuiltins, TheRoomOrderAndNames) {
    EXPECT_EQ(Real("room_next", {N(first)}), second);
    EXPECT_EQ(Real("room_next", {N(second)}), -1);  // the last room
    EXPECT_EQ(Real("room_next", {N(9)}), -1);
    EXPECT_EQ(Real("room_previous", {N(second)}), first);
    EXPECT_EQ(Real("room_previous", {N(first)}), -1);
    EXPECT_EQ(Real("room_exists", {N(second)}), 1);
    EXPECT_EQ(Real("room_exists", {N(-1)}), 0);
    EXPECT_EQ(Text("room_get_name", {N(second)}), "rm_second");
    EXPECT_EQ(Text("room_name", {N(7)}), "<undefined>");

    // room_goto only records the target in pendingRoom here; no room is entered within the call.
    // TearDown puts the field back to -1.
    Call("room_goto", {N(second)});
    EXPECT_EQ(g_RunState.pendingRoom, second);
    // Both transition calls answer -1, even for the id that was just passed to transition_define.
    EXPECT_EQ(Real("transition_define", {N(1), N(2)}), -1);
    EXPECT_EQ(Real("transition_exists", {N(1)}), -1);
}

// A key held as the game starts (or restarts) is let go; entering another room keeps it held.
TEST_F(RoomBuiltins, StartingTheGameLetsGoOfHeldKeysAndAnotherRoomKeepsThem) {
    ResetInput();
    Key('A', true);
    // The key is seen as held once a frame has run after the press, so the assertion below guards
    // the rest of the case against passing for the wrong reason.
    Frame();
    ASSERT_TRUE(Keyboard_Check('A'));
    Room_Start(first, false);
    EXPECT_TRUE(Keyboard_Check('A'));
    // The second argument is what differs from the call above: true marks the start of the game,
    // and that clears the held key.
    Room_Start(second, true);
    EXPECT_FALSE(Keyboard_Check('A'));
    // No release was ever sent, so one more frame shows that the key does not come back by itself.
    Frame();
    EXPECT_FALSE(Keyboard_Check('A'));
}

// Room_Data gives the stored template and Room_Current the running copy. After the width is set to
// 2000 the running room still has 640, and the new value sits in the template alone.
TEST_F(RoomBuiltins, EditingChangesTheTemplateNotTheRunningRoom) {
    Room_Start(first, false);
    Call("room_set_width", {N(first), N(2000)});
    Call("room_set_caption", {N(first), S("Caption")});
    Call("room_set_persistent", {N(first), N(1)});
    // The third argument is the show flag: the colour 255 is stored even though the flag turns its
    // display off.
    Call("room_set_background_colour", {N(first), N(255), N(0)});
    EXPECT_EQ(Room_Current()->width, 640);
    CRoom* data = Room_Data(first);
    EXPECT_EQ(data->width, 2000);
    EXPECT_EQ(data->caption, "Caption");
    EXPECT_TRUE(data->persistent);
    EXPECT_EQ(data->colour, 255u);
    EXPECT_FALSE(data->showColour);
    Call("room_set_width", {N(42), N(10)});  // no such room: nothing
}

TEST_F(RoomBuiltins, ViewAndBackgroundSlotsOutside0To7ChangeNothing) {
    CRoom* data = Room_Data(first);
    // -1 and 8 are the nearest values on either side of the valid range, so an off-by-one in a
    // bounds check would show here.
    for (double slot : {-1.0, 8.0}) {
        Call("room_set_viewport", {N(first), N(slot), N(1), N(1), N(2), N(3), N(4)});
        Call("room_set_camera", {N(first), N(slot), N(5)});
        Call("room_set_background", {N(first), N(slot), N(1), N(1), N(3), N(0), N(0), N(1), N(1), N(0), N(0), N(1)});
        EXPECT_EQ(Real("room_get_camera", {N(first), N(slot)}), -1);
        // A bad slot still yields a list of five numbers, so a script can index the result without
        // checking it first.
        EXPECT_EQ(Reals("room_get_viewport", {N(first), N(slot)}), (std::vector<double>{0, 0, 0, 0, 0}));
    }
    // The camera value 5 passed above must not have landed in any view; -1 is the value of a view
    // without a camera.
    for (int i = 0; i < kRoomViewCount; ++i) EXPECT_EQ(data->views[i].cameraId, -1);

    // Slot 7 is the last valid one. The getter hands back the five values in the order the setter
    // took them, starting with the visible flag.
    Call("room_set_viewport", {N(first), N(7), N(1), N(10), N(20), N(300), N(200)});
    Call("room_set_camera", {N(first), N(7), N(5)});
    EXPECT_EQ(Reals("room_get_viewport", {N(first), N(7)}), (std::vector<double>{1, 10, 20, 300, 200}));
    EXPECT_EQ(Real("room_get_camera", {N(first), N(7)}), 5);
    EXPECT_EQ(Reals("room_get_viewport", {N(99), N(0)}), (std::vector<double>{0, 0, 0, 0, 0}));

    // Index 3 is stored although only background 0 exists, so the setter does not check it. The
    // fractions 0.5 and 0.75 are exact in binary, which lets the float fields be compared for
    // equality.
    Call("room_set_background", {N(first), N(2), N(1), N(0), N(3), N(4), N(5), N(0), N(1), N(0.5), N(0), N(0.75)});
    const CRoomBackground& background = data->backgrounds[2];
    EXPECT_TRUE(background.visible);
    EXPECT_EQ(background.index, 3);
    EXPECT_EQ(background.x, 4.0f);
    EXPECT_FALSE(background.htiled);
    EXPECT_EQ(background.hspeed, 0.5f);
    EXPECT_EQ(background.alpha, 0.75f);
}

TEST_F(RoomBuiltins, AddedInstancesAndTilesGoIntoTheTemplateWithFreshIds) {
    // Ids are handed out by raising this global counter, so the first new instance gets the old
    // value plus one. Comparing with a saved value keeps the case independent of ids used earlier.
    int32_t before = g_InstanceIdCounter;
    double a = Real("room_instance_add", {N(second), N(10.7), N(20), N(0)});
    double b = Real("room_instance_add", {N(second), N(30), N(40), N(0)});
    EXPECT_EQ(a, before + 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Real("room_instance_add", {N(99), N(0), N(0), N(0)}), -1);
    Call("room_instance_clear", {N(second)});  // placements stay
    ASSERT_EQ(Room_Data(second)->placements->instances.size(), 2u);
    // 10.7 is cut to 10; rounding would have given 11.
    EXPECT_EQ(Room_Data(second)->placements->instances[0].x, 10);

    // Alpha becomes the colour's high byte, clamped to 0..1 and truncated.
    const std::pair<double, uint32_t> alphas[] = {
        {1.5, 0xFFFFFFFF}, {0.5, 0x7FFFFFFF}, {-2, 0x00FFFFFF}, {NAN, 0x00FFFFFF}};
    // For alpha 0.5 the product 0.5 × 255 = 127.5 is cut to 127, which is 0x7F. The low three
    // bytes stay white throughout, and NaN ends up as 0 just like a negative alpha.
    for (const auto& [alpha, colour] : alphas) {
        double id = Real("room_tile_add_ext",
                         {N(second), N(0), N(1), N(2), N(16), N(16), N(100), N(50), N(10), N(2), N(3), N(alpha)});
        // Failure is reported as -1, so a positive id is needed before back() can be taken for the
        // tile just added.
        ASSERT_GT(id, 0);
        const RoomTileRecord& record = Room_Data(second)->placements->tiles.back();
        EXPECT_EQ(record.colour, colour) << alpha;
        EXPECT_EQ(record.id, id);
        EXPECT_EQ(record.x, 100);
        EXPECT_EQ(record.left, 1);
        EXPECT_EQ(record.depth, 10);
        EXPECT_EQ(record.xscale, 2.0f);
    }
    // The short form takes no scale or alpha, and the stored colour is opaque white.
    double plain = Real("room_tile_add", {N(second), N(0), N(0), N(0), N(8), N(8), N(0), N(0), N(0)});
    EXPECT_EQ(plain, Room_Data(second)->placements->tiles.back().id);
    EXPECT_EQ(Room_Data(second)->placements->tiles.back().colour, 0xFFFFFFFF);

    // Emptied so that the message searched for below can only come from the next call.
    g_LastError.clear();
    EXPECT_EQ(Real("room_tile_add", {N(second), N(4), N(0), N(0), N(8), N(8), N(0), N(0), N(0)}), -1);
    EXPECT_NE(g_LastError.find("Background does not exist."), std::string::npos);
    EXPECT_EQ(Real("room_tile_add", {N(99), N(0), N(0), N(0), N(8), N(8), N(0), N(0), N(0)}), -1);
    // Unlike room_instance_clear above, this call does empty the template's list.
    Call("room_tile_clear", {N(second)});
    EXPECT_TRUE(Room_Data(second)->placements->tiles.empty());
}

TEST_F(RoomBuiltins, AddingDuplicatingAndAssigningRooms) {
    // The fixture rooms hold indices 0 and 1, so the added room gets 2 and the duplicate below
    // gets 3.
    double added = Real("room_add");
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Real("room_exists", {N(added)}), 1);

    // The copy's views get clones of the source's cameras, made to outlive the end of the room.
    CCamera* camera = g_CameraManager.CreateCamera();
    // A camera is put in one view of the source so that duplication has something to clone.
    // Sharing the id would leave both rooms moving the same camera, hence the check that the two
    // pointers differ.
    Room_Data(first)->views[3].cameraId = camera->GetID();
    double copy = Real("room_duplicate", {N(first)});
    EXPECT_EQ(copy, 3);
    CCamera* clone = g_CameraManager.GetCamera(Room_Data(3)->views[3].cameraId);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, camera);
    EXPECT_EQ(clone->roomCopy, 0);
    EXPECT_EQ(Real("room_duplicate", {N(50)}), -1);
    // Removes the source camera and its clone from the global manager, so neither pointer may be
    // used after this.
    g_CameraManager.Clear();

    g_LastError.clear();
    // A good assignment leaves the error text empty; a missing source room is reported.
    Call("room_assign", {N(added), N(first)});
    EXPECT_EQ(g_LastError, "");
    Call("room_assign", {N(added), N(50)});
    EXPECT_NE(g_LastError.find("Error assigning a room."), std::string::npos);
}

TEST_F(RoomBuiltins, SleepTurnsMillisecondsIntoA32BitMicrosecondCount) {
    // Under the fixed clock a sleep moves the clock by the time it waits.
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    // The environment variable takes effect through the reload, so it must be set before it. The
    // same pair of steps at the end takes the fixed clock away again for later cases.
    HostTestSeams_Reload();
    std::vector<int64_t> waits;
    // 3,000,000 ms × 1000 is 3,000,000,000, above the 32-bit limit of 2,147,483,647, and wraps to
    // -1,294,967,296. The 20 ms entry comes last to show that an ordinary wait still gives 20,000
    // afterwards.
    for (double ms : {10000.0, 0.0, -5.0, 3000000.0, 20.0}) {
        const int64_t before = HostTestClock_Now();
        Call("sleep", {N(ms)});
        waits.push_back(HostTestClock_Now() - before);
    }
    unsetenv("RUNNER_TEST_CLOCK");
    HostTestSeams_Reload();
    // 10 s asks for 10,000,000 (the wait cuts it to 3 s); 3,000,000 ms wraps to a negative count,
    // which returns at once.
    EXPECT_EQ(waits, (std::vector<int64_t>{3000000, 0, 0, 0, 20000}));
}

// Legacy tiles.

TEST_F(RoomBuiltins, LegacyTilesAddReadAndChange) {
    // Two tiles on one depth; the second, at x = 16, is the one read through all the getters,
    // since a nonzero x tells it from the first.
    std::vector<int32_t> ids = StartWithTiles({1000, 1000});
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(Real("tile_get_count"), 2);
    const std::pair<const char*, double> fields[] = {
        {"tile_get_x", 16},         {"tile_get_y", 0},       {"tile_get_left", 0},         {"tile_get_top", 0},
        {"tile_get_width", 16},     {"tile_get_height", 16}, {"tile_get_depth", 1000},     {"tile_get_visible", 1},
        {"tile_get_xscale", 1},     {"tile_get_yscale", 1},  {"tile_get_blend", 0xFFFFFF}, {"tile_get_alpha", 1},
        {"tile_get_background", 0},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(Real(name, {N(ids[1])}), value) << name;

    // The region is left, top, width, height, so the width read back is the fourth argument, 3.
    Call("tile_set_region", {N(ids[0]), N(1), N(2), N(3), N(4)});
    Call("tile_set_scale", {N(ids[0]), N(-1), N(2)});
    Call("tile_set_alpha", {N(ids[0]), N(7)});  // not clamped
    EXPECT_EQ(Real("tile_get_width", {N(ids[0])}), 3);
    EXPECT_EQ(Real("tile_get_xscale", {N(ids[0])}), -1);
    EXPECT_EQ(Real("tile_get_alpha", {N(ids[0])}), 7);

    // A new depth keeps the tile at its array index.
    Call("tile_set_depth", {N(ids[0]), N(5)});
    EXPECT_EQ(Real("tile_get_id", {N(0)}), ids[0]);
    // With two tiles the valid positions are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(Real("tile_get_id", {N(2)}), -1);

    g_LastError.clear();
    EXPECT_EQ(Real("tile_add", {N(9), N(0), N(0), N(16), N(16), N(0), N(0), N(0)}), -1);
    EXPECT_NE(g_LastError.find("Background does not exist."), std::string::npos);
}

TEST_F(RoomBuiltins, MissingTilesAreReportedAndGettersGiveZero) {
    StartWithTiles({1000});
    // Three getters stand for the rest, which share the same lookup. The error text is cleared in
    // each pass so that an earlier report can't satisfy a later check.
    for (const char* name : {"tile_get_x", "tile_get_alpha", "tile_get_background"}) {
        g_LastError.clear();
        EXPECT_EQ(Real(name, {N(42)}), 0) << name;
        EXPECT_NE(g_LastError.find("Tile does not exist."), std::string::npos) << name;
    }
    g_LastError.clear();
    // Setters produce no value at all, where getters fall back to 0.
    EXPECT_TRUE(Call("tile_set_visible", {N(42), N(0)}).IsUndefined());
    EXPECT_NE(g_LastError.find("Tile does not exist."), std::string::npos);
    // Asking whether a tile exists is not an error, so a missing id simply gives 0.
    EXPECT_EQ(Real("tile_exists", {N(42)}), 0);
}

TEST_F(RoomBuiltins, TileIdListsAndTheirEmptyCases) {
    Room_Start(first, false);
    EXPECT_TRUE(Call("tile_get_ids", {N(1)}).IsUndefined());  // no tiles: nothing, not even the count check
    EXPECT_TRUE(Call("tile_get_ids_at_depth", {N(7)}).IsUndefined());
    // The empty room is ended before StartWithTiles starts it again.
    Room_End(false);

    std::vector<int32_t> ids = StartWithTiles({1000, 20, 1000});
    EXPECT_EQ(Reals("tile_get_ids"), (std::vector<double>{double(ids[0]), double(ids[1]), double(ids[2])}));
    EXPECT_EQ(Reals("tile_get_ids_at_depth", {N(1000)}), (std::vector<double>{double(ids[0]), double(ids[2])}));
    // When the room has tiles but none at the asked depth, the list holds a single 0, unlike the
    // undefined result of a room without tiles.
    EXPECT_EQ(Reals("tile_get_ids_at_depth", {N(7)}), std::vector<double>{0});
    g_LastError.clear();
    // The same call that was ignored in the empty room is now refused, because the count is
    // checked only once there are tiles.
    EXPECT_TRUE(Call("tile_get_ids", {N(1)}).IsUndefined());
    EXPECT_NE(g_LastError.find("Incorrect argument count"), std::string::npos);

    // Deleting the first tile moves the others down.
    Call("tile_delete", {N(ids[0])});
    EXPECT_EQ(Real("tile_get_id", {N(0)}), ids[1]);
    EXPECT_EQ(Real("tile_exists", {N(ids[0])}), 0);
}

TEST_F(RoomBuiltins, TileLayersAreTilesOfExactlyOneDepth) {
    std::vector<int32_t> ids = StartWithTiles({1000, 1000.5f, 1000});
    Call("tile_layer_hide", {N(1000)});
    EXPECT_EQ(Real("tile_get_visible", {N(ids[0])}), 0);
    EXPECT_EQ(Real("tile_get_visible", {N(ids[1])}), 1);  // 1000.5 is another layer
    Call("tile_layer_show", {N(1000)});
    EXPECT_EQ(Real("tile_get_visible", {N(ids[2])}), 1);

    // Tile 0 moves from x = 0 to 8 and tile 2 from 32 to 40, both to y = -4. Tile 1 is on depth
    // 1000.5 and stays at 16.
    Call("tile_layer_shift", {N(1000), N(8), N(-4)});
    EXPECT_EQ(Real("tile_get_x", {N(ids[0])}), 8);
    EXPECT_EQ(Real("tile_get_y", {N(ids[2])}), -4);
    EXPECT_EQ(Real("tile_get_x", {N(ids[1])}), 16);

    // Tiles 0 (8..24) and 2 (40..56) after the shift; a tile twice as wide overlapping both.
    double wide = Real("tile_add", {N(0), N(0), N(0), N(64), N(16), N(0), N(-4), N(1000)});
    // At x = 20 the centre of tile 0 is 16 and that of the wide tile is 32, so the distances are 4
    // and 12. At x = 60 only the wide tile, reaching to 64, covers the point.
    EXPECT_EQ(Real("tile_layer_find", {N(1000), N(20), N(0)}), ids[0]);  // nearer centre than the wide one
    EXPECT_EQ(Real("tile_layer_find", {N(1000), N(60), N(0)}), wide);
    EXPECT_EQ(Real("tile_layer_find", {N(1000), N(200), N(0)}), -1);

    Call("tile_layer_depth", {N(1000), N(3)});
    EXPECT_EQ(Real("tile_get_depth", {N(ids[2])}), 3);
    // After the move to depth 3, both tile 0 and the wide tile cover x = 20 and both go, not just
    // the nearest. Tile 2 starts at 40 and survives.
    Call("tile_layer_delete_at", {N(3), N(20), N(0)});
    EXPECT_EQ(Real("tile_exists", {N(ids[0])}), 0);
    EXPECT_EQ(Real("tile_exists", {N(wide)}), 0);
    EXPECT_EQ(Real("tile_exists", {N(ids[2])}), 1);
    // Takes tile 2, the last one on depth 3, and leaves only the tile that was never on the layer.
    Call("tile_layer_delete", {N(3)});
    EXPECT_EQ(Reals("tile_get_ids"), std::vector<double>{double(ids[1])});
}

}  // namespace

namespace {

TEST_F(RoomBuiltins, TheGraphicGroupEntersTheTileNamesWithTheirBodies) {
    // The tile table takes its place inside the graphic group: no placeholder stands in for it.
    std::vector<const BuiltinRow*> rows;
    // The groups are walked directly instead of looking the name up, so a second row with the same
    // name would be seen as well.
    for (const BuiltinGroup& group : Function_Groups()) {
        if (std::string_view(group.line) != "Graphic..") continue;
        for (const BuiltinGroupEntry& entry : group.tables) {
            for (const BuiltinRow& row : *entry.table) {
                if (std::string_view(row.name) == "tile_get_depth") rows.push_back(&row);
            }
        }
    }
    // Neither a missing row nor a double registration passes. It also guards the rows[0] access
    // below.
    ASSERT_EQ(rows.size(), 1u);
    std::vector<int32_t> ids = StartWithTiles({250});
    ScriptValue args[] = {N(ids[0])};
    ScriptValue result;
    // The row's function is called with null instances, which works because the tile getters never
    // use them.
    rows[0]->function(result, nullptr, nullptr, 1, args);
    EXPECT_TRUE(result.IsNumber());
    EXPECT_EQ(result.real, 250);
}

}  // namespace
