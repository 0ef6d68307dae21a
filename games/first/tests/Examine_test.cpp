// test-runs: parts
// The examine probe's pulse, picking items up with it, the text box that names them, and the
// inventory window that lists and equips them.
#include <gtest/gtest.h>

#include "Files/DataStructures/DsGrid.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class Examine : public FirstGameTest {
protected:
    // Game start, then the home room with the arrival fade over and the player at (400, 400).
    void StartAtHome() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GotoRoom(4);
        ASSERT_FALSE(Step(150)) << Console();
        ASSERT_EQ(Global(VAR_still), 0);
        SetBuiltinOn(obj::velmari, BV_x, Real(400));
        SetBuiltinOn(obj::velmari, BV_y, Real(400));
        ASSERT_FALSE(Step(1)) << Console();
    }
    CInstance* Create(double x, double y, int object) {
        ScriptValue id = CallBuiltin("instance_create_layer", {Real(x), Real(y), Text("Instances"), Real(object)});
        return Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(id)));
    }
    // An "Ink" pick-up as a room's creation code makes it, under the player.
    CInstance* PlaceInk() {
        CInstance* pickup = Create(396, 396, obj::objItemPickup);
        Slot(pickup, VAR_myItemName) = Text("Ink");
        Slot(pickup, VAR_myItemAmount) = Text("");
        Slot(pickup, VAR_myItemDescription) = Text("Transform into an inkblot");
        Slot(pickup, VAR_myItemSprite) = Real(8);
        Slot(pickup, VAR_myItemScript) = Real(6);
        Slot(pickup, VAR_overWorldSprite) = Real(513);
        return pickup;
    }
    int32_t Grid() { return GridIndex(firstgame::Global(VAR_playerInventory)); }
    std::string NameAt(int row) {
        Local cell = GridCell(Grid(), 0, row);
        return cell.IsString() && cell.str ? cell.str->text : "#";
    }
    int Rows() { return static_cast<int>(GridHeight(nullptr, nullptr, Real(Grid()))); }
    bool Playing(double sound) { return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {Real(sound)})) > 0.5; }
    // The sprite and counters of the probe after each of n steps.
    std::vector<double> ProbeSprites(int n) {
        std::vector<double> sprites;
        for (int i = 0; i < n; ++i) {
            EXPECT_FALSE(Step(1)) << Console();
            sprites.push_back(Builtin(obj::object_check, BV_sprite_index));
        }
        return sprites;
    }
};

// The pulse lasts one step: the step of the press, whose collision pass sees the probe's shape.
TEST_F(Examine, EnterGivesTheProbeItsShapeForOneStepOnly) {
    DrawNoPixels();
    StartAtHome();
    struct Case {
        double irl, sprite;
    };
    for (const Case& c : {Case{1, 509}, Case{0, 508}}) {
        firstgame::Global(VAR_IRL) = Real(c.irl);
        Press(kEnter);
        EXPECT_EQ(ProbeSprites(4), (std::vector<double>{-4, c.sprite, -4, -4})) << "IRL " << c.irl;
        EXPECT_EQ(Var(obj::object_check, VAR_checkCount), 0);
        EXPECT_EQ(Var(obj::object_check, VAR_checkCounter), 0);
    }
    EXPECT_EQ(Builtin(obj::object_check, BV_x), 400);
    EXPECT_EQ(Builtin(obj::object_check, BV_y), 400);
    // Held still: no pulse at all.
    firstgame::Global(VAR_still) = Real(1);
    Press(kEnter);
    EXPECT_EQ(ProbeSprites(4), (std::vector<double>{-4, -4, -4, -4}));
}

TEST_F(Examine, APickUpUnderThePlayerIsCollectedInTheStepOfThePress) {
    DrawNoPixels();
    StartAtHome();
    PlaceInk();
    ASSERT_FALSE(Step(2)) << Console();
    // Standing on it collects nothing.
    EXPECT_EQ(Count(obj::objItemPickup), 1);
    EXPECT_EQ(NameAt(0), "#");

    Press(kEnter);
    ASSERT_FALSE(Step(2)) << Console();  // the press comes with the second step
    EXPECT_EQ(Count(obj::objItemPickup), 0);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(NameAt(0), "Ink");
    ASSERT_EQ(Count(obj::obj_textBox), 1);
    Local shown = GetSlotOf(obj::obj_textBox, VAR_myItemName);
    EXPECT_STREQ(shown.IsString() && shown.str ? shown.str->text : "", "Ink");
    EXPECT_EQ(Builtin(obj::obj_textBox, BV_x), 400);
    EXPECT_EQ(Builtin(obj::obj_textBox, BV_depth), -1000);
    EXPECT_TRUE(Playing(53));
    EXPECT_EQ(Global(VAR_still), 1);

    // Held until Enter; that Enter starts no pulse, the next one does.
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Count(obj::obj_textBox), 1);
    Press(kEnter);
    EXPECT_EQ(ProbeSprites(3), (std::vector<double>{-4, -4, -4}));
    EXPECT_EQ(Count(obj::obj_textBox), 0);
    EXPECT_EQ(Global(VAR_still), 0);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

