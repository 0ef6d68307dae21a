// test-runs: parts
// One play through the keys: pick the dash up in the back alley, save it, quit to the title, load
// it again and look at it in the inventory window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/DataStructures/DsGrid.h"
#include "Files/Image/Image.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class SaveRoute : public FirstGameTest {
protected:
    void Key(int key, int frames = 2) {
        Press(key);
        ASSERT_FALSE(Step(frames)) << Console();
    }
    std::vector<std::string> Names() {
        const int32_t grid = GridIndex(firstgame::Global(VAR_playerInventory));
        std::vector<std::string> names;
        for (int row = 0; row < static_cast<int>(GridHeight(nullptr, nullptr, Real(grid))); ++row) {
            Local cell = GridCell(grid, 0, row);
            names.push_back(cell.IsString() && cell.str ? cell.str->text : "#");
        }
        return names;
    }
};

TEST_F(SaveRoute, PickUpSaveQuitAndLoad) {
    ASSERT_TRUE(Start()) << Console();
    DrawPixelsOnlyUpTo({}, 0);  // until the loaded home room, whose picture is compared
    ASSERT_FALSE(Step(3)) << Console();
    Key(kEnter);  // New Game
    ASSERT_EQ(Room(), 4);

    // The back alley's doors are not walked here: the room is entered directly.
    GotoRoom(81);
    ASSERT_FALSE(Step(150)) << Console();
    ASSERT_EQ(Global(VAR_still), 0);
    // The stand-in level lines the room's placed instances up side by side: the pick-up is taken
    // off the door beside it, which the player would otherwise touch and leave by.
    SetBuiltinOn(obj::objItemPickup, BV_x, Real(400));
    SetBuiltinOn(obj::objItemPickup, BV_y, Real(400));
    SetBuiltinOn(obj::velmari, BV_x, Real(Builtin(obj::objItemPickup, BV_x) + 4));
    SetBuiltinOn(obj::velmari, BV_y, Real(Builtin(obj::objItemPickup, BV_y) + 4));
    ASSERT_FALSE(Step(2)) << Console();
    Key(kEnter);
    ASSERT_EQ(Count(obj::objItemPickup), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Dash"}));
    Key(kEnter);  // the text box goes
    ASSERT_EQ(Global(VAR_still), 0);
    // The dash's ability saver marks the ability as owned; it stands in no room here.
    firstgame::Global(VAR_gotDash) = Real(1);

    // A save point examined: the save room, slot 0 armed and written, back to the alley.
    const double x = Builtin(obj::velmari, BV_x), y = Builtin(obj::velmari, BV_y);
    CallBuiltin("instance_create_layer", {Real(x - 16), Real(y - 16), Text("Instances"), Real(obj::saveRoomDoor)});
    Key(kEnter, 3);
    ASSERT_EQ(Room(), 2);
    Key(kEnter);
    Key(kEnter);
    Key(kEscape);
    EXPECT_EQ(Room(), 81);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), x);
    std::ifstream in(m_dir / "save" / "FirstGame" / "save0.ini", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved,
              "[progress]\r\ngotEndingKey=\"0.000000\"\r\n[item]\r\ngotDash=\"1.000000\"\r\n"
              "gotLantern=\"0.000000\"\r\ngotInk=\"0.000000\"\r\ngotTear=\"0.000000\"\r\n");

    // Pause, Quit Game: the title room empties the inventory.
    ASSERT_FALSE(Step(150)) << Console();
    Key(kEscape);
    Key(kDown);
    Key(kEnter, 3);
    ASSERT_EQ(Room(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"#"}));

    // The load room (the title's door to it is not walked here), slot 0.
    GotoRoom(3);
    ASSERT_FALSE(Step(2)) << Console();
    Key(kEnter, 3);
    ASSERT_EQ(Room(), 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Dash"}));
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 864);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 624);

    DrawPixelsOnlyUpTo({153}, 153);  // every frame from here to the picture
    ASSERT_FALSE(Step(150)) << Console();
    Key(kCtrl, 3);
    ASSERT_EQ(Count(obj::objInventoryGUI), 1);
    ExpectScreenMatches("inventory_window.png");
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

}  // namespace
