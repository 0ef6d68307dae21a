// test-runs: parts
// The save room writes a slot's ini file in the save area, the load room reads it back into flags
// and items and starts play at home.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "Files/DataStructures/DsGrid.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/FirstGameFixture.h"
#include "host/testing/ProcessTesting.h"
#include "tests/support/BuiltinCall.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Saves : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
    }
    std::filesystem::path SaveArea() { return m_dir / "save" / "FirstGame"; }
    // From the home room with the player at (500, 600) into the save room.
    void EnterSaveRoom() {
        GotoRoom(4);
        ASSERT_FALSE(Step(2)) << Console();
        SetBuiltinOn(obj::velmari, BV_x, Real(500));
        SetBuiltinOn(obj::velmari, BV_y, Real(600));
        GotoRoom(2);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), 2);
    }
    void Press1(int key) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    void SelectSlot(int slot) {
        for (int i = 0; i < slot; ++i) Press1(kDown);
        ASSERT_EQ(Var(obj::object_Save, VAR_menu_index), slot);
    }
    void SetFlags(double tear, double ink, double lantern, double dash, double soul) {
        firstgame::Global(VAR_gotTear) = Real(tear);
        firstgame::Global(VAR_gotInk) = Real(ink);
        firstgame::Global(VAR_gotLantern) = Real(lantern);
        firstgame::Global(VAR_gotDash) = Real(dash);
        firstgame::Global(VAR_gotSoul) = Real(soul);
    }
    bool Playing(double sound) { return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {Real(sound)})) > 0.5; }
    std::string SavingText() {
        Local text = GetSlotOf(obj::object_Save, VAR_textString);
        return text.IsString() && text.str ? text.str->text : "";
    }
    // Column 0 and 2 of every row of the inventory.
    std::vector<std::pair<std::string, std::string>> Items() {
        const int32_t grid = GridIndex(firstgame::Global(VAR_playerInventory));
        std::vector<std::pair<std::string, std::string>> items;
        for (int row = 0; row < static_cast<int>(GridHeight(nullptr, nullptr, Real(grid))); ++row) {
            Local name = GridCell(grid, 0, row), description = GridCell(grid, 2, row), amount = GridCell(grid, 1, row);
            if (!name.IsString()) continue;
            EXPECT_TRUE(amount.IsString() && (!amount.str || !*amount.str->text)) << "empty amount";
            items.push_back({name.str->text, description.IsString() ? description.str->text : "?"});
        }
        return items;
    }
};

