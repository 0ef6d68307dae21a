// test-runs: parts
// The inventory grid and its scripts, run on the game's own grid inside the running game.
#include <gtest/gtest.h>

#include "Files/DataStructures/DsGrid.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace firstgame;

namespace {

using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

// Runs the inventory scripts directly, without key presses, on the grid that the started game
// keeps in a global. Each test fills that grid through Add, sets the globals for selection and
// scrolling where its script needs them, calls the script through Run, and reads the cells back as
// text. SetUp has to come first, since both the grid and the calling instance exist only in a
// running game. Selection, scroll position and grid are shared state, so the order of calls within
// a test matters.
class InventoryScripts : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        // Scripts keep their counters in the caller's variables: a plain marker instance calls them.
        ScriptValue id =
            CallBuiltin("instance_create_layer", {Real(0), Real(0), Text("Instances"), Real(obj::objButtonGuideLeft)});
        m_caller = Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(id)));
        ASSERT_NE(m_caller, nullptr);
    }
    // Looked up from the global on each call, so a test holds no index of its own that could go
    // stale.
    int32_t Grid() { return GridIndex(firstgame::Global(VAR_playerInventory)); }
    // Takes over the arguments and frees them after the call, so a caller must not use a passed
    // value again. The pointers are taken once the vector is complete; growing it afterwards would
    // leave them dangling.
    double Run(Script script, std::vector<ScriptValue> args = {}) {
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args) pointers.push_back(&arg);
        Local result;
        script(m_caller, m_caller, &result, static_cast<int>(args.size()), pointers.data());
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        EXPECT_TRUE(result.IsNumber());
        return ScriptValue_ToReal(result);
    }
    // The values after the grid fill a row's columns in order: name 0, amount 1, description 2,
    // then 8 and 6 in columns 3 and 4. The script must return 1 both for a new row and for a
    // merged one.
    void Add(const char* name, ScriptValue amount) {
        EXPECT_EQ(Run(zsl_Script_addItem, {Real(Grid()), Text(name), amount, Text("about"), Real(8), Real(6)}), 1);
    }
    int Height() { return static_cast<int>(GridHeight(nullptr, nullptr, Real(Grid()))); }
    // Column 0 of every row; a number as "#n".
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 0; row < Height(); ++row) names.push_back(CellText(0, row));
        return names;
    }
    // The "#" keeps the number 0 apart from the text "0", and fractions are cut off. A string
    // without text reads as empty, and any other kind of value as "?".
    std::string CellText(int x, int y) {
        Local cell = GridCell(Grid(), x, y);
        if (cell.IsString()) return cell.str && cell.str->text ? cell.str->text : "";
        if (cell.IsNumber()) return "#" + std::to_string(static_cast<int>(cell.real));
        return "?";
    }
    CInstance* m_caller = nullptr;
};

