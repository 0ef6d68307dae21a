// test-runs: parts
// The title menu and the pause menu, driven by key presses as a player gives them.
#include <gtest/gtest.h>

#include "games/first/testing/FirstGameFixture.h"
#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class Menus : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        ASSERT_EQ(Room(), 1);
    }
    // Presses the keys together for one frame and lets the game run one more.
    void PressAndRun(std::initializer_list<int> keys) {
        for (int key : keys) Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    double TitleIndex() { return Var(obj::object_menu, VAR_menu_index); }
    double PauseIndex() { return Var(obj::object_escMenu, VAR_menu_index); }
    bool CursorSoundPlaying() { return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {Real(52)})) > 0.5; }
};

TEST_F(Menus, TheTitleMenuListsItsEntriesAndUpOnTheFirstSelectsTheLastWithTheCursorSound) {
    DrawNoPixels();
    EXPECT_EQ(Var(obj::object_menu, VAR_buttons), 3);
    EXPECT_EQ(Var(obj::object_menu, VAR_buttonHeight), 32);
    EXPECT_EQ(TitleIndex(), 0);
    EXPECT_FALSE(CursorSoundPlaying());
    // The selection is sampled every 5 steps; a change made on a sampling step makes no sound.
    while (Var(obj::object_menu, VAR_soundCounter) != 0) ASSERT_FALSE(Step(1));
    PressAndRun({kUp});
    EXPECT_EQ(TitleIndex(), 2);
    EXPECT_TRUE(CursorSoundPlaying());
}

// Up and Down together cancel out; Down on the last entry wraps to the first.
TEST_F(Menus, UpAndDownTogetherStayAndDownOnTheLastEntryWraps) {
    DrawNoPixels();
    PressAndRun({kUp, kDown});
    EXPECT_EQ(TitleIndex(), 0);
    PressAndRun({kDown});
    PressAndRun({kDown});
    EXPECT_EQ(TitleIndex(), 2);
    PressAndRun({kDown});
    EXPECT_EQ(TitleIndex(), 0);
}

TEST_F(Menus, NewGameGoesHomeWithThePlayerAtTheBed) {
    DrawNoPixels();
    PressAndRun({kEnter});
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 934);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 625);
}

TEST_F(Menus, LoadGameMovesTheTitleRoomsDoorOntoThePlayer) {
    DrawNoPixels();
    PressAndRun({kDown});
    PressAndRun({kEnter});
    EXPECT_EQ(Builtin(obj::object_door, BV_x), Builtin(obj::velmari, BV_x));
    EXPECT_EQ(Builtin(obj::object_door, BV_y), Builtin(obj::velmari, BV_y));
}

TEST_F(Menus, ExitEndsTheGame) {
    DrawNoPixels();
    PressAndRun({kUp});
    Press(kEnter);
    EXPECT_EQ(Step(3), std::optional<int>(0));
}

TEST_F(Menus, EscapeOpensThePauseMenuOnlyWhenNothingElseHoldsThePlayer) {
    DrawNoPixels();
    // The title menu is up: Escape does nothing.
    PressAndRun({kEscape});
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    PressAndRun({kEnter});  // New Game
    ASSERT_EQ(Room(), 4);
    // Frozen by something else: nothing.
    firstgame::Global(VAR_still) = Real(1);
    PressAndRun({kEscape});
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    firstgame::Global(VAR_still) = Real(0);
    // Hidden: Up and Down do not move it, Enter does nothing.
    PressAndRun({kDown});
    EXPECT_EQ(PauseIndex(), 0);
    PressAndRun({kEnter});
    EXPECT_EQ(Room(), 4);
    // Open: frozen, and a second Escape changes nothing.
    PressAndRun({kEscape});
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 1);
    EXPECT_EQ(Global(VAR_still), 1);
    PressAndRun({kEscape});
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 1);
    // Continue closes it and lets the player go.
    PressAndRun({kEnter});
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    EXPECT_EQ(Global(VAR_still), 0);
}

TEST_F(Menus, QuitGameReturnsToTheTitleRoomUnfrozen) {
    DrawNoPixels();
    PressAndRun({kEnter});  // New Game
    PressAndRun({kEscape});
    PressAndRun({kDown});
    EXPECT_EQ(PauseIndex(), 1);
    PressAndRun({kEnter});
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Global(VAR_still), 0);
}

}  // namespace

namespace {

// The title menu as the screen shows it two seconds after start.
TEST_F(Menus, TheTitleMenuLooksAsItsGoldenImage) {
    DrawPixelsOnlyUpTo({120 - 3}, kPictureWarmUp);
    ASSERT_FALSE(Step(120 - 3)) << Console();
    ExpectScreenMatches("title_menu.png");
}

}  // namespace
