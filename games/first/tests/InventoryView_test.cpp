// test-runs: parts
// The inventory window stands at the bottom left of whatever room it opens in; view 1 must show it
// there, in rooms as tall as the screen and in rooms several screens tall.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

struct TallRoom {
    const char* name;
    int room;
};

class InventoryView : public FirstWorldTest, public ::testing::WithParamInterface<TallRoom> {
protected:
    static double Number(const char* builtin, std::vector<ScriptValue> args) {
        ScriptValue value = CallBuiltin(builtin, std::move(args));
        const double real = ScriptValue_ToReal(value);
        ScriptValue_Free(&value);
        return real;
    }
    void OpenInventory() {
        Press(kCtrl);
        ASSERT_FALSE(Step(3)) << Console();
        ASSERT_EQ(Count(obj::objInventoryGUI), 1);
    }
};

// The window's box lies inside the region that view 1's camera shows. The shared inventory camera
// stands at (1, 1), as the game's camera set-up makes it, so the window's first column and row may
// fall one pixel outside.
TEST_P(InventoryView, ViewOneShowsTheWholeWindow) {
    DrawNoPixels();
    StartIn(GetParam().room, 600, 400);
    OpenInventory();
    CInstance* window = Instance_Find(obj::objInventoryGUI);
    ASSERT_NE(window, nullptr);
    const double camera = Number("view_get_camera", {Real(1)});
    const double left = Number("camera_get_view_x", {Real(camera)});
    const double top = Number("camera_get_view_y", {Real(camera)});
    const double right = left + Number("camera_get_view_width", {Real(camera)});
    const double bottom = top + Number("camera_get_view_height", {Real(camera)});
    EXPECT_GE(Get(window, "bbox_left"), left - 1);
    EXPECT_GE(Get(window, "bbox_top"), top - 1);
    EXPECT_LE(Get(window, "bbox_right"), right);
    EXPECT_LE(Get(window, "bbox_bottom"), bottom) << "room height " << Get(window, "room_height");
    // The code reads camera 1 as the inventory camera: the loaded camera with that id has its size.
    EXPECT_EQ(Number("camera_get_view_width", {Real(1)}), right - left);
    EXPECT_EQ(Number("camera_get_view_height", {Real(1)}), bottom - top);
    // The black backdrop, sized from the inventory camera, hides the room behind the window: right
    // of the window it covers all of the room that view 1 shows.
    CInstance* backdrop = Instance_Find(obj::objInvBlack);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_LE(Get(backdrop, "bbox_left"), Get(window, "bbox_right"));
    EXPECT_LE(Get(backdrop, "bbox_top"), top);
    EXPECT_GE(Get(backdrop, "bbox_right"), std::min(right, Get(window, "room_width")) - 1);
    EXPECT_GE(Get(backdrop, "bbox_bottom"), std::min(bottom, Get(window, "room_height")) - 1);
    // Equip and Unequip stand whole on the screen, above the room's bottom edge.
    ASSERT_EQ(Count(obj::objInventoryButton), 2);
    for (int i = 0; i < 2; ++i) {
        CInstance* button =
            Instance_FindById(static_cast<int32_t>(Number("instance_find", {Real(obj::objInventoryButton), Real(i)})));
        ASSERT_NE(button, nullptr);
        EXPECT_GE(Get(button, "bbox_top"), top);
        EXPECT_LT(Get(button, "bbox_bottom"), std::min(bottom, Get(window, "room_height"))) << "button " << i;
    }
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

// 720 rows place the shared inventory camera (the screen's size); 768 to 4480 rows show their own
// view 1.
const TallRoom kTallRooms[] = {{"Balcony720", 5}, {"SewerRoom768", 75},  {"NexusGate800", 9},
                               {"Nexus1088", 8},  {"RainWorld1696", 13}, {"ClockWorld4480", 14}};
INSTANTIATE_TEST_SUITE_P(Rooms, InventoryView, ::testing::ValuesIn(kTallRooms),
                         [](const ::testing::TestParamInfo<TallRoom>& info) { return std::string(info.param.name); });

// The window as the player sees it in a room taller than the screen.
TEST_F(InventoryView, TheWindowInATallRoomIsOnTheScreen) {
    StartInDrawingOnlyUpTo(8, 600, 400, {156}, kPictureWarmUp);  // the picture three frames after the settling
    OpenInventory();
    ExpectScreenMatches("inventory_tall_room.png");
}

}  // namespace