TEST_F(Saves, TheSecondEnterWritesTheSlotWithItsFiveFlags) {
    DrawNoPixels();
    SetFlags(0, 0, 0, 0, 1);
    EnterSaveRoom();
    SelectSlot(3);
    Press1(kEnter);
    EXPECT_EQ(Var(obj::object_Save, VAR_white), 8388736);
    EXPECT_FALSE(std::filesystem::exists(SaveArea() / "save3.ini"));
    Press1(kEnter);
    EXPECT_EQ(ReadFile(SaveArea() / "save3.ini"),
              "[progress]\r\ngotEndingKey=\"1.000000\"\r\n[item]\r\ngotDash=\"0.000000\"\r\n"
              "gotLantern=\"0.000000\"\r\ngotInk=\"0.000000\"\r\ngotTear=\"0.000000\"\r\n");
    EXPECT_TRUE(Playing(5));
    EXPECT_EQ(Var(obj::object_Save, VAR_drawText), 1);

    // The dots run while the text shows, and the text goes 180 steps after the save.
    std::set<std::string> texts;
    int steps = 0;
    while (Var(obj::object_Save, VAR_drawText) == 1 && steps < 400) {
        texts.insert(SavingText());
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    EXPECT_EQ(texts, (std::set<std::string>{"Saving.", "Saving..", "Saving..."}));
    EXPECT_EQ(steps, 180);
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

TEST_F(Saves, MovingTheSelectionDisarmsAndASavedSlotNeedsTwoNewPresses) {
    DrawNoPixels();
    EnterSaveRoom();
    Press1(kEnter);
    Press1(kDown);
    EXPECT_EQ(Var(obj::object_Save, VAR_white), 0);
    EXPECT_EQ(Var(obj::object_Save, VAR_colorCount), 0);
    Press1(kEnter);  // arms slot 1 again, writes nothing
    EXPECT_FALSE(std::filesystem::exists(SaveArea() / "save1.ini"));
    Press1(kEnter);
    ASSERT_TRUE(std::filesystem::exists(SaveArea() / "save1.ini"));
    // Saved: Enter does nothing more, the file is not written again.
    std::filesystem::remove(SaveArea() / "save1.ini");
    Press1(kEnter);
    Press1(kEnter);
    EXPECT_FALSE(std::filesystem::exists(SaveArea() / "save1.ini"));
}

// Saving over a slot replaces the five values and keeps what else the file holds.
TEST_F(Saves, SavingOverASlotKeepsItsOtherContent) {
    DrawNoPixels();
    WriteFile(SaveArea() / "save0.ini", "[item]\r\ngotInk=\"1.000000\"\r\n[other]\r\nkept=\"yes\"\r\n");
    SetFlags(1, 0, 1, 1, 0);
    EnterSaveRoom();
    Press1(kEnter);
    Press1(kEnter);
    const std::string text = ReadFile(SaveArea() / "save0.ini");
    EXPECT_NE(text.find("kept=\"yes\""), std::string::npos) << text;
    EXPECT_NE(text.find("gotInk=\"0.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("gotTear=\"1.000000\""), std::string::npos) << text;
    EXPECT_EQ(text.find("gotInk=\"1.000000\""), std::string::npos) << text;
}

// A slot that cannot be written still looks saved, as the menu shows it, but the console says so
// and the old file stays whole.
TEST_F(Saves, ASlotThatCannotBeWrittenKeepsItsOldFileAndSaysSo) {
    DrawNoPixels();
    const std::string old = "[item]\r\ngotTear=\"1.000000\"\r\n";
    WriteFile(SaveArea() / "save0.ini", old);
    EnterSaveRoom();
    Press1(kEnter);
    {
        const HostTestFileSizeLimit limit(16);
        Press1(kEnter);
    }
    EXPECT_EQ(ReadFile(SaveArea() / "save0.ini"), old);
    EXPECT_EQ(ConsoleCount("Error! failed to write file"), 1) << Console();
    EXPECT_TRUE(Playing(5));
    EXPECT_EQ(Var(obj::object_Save, VAR_drawText), 1);
}

TEST_F(Saves, ShiftAndEscapeReturnToTheRoomAndPlaceTheyCameFrom) {
    DrawNoPixels();
    for (int key : {kShift, kEscape}) {
        EnterSaveRoom();
        EXPECT_EQ(Builtin(obj::velmari, BV_x), -20);
        Press1(key);
        EXPECT_EQ(Room(), 4) << key;
        EXPECT_EQ(Builtin(obj::velmari, BV_x), 500) << key;
        EXPECT_EQ(Builtin(obj::velmari, BV_y), 600) << key;
    }
}

class Loading : public Saves {
protected:
    void LoadSlot(int slot) {
        GotoRoom(3);
        ASSERT_FALSE(Step(2)) << Console();
        for (int i = 0; i < slot; ++i) Press1(kDown);
        Press1(kEnter);
    }
};

TEST_F(Loading, ASlotWithEveryFlagGivesTheFiveItemsInOrderAndStartsAtHome) {
    DrawNoPixels();
    WriteFile(SaveArea() / "save2.ini",
              "[progress]\r\ngotEndingKey=\"1.000000\"\r\n[item]\r\ngotDash=\"1.000000\"\r\n"
              "gotLantern=\"1.000000\"\r\ngotInk=\"1.000000\"\r\ngotTear=\"1.000000\"\r\n");
    LoadSlot(2);
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 864);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 624);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Tear", "The Skies cry\r\nwith You"},
        {"Ink", "Transform into inkblot"},
        {"Lantern", "You can shine your way through shaded misery and uncover the dark secrets hidden within faces"},
        {"Dash", "Cross long distances"},
        {"Soul", "You're ready now."}};
    EXPECT_EQ(Items(), expected);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotDash, VAR_gotSoul})
        EXPECT_EQ(Global(flag), 1);
}