TEST_F(InventoryScripts, AddFillsTheFirstRowThenGrowsAndMergesANameItHolds) {
    DrawNoPixels();
    EXPECT_EQ(Height(), 1);
    EXPECT_EQ(GridWidth(nullptr, nullptr, Real(Grid())), 5);
    // An empty inventory is one row of zeros, not a grid without rows, so the height is 1 both
    // before and after the first item.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(CellText(x, 0), "#0");

    Add("Ink", Real(2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ink"}));
    Add("Tear", Text(""));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ink", "Tear"}));
    EXPECT_EQ(CellText(2, 1), "about");
    EXPECT_EQ(CellText(3, 1), "#8");
    EXPECT_EQ(CellText(4, 1), "#6");
    // The same name again adds to its amount only; two empty amounts stay the empty text.
    EXPECT_EQ(Run(zsl_Script_addItem, {Real(Grid()), Text("Ink"), Real(3), Text("other"), Real(9), Real(9)}), 1);
    Add("Tear", Text(""));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ink", "Tear"}));
    EXPECT_EQ(CellText(1, 0), "#5");
    EXPECT_EQ(CellText(2, 0), "about");
    EXPECT_EQ(CellText(1, 1), "");
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

// The selection and scroll before the call, and the names, selection and scroll expected after it.
struct TrashCase {
    const char* name;
    std::vector<const char*> items;
    bool emptyAmounts;  // the empty text as every amount, as the game adds items; else 1
    double selected, scrolled;
    std::vector<std::string> left;
    double selectedAfter, scrolledAfter;
};

class Trash : public InventoryScripts, public ::testing::WithParamInterface<TrashCase> {};

// Removing a row moves selection and scroll up by one each, stopping at 0: from 3 and 2 to 2 and
// 1, from 1 and 0 to 0 and 0.
TEST_P(Trash, TakesTheSelectedRowAndClosesTheGap) {
    DrawNoPixels();
    const TrashCase& c = GetParam();
    for (const char* item : c.items) Add(item, c.emptyAmounts ? Text("") : Real(1));
    firstgame::Global(VAR_itemSelected) = Real(c.selected);
    firstgame::Global(VAR_scrolledAmount) = Real(c.scrolled);
    EXPECT_EQ(Run(zsl_Script_trashItem), 0);
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(Global(VAR_itemSelected), c.selectedAfter);
    EXPECT_EQ(Global(VAR_scrolledAmount), c.scrolledAfter);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

// The grid never shrinks below one row: trashing the only item turns its name back into the number
// 0, shown as "#0".
const TrashCase kTrashCases[] = {
    {"second_of_four", {"A", "B", "C", "D"}, false, 1, 1, {"A", "C", "D"}, 0, 0},
    {"first_of_four", {"A", "B", "C", "D"}, false, 0, 0, {"B", "C", "D"}, 0, 0},
    {"last_of_four", {"A", "B", "C", "D"}, false, 3, 2, {"A", "B", "C"}, 2, 1},
    {"empty_amounts_of_four", {"A", "B", "C", "D"}, true, 1, 0, {"A", "C", "D"}, 0, 0},
    {"the_only_item_is_cleared", {"A"}, false, 0, 0, {"#0"}, 0, 0},
    {"the_only_item_with_an_empty_amount", {"Ink"}, true, 0, 0, {"#0"}, 0, 0},
    {"an_empty_inventory_stays_empty", {}, false, 0, 0, {"#0"}, 0, 0},
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Trash, ::testing::ValuesIn(kTrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An amount above 1 drops by one and the row stays: 2 becomes 1 in row 1, then 3 becomes 2 in row
// 0.
TEST_F(InventoryScripts, TrashTakesOneUnitOfALargerAmount) {
    DrawNoPixels();
    Add("A", Real(3));
    Add("B", Real(2));
    firstgame::Global(VAR_itemSelected) = Real(1);
    Run(zsl_Script_trashItem);
    EXPECT_EQ(CellText(1, 1), "#1");
    firstgame::Global(VAR_itemSelected) = Real(0);
    Run(zsl_Script_trashItem);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(CellText(1, 0), "#2");
}

// The last argument picks the order, 1 for ascending and 0 for descending, and the result is the
// value to pass next time. Selection and scroll start away from 0 so that their reset shows.
TEST_F(InventoryScripts, SortFlipsTheOrderItReturnsAndSelectsTheTop) {
    DrawNoPixels();
    for (const char* item : {"B", "C", "A"}) Add(item, Real(1));
    firstgame::Global(VAR_itemSelected) = Real(2);
    firstgame::Global(VAR_scrolledAmount) = Real(1);
    EXPECT_EQ(Run(zsl_Script_sortInventory, {Real(Grid()), Real(0), Real(1)}), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Global(VAR_itemSelected), 0);
    EXPECT_EQ(Global(VAR_scrolledAmount), 0);
    EXPECT_EQ(Run(zsl_Script_sortInventory, {Real(Grid()), Real(0), Real(0)}), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B", "A"}));
}

// Ten rows, five shown: the window's drawing leaves the last shown row's index between presses.
TEST_F(InventoryScripts, ScrollingWalksToTheLastShownRowThenScrollsAndStopsAtTheEnd) {
    DrawNoPixels();
    for (int i = 0; i < 10; ++i) Add(std::string(1, char('A' + i)).c_str(), Real(1));
    // The scroll scripts get no arguments: they work from the caller's variables and the globals
    // set here.
    Slot(m_caller, VAR_myItems) = Real(Grid());
    firstgame::Global(VAR_itemSelected) = Real(0);
    firstgame::Global(VAR_scrolledAmount) = Real(0);
    firstgame::Global(VAR_inventoryEndAt) = Real(5);
    std::vector<std::pair<double, double>> seen;
    // Nine presses reach the last row, index 9; the other two show that it stays there.
    for (int press = 0; press < 11; ++press) {
        // No frame is drawn inside this loop, so the test itself restores the index of the fifth
        // shown row before each press.
        Slot(m_caller, VAR_inventoryOnScreen) = Real(4);
        Run(zsl_Script_scrollDown);
        seen.push_back({Global(VAR_itemSelected), Global(VAR_scrolledAmount)});
    }
    // Pairs of selection and scroll. Four presses move only the selection; the fifth goes past
    // shown row 4, so both advance. Scroll ends at 10 - 5 = 5.
    const std::vector<std::pair<double, double>> expected = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2},
                                                             {7, 3}, {8, 4}, {9, 5}, {9, 5}, {9, 5}};
    EXPECT_EQ(seen, expected);
    // Up: from row 5 with the list scrolled by 5, the list follows the selection.
    firstgame::Global(VAR_itemSelected) = Real(5);
    Run(zsl_Script_scrollUp);
    EXPECT_EQ(Global(VAR_itemSelected), 4);
    EXPECT_EQ(Global(VAR_scrolledAmount), 4);
    firstgame::Global(VAR_itemSelected) = Real(0);
    firstgame::Global(VAR_scrolledAmount) = Real(0);
    // At the very top, another press up neither wraps around nor goes negative.
    Run(zsl_Script_scrollUp);
    EXPECT_EQ(Global(VAR_itemSelected), 0);
    EXPECT_EQ(Global(VAR_scrolledAmount), 0);
}

// Each hit counts as 1, so the sums are exact. Both outcomes hold for any random draw, which is
// why no seed is set.
TEST_F(InventoryScripts, ACertainChanceAlwaysHitsAndANegativeOneNever) {
    DrawNoPixels();
    int hits100 = 0, hitsNegative = 0;
    for (int i = 0; i < 500; ++i) {
        hits100 += static_cast<int>(Run(zsl_Script_generationChance, {Real(100)}));
        hitsNegative += static_cast<int>(Run(zsl_Script_generationChance, {Real(-0.5)}));
    }
    EXPECT_EQ(hits100, 500);
    EXPECT_EQ(hitsNegative, 0);
}

}  // namespace