class InventoryWindow : public Examine {
protected:
    void Open() {
        Press(kCtrl);
        ASSERT_FALSE(Step(3)) << Console();
    }
    bool ViewVisible(int view) { return ScriptValue_ToReal(CallBuiltin("view_get_visible", {Real(view)})) > 0.5; }
    int WindowParts() {
        return Count(obj::objInventoryGUI) + Count(obj::objInventoryButton) + Count(obj::objInvBlack) +
               Count(obj::objInventoryClickable) + Count(obj::objItemPortrait);
    }
    void AddRow(const char* name, double script) {
        // The script keeps its counters in the caller's variables: the pause menu calls it here.
        Local caller = CallBuiltin("instance_find", {Real(obj::object_escMenu), Real(0)}), n = Text(name),
              amount = Text("");
        CInstance* self = Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(caller)));
        AddItem(self, self, n, amount, "about", 8, script);
    }
};

TEST_F(InventoryWindow, CtrlOpensAndClosesItAndNothingOfItStays) {
    DrawNoPixels();
    StartAtHome();
    Create(0, 0, obj::objInventoryClickable);
    Create(0, 0, obj::objItemPortrait);
    Open();
    EXPECT_EQ(Count(obj::objInventoryGUI), 1);
    EXPECT_EQ(Count(obj::objInventoryButton), 2);
    EXPECT_EQ(Count(obj::objInvBlack), 1);
    EXPECT_TRUE(ViewVisible(1));
    EXPECT_FALSE(ViewVisible(0));
    std::vector<std::string> captions;
    for (int i = 0; i < 2; ++i) {
        Local id = CallBuiltin("instance_find", {Real(obj::objInventoryButton), Real(i)});
        Local text = Slot(Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(id))), VAR_myText);
        captions.push_back(text.IsString() && text.str ? text.str->text : "?");
    }
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"   Equip", "   Unequip"}));
    // The player is held where it stands.
    KeyDown(kRight);
    ASSERT_FALSE(Step(5)) << Console();
    KeyUp(kRight);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 400);

    Open();
    EXPECT_EQ(WindowParts(), 0);
    EXPECT_FALSE(ViewVisible(1));
    EXPECT_TRUE(ViewVisible(0));
    EXPECT_EQ(Count(obj::objButtonGuideLeft), 1);
    EXPECT_EQ(Count(obj::objButtonGuideRight), 1);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

TEST_F(InventoryWindow, CtrlDoesNothingWhileThePlayerIsHeldOrARoomChangePlays) {
    DrawNoPixels();
    StartAtHome();
    for (GameVariable blocker : {VAR_still, VAR_doTransitionPlay}) {
        firstgame::Global(blocker) = Real(1);
        Open();
        EXPECT_EQ(Count(obj::objInventoryGUI), 0);
        EXPECT_TRUE(ViewVisible(0));
        firstgame::Global(blocker) = Real(0);
    }
}

// Left then Enter equips: the selected item's script runs once (the tear script marks its form),
// one equip effect with sprite 34 stands at the player, the window closes. Right then Enter
// puts the player back in its normal form.
TEST_F(InventoryWindow, EquipRunsTheSelectedItemsScriptAndUnequipTheNormalForm) {
    DrawNoPixels();
    StartAtHome();
    AddRow("Ink", 6);
    AddRow("Tear", 7);
    Open();
    Press(kEnter);  // no button chosen yet: nothing
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Count(obj::objInventoryGUI), 1);
    Press(40);  // Down: the second row
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Global(VAR_itemSelected), 1);
    EXPECT_EQ(Global(VAR_effect), 7);
    Press(kLeft);
    ASSERT_FALSE(Step(2)) << Console();
    Press(kEnter);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Count(obj::objInventoryGUI), 0);
    ASSERT_EQ(Count(obj::effectEguip), 1);
    EXPECT_EQ(Builtin(obj::effectEguip, BV_sprite_index), 34);
    EXPECT_EQ(Builtin(obj::effectEguip, BV_x), Builtin(obj::velmari, BV_x));
    EXPECT_EQ(Builtin(obj::effectEguip, BV_depth), Builtin(obj::velmari, BV_depth) - 1);

    Open();
    Press(kRight);
    ASSERT_FALSE(Step(2)) << Console();
    const int effects = Count(obj::effectEguip);
    Press(kEnter);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Count(obj::objInventoryGUI), 0);
    EXPECT_EQ(Count(obj::effectEguip), effects);
}

// A script index that names no script (from a damaged save or data) is a script error the game
// survives, not a call through a bad entry.
TEST_F(InventoryWindow, EquippingAnItemWhoseScriptDoesNotExistReportsAndGoesOn) {
    DrawNoPixels();
    StartAtHome();
    AddRow("Broken", 999);
    Open();
    Press(kLeft);
    ASSERT_FALSE(Step(2)) << Console();
    Press(kEnter);
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Count(obj::objInventoryGUI), 0);
    EXPECT_EQ(ConsoleCount("script_execute: no such script 999"), 1) << Console();
    EXPECT_EQ(ConsoleCount("FATAL"), 0) << Console();
}

}  // namespace