// Values other than 1 are kept in the flags but give no item; a value that is no number reads 0.
TEST_F(Loading, OnlyAFlagOfOneGivesItsItem) {
    DrawNoPixels();
    WriteFile(SaveArea() / "save0.ini",
              "[item]\r\ngotTear=\"2\"\r\ngotInk=\"0.5\"\r\ngotDash=\"1\"\r\ngotLantern=\"x\"\r\n");
    LoadSlot(0);
    EXPECT_EQ(Global(VAR_gotTear), 2);
    EXPECT_EQ(Global(VAR_gotInk), 0.5);
    EXPECT_EQ(Global(VAR_gotLantern), 0);
    EXPECT_EQ(Global(VAR_gotSoul), 0);
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0].first, "Dash");
}

TEST_F(Loading, AMissingSlotLoadsNoAbilitiesAndCreatesNoFile) {
    DrawNoPixels();
    LoadSlot(5);
    EXPECT_EQ(Room(), 4);
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(std::filesystem::exists(SaveArea() / "save5.ini"));
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

TEST_F(Loading, ShiftAndEscapeGoBackToTheTitle) {
    DrawNoPixels();
    for (int key : {kShift, kEscape}) {
        GotoRoom(3);
        ASSERT_FALSE(Step(2)) << Console();
        Press1(key);
        EXPECT_EQ(Room(), 1) << key;
    }
}

}  // namespace

namespace {

// The lines of text in a picture: bands of rows holding grey or white pixels (the menus' colours;
// the drifting lights behind them are blue), or black ones too over a backdrop, between x0 and x1,
// each as its lit mask.
struct TextLine {
    int top = 0, height = 0;
    std::vector<std::string> mask;
};
std::vector<TextLine> TextLines(const ScreenPicture& screen, int x0, int x1, bool black = false) {
    // '#' a grey or white pixel, 'o' a black one where black counts.
    auto lit = [&](int x, int y) {
        const uint8_t* p = &screen.rgba[(size_t(y) * screen.width + x) * 4];
        const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
        if (high >= 0x40 && high - low <= 8) return '#';
        return black && high <= 0x20 ? 'o' : '.';
    };
    std::vector<TextLine> lines;
    int blank = 99;
    for (int y = 0; y < screen.height; ++y) {
        std::string row(static_cast<size_t>(x1 - x0), '.');
        for (int x = x0; x < x1; ++x) row[x - x0] = lit(x, y);
        if (row.find_first_not_of('.') == std::string::npos) {
            ++blank;
            continue;
        }
        if (blank > 3) lines.push_back({y, 0, {}});
        TextLine& line = lines.back();
        line.mask.resize(static_cast<size_t>(y - line.top), std::string(row.size(), '.'));
        line.mask.push_back(row);
        line.height = y - line.top + 1;
        blank = 0;
    }
    return lines;
}

// The title menu and the save and load lists as the window shows them: every entry a line of its
// own, its capitals at least seven pixels tall, and no two entries alike ("Save 3" and "Save 8" apart
// at a glance). The save room draws its selected entry in its arming colour, black at first, which
// its backdrop shows too.
TEST_F(Saves, TheMenusAndListsShowEveryEntryLargeEnoughToTellApart) {
    const struct {
        int room;
        size_t lines;
        bool black;  // black text counts
    } cases[] = {{1, 3, false}, {3, 10, false}, {2, 10, true}};
    constexpr int kSettle = 120;
    std::vector<int64_t> pictures;
    for (size_t i = 0; i < std::size(cases); ++i) pictures.push_back(static_cast<int64_t>(kSettle * (i + 1)));
    DrawPixelsOnlyUpTo(pictures, kPictureWarmUp);
    for (const auto& c : cases) {
        GotoRoom(c.room);
        ASSERT_FALSE(Step(kSettle)) << Console();
        ASSERT_EQ(Room(), c.room);
        const ScreenPicture screen = SaveScreen();
        ASSERT_FALSE(screen.Empty());
        const std::vector<TextLine> lines = TextLines(screen, 400, 880, c.black);
        ASSERT_EQ(lines.size(), c.lines) << "room " << c.room;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_GE(lines[i].height, 7) << "room " << c.room << ", line " << i;
            for (size_t j = 0; j < i; ++j) {
                int differ = 0;
                for (size_t y = 0; y < lines[i].mask.size() && y < lines[j].mask.size(); ++y) {
                    for (size_t x = 0; x < lines[i].mask[y].size(); ++x)
                        differ += lines[i].mask[y][x] != lines[j].mask[y][x];
                }
                EXPECT_GE(differ, 6) << "room " << c.room << ", lines " << j << " and " << i;
            }
        }
    }
}

}  // namespace
